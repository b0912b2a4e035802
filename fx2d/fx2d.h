// The 2D layer: whole-frame filters and saturating blends, the rotating zoom
// of greeting pages, the text particles of the closing sequence, the bitmap
// font, 1-bit images, the greeting pages and the particle sprite. It works on
// the bytes and buffers it is given and reaches no platform: the driver loads
// the IMAGE resources and renders the scene the sprite is sampled from.
//
// Pixels are 32 bits 0x00RRGGBB; unless said otherwise every operation treats
// the four bytes of a pixel as independent 8-bit channels and saturates at 0
// and 255 (the top byte included). Frames are 320x240, pages 512x512, the font
// sheet 512x256; all work in place in buffers obtained at start-up.
#pragma once

#include <cstdint>

constexpr uint32_t PARTICLE_CAPACITY = 640;   // points in home and in moved
constexpr int SPRITE_SIZE = 16;               // the particle sprite is 16x16
constexpr int SPRITE_PIXELS = SPRITE_SIZE * SPRITE_SIZE;
constexpr int GREETING_PAGE_COUNT = 5;
constexpr int GREETING_NAME_COUNT = 20;       // five pages of four names

struct ParticlePoint {
    int32_t x, y;
};

// The point list the closing sequence builds from the intro text. home, moved
// (PARTICLE_CAPACITY points each) and sprite (SPRITE_PIXELS) are owned by the
// driver; the capture sets home, count and active_count once, and moved is
// rewritten by every move_particles and otherwise persists between frames.
struct TextParticles {
    ParticlePoint* home;
    ParticlePoint* moved;
    uint32_t* sprite;
    uint32_t count;
    uint32_t active_count;
};

// ---- Filters and blends ----------------------------------------------------

// In-place 4-neighbour blur in increasing order, two pixels per step, with a
// decay of 1 on blue, green and red; rows 0 and height - 1 end black. The image
// is walked as one long row, so edge pixels take their neighbours from the
// adjacent rows, and already rewritten pixels are read with their new values.
void blur_decay(uint32_t* pixels, int32_t width, int32_t height);
// The same walk on the 512x256 font sheet without decay; rows 0 and 255 stay.
void blur_font(uint32_t* font);
// destination += source over a whole frame.
void add_frame(uint32_t* destination, const uint32_t* source);
// The same result as add_frame: its source steps of exactly 1.0 in 16.16
// fixed point meet every destination pixel's own source pixel.
void add_picture(uint32_t* destination, const uint32_t* picture);
// In place: pixel (x, y) of rows 1..239 becomes the average of itself and a
// pixel 1/2^shift closer to (centre_x, centre_y), each halved first.
void radial_smear(uint32_t* frame, int32_t centre_x, int32_t centre_y, int32_t shift);
// destination page += source page turned by angle and scaled by 1/zoom about
// the page centre; draws only while 0 < zoom < 5.
void rotate_add(uint32_t* destination, const uint32_t* source, float angle, float zoom);
// Every pixel of the page -= value.
void fade_page(uint32_t* page, uint32_t value);
// destination frame += the central 320x240 window of the page.
void add_page_window(uint32_t* destination, const uint32_t* page);
// rotate_add, fade_page and clearing over the central 320x240 window of the destination
// page only: those pixels come out as from the whole-page operations, the rest
// is not touched. For pages of which only that window is ever looked at.
void rotate_add_window(uint32_t* destination, const uint32_t* source, float angle, float zoom);
void fade_page_window(uint32_t* page, uint32_t value);
void clear_page_window(uint32_t* page);

// Which 8x8-pixel tiles of a 512x512 page hold a pixel other than 0: byte
// (ty * 64 + tx) is 1 for the tile at columns 8 tx .. 8 tx + 7 and rows 8 ty ..
// 8 ty + 7, else 0. Marked once from a page that then stays as it is.
constexpr int PAGE_TILE_SIDE = 8;
constexpr int PAGE_TILES_PER_ROW = 64;
struct PageTiles {
    uint8_t lit[PAGE_TILES_PER_ROW * PAGE_TILES_PER_ROW];
};
void mark_page_tiles(PageTiles& tiles, const uint32_t* page);
// rotate_add_window with `tiles` marked from `source`: the same pixels, while
// the source pixels of dark tiles (which add nothing) are never read.
void rotate_add_window_lit(uint32_t* destination, const uint32_t* source, const PageTiles& tiles,
                           float angle, float zoom);

// ---- Text particles --------------------------------------------------------

// Stretches the band of `text` that holds the intro text over `work`, blurs it,
// copies it back into `text`, clears `work` and appends every lit cell of an
// 8-pixel grid to home (at most PARTICLE_CAPACITY; further cells are dropped).
void capture_text_particles(TextParticles& particles, uint32_t* work, uint32_t* text);
// Sets moved from home, pushed away from (160, 120) by amount (scaled by 0.4
// when positive) or pulled towards it; a point never crosses the centre.
void move_particles(TextParticles& particles, float amount);
// Adds the sprite centred on every moved point strictly inside the frame.
void draw_particles(uint32_t* frame, const uint32_t* sprite, const TextParticles& particles);
// Adds the 16x16 sprite with its top-left corner at (x, y); row 0 and column 0
// of the frame are never written, nothing outside it either.
void add_sprite(uint32_t* frame, const uint32_t* sprite, int32_t x, int32_t y);

// ---- Font, images, greetings, sprite ---------------------------------------

// Expands the first pixel_count bits of the 1-bit image in `bits` (`size`
// bytes, least significant bit leftmost) to 0xFFFFFF and 0. Bits past the end
// of the image leave their pixels untouched.
void load_image(uint32_t* destination, const uint8_t* bits, uint32_t size, uint32_t pixel_count);
// Copies the non-zero texels of the 32x32 cell of ch to (x, y) of a destination
// `pitch` pixels wide. No clipping; characters without a cell draw nothing.
void draw_glyph(uint32_t* destination, const uint32_t* font, int32_t x, int32_t y, char ch,
                int32_t pitch);
// Draws text up to its '@' (never drawn), at most 250 characters, stepping x by
// advance; a glyph is drawn only where x >= 0 and x + advance <= pitch.
void draw_text(uint32_t* destination, const uint32_t* font, int32_t x, int32_t y,
               int32_t advance, const char* text, int32_t pitch);
// Obtains the five greeting pages and the greeting scratch page into `pages`
// and `scratch` and draws the names into the pages with `font`.
void build_greeting_pages(uint32_t* pages[GREETING_PAGE_COUNT], uint32_t*& scratch,
                          const uint32_t* font);
// Adds one '@'-ended name to the page, starting 22 pixels right of the centre
// and turned by angle about it; the scratch page is overwritten.
void draw_greeting(uint32_t* page, uint32_t* scratch, const uint32_t* font, const char* name,
                   float angle);
// Releases what build_greeting_pages obtained and leaves null pointers.
void release_greeting_pages(uint32_t* pages[GREETING_PAGE_COUNT], uint32_t*& scratch);
// Blurs `render` (a 320x240 frame of the title scene) three times in place and
// samples the 16x16 sprite of the text particles from around its centre.
void build_particle_sprite(uint32_t* sprite, uint32_t* render);

// The twenty '@'-ended greeting names, page p holding names 4p .. 4p + 3.
extern const char* const GREETING_NAMES[GREETING_NAME_COUNT];
