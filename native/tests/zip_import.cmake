# extract_zip_to_project through the command driver.
find_package(ZLIB REQUIRED)
add_executable(zip_import_tests zip_import_test.cpp)
target_link_libraries(zip_import_tests PRIVATE kelvane_test_harness ZLIB::ZLIB GTest::gtest_main)
# Test tables name only the fields a case needs.
target_compile_options(zip_import_tests PRIVATE -Wno-missing-field-initializers)
gtest_discover_tests(zip_import_tests DISCOVERY_TIMEOUT 60)

# Imports under failure: crafted archives, taken names, a full disk, SIGKILL.
add_executable(import_safety_tests import_safety_test.cpp)
target_link_libraries(import_safety_tests PRIVATE kelvane_test_harness ZLIB::ZLIB GTest::gtest_main)
target_compile_options(import_safety_tests PRIVATE -Wno-missing-field-initializers)
gtest_discover_tests(import_safety_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The worker threads that write archive entries ahead of their turn.
add_executable(zip_entry_writer_tests zip_entry_writer_test.cpp)
target_link_libraries(zip_entry_writer_tests PRIVATE kelvane_test_harness ZLIB::ZLIB
                      GTest::gtest_main)
target_compile_options(zip_entry_writer_tests PRIVATE -Wno-missing-field-initializers)
gtest_discover_tests(zip_entry_writer_tests DISCOVERY_TIMEOUT 60)
