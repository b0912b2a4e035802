// The image a tool writes at W x H: the frame (at its render size) scaled by
// nearest neighbour into the largest centred 4:3 rectangle (common/letterbox.h), black
// around it, as the show looks in a window of that size. At a 4:3 size it is
// the scaled frame alone.
#pragma once

#include <cstdint>
#include <vector>

#include "common/letterbox.h"

// Copies the picture (picture.w x picture.h pixels 0x00RRGGBB, rows `pitch`
// bytes apart) into `image` (rows of `width` pixels) at `picture`. The bars
// are not touched: an image that starts black keeps them black.
void place_picture(uint32_t* image, int32_t width, const LetterboxRect& picture,
                   const uint8_t* pixels, int32_t pitch);

// --frame --size: `frame` (frame_width x frame_height) as the capture at width
// x height writes it.
std::vector<uint32_t> presented_image(const uint32_t* frame, int32_t frame_width,
                                      int32_t frame_height, int32_t width, int32_t height);
