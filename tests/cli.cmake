# The front end's own files (cli/): WAV and PNG writers and output folders.
# Only the Linux program has the tool modes.
if(TARGET tessaryl_cli)
  add_executable(cli_output_files_test ${CMAKE_CURRENT_LIST_DIR}/cli/output_files_test.cpp)
  target_link_libraries(cli_output_files_test PRIVATE tessaryl_cli GTest::gtest GTest::gtest_main)
  gtest_discover_tests(cli_output_files_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
endif()
