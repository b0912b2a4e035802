// The central 320x240 window of a 512x512 page, the part of the greeting
// scratch page that reaches the screen: its top-left corner (96, 136) puts its
// centre on the page's. Internal to fx2d/.
#pragma once

#include "common/types.h"

constexpr int32_t PAGE_WINDOW_LEFT = (PAGE_SIDE - FRAME_WIDTH) / 2;
constexpr int32_t PAGE_WINDOW_TOP = (PAGE_SIDE - FRAME_HEIGHT) / 2;
