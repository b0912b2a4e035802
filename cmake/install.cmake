# What `cmake --install` puts in place for the Linux program, laid out as
# Debian wants it under the prefix /usr (the package's): the program in games/,
# the desktop entry and its hicolor icons, the man page (section 6) and the
# Debian changelog gzipped, the README, the licences and the copyright file in
# share/doc/tessaryl/. `cmake --install DIR --strip` strips the program; the
# package (cpack -G DEB, below) always does.
include(GNUInstallDirs)
set(TESSARYL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TESSARYL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tessaryl)

# gzip -9n: best compression and no name or time stamp inside, so the same
# text always gives the same bytes (Debian's policy for man pages and
# changelogs).
set(gzipped ${CMAKE_BINARY_DIR}/packaging)
foreach(name IN ITEMS tessaryl.6 changelog.Debian)
  add_custom_command(
    OUTPUT ${gzipped}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gzipped}
    COMMAND sh -c "gzip -9n -c '${TESSARYL_PACKAGING}/${name}' > '${gzipped}/${name}.gz'"
    DEPENDS ${TESSARYL_PACKAGING}/${name}
    VERBATIM)
endforeach()
add_custom_target(tessaryl_packaging ALL DEPENDS ${gzipped}/tessaryl.6.gz ${gzipped}/changelog.Debian.gz)

install(TARGETS tessaryl RUNTIME DESTINATION games)
install(FILES ${TESSARYL_PACKAGING}/tessaryl.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size IN ITEMS 16 32 48 64 128 256)
  install(FILES ${TESSARYL_PACKAGING}/icons/${size}x${size}/tessaryl.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${gzipped}/tessaryl.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${gzipped}/changelog.Debian.gz ${TESSARYL_PACKAGING}/copyright
              ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/tools/artwork/DejaVu-LICENSE.txt
        DESTINATION ${TESSARYL_DOC_DIR})

# The Debian package: tessaryl_VERSION_amd64.deb (scripts/release). The
# libraries it needs come from the binary itself (dpkg-shlibdeps, package
# dpkg-dev); the setup dialog draws its text with DejaVu Sans found at run time,
# and --capture to a video file runs ffmpeg.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaryl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME tessaryl_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvane <tessaryl@quorvane.example>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo: ray tracing, generated textures, tracker music")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_PACKAGE_DESCRIPTION "Tessaryl is a demo by Quorvane: just under three minutes of ray-traced
scenes, procedural textures, 2D effects and tracker music, all computed in
software at 320x240 and scaled to the screen, in full screen or a window.

The program can also write the show as a video (with ffmpeg) or as PNG
frames and a WAV file, single frames, its textures and its music.")
include(CPack)
