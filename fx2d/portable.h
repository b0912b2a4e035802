// The whole-image filters on portable lane words, and the sprite add pixel by
// pixel. Where the compiler targets SSE2 the public operations of fx2d.h run
// SSE2 loops instead; these give the same pixels and are what every other
// target runs. Internal to the 2D layer (and its tests, which check both
// against the per-channel definitions).
#pragma once

#include <cstdint>

#include "fx2d/fx2d.h"

void blur_decay_portable(uint32_t* pixels, int32_t width, int32_t height);
void add_frame_portable(uint32_t* destination, const uint32_t* source);
void radial_smear_portable(uint32_t* frame, int32_t centre_x, int32_t centre_y, int32_t shift);
void rotate_add_portable(uint32_t* destination, const uint32_t* source, float angle, float zoom);
void rotate_add_window_lit_portable(uint32_t* destination, const uint32_t* source,
                                    const PageTiles& tiles, float angle, float zoom);
void fade_page_portable(uint32_t* page, uint32_t value);
void add_page_window_portable(uint32_t* destination, const uint32_t* page);
void add_sprite_portable(uint32_t* frame, const uint32_t* sprite, int32_t x, int32_t y);
