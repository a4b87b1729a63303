# The static libraries of the Windows build, from the prefix of scripts/setup-windows, under
# the target names the Linux build gets from pkg-config, so the folders link them alike.

if(NOT EXISTS "${ORVANE_WINDEPS}/.complete")
  message(FATAL_ERROR "No Windows libraries in '${ORVANE_WINDEPS}': run scripts/setup-windows "
                      "(or give their prefix as -DORVANE_WINDEPS=...)")
endif()

# orvane_windows_library(NAME LIBRARY-FILES... [DEFINES ...] [SYSTEM ...])
function(orvane_windows_library name)
  cmake_parse_arguments(W "" "" "FILES;DEFINES;SYSTEM" ${ARGN})
  set(paths "")
  foreach(file IN LISTS W_FILES)
    find_library(ORVANE_WINLIB_${file} NAMES ${file} NO_DEFAULT_PATH
                 PATHS "${ORVANE_WINDEPS}/lib" "/usr/${ORVANE_MINGW}/lib" NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ORVANE_WINLIB_${file})
      message(FATAL_ERROR "lib${file}.a is missing from ${ORVANE_WINDEPS}/lib: run scripts/setup-windows")
    endif()
    list(APPEND paths "${ORVANE_WINLIB_${file}}")
  endforeach()
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE "${ORVANE_WINDEPS}/include")
  target_link_libraries(PkgConfig::${name} INTERFACE ${paths} ${W_SYSTEM})
  target_compile_definitions(PkgConfig::${name} INTERFACE ${W_DEFINES})
endfunction()

set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
orvane_windows_library(ZLIB FILES z)
orvane_windows_library(OPENSSL FILES ssl crypto SYSTEM ws2_32 crypt32 gdi32 advapi32 user32)
orvane_windows_library(HTTPLIB DEFINES CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT
                       SYSTEM PkgConfig::OPENSSL PkgConfig::ZLIB ws2_32 crypt32)
orvane_windows_library(JSONCPP FILES jsoncpp)
orvane_windows_library(LIBARCHIVE FILES archive lzma DEFINES LIBARCHIVE_STATIC LZMA_API_STATIC
                       SYSTEM PkgConfig::ZLIB bcrypt)
orvane_windows_library(LIBDEFLATE FILES deflate)
orvane_windows_library(PUGIXML FILES pugixml)

if(ORVANE_BUILD_TESTS)
  set(GTest_DIR "${ORVANE_WINDEPS}/lib/cmake/GTest" CACHE PATH "")
endif()
