# No folder of the tree includes from a folder that includes back from it
# (scripts/include-graph prints the whole graph).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME include_graph_has_no_circle
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/include-graph --check ${CMAKE_SOURCE_DIR})
  set_tests_properties(include_graph_has_no_circle PROPERTIES LABELS "unit")
endif()
