// The greeting pages: four names a page, radiating from the page centre a
// quarter turn apart, drawn once at start-up with the softened font and zoomed
// by the timeline later.
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "fx2d/fx2d.h"

namespace {

constexpr int NAMES_PER_PAGE = 4;
static_assert(NAMES_PER_PAGE * GREETING_PAGE_COUNT == GREETING_NAME_COUNT,
              "every page holds four names");

// 0 and the single-precision values just below pi/2, pi and 3pi/2
// (0x3FC90FD8, 0x40490FD8, 0x4096CBE2).
constexpr float NAME_ANGLES[NAMES_PER_PAGE] = {0.0f, 1.570796f, 3.141592f, 4.712388f};

// A name starts 22 pixels right of the page centre, on the 32-pixel band of
// rows that straddles the centre row; glyphs are 16 pixels apart.
constexpr int32_t NAME_X = PAGE_SIDE / 2 + 22;
constexpr int32_t NAME_Y = PAGE_SIDE / 2 - 16;
constexpr int32_t NAME_ADVANCE = 16;

}  // namespace

void draw_greeting(uint32_t* page, uint32_t* scratch, const uint32_t* font, const char* name,
                   float angle) {
    std::memset(scratch, 0, PAGE_PIXELS * sizeof(uint32_t));
    draw_text(scratch, font, NAME_X, NAME_Y, NAME_ADVANCE, name, PAGE_SIDE);
    rotate_add(page, scratch, angle, 1.0f);
}

void build_greeting_pages(uint32_t* pages[GREETING_PAGE_COUNT], uint32_t*& scratch,
                          const uint32_t* font) {
    for (int p = 0; p < GREETING_PAGE_COUNT; ++p) pages[p] = alloc_array<uint32_t>(PAGE_PIXELS);
    scratch = alloc_array<uint32_t>(PAGE_PIXELS);
    for (int p = 0; p < GREETING_PAGE_COUNT; ++p)
        for (int n = 0; n < NAMES_PER_PAGE; ++n)
            draw_greeting(pages[p], scratch, font, GREETING_NAMES[p * NAMES_PER_PAGE + n],
                          NAME_ANGLES[n]);
}

void release_greeting_pages(uint32_t* pages[GREETING_PAGE_COUNT], uint32_t*& scratch) {
    for (int p = 0; p < GREETING_PAGE_COUNT; ++p) {
        release_array(pages[p], PAGE_PIXELS);
        pages[p] = nullptr;
    }
    release_array(scratch, PAGE_PIXELS);
    scratch = nullptr;
}
