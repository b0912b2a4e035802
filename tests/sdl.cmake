# The SDL front end: its arithmetic as unit tests (letterbox, pacing, stats,
# keys), and the show under Xvfb: pacing on both paths, the picture's shape
# full screen and in a resized window with the full-screen keys (with and
# without a window manager), a hidden
# window and a paused show that cost next to nothing, the viewer's keys (held,
# and fast after a loop's new start), and picture and music in step after the
# process was stopped. Outputs go to the build tree (tests/sdl_e2e/).
if(TARGET tessaryl AND NOT WIN32)
  add_executable(sdl_playback_test ${CMAKE_CURRENT_LIST_DIR}/sdl/sdl_playback_test.cpp
                 ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_letterbox.cpp
                 ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_pacing.cpp
                 ${CMAKE_SOURCE_DIR}/app/linux/play_stats.cpp
                 ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_keys.cpp)
  target_include_directories(sdl_playback_test PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(sdl_playback_test PRIVATE PkgConfig::SDL2 GTest::gtest GTest::gtest_main)
  gtest_discover_tests(sdl_playback_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")

  set(sdl_e2e ${CMAKE_CURRENT_BINARY_DIR}/sdl_e2e)
  foreach(path IN ITEMS vsync sleep)
    add_test(NAME e2e_show_pacing_${path}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_pacing.sh $<TARGET_FILE:tessaryl> ${path} ${sdl_e2e})
  endforeach()
  add_test(NAME e2e_show_shape
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_shape.sh $<TARGET_FILE:tessaryl> ${sdl_e2e})
  add_test(NAME e2e_show_shape_bare
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_shape.sh $<TARGET_FILE:tessaryl> ${sdl_e2e} bare)
  add_test(NAME e2e_show_hidden
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_hidden.sh $<TARGET_FILE:tessaryl> ${sdl_e2e})
  add_test(NAME e2e_show_controls
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_controls.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_SOURCE_DIR}/glyphs/glyphs_5x7.cpp ${sdl_e2e})
  add_test(NAME e2e_show_keys
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_keys.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_SOURCE_DIR}/glyphs/glyphs_5x7.cpp ${sdl_e2e})
  add_test(NAME e2e_show_paused
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_paused.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_SOURCE_DIR}/glyphs/glyphs_5x7.cpp ${sdl_e2e})
  add_test(NAME e2e_show_stall
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_stall.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_SOURCE_DIR}/glyphs/glyphs_5x7.cpp ${sdl_e2e})
  add_test(NAME e2e_show_render
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/show_render.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_SOURCE_DIR}/glyphs/glyphs_5x7.cpp ${sdl_e2e})
  set_tests_properties(e2e_show_pacing_vsync e2e_show_pacing_sleep e2e_show_shape
                       e2e_show_shape_bare e2e_show_hidden e2e_show_render
                       e2e_show_controls e2e_show_keys e2e_show_paused e2e_show_stall
                       PROPERTIES LABELS "e2e" TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
