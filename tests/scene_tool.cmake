# The --scene tool mode of the Linux program: output format and bad arguments.
if(TARGET tessaryl)
  add_test(NAME e2e_scene_tool
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scene_tool.sh $<TARGET_FILE:tessaryl>)
  set_tests_properties(e2e_scene_tool PROPERTIES LABELS "e2e" TIMEOUT 120)
endif()
