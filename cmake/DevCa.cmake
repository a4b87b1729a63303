# The development CA and the certificate of the development server, generated at configure
# time into the build directory (never into the source tree) and kept until deleted.
# Also makes the default CA bundle: the system root store followed by the development CA.

set(ORVANE_DEVCA_DIR "${CMAKE_BINARY_DIR}/devca")

function(orvane_openssl)
  execute_process(COMMAND openssl ${ARGN}
                  WORKING_DIRECTORY "${ORVANE_DEVCA_DIR}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGV0} failed: ${err}")
  endif()
endfunction()

function(orvane_generate_dev_ca)
  file(MAKE_DIRECTORY "${ORVANE_DEVCA_DIR}")
  if(NOT EXISTS "${ORVANE_DEVCA_DIR}/ca.pem" OR NOT EXISTS "${ORVANE_DEVCA_DIR}/ca.key")
    message(STATUS "Generating the development CA in ${ORVANE_DEVCA_DIR}")
    file(REMOVE "${ORVANE_DEVCA_DIR}/server.pem")
    orvane_openssl(req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650
                   -keyout ca.key -out ca.pem -subj "/CN=Orvane Development CA"
                   -addext "basicConstraints=critical,CA:TRUE"
                   -addext "keyUsage=critical,keyCertSign,cRLSign")
  endif()
  if(NOT EXISTS "${ORVANE_DEVCA_DIR}/server.pem" OR NOT EXISTS "${ORVANE_DEVCA_DIR}/server.key")
    # The loopback addresses tests and benches bind to, and the name localhost.
    set(names "DNS:localhost")
    foreach(i RANGE 1 16)
      string(APPEND names ",IP:127.0.0.${i}")
    endforeach()
    file(WRITE "${ORVANE_DEVCA_DIR}/server.ext"
         "basicConstraints=critical,CA:FALSE\n"
         "keyUsage=critical,digitalSignature,keyEncipherment\n"
         "extendedKeyUsage=serverAuth\n"
         "subjectAltName=${names}\n")
    orvane_openssl(req -newkey rsa:2048 -nodes -sha256 -keyout server.key -out server.csr
                   -subj "/CN=127.0.0.1")
    orvane_openssl(x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial
                   -sha256 -days 825 -extfile server.ext -out server.pem)
    file(REMOVE "${ORVANE_DEVCA_DIR}/server.csr")
  endif()
endfunction()

# orvane_make_ca_bundle(out): the system root store (when present) then the development CA.
# The file is only rewritten when its content changes, so embedding targets stay built.
function(orvane_make_ca_bundle out)
  set(bundle "")
  if(EXISTS "/etc/ssl/certs/ca-certificates.crt")
    file(READ "/etc/ssl/certs/ca-certificates.crt" bundle)
  endif()
  file(READ "${ORVANE_DEVCA_DIR}/ca.pem" dev)
  string(APPEND bundle "${dev}")
  file(WRITE "${out}.tmp" "${bundle}")
  configure_file("${out}.tmp" "${out}" COPYONLY)
  file(REMOVE "${out}.tmp")
endfunction()
