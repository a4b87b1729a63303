# The Windows build itself: its resource script, manifest and version information (this
# program carries the installer's set, made by the same functions), and programs that
# need no DLL but the system's.
file(GLOB windows_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(windows_tests ${windows_sources})
target_link_libraries(windows_tests PRIVATE orvane_platform GTest::gtest_main version)
foreach(file CA_BUNDLE DAT_INI NETLINK_DAT SKIN_ZIP)
  # The build's files as the program sees them under Wine (drive Z: is the root).
  target_compile_definitions(windows_tests PRIVATE "ORVANE_RES_${file}_W=L\"Z:${ORVANE_RES_${file}}\"")
endforeach()
orvane_warnings(windows_tests)
orvane_embed_installer_resources(windows_tests)
orvane_windows_program(windows_tests ADMINISTRATOR)
gtest_discover_tests(windows_tests DISCOVERY_TIMEOUT 60 ${orvane_discovery}
                     PROPERTIES LABELS windows TIMEOUT 120)

# The installer programs: imports, and orvane-setup.exe's whole runs against the Linux
# development server (both run on the Linux side of the Wine session).
add_test(NAME Windows.ProgramsImportOnlySystemDlls
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-imports --gui $<TARGET_FILE:OrvaneInstaller>
                 $<TARGET_FILE:orvane-setup> $<TARGET_FILE:demo_client> $<TARGET_FILE:demo_uninstaller>
                 $<TARGET_FILE:windows_tests>)
add_test(NAME Windows.SetupUnderWine
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/../wine/e2e-setup ${CMAKE_BINARY_DIR} ${ORVANE_HOST_BUILD_DIR})
set_tests_properties(Windows.ProgramsImportOnlySystemDlls Windows.SetupUnderWine
                     PROPERTIES LABELS windows-programs TIMEOUT 300)

# The installer's layers on Windows: wide paths under Chinese folder names on a machine of
# another code page, and paths past 260 characters.
file(GLOB windows_layer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/wide/*.cpp)
if(windows_layer_sources)
  add_executable(windows_layer_tests ${windows_layer_sources})
  target_link_libraries(windows_layer_tests PRIVATE orvane_install orvane_comm orvane_toolkit orvane_support
                        GTest::gtest_main)
  orvane_warnings(windows_layer_tests)
  orvane_embed_installer_resources(windows_layer_tests)
  orvane_windows_program(windows_layer_tests)
  gtest_discover_tests(windows_layer_tests DISCOVERY_TIMEOUT 60 ${orvane_discovery}
                       PROPERTIES LABELS windows TIMEOUT 120)
endif()
