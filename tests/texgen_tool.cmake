# The --textures tool mode of the Linux program: the twelve PNG files and bad
# directories.
if(TARGET tessaryl)
  add_test(NAME e2e_textures_tool
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/textures_tool.sh $<TARGET_FILE:tessaryl>)
  set_tests_properties(e2e_textures_tool PROPERTIES LABELS "e2e" TIMEOUT 120)
endif()
