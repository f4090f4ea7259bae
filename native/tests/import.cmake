# Single-file import, the vault layout, file copies, Base64, thumbnails and
# cover pictures: unit tests of the helpers and driver tests of the commands.
add_executable(import_unit_tests
  ${CMAKE_CURRENT_LIST_DIR}/vault_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base64_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_copy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/staged_file_test.cpp)
target_link_libraries(import_unit_tests PRIVATE kelvane_core GTest::gtest_main)
gtest_discover_tests(import_unit_tests DISCOVERY_TIMEOUT 60)

add_executable(import_tests
  ${CMAKE_CURRENT_LIST_DIR}/import_commands_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_commands_test.cpp)
target_link_libraries(import_tests PRIVATE kelvane_test_harness kelvane_imaging_vips GTest::gtest_main)
gtest_discover_tests(import_tests DISCOVERY_TIMEOUT 60)
