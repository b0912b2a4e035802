# The page: tessaryl.js and tessaryl.wasm beside platform/web/index.html, with
# emscripten through emcmake (scripts/build-web). It has no SDL2, no libpng and
# no tool modes, and no threads: emscripten aborts on std::thread unless the
# page is cross-origin isolated, which a plain static host does not do.
#   emcmake cmake -S . -B build-web -G Ninja && cmake --build build-web
#
# The unit tests are built too and run as WebAssembly under node (ctest -L
# unit): the frames, textures and music must come out to the bit as natively.

# SSE2 through WebAssembly SIMD (emmintrin.h) or the portable paths: both give
# the same bits (the unit tests hold the pairs equal); SIMD is the faster in
# chromium (figures in README.md).
option(TESSARYL_WEB_SIMD "Build the SSE2 paths as WebAssembly SIMD" ON)
if(TESSARYL_WEB_SIMD)
  string(APPEND CMAKE_C_FLAGS " -msimd128 -msse2")
  string(APPEND CMAKE_CXX_FLAGS " -msimd128 -msse2")
endif()
set(TESSARYL_BENCH OFF)   # Google Benchmark is not there for WebAssembly

file(GLOB TESSARYL_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp
     ${CMAKE_SOURCE_DIR}/app/web/*.cpp)
set(TESSARYL_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/web_library.js)
add_executable(tessaryl_web ${TESSARYL_WEB_SOURCES})
set_target_properties(tessaryl_web PROPERTIES OUTPUT_NAME tessaryl LINK_DEPENDS ${TESSARYL_WEB_LIBRARY})
target_link_libraries(tessaryl_web PRIVATE tessaryl_portable tessaryl_platform)
target_link_options(tessaryl_web PRIVATE
  --js-library=${TESSARYL_WEB_LIBRARY} -sENVIRONMENT=web -sINITIAL_MEMORY=48MB
  -sALLOW_MEMORY_GROWTH=1)
# The page's files beside the program, and what they weigh (README.md gives
# the sizes rounded; tests/web checks them against these).
add_custom_command(TARGET tessaryl_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/platform/web/index.html
          $<TARGET_FILE_DIR:tessaryl_web>/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/packaging/icons/32x32/tessaryl.png
          $<TARGET_FILE_DIR:tessaryl_web>/favicon.png
  COMMAND ${CMAKE_COMMAND} -DDIR=$<TARGET_FILE_DIR:tessaryl_web>
          -P ${CMAKE_SOURCE_DIR}/cmake/web_sizes.cmake
  VERBATIM)
# index.html changes nothing in the link: without this an edit of it alone
# would not reach build-web/.
set_property(TARGET tessaryl_web APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_SOURCE_DIR}/platform/web/index.html)

# Tests under node: files of the tree read through node's file system, the exit
# code passed on. emscripten 3.1.6 would fetch the .wasm with node 20's fetch,
# which fails on a path: --no-experimental-fetch makes it read the file.
if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)   # include(CTest) comes later
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  find_program(TESSARYL_NODE node REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSARYL_NODE} --no-experimental-fetch)
  add_link_options(-sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

  # The page's own pieces (sound device, URL modes, digest) under node too.
  add_executable(page_unit_test ${CMAKE_SOURCE_DIR}/tests/web/page_unit_test.cpp
    ${CMAKE_SOURCE_DIR}/platform/web/web_sound.cpp ${CMAKE_SOURCE_DIR}/app/web/page_query.cpp ${CMAKE_SOURCE_DIR}/app/web/native_size.cpp
    ${CMAKE_SOURCE_DIR}/app/web/sha256.cpp)
  target_link_libraries(page_unit_test PRIVATE tessaryl_portable tessaryl_platform GTest::gtest GTest::gtest_main)
  target_link_options(page_unit_test PRIVATE --js-library=${TESSARYL_WEB_LIBRARY})
  include(GoogleTest)
  gtest_discover_tests(page_unit_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
endif()
