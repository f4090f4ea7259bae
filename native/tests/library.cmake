# The model, project and tag commands, mostly through the command driver.
add_executable(library_tests
  ${CMAKE_CURRENT_LIST_DIR}/model_commands_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_commands_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tag_commands_test.cpp)
target_link_libraries(library_tests PRIVATE kelvane_test_harness GTest::gtest_main)
gtest_discover_tests(library_tests DISCOVERY_TIMEOUT 60)
