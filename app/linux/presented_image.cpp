/*
 * Fits a frame into a black image: presented_image scales it into a scratch buffer the size of the
 * letterbox rectangle, and place_picture copies that in row by row, so the bars keep their zero
 * fill.
 */
#include "app/linux/presented_image.h"

#include <cstddef>
#include <cstring>

#include "video/video.h"

void place_picture(uint32_t* image, int32_t width, const LetterboxRect& picture,
                   const uint8_t* pixels, int32_t pitch) {
    // Nothing is clipped, so the picture must lie inside the image. At 640x360 the rectangle is
    // 480x360 at x 80, and row y starts at pixel 640 * y + 80.
    for (int32_t y = 0; y < picture.h; ++y)
        std::memcpy(image + size_t(picture.y + y) * size_t(width) + size_t(picture.x),
                    pixels + ptrdiff_t(y) * pitch, size_t(picture.w) * 4);
}

std::vector<uint32_t> presented_image(const uint32_t* frame, int32_t frame_width,
                                      int32_t frame_height, int32_t width, int32_t height) {
    const LetterboxRect picture = letterbox_rect(width, height);
    // The presenter's own scaling, as the capture's surface receives it.
    std::vector<uint32_t> scaled(size_t(picture.w) * size_t(picture.h));
    std::vector<uint32_t> columns(size_t(picture.w));
    scale_frame(picture.w, picture.h, scaled.data(), frame, columns.data(), frame_width,
                frame_height);
    std::vector<uint32_t> image(size_t(width) * size_t(height), 0);
    place_picture(image.data(), width, picture, reinterpret_cast<const uint8_t*>(scaled.data()),
                  picture.w * 4);
    return image;
}
