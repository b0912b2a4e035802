# The music engine against a reference player on a real module (needs
# ../shared/xm and openmpt123, skipped without them).
if(TARGET tessaryl)
  add_test(NAME music_reference_theday
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/music_reference.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/music_reference)
  set_tests_properties(music_reference_theday PROPERTIES LABELS "music" TIMEOUT 300
                       SKIP_RETURN_CODE 77)
endif()
