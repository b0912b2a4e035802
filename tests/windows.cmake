# tessaryl.exe under Wine and a private Xvfb, driven with xdotool. Each test
# keeps its Wine prefix (made once, about 20 s) and screenshots in
# windows_e2e/<name>/ of the build tree. The music check compares with the
# Linux program's --song-wav (TESSARYL_LINUX_PROGRAM).
if(WIN32 AND TARGET tessaryl)
  set(TESSARYL_LINUX_PROGRAM ${CMAKE_SOURCE_DIR}/build/tessaryl CACHE FILEPATH
      "The Linux program whose --song-wav the Windows music is compared with")
  set(e2e ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/windows_e2e)
  add_test(NAME windows_dialog_escape
           COMMAND ${e2e}/windows_dialog_escape.sh $<TARGET_FILE:tessaryl> ${out}/dialog_escape)
  add_test(NAME windows_windowed_show
           COMMAND ${e2e}/windows_windowed_show.sh $<TARGET_FILE:tessaryl> ${out}/windowed_show
                   ${TESSARYL_LINUX_PROGRAM} ${CMAKE_SOURCE_DIR}/resources/song.xm)
  add_test(NAME windows_fullscreen_fail
           COMMAND ${e2e}/windows_fullscreen_fail.sh $<TARGET_FILE:tessaryl>
                   ${out}/fullscreen_fail)
  set_tests_properties(windows_dialog_escape windows_windowed_show windows_fullscreen_fail
                       PROPERTIES LABELS "windows;e2e" TIMEOUT 300 SKIP_RETURN_CODE 77)
  add_test(NAME windows_resources
           COMMAND ${e2e}/windows_resources.sh $<TARGET_FILE:tessaryl> ${CMAKE_RC_COMPILER})
  set_tests_properties(windows_resources PROPERTIES LABELS "windows")
endif()

# The Windows backend's pure pieces, one test program beside the unit tests.
if(WIN32)
  add_executable(win32_keys_test ${CMAKE_CURRENT_SOURCE_DIR}/win32/win32_keys_test.cpp
                 ${CMAKE_SOURCE_DIR}/platform/win32/win32_keys.cpp)
  target_link_libraries(win32_keys_test PRIVATE tessaryl_platform GTest::gtest GTest::gtest_main)
  gtest_discover_tests(win32_keys_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
endif()
