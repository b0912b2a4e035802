# The Linux program (app/linux/: the play options, the paced loop and the tool
# modes) over the SDL backend for the show and the offline backend for the tools.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(PNG REQUIRED)

file(GLOB TESSARYL_SDL_SOURCES CONFIGURE_DEPENDS platform/sdl/*.cpp)
add_library(tessaryl_sdl STATIC ${TESSARYL_SDL_SOURCES})
target_include_directories(tessaryl_sdl PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tessaryl_sdl PUBLIC tessaryl_platform PkgConfig::SDL2)

# Everything of the Linux program but main(), so that tests can link the tools.
file(GLOB TESSARYL_LINUX_APP_SOURCES CONFIGURE_DEPENDS app/linux/*.cpp)
list(REMOVE_ITEM TESSARYL_LINUX_APP_SOURCES ${CMAKE_SOURCE_DIR}/app/linux/main.cpp)
add_library(tessaryl_linux_app STATIC ${TESSARYL_LINUX_APP_SOURCES})
target_link_libraries(tessaryl_linux_app PUBLIC tessaryl_portable tessaryl_sdl tessaryl_platform PNG::PNG)

add_executable(tessaryl app/linux/main.cpp)
target_link_libraries(tessaryl PRIVATE tessaryl_linux_app)
target_include_directories(tessaryl PRIVATE ${CMAKE_BINARY_DIR}/generated)   # tessaryl_version.h
foreach(extra IN ITEMS sdl_ttf)
  include(cmake/${extra}.cmake OPTIONAL)
endforeach()
