# The Linux program's own files (app/linux/): WAV and PNG writers and output
# folders. Only the Linux program has the tool modes.
if(TARGET tessaryl_linux_app)
  add_executable(linux_output_files_test ${CMAKE_CURRENT_LIST_DIR}/app/linux_output_files_test.cpp)
  target_link_libraries(linux_output_files_test PRIVATE tessaryl_linux_app GTest::gtest GTest::gtest_main)
  gtest_discover_tests(linux_output_files_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
endif()

# The WAV tests once more against the writer's portable path, the one a host
# not known to be little-endian takes: built without the compiler's byte-order
# macro, so that the samples are put in file order one by one.
if(TARGET tessaryl_linux_app)
  add_executable(linux_wav_portable_test ${CMAKE_CURRENT_LIST_DIR}/app/linux_output_files_test.cpp
                 ${CMAKE_SOURCE_DIR}/app/linux/wav_writer.cpp)
  target_compile_options(linux_wav_portable_test PRIVATE -U__BYTE_ORDER__)
  target_link_libraries(linux_wav_portable_test PRIVATE tessaryl_linux_app GTest::gtest GTest::gtest_main)
  add_test(NAME linux_wav_writer_portable_path
           COMMAND linux_wav_portable_test --gtest_filter=WavWriter.*)
  set_tests_properties(linux_wav_writer_portable_path PROPERTIES LABELS "unit")
endif()

# --render native's arithmetic.
if(TARGET tessaryl_linux_app)
  add_executable(linux_native_render_test ${CMAKE_CURRENT_LIST_DIR}/app/linux_native_render_test.cpp)
  target_include_directories(linux_native_render_test PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(linux_native_render_test PRIVATE tessaryl_linux_app GTest::gtest GTest::gtest_main)
  gtest_discover_tests(linux_native_render_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
endif()
