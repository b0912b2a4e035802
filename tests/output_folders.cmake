# One rule for the output folders of the tool modes of the Linux program.
if(TARGET tessaryl AND NOT WIN32)
  add_test(NAME e2e_output_folders
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/output_folders.sh $<TARGET_FILE:tessaryl>)
  set_tests_properties(e2e_output_folders PROPERTIES LABELS "e2e" TIMEOUT 120)
endif()
