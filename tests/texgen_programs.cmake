# The committed texture programs hold exactly the bytes of their readable
# listing in tools/texture_programs.py.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME texgen_programs_match_listing
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/texture_programs.py --check
                   --out ${CMAKE_SOURCE_DIR}/resources/textures)
  set_tests_properties(texgen_programs_match_listing PROPERTIES LABELS "unit")
endif()
