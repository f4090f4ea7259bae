# External applications and the text fetch: the launcher against fake
# programs, the commands through the driver, and the fetch against local
# HTTP and HTTPS servers on 127.0.0.1.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_program(OPENSSL_CLI openssl REQUIRED)

add_executable(external_tests
  fake_program.cpp launcher_test.cpp external_commands_test.cpp fetch_text_test.cpp)
target_link_libraries(external_tests PRIVATE
  kelvane_test_harness PkgConfig::HTTPLIB GTest::gtest_main)
target_compile_definitions(external_tests PRIVATE OPENSSL_CLI="${OPENSSL_CLI}")
gtest_discover_tests(external_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
