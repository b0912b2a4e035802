/*
 * Helpers the command-line tools share: strict parsing of arguments, a uniform error exit,
 * start-up on the offline backend and PNG output. The parsers write their results only on success,
 * so a caller's defaults survive bad input. tool_startup wipes the offline state, so any offline_*
 * setting has to be made after it or it is lost.
 */
#include <png.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/demo.h"
#include "platform/offline/offline.h"
#include "platform/offline/tools.h"

// The fixed result lets a caller report and leave in one statement, return tool_fail(...).
int tool_fail(const char* format, ...) {
    std::fputs("tessaryl: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return 2;
}

bool parse_uint(const char* text, uint32_t* out) {
    // strtoull would accept leading blanks and a sign, and turn "-1" into a huge value; demanding
    // a digit first rules these out and an empty string too.
    if (!text || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // Trailing text such as "60fps" is refused. A number too big for strtoull comes back as its
    // maximum, which the range test also catches.
    if (*end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = uint32_t(v);
    return true;
}

bool parse_mode(const char* text, int32_t* width, int32_t* height) {
    if (!text) return false;
    // Splits at the first x: "1024x768" gives "1024" and "768", while "1x2x3" fails because "2x3"
    // is no number.
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    std::string w(text, x);
    uint32_t wv = 0, hv = 0;
    if (!parse_uint(w.c_str(), &wv) || !parse_uint(x + 1, &hv)) return false;
    if (wv == 0 || hv == 0 || wv > 16384 || hv > 16384) return false;
    *width = int32_t(wv);
    *height = int32_t(hv);
    return true;
}

// The first occurrence of the flag decides. *missing is never cleared here, so the caller sets it
// to false beforehand.
const char* option_value(int argc, char** argv, const char* flag, bool* missing) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0) continue;
        if (i + 1 >= argc) {
            if (missing) *missing = true;
            return nullptr;
        }
        return argv[i + 1];
    }
    return nullptr;
}

bool tool_startup(Demo& demo) {
    offline_reset();
    platform_select(offline_backend());
    demo.settings = DemoSettings();
    demo.settings.width = 320;
    demo.settings.height = 240;
    demo.settings.windowed = true;
    demo.without_music = true;
    return demo_startup(demo);
}

bool write_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in a later png_ call
    // ends in this branch. The null tests come first because png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            // The top byte is dropped: 0x00112233 becomes 0x11, 0x22, 0x33.
            row[size_t(x) * 3 + 0] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides success as well.
    return std::fclose(file) == 0;
}
