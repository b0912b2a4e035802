# The computing cores -- texgen/, fx2d/, raytracer/, common/ and music/ less
# its audio output -- built once more as a library of their own that can see
# nothing else. The five folders are linked into a directory that is the
# library's only include root, so a file of theirs that includes driver/,
# platform/ or video/ (or anything else of the tree) fails this build. The
# program itself links tessaryl_portable; this library proves that the cores need
# no platform, and serves the fuzz targets that exercise them alone.
set(TESSARYL_PURE_ROOT ${CMAKE_BINARY_DIR}/pure-cores)
file(MAKE_DIRECTORY ${TESSARYL_PURE_ROOT})
set(TESSARYL_PURE_SOURCES "")
foreach(folder IN ITEMS common fx2d music raytracer texgen)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${TESSARYL_PURE_ROOT}/${folder} SYMBOLIC)
  # Compiled through the link, so that no file finds the tree's root beside it.
  file(GLOB folder_sources CONFIGURE_DEPENDS ${TESSARYL_PURE_ROOT}/${folder}/*.cpp)
  list(APPEND TESSARYL_PURE_SOURCES ${folder_sources})
endforeach()
# The audio output is the music's one part on the platform (the sound device
# and the mixing thread), and the seek snapshots are built on it.
list(FILTER TESSARYL_PURE_SOURCES EXCLUDE REGEX "/music/audio_(output|seek)\\.cpp$")
file(GLOB worker_sources CONFIGURE_DEPENDS ${TESSARYL_PURE_ROOT}/${TESSARYL_WORKERS}/*.cpp)
list(APPEND TESSARYL_PURE_SOURCES ${worker_sources})
add_library(tessaryl_pure_cores STATIC ${TESSARYL_PURE_SOURCES})
target_include_directories(tessaryl_pure_cores PUBLIC ${TESSARYL_PURE_ROOT})
target_link_libraries(tessaryl_pure_cores PUBLIC Threads::Threads)
