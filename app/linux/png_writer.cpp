// PNG output through libpng. libpng reports an error by a longjmp back to the
// setjmp of encode(): nothing with a destructor may live between the two, so
// encode() holds plain values only, and the row buffer and the file belong to
// write_png, whose frame the jump never leaves.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "app/linux/output_files.h"

namespace {

// libpng's messages stay unprinted: the tool says in one line what failed.
void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

// The whole image, a row at a time through `row` (width * 3 bytes). False when
// libpng failed; png and info are the caller's to destroy either way.
bool encode(png_structp png, png_infop info, FILE* file, const uint32_t* pixels, int32_t width,
            int32_t height, png_byte* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* line = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            row[size_t(x) * 3 + 0] = png_byte(line[x] >> 16);
            row[size_t(x) * 3 + 1] = png_byte(line[x] >> 8);
            row[size_t(x) * 3 + 2] = png_byte(line[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height) {
    std::vector<png_byte> row(size_t(width) * 3);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    errno = 0;
    const bool ok = png && info && encode(png, info, file, pixels, width, height, row.data());
    // The first failure's reason (a short write's ENOSPC) outlives the close.
    int error = ok ? 0 : (errno ? errno : EIO);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0 && error == 0) error = errno;
    errno = error;
    return error == 0;
}
