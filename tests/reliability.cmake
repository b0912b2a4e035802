# Malformed modules made from our song are refused by --song-info and
# --song-wav (under valgrind when the build has no sanitizer of its own), and,
# in a build with AddressSanitizer, short offline runs leave no leak.
if(TARGET tessaryl AND NOT WIN32)
  set(malformed_args $<TARGET_FILE:tessaryl> ${CMAKE_SOURCE_DIR}/resources/song.xm)
  find_program(TESSARYL_VALGRIND valgrind)
  if(NOT TESSARYL_SANITIZE AND TESSARYL_VALGRIND)
    list(APPEND malformed_args --valgrind)
  endif()
  add_test(NAME e2e_malformed_modules
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/malformed_modules.py ${malformed_args})
  set_tests_properties(e2e_malformed_modules PROPERTIES LABELS "e2e;reliability" TIMEOUT 300)

  if(TESSARYL_SANITIZE MATCHES "address")
    foreach(run IN ITEMS capture song-wav)
      add_test(NAME leak_check_${run}
               COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/leak_check.sh $<TARGET_FILE:tessaryl> ${run})
      set_tests_properties(leak_check_${run} PROPERTIES LABELS "reliability;leak" TIMEOUT 600)
    endforeach()
  endif()
endif()
