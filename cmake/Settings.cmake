# Build settings: hosts, secret and the files embedded into the installer.
# The defaults make a build that talks to the local development server.

set(ORVANE_DEV_ADDRESS "127.0.0.1" CACHE STRING "Loopback address the development server binds to by default")
set(ORVANE_INSTALL_HOST "${ORVANE_DEV_ADDRESS}" CACHE STRING "Host of the install service")
set(ORVANE_REPORT_HOST "${ORVANE_DEV_ADDRESS}" CACHE STRING "Host of the reporting service")
set(ORVANE_DOWNLOAD_HOST "${ORVANE_DEV_ADDRESS}" CACHE STRING "Host of the stand-alone package download")
set(ORVANE_REPORT_SECRET "" CACHE STRING "Signing secret of the event report (empty: the built-in one)")

set(ORVANE_CA_BUNDLE "" CACHE FILEPATH "PEM bundle embedded as DATA 104 (empty: system root store plus the development CA)")
set(ORVANE_DAT_INI "${CMAKE_SOURCE_DIR}/resources/dat.ini" CACHE FILEPATH "dat.ini template embedded as DATA 105")
set(ORVANE_CHANNEL_INI "${CMAKE_SOURCE_DIR}/resources/channel.ini" CACHE FILEPATH "Plain channel file enciphered into DATA 152")
set(ORVANE_NETLINK_DAT "" CACHE FILEPATH "Enciphered channel file embedded as DATA 152 (empty: made from ORVANE_CHANNEL_INI)")
set(ORVANE_WITH_DEV_CA ON CACHE BOOL "Generate the development CA and add it to the embedded bundle")
