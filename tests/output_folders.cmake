# One rule for the output folders of the tool modes of the Linux program.
if(TARGET tessaryl AND NOT WIN32)
  add_test(NAME e2e_output_folders
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/output_folders.sh $<TARGET_FILE:tessaryl>)
  set_tests_properties(e2e_output_folders PROPERTIES LABELS "e2e" TIMEOUT 120)
endif()

# Outputs at the edges: a FIFO nobody reads and a signal, names and paths as
# long as the system takes, what a run killed with SIGKILL leaves.
if(TARGET tessaryl AND NOT WIN32)
  foreach(what IN ITEMS fifo long stale)
    add_test(NAME e2e_output_${what}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/output_edges.sh $<TARGET_FILE:tessaryl> ${what})
    set_tests_properties(e2e_output_${what} PROPERTIES LABELS "e2e" TIMEOUT 300 SKIP_RETURN_CODE 77)
  endforeach()
endif()
