# The Linux program: the front end (cli/: the play options and the tool modes)
# over the SDL backend for the show and the offline backend for the tools.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(PNG REQUIRED)

file(GLOB TESSARYL_SDL_SOURCES CONFIGURE_DEPENDS platform/sdl/*.cpp)
add_library(tessaryl_sdl STATIC ${TESSARYL_SDL_SOURCES})
target_include_directories(tessaryl_sdl PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tessaryl_sdl PUBLIC tessaryl_platform PkgConfig::SDL2)

# Everything of the front end but main(), so that tests can link the tools
# (cli/win32_main.cpp is the Windows program's entry point).
file(GLOB TESSARYL_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
list(REMOVE_ITEM TESSARYL_CLI_SOURCES ${CMAKE_SOURCE_DIR}/cli/main.cpp
     ${CMAKE_SOURCE_DIR}/cli/win32_main.cpp)
add_library(tessaryl_cli STATIC ${TESSARYL_CLI_SOURCES})
target_link_libraries(tessaryl_cli PUBLIC tessaryl_core tessaryl_sdl tessaryl_platform PNG::PNG)

add_executable(tessaryl cli/main.cpp)
target_link_libraries(tessaryl PRIVATE tessaryl_cli)
target_include_directories(tessaryl PRIVATE ${CMAKE_BINARY_DIR}/generated)   # tessaryl_version.h
foreach(extra IN ITEMS sdl_ttf)
  include(cmake/${extra}.cmake OPTIONAL)
endforeach()
