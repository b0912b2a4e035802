# The show's module from outside: the mix of our render (peak, RMS and bands per
# section), the reference player's reading and render against ours, and the
# composer's output against the committed module.
if(TARGET tessaryl)
  add_test(NAME song_mix
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_check.sh mix
                   $<TARGET_FILE:tessaryl> ${CMAKE_SOURCE_DIR})
  add_test(NAME song_reference
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_check.sh reference
                   $<TARGET_FILE:tessaryl> ${CMAKE_SOURCE_DIR})
  set_tests_properties(song_mix song_reference PROPERTIES LABELS "music" TIMEOUT 300)
  set_tests_properties(song_reference PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP:")
endif()
add_test(NAME song_composed
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_check.sh composed ${CMAKE_SOURCE_DIR})
set_tests_properties(song_composed PROPERTIES LABELS "music" TIMEOUT 120)
# Module files that cannot be used (missing, a folder, a FIFO, a device, empty,
# unreadable, bad values): the exact line and exit code of every mode that
# opens one.
if(TARGET tessaryl AND NOT WIN32)
  add_test(NAME e2e_song_files
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_files.py $<TARGET_FILE:tessaryl>
                   ${CMAKE_SOURCE_DIR}/resources/song.xm)
  set_tests_properties(e2e_song_files PROPERTIES LABELS "e2e;music" TIMEOUT 120)
endif()
# --song-info's name, tracker and duration against openmpt123 --info (skipped
# without it).
if(TARGET tessaryl AND NOT WIN32)
  add_test(NAME e2e_song_info_reference
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_info_reference.py
                   $<TARGET_FILE:tessaryl> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_song_info_reference PROPERTIES LABELS "e2e;music" TIMEOUT 120
                       SKIP_RETURN_CODE 77)
endif()
