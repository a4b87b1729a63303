# A cross build takes from a Linux build of the same tree what stays a Linux program: the
# channel tool's enciphered channel file (DATA 152), the development CA and its bundle
# (DATA 104), and the development server the tests run on the Linux side.
if(NOT CMAKE_CROSSCOMPILING)
  set(ORVANE_HOST_BUILD_DIR "")
  return()
endif()

set(ORVANE_HOST_BUILD_DIR "${CMAKE_SOURCE_DIR}/build" CACHE PATH "The Linux build tree a cross build takes its tools from")
set(ORVANE_HOST_BIN "${ORVANE_HOST_BUILD_DIR}/bin")
foreach(needed bin/orvane-devserver bin/orvane-netlink generated/NetLink.dat devca/ca.pem)
  if(NOT EXISTS "${ORVANE_HOST_BUILD_DIR}/${needed}")
    message(FATAL_ERROR "${ORVANE_HOST_BUILD_DIR}/${needed} is missing: build the Linux program first "
                        "(cmake --preset default && cmake --build --preset default)")
  endif()
endforeach()
