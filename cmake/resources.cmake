# Every asset under resources/ becomes part of the binary through a generated
# table, so the program needs no file beside itself. Names carry the resource
# id: textures/<id>.bin (type BIN), images/<id>.img (IMAGE), song.xm (SONG 120),
# outlines/<id>.bin (OUTLINE).
# TESSARYL_RESOURCE_FILES are the Windows program's resources too
# (cmake/windows.cmake); the outlines, for drawing the texts and pictures at
# other sizes than 320x240, are only in the table of the Linux program, the
# page, the tools and the tests (TESSARYL_EMBEDDED_FILES).
file(GLOB TESSARYL_RESOURCE_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/textures/*.bin
  ${CMAKE_SOURCE_DIR}/resources/images/*.img
  ${CMAKE_SOURCE_DIR}/resources/song.xm)
file(GLOB TESSARYL_OUTLINE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/outlines/*.bin)
set(TESSARYL_EMBEDDED_FILES ${TESSARYL_RESOURCE_FILES} ${TESSARYL_OUTLINE_FILES})
set(TESSARYL_RESOURCE_TABLE ${CMAKE_BINARY_DIR}/generated/resource_table.cpp)
add_custom_command(
  OUTPUT ${TESSARYL_RESOURCE_TABLE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${TESSARYL_RESOURCE_TABLE} "-DFILES=${TESSARYL_EMBEDDED_FILES}"
          -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${TESSARYL_EMBEDDED_FILES} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  COMMENT "Embedding resources"
  VERBATIM)
