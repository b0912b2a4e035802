# The command lines of every mode of the Linux program, mistakes included: exit
# code, the line on stderr and the files left behind, one table.
if(TARGET tessaryl AND NOT WIN32)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME e2e_command_lines
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/command_lines.py
                     $<TARGET_FILE:tessaryl> ${CMAKE_SOURCE_DIR}/resources/song.xm)
    set_tests_properties(e2e_command_lines PROPERTIES LABELS "e2e" TIMEOUT 300)
    # --help, the README and the man page: the same keys, video extensions and
    # output folder mark.
    add_test(NAME e2e_docs_agree
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/docs_agree.py
                     $<TARGET_FILE:tessaryl> ${CMAKE_SOURCE_DIR}/README.md
                     ${CMAKE_SOURCE_DIR}/packaging/tessaryl.6)
    set_tests_properties(e2e_docs_agree PROPERTIES LABELS "e2e" TIMEOUT 60)
  endif()
endif()
