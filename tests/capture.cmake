# The offline capture: same pixels as --frame, the whole show, a video file,
# the 4:3 picture in a wider frame, refused sizes, a capture over an earlier
# one, the containers known by extension; interrupts and a full disk in every file mode.
if(TARGET tessaryl)
  foreach(what IN ITEMS short whole video formats letterbox sizes again)
    add_test(NAME e2e_capture_${what}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/capture.sh $<TARGET_FILE:tessaryl> ${what})
    set_tests_properties(e2e_capture_${what} PROPERTIES LABELS "e2e;capture" TIMEOUT 900)
  endforeach()
  add_test(NAME e2e_capture_interrupts
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/capture_interrupts.sh $<TARGET_FILE:tessaryl>)
  add_test(NAME e2e_full_disk
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/full_disk.sh $<TARGET_FILE:tessaryl>)
  set_tests_properties(e2e_capture_interrupts e2e_full_disk
                       PROPERTIES LABELS "e2e;capture" TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
