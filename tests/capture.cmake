# The offline capture: same pixels as --frame, the whole show, a video file.
if(TARGET tessaryl)
  foreach(what IN ITEMS short whole video)
    add_test(NAME e2e_capture_${what}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/capture.sh $<TARGET_FILE:tessaryl> ${what})
    set_tests_properties(e2e_capture_${what} PROPERTIES LABELS "e2e;capture" TIMEOUT 900)
  endforeach()
endif()
