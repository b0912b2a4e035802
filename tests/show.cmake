# The Linux show under Xvfb, once with the default texture format and once with
# each forced format, so that every converter runs against SDL for real.
if(TARGET tessaryl AND NOT WIN32)
  foreach(format IN ITEMS default argb8888 abgr8888 rgb24 bgr24 rgb565 bgr565)
    set(arg ${format})
    if(format STREQUAL "default")
      set(arg "")
    endif()
    add_test(NAME e2e_show_escape_${format}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/show_escape.sh $<TARGET_FILE:tessaryl> ${arg})
    set_tests_properties(e2e_show_escape_${format} PROPERTIES LABELS "e2e" TIMEOUT 120)
  endforeach()
endif()

if(TARGET tessaryl)
  add_test(NAME e2e_show_audio COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/show_audio.sh $<TARGET_FILE:tessaryl>)
  # Alone, so that a loaded machine does not starve the device it listens to.
  set_tests_properties(e2e_show_audio PROPERTIES LABELS "e2e;audio" TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# Signals in the dialog, during loading and during the show; music that cannot
# play and a missing display, each reported in one line.
if(TARGET tessaryl AND NOT WIN32)
  foreach(name IN ITEMS signals failures)
    add_test(NAME e2e_show_${name}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/show_${name}.sh $<TARGET_FILE:tessaryl>)
    set_tests_properties(e2e_show_${name} PROPERTIES LABELS "e2e" TIMEOUT 120)
  endforeach()
endif()
