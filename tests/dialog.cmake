# The Linux setup dialog under Xvfb, driven with xdotool: through the program
# itself, and alone with a long made-up mode list (dialog_harness). Screenshots
# are kept in the build tree (tests/setup_dialog_e2e/).
if(TARGET tessaryl AND NOT WIN32)
  file(GLOB TESSARYL_DIALOG_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_dialog*.cpp)
  add_executable(dialog_harness ${CMAKE_CURRENT_LIST_DIR}/e2e/dialog_harness.cpp
                 ${TESSARYL_DIALOG_SOURCES} ${CMAKE_SOURCE_DIR}/glyphs/glyphs_5x7.cpp
                 ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_signals.cpp)
  target_include_directories(dialog_harness PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(dialog_harness PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_TTF)

  add_test(NAME e2e_setup_dialog
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/setup_dialog.sh $<TARGET_FILE:tessaryl>
                   ${CMAKE_CURRENT_BINARY_DIR}/setup_dialog_e2e)
  add_test(NAME e2e_setup_dialog_long_list
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/setup_dialog_list.sh
                   $<TARGET_FILE:dialog_harness> ${CMAKE_CURRENT_BINARY_DIR}/setup_dialog_e2e)
  add_test(NAME e2e_setup_dialog_window_manager
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/setup_dialog_wm.sh $<TARGET_FILE:tessaryl>)
  set_tests_properties(e2e_setup_dialog e2e_setup_dialog_long_list
                       e2e_setup_dialog_window_manager PROPERTIES
                       LABELS "e2e" TIMEOUT 240 SKIP_RETURN_CODE 77)
endif()
