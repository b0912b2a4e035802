# The Linux program: the show on SDL2 and the offline tools.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(PNG REQUIRED)

file(GLOB TESSARYL_TOOL_SOURCES CONFIGURE_DEPENDS platform/offline/tool_*.cpp)
add_library(tessaryl_tools STATIC ${TESSARYL_TOOL_SOURCES})
target_link_libraries(tessaryl_tools PUBLIC tessaryl_core tessaryl_platform PNG::PNG)

file(GLOB TESSARYL_SDL_SOURCES CONFIGURE_DEPENDS platform/sdl/*.cpp)
add_executable(tessaryl ${TESSARYL_SDL_SOURCES})
target_link_libraries(tessaryl PRIVATE tessaryl_tools tessaryl_core tessaryl_platform PkgConfig::SDL2)
foreach(extra IN ITEMS sdl_ttf)
  include(cmake/${extra}.cmake OPTIONAL)
endforeach()
