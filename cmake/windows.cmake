# The Windows program: tessaryl.exe, one self-contained executable with every
# asset as a resource of its own (resources/tessaryl.rc). Unit tests are built
# for Windows too and run under Wine.
enable_language(RC)

# The asset lines of the resource script, from the files the Linux build
# embeds (TESSARYL_RESOURCE_FILES of cmake/resources.cmake); written again only
# when the set of files changes.
set(TESSARYL_ASSETS_RC ${CMAKE_BINARY_DIR}/generated/tessaryl_assets.rc)
set(assets "// Generated from resources/ at configure time; do not edit.\n")
foreach(path IN LISTS TESSARYL_RESOURCE_FILES)
  get_filename_component(stem ${path} NAME_WE)
  get_filename_component(ext ${path} EXT)
  if(ext STREQUAL ".bin")
    string(APPEND assets "${stem} BIN \"${path}\"\n")
  elseif(ext STREQUAL ".img")
    string(APPEND assets "${stem} IMAGE \"${path}\"\n")
  elseif(ext STREQUAL ".xm")
    string(APPEND assets "120 SONG \"${path}\"\n")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${TESSARYL_ASSETS_RC} CONTENT "${assets}" @ONLY)

set(TESSARYL_RC ${CMAKE_SOURCE_DIR}/resources/tessaryl.rc)
set_source_files_properties(${TESSARYL_RC} PROPERTIES
  OBJECT_DEPENDS "${TESSARYL_RESOURCE_FILES};${TESSARYL_ASSETS_RC};${CMAKE_BINARY_DIR}/generated/tessaryl_version.h")

# The program's entry point is app/windows/main.cpp; the
# backend is platform/win32/.
file(GLOB TESSARYL_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win32/*.cpp)
add_executable(tessaryl WIN32 ${CMAKE_SOURCE_DIR}/app/windows/main.cpp ${TESSARYL_WIN32_SOURCES}
               ${TESSARYL_RC})
target_include_directories(tessaryl PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(tessaryl PRIVATE tessaryl_portable tessaryl_platform winmm)
# Shipped without symbols; the unit tests keep theirs.
target_link_options(tessaryl PRIVATE -s)

# GoogleTest for mingw is not packaged: build Debian's googletest sources
# (package googletest) here. tests/CMakeLists.txt takes these targets when they
# (GTest::gtest, GTest::gtest_main, ...) exist instead of looking for an
# installed GTest.
if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)   # include(CTest) comes later
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # The test programs run under Wine in a prefix of this build, made once at
  # build time (wineboot takes about 20 s) so that parallel tests find it ready.
  # The test lists are read when ctest starts, not at build time.
  set(TESSARYL_UNIT_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-unit)
  add_custom_command(
    OUTPUT ${TESSARYL_UNIT_WINEPREFIX}/.ready
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-run ${TESSARYL_UNIT_WINEPREFIX} --boot
    COMMENT "Preparing the Wine prefix for the unit tests")
  add_custom_target(wine_unit_prefix ALL DEPENDS ${TESSARYL_UNIT_WINEPREFIX}/.ready)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine-run ${TESSARYL_UNIT_WINEPREFIX})
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
