# Every asset under resources/ becomes part of the binary through a generated
# table, so the program needs no file beside itself. Names carry the resource
# id: textures/<id>.bin (type BIN), images/<id>.img (IMAGE), song.xm (SONG 120).
file(GLOB TESSARYL_RESOURCE_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/textures/*.bin
  ${CMAKE_SOURCE_DIR}/resources/images/*.img
  ${CMAKE_SOURCE_DIR}/resources/song.xm)
set(TESSARYL_RESOURCE_TABLE ${CMAKE_BINARY_DIR}/generated/resource_table.cpp)
add_custom_command(
  OUTPUT ${TESSARYL_RESOURCE_TABLE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${TESSARYL_RESOURCE_TABLE} "-DFILES=${TESSARYL_RESOURCE_FILES}"
          -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${TESSARYL_RESOURCE_FILES} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  COMMENT "Embedding resources"
  VERBATIM)
