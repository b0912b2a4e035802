# SDL2_ttf draws the setup dialog's text (with DejaVu Sans, found at run time).
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
target_link_libraries(tessaryl_sdl PUBLIC PkgConfig::SDL2_TTF)
