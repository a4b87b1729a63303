# orvane/BuildConfig.h: the build settings the code reads (hosts, secret, development CA).
# Targets get it by linking orvane_buildconfig.

if(ORVANE_REPORT_SECRET)
  set(ORVANE_REPORT_SECRET_VALUE "${ORVANE_REPORT_SECRET}")
else()
  set(ORVANE_REPORT_SECRET_VALUE "Q7MX41KDPZ2RTB9VHNLC")
endif()

if(ORVANE_WITH_DEV_CA AND ORVANE_HOST_BUILD_DIR)
  set(ORVANE_DEVCA_DIR_VALUE "${ORVANE_HOST_BUILD_DIR}/devca")
elseif(ORVANE_WITH_DEV_CA)
  orvane_generate_dev_ca()
  set(ORVANE_DEVCA_DIR_VALUE "${ORVANE_DEVCA_DIR}")
else()
  set(ORVANE_DEVCA_DIR_VALUE "")
endif()

configure_file("${CMAKE_SOURCE_DIR}/cmake/BuildConfig.h.in"
               "${CMAKE_BINARY_DIR}/generated/orvane/BuildConfig.h" @ONLY)
add_library(orvane_buildconfig INTERFACE)
target_include_directories(orvane_buildconfig INTERFACE "${CMAKE_BINARY_DIR}/generated")
