# The Linux setup dialog under Xvfb, driven with xdotool; screenshots are kept
# in the build tree (tests/setup_dialog_e2e/).
if(TARGET tessaryl AND NOT WIN32)
  add_test(NAME e2e_setup_dialog
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/setup_dialog.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_CURRENT_BINARY_DIR}/setup_dialog_e2e)
  set_tests_properties(e2e_setup_dialog PROPERTIES LABELS "e2e" TIMEOUT 240 SKIP_RETURN_CODE 77)
endif()
