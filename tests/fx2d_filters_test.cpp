// The whole-frame filters and blends of the 2D layer. The lane loops (SSE2
// where the build targets it, and the portable lane words) are checked against
// plain per-channel versions written straight from the definitions, on random
// images, besides the fixed cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/fx2d.h"
#include "fx2d/portable.h"

namespace {

using Image = std::vector<uint32_t>;

uint32_t channel(uint32_t pixel, int k) { return (pixel >> (8 * k)) & 0xFF; }

uint32_t per_channel(uint32_t a, uint32_t b, uint32_t (*op)(uint32_t, uint32_t)) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) out |= op(channel(a, k), channel(b, k)) << (8 * k);
    return out;
}
uint32_t plain_add(uint32_t a, uint32_t b) {
    return per_channel(a, b, [](uint32_t x, uint32_t y) { return x + y > 255 ? 255 : x + y; });
}
uint32_t plain_sub(uint32_t a, uint32_t b) {
    return per_channel(a, b, [](uint32_t x, uint32_t y) { return x > y ? x - y : 0; });
}

// Blue, green and red of floor(mean of four) lose `decay`, clamped at 0; the top
// byte keeps the mean.
uint32_t plain_mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t decay) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        uint32_t mean = (channel(a, k) + channel(b, k) + channel(c, k) + channel(d, k)) / 4;
        if (k < 3) mean = mean > decay ? mean - decay : 0;
        out |= mean << (8 * k);
    }
    return out;
}

Image random_image(size_t pixels, uint32_t seed, bool with_top_byte) {
    std::mt19937 rng(seed);
    Image image(pixels);
    for (uint32_t& p : image) {
        p = rng();
        if (!with_top_byte) p &= 0xFFFFFF;
        // Plenty of saturated and empty channels, where the lane tricks break.
        if (rng() % 4 == 0) p |= 0xFF00FF;
        if (rng() % 4 == 0) p &= 0xFF00FF00;
    }
    return image;
}

// The blur walk as defined, one pixel at a time; the first q's upper neighbour
// (one before the image) is taken as pixel 0.
void plain_blur_decay(Image& p, int32_t w, int32_t h) {
    for (int32_t i = w; i < (h - 1) * w; i += 2) {
        const uint32_t up_q = i - w - 1 < 0 ? p[0] : p[i - w - 1];
        const uint32_t np = plain_mean4(p[i - w], p[i + w], p[i - 1], p[i + 1], 1);
        const uint32_t nq = plain_mean4(up_q, p[i + w + 1], p[i], p[i + 2], 1);
        p[i] = np;
        p[i + 1] = nq;
    }
    for (int32_t x = 0; x < w; ++x) p[x] = p[(h - 1) * w + x] = 0;
}

void plain_blur_font(Image& p) {
    const int32_t w = FONT_WIDTH;
    for (int32_t i = w; i < (FONT_HEIGHT - 1) * w; i += 2) {
        const uint32_t np = plain_mean4(p[i - w], p[i + w], p[i - 1], p[i + 1], 0);
        const uint32_t nq = plain_mean4(p[i - w], p[i + w], p[i], p[i + 2], 0);
        p[i] = np;
        p[i + 1] = nq;
    }
}

int32_t floor_div(int32_t a, int32_t shift) {
    return int32_t(std::floor(double(a) / double(1 << shift)));
}

void plain_radial_smear(Image& p, int32_t cx, int32_t cy, int32_t shift) {
    for (int32_t i = 0; i < 239; ++i)
        for (int32_t x = 0; x < 320; ++x) {
            const int32_t sr = i - floor_div(i - cy, shift);
            const int32_t sx = x - floor_div(x - cx, shift);
            const uint32_t a = p[sr * 320 + sx], b = p[(i + 1) * 320 + x];
            uint32_t out = 0;
            for (int k = 0; k < 3; ++k) out |= (channel(a, k) / 2 + channel(b, k) / 2) << (8 * k);
            p[(i + 1) * 320 + x] = out;
        }
}

// The rotation with the source position multiplied out per pixel.
void plain_rotate_add(Image& dst, const Image& src, float angle, float zoom) {
    if (!(zoom < 5.0f) || !(zoom > 0.0f)) return;
    const float s = float(std::sin(double(angle)));
    const double c = std::cos(double(angle));
    const int32_t u0 = int32_t(std::nearbyint((256 - zoom * (c - s) * 256) * 65536));
    const int32_t v0 = int32_t(std::nearbyint((256 - zoom * (c + s) * 256) * 65536));
    const int32_t dc = int32_t(std::nearbyint(zoom * c * 65536));
    const int32_t ds = int32_t(std::nearbyint(zoom * s * 65536.0f));
    for (int64_t y = 0; y < 512; ++y)
        for (int64_t x = 0; x < 512; ++x) {
            const int32_t u = int32_t(uint32_t(int64_t(u0) + x * dc - y * ds));
            const int32_t v = int32_t(uint32_t(int64_t(v0) + x * ds + y * dc));
            const int32_t sx = u >> 16, sy = v >> 16;
            if (sx >= 0 && sx < 512 && sy >= 0 && sy < 512)
                dst[y * 512 + x] = plain_add(dst[y * 512 + x], src[sy * 512 + sx]);
        }
}

}  // namespace

TEST(Fx2dLanes, SaturatingAddAndSubtractMatchPerChannelForEveryBytePair) {
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b) {
            // The pair sits in a different byte of each half, next to neighbours
            // that would show a carry or borrow leaking across lanes.
            const uint32_t pa = (a << 8) | (a << 24) | 0x00FF0000u, pb = (b << 8) | (b << 24) | 1;
            const uint64_t wa = fx2d::pair(pa, a), wb = fx2d::pair(pb, b);
            const uint64_t sum = fx2d::add_saturate(wa, wb), diff = fx2d::subtract_saturate(wa, wb);
            ASSERT_EQ(uint32_t(sum), plain_add(pa, pb)) << a << " + " << b;
            ASSERT_EQ(uint32_t(sum >> 32), plain_add(a, b)) << a << " + " << b;
            ASSERT_EQ(uint32_t(diff), plain_sub(pa, pb)) << a << " - " << b;
            ASSERT_EQ(uint32_t(diff >> 32), plain_sub(a, b)) << a << " - " << b;
        }
}

#if defined(__SSE2__)
TEST(Fx2dLanes, Sse2AverageOfFourIsTheRoundedDownQuotient) {
    // Every a and b, with c and d from values next to the bit boundaries where
    // the halvings round differently, sixteen d at a time.
    const uint8_t edges[] = {0, 1, 2, 3, 4, 5, 63, 64, 65, 126, 127, 128, 129, 130, 191, 192,
                             250, 251, 252, 253, 254, 255};
    alignas(16) uint8_t d[16], out[16];
    for (size_t k = 0; k < 16; ++k) d[k] = edges[k];
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            for (size_t k = 0; k < 16; ++k) d[k] = edges[k + 6];
        const __m128i vd = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t b = 0; b < 256; ++b)
                for (uint8_t c : edges) {
                    const __m128i result =
                        fx2d::average4(_mm_set1_epi8(char(a)), _mm_set1_epi8(char(b)),
                                       _mm_set1_epi8(char(c)), vd);
                    _mm_store_si128(reinterpret_cast<__m128i*>(out), result);
                    for (size_t k = 0; k < 16; ++k)
                        ASSERT_EQ(out[k], (a + b + c + d[k]) / 4)
                            << a << " " << b << " " << int(c) << " " << int(d[k]);
                }
    }
}
#endif

TEST(Fx2dBlurDecay, WhiteFrameShowsTheInPlaceWalk) {
    Image frame(FRAME_PIXELS, 0xFFFFFF);
    blur_decay(frame.data(), 320, 240);
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(frame[x], 0u) << x;
        EXPECT_EQ(frame[239 * 320 + x], 0u) << x;
    }
    const uint32_t row1[5] = {0xFEFEFE, 0xFEFEFE, 0xFDFDFD, 0xFEFEFE, 0xFDFDFD};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(frame[320 + x], row1[x]) << "x = " << x;
    EXPECT_EQ(frame[120 * 320 + 160], 0xFDFDFDu);
}

TEST(Fx2dBlurDecay, BlackFrameStaysBlack) {
    Image frame(FRAME_PIXELS, 0);
    blur_decay(frame.data(), 320, 240);
    for (uint32_t p : frame) ASSERT_EQ(p, 0u);
}

using BlurDecay = void (*)(uint32_t*, int32_t, int32_t);
const BlurDecay BLUR_DECAYS[] = {blur_decay, blur_decay_portable};

TEST(Fx2dBlurDecay, MatchesPerChannelWalkOnRandomFrames) {
    for (BlurDecay blur : BLUR_DECAYS)
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Image fast = random_image(FRAME_PIXELS, seed, seed % 2 == 0), plain = fast;
            blur(fast.data(), 320, 240);
            plain_blur_decay(plain, 320, 240);
            ASSERT_EQ(fast, plain) << "seed " << seed;
        }
}

TEST(Fx2dBlurDecay, MatchesPerChannelWalkOnOtherSizes) {
    // Narrow images, where wide steps cannot be taken, and walks whose pair
    // count leaves every remainder after the steps of four pairs.
    struct Size {
        int32_t width, height;
    };
    for (BlurDecay blur : BLUR_DECAYS)
        for (const Size& size : {Size{2, 5}, Size{6, 9}, Size{8, 3}, Size{8, 4}, Size{10, 5},
                                 Size{12, 7}, Size{14, 2}, Size{16, 6}, Size{18, 11},
                                 Size{30, 13}, Size{64, 9}, Size{322, 17}}) {
            Image fast = random_image(size_t(size.width * size.height), uint32_t(size.width),
                                      true),
                  plain = fast;
            blur(fast.data(), size.width, size.height);
            plain_blur_decay(plain, size.width, size.height);
            ASSERT_EQ(fast, plain) << size.width << "x" << size.height;
        }
}

TEST(Fx2dBlurDecay, RepeatedBlursOfTheSameFrameAgree) {
    // The trails of the show: a frame blurred again and again, with its
    // channels running down to 0.
    Image fast = random_image(FRAME_PIXELS, 5, false), portable = fast, plain = fast;
    for (int k = 0; k < 40; ++k) {
        blur_decay(fast.data(), 320, 240);
        blur_decay_portable(portable.data(), 320, 240);
        plain_blur_decay(plain, 320, 240);
    }
    ASSERT_EQ(fast, plain);
    ASSERT_EQ(portable, plain);
}

TEST(Fx2dBlurFont, MatchesPerChannelWalkAndKeepsEdgeRows) {
    Image fast = random_image(FONT_PIXELS, 7, true), plain = fast;
    const Image before = fast;
    blur_font(fast.data());
    plain_blur_font(plain);
    ASSERT_EQ(fast, plain);
    for (int x = 0; x < 512; ++x) {
        EXPECT_EQ(fast[x], before[x]);
        EXPECT_EQ(fast[255 * 512 + x], before[255 * 512 + x]);
    }
}

TEST(Fx2dAddFrame, SaturatesEachByte) {
    struct Case {
        uint32_t destination, source, expected;
    };
    const Case cases[] = {
        {0x808080, 0x808080, 0xFFFFFF},
        {0x000001, 0x0000FF, 0x0000FF},
        {0x01FF7F, 0x010101, 0x02FF80},
        {0xFF000000, 0x01000000, 0xFF000000},
    };
    for (const Case& c : cases) {
        Image destination(FRAME_PIXELS, c.destination), source(FRAME_PIXELS, c.source);
        Image picture = destination;
        add_frame(destination.data(), source.data());
        add_picture(picture.data(), source.data());
        EXPECT_EQ(destination[0], c.expected);
        EXPECT_EQ(destination[FRAME_PIXELS - 1], c.expected);
        EXPECT_EQ(picture, destination);
    }
}

TEST(Fx2dAddFrame, FrameAndPictureMatchPerChannelOnRandomFrames) {
    const Image source = random_image(FRAME_PIXELS, 11, true);
    Image frame = random_image(FRAME_PIXELS, 12, true), picture = frame, plain = frame;
    Image portable = frame;
    add_frame(frame.data(), source.data());
    add_picture(picture.data(), source.data());
    add_frame_portable(portable.data(), source.data());
    for (int i = 0; i < FRAME_PIXELS; ++i) plain[i] = plain_add(plain[i], source[i]);
    EXPECT_EQ(frame, plain);
    EXPECT_EQ(picture, plain);
    EXPECT_EQ(portable, plain);
}

// Most pixels black, the rest in small clusters: black stretches of every
// length and alignment next to lit ones.
Image sparse_page(uint32_t seed) {
    std::mt19937 rng(seed);
    Image page(PAGE_PIXELS, 0);
    const Image lit = random_image(PAGE_PIXELS, seed + 1, true);
    for (int k = 0; k < 3000; ++k) {
        const size_t at = rng() % PAGE_PIXELS, length = 1 + rng() % 24;
        for (size_t i = at; i < at + length && i < page.size(); ++i) page[i] = lit[i];
    }
    return page;
}

using FadePage = void (*)(uint32_t*, uint32_t);
const FadePage FADE_PAGES[] = {fade_page, fade_page_portable};

TEST(Fx2dFadePage, MatchesPerChannelOnRandomPage) {
    for (FadePage fade : FADE_PAGES)
        for (uint32_t value : {0x000000u, 0x010101u, 0x171717u, 0xFFFFFFu, 0x01020304u}) {
            Image fast = random_image(PAGE_PIXELS, value, true), plain = fast;
            fade(fast.data(), value);
            for (uint32_t& p : plain) p = plain_sub(p, value);
            ASSERT_EQ(fast, plain) << std::hex << value;
        }
}

TEST(Fx2dFadePage, MatchesPerChannelOnMostlyBlackPages) {
    for (FadePage fade : FADE_PAGES)
        for (uint32_t value : {0x000000u, 0x020202u, 0x737373u, 0xFF000000u}) {
            Image fast = sparse_page(value + 3), plain = fast;
            fade(fast.data(), value);
            for (uint32_t& p : plain) p = plain_sub(p, value);
            ASSERT_EQ(fast, plain) << std::hex << value;
        }
}

TEST(Fx2dAddPageWindow, AddsTheCentralWindow) {
    using AddPageWindow = void (*)(uint32_t*, const uint32_t*);
    const Image page = random_image(PAGE_PIXELS, 21, false);
    for (AddPageWindow add : {add_page_window, add_page_window_portable}) {
        Image fast = random_image(FRAME_PIXELS, 22, false), plain = fast;
        add(fast.data(), page.data());
        for (int r = 0; r < 240; ++r)
            for (int c = 0; c < 320; ++c)
                plain[r * 320 + c] =
                    plain_add(plain[r * 320 + c], page[(136 + r) * 512 + 96 + c]);
        EXPECT_EQ(fast, plain);
    }
}

// The window variants: inside the central 320x240 window the whole-page
// result, outside it the page as it was.
TEST(Fx2dPageWindow, WindowOperationsMatchTheWholePageInsideAndTouchNothingElse) {
    auto in_window = [](int i) {
        const int x = i % 512, y = i / 512;
        return x >= 96 && x < 416 && y >= 136 && y < 376;
    };
    auto expect_window_of = [&](const Image& before, const Image& whole, const Image& windowed,
                                const char* what) {
        for (int i = 0; i < PAGE_PIXELS; ++i)
            ASSERT_EQ(windowed[i], in_window(i) ? whole[i] : before[i])
                << what << " at " << i % 512 << "," << i / 512;
    };
    const Image source = random_image(PAGE_PIXELS, 51, false);
    const Image before = random_image(PAGE_PIXELS, 52, false);
    struct Case {
        float angle, zoom;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.7f, 0.25f}, Case{-2.0f, 4.99f},
                          Case{11.3f, 3.0f}, Case{0.3f, 5.0f}}) {
        Image whole = before, windowed = before;
        rotate_add(whole.data(), source.data(), c.angle, c.zoom);
        rotate_add_window(windowed.data(), source.data(), c.angle, c.zoom);
        expect_window_of(before, whole, windowed, "rotate_add_window");
    }
    for (uint32_t value : {0u, 0x171717u, 0xFFFFFFu}) {
        Image whole = before, windowed = before;
        fade_page(whole.data(), value);
        fade_page_window(windowed.data(), value);
        expect_window_of(before, whole, windowed, "fade_page_window");
    }
    Image cleared = before;
    clear_page_window(cleared.data());
    expect_window_of(before, Image(PAGE_PIXELS, 0), cleared, "clear_page_window");
}

// A page lit only in a few 8x8 tiles, with pixels on the first and last
// column and row of some tiles (where a wrong tile index would drop them),
// and one lit tile on each page edge.
Image sparse_tiled_page(uint32_t seed) {
    std::mt19937 rng(seed);
    Image page(PAGE_PIXELS, 0);
    auto light = [&](int tx, int ty) {
        for (int k = 0; k < 6; ++k) {
            const int x = tx * 8 + (k == 0 ? 0 : k == 1 ? 7 : int(rng() % 8));
            const int y = ty * 8 + (k == 2 ? 0 : k == 3 ? 7 : int(rng() % 8));
            page[y * 512 + x] = (rng() & 0xFFFFFF) | 1;
        }
    };
    for (int k = 0; k < 300; ++k) light(int(rng() % 64), int(rng() % 64));
    light(0, 0), light(63, 0), light(0, 63), light(63, 63);
    return page;
}

TEST(Fx2dPageTiles, MarksExactlyTheTilesWithALitPixel) {
    const Image page = sparse_tiled_page(61);
    PageTiles tiles;
    mark_page_tiles(tiles, page.data());
    for (int ty = 0; ty < 64; ++ty)
        for (int tx = 0; tx < 64; ++tx) {
            bool lit = false;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) lit = lit || page[(ty * 8 + y) * 512 + tx * 8 + x];
            ASSERT_EQ(tiles.lit[ty * 64 + tx], lit ? 1 : 0) << tx << "," << ty;
        }
}

// Skipping dark tiles changes nothing: the same pixels as rotate_add_window, at
// zooms that magnify (a tile spans many steps) and shrink (a step of four
// spans three tiles), on random pages and on one page lit everywhere.
TEST(Fx2dPageTiles, LitRotateAddMatchesTheWindowedOne) {
    using RotateAddLit = void (*)(uint32_t*, const uint32_t*, const PageTiles&, float, float);
    std::vector<std::pair<float, float>> cases = {{0.0f, 1.0f},  {0.7f, 0.25f}, {-2.0f, 4.99f},
                                                  {11.3f, 3.0f}, {0.3f, 5.0f},  {1.570796f, 2.0f},
                                                  {0.0f, 4.5f},  {0.9f, 1e-5f}};
    std::mt19937 rng(62);
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f), zoom(0.0f, 5.0f);
    for (int k = 0; k < 12; ++k) cases.push_back({angle(rng), zoom(rng)});
    const Image before = random_image(PAGE_PIXELS, 63, false);
    for (const Image& source : {sparse_tiled_page(64), random_image(PAGE_PIXELS, 65, false)}) {
        PageTiles tiles;
        mark_page_tiles(tiles, source.data());
        for (RotateAddLit rotate : {rotate_add_window_lit, rotate_add_window_lit_portable})
            for (const auto& c : cases) {
                Image plain = before, lit = before;
                rotate_add_window(plain.data(), source.data(), c.first, c.second);
                rotate(lit.data(), source.data(), tiles, c.first, c.second);
                ASSERT_EQ(lit, plain) << c.first << " " << c.second;
            }
    }
}

TEST(Fx2dRadialSmear, AveragesWithThePixelTowardsTheCentre) {
    // Only the named source pixels are lit: pixel (160, 121) takes half of
    // (160, 120), pixel (0, 1) half of (5, 4).
    Image frame(FRAME_PIXELS, 0);
    frame[120 * 320 + 160] = 0x808080;
    frame[4 * 320 + 5] = 0x402010;
    radial_smear(frame.data(), 160, 120, 5);
    EXPECT_EQ(frame[121 * 320 + 160], 0x404040u);
    EXPECT_EQ(frame[1 * 320 + 0], 0x201008u);
    // Row 0 is never written.
    Image white(FRAME_PIXELS, 0xFFFFFFFF);
    radial_smear(white.data(), 160, 120, 5);
    EXPECT_EQ(white[5], 0xFFFFFFFFu);
    EXPECT_EQ(white[320 + 5], 0xFEFEFEu);
}

TEST(Fx2dRadialSmear, MatchesPerChannelInPlaceOnRandomFrames) {
    using RadialSmear = void (*)(uint32_t*, int32_t, int32_t, int32_t);
    struct Case {
        int32_t cx, cy, shift;
    };
    // Centres on and off four-pixel columns and every shift the show could
    // ask for: the rows that read themselves (around the centre row) read
    // columns that the pass has rewritten just before, near and far.
    const Case cases[] = {{160, 120, 5}, {0, 0, 1}, {319, 239, 3}, {40, 200, 2}, {161, 121, 5},
                          {163, 117, 4}, {150, 90, 0}, {77, 33, 1}, {210, 140, 6},
                          {318, 2, 7}, {1, 238, 8}, {100, 100, 3}};
    for (RadialSmear smear : {radial_smear, radial_smear_portable})
        for (const Case& c : cases) {
            Image fast = random_image(FRAME_PIXELS, uint32_t(c.cx + c.shift), true), plain = fast;
            smear(fast.data(), c.cx, c.cy, c.shift);
            plain_radial_smear(plain, c.cx, c.cy, c.shift);
            ASSERT_EQ(fast, plain) << c.cx << "," << c.cy << " >> " << c.shift;
        }
}

TEST(Fx2dRadialSmear, ThreeSmearsOfTheTitleAgree) {
    Image fast = random_image(FRAME_PIXELS, 99, false), plain = fast;
    for (int k = 0; k < 3; ++k) {
        radial_smear(fast.data(), 160, 120, 5);
        plain_radial_smear(plain, 160, 120, 5);
    }
    ASSERT_EQ(fast, plain);
}

TEST(Fx2dRotateAdd, ZoomOneAngleZeroAddsPixelForPixel) {
    const Image source = random_image(PAGE_PIXELS, 31, false);
    Image destination = random_image(PAGE_PIXELS, 32, false), expected = destination;
    rotate_add(destination.data(), source.data(), 0.0f, 1.0f);
    for (int i = 0; i < PAGE_PIXELS; ++i) expected[i] = plain_add(expected[i], source[i]);
    EXPECT_EQ(destination, expected);
}

using RotateAdd = void (*)(uint32_t*, const uint32_t*, float, float);
const RotateAdd ROTATE_ADDS[] = {rotate_add, rotate_add_portable};

TEST(Fx2dRotateAdd, OutsideTheZoomRangeAddsNothing) {
    const Image source(PAGE_PIXELS, 0xFFFFFF);
    for (float zoom : {5.0f, 0.0f, -1.0f, 7.5f, std::nanf("")}) {
        Image destination(PAGE_PIXELS, 0x123456);
        rotate_add(destination.data(), source.data(), 0.3f, zoom);
        EXPECT_EQ(destination, Image(PAGE_PIXELS, 0x123456)) << zoom;
    }
}

TEST(Fx2dRotateAdd, AngleWithoutSineAddsNothing) {
    const Image source(PAGE_PIXELS, 0xFFFFFF);
    for (RotateAdd rotate : ROTATE_ADDS)
        for (float angle : {std::nanf(""), INFINITY, -INFINITY}) {
            Image destination(PAGE_PIXELS, 0x123456);
            rotate(destination.data(), source.data(), angle, 1.0f);
            EXPECT_EQ(destination, Image(PAGE_PIXELS, 0x123456)) << angle;
        }
}

TEST(Fx2dRotateAdd, MatchesMultipliedOutPositions) {
    const Image source = random_image(PAGE_PIXELS, 41, false);
    struct Case {
        float angle, zoom;
    };
    for (RotateAdd rotate : ROTATE_ADDS)
        for (const Case& c : {Case{0.7f, 0.25f}, Case{-2.0f, 4.99f}, Case{1.570796f, 1.0f},
                              Case{11.3f, 3.0f}}) {
            Image fast = random_image(PAGE_PIXELS, 42, false), plain = fast;
            rotate(fast.data(), source.data(), c.angle, c.zoom);
            plain_rotate_add(plain, source, c.angle, c.zoom);
            ASSERT_EQ(fast, plain) << c.angle << " " << c.zoom;
        }
}

TEST(Fx2dRotateAdd, EveryDestinationPixelReadsItsOwnSourcePixel) {
    // Every source pixel is lit and names its own position, and the
    // destination starts black: a column added outside the page's image, one
    // left out at the edge of it, or a wrong source pixel all show. Angles
    // where a step is 0 (a coordinate constant along rows or columns), steps
    // in all four directions, zooms from the smallest step to just under 5.
    Image source(PAGE_PIXELS);
    for (uint32_t y = 0; y < 512; ++y)
        for (uint32_t x = 0; x < 512; ++x) source[y * 512 + x] = 0x800000u | (y << 9) | x;
    struct Case {
        float angle, zoom;
    };
    std::vector<Case> cases = {{0.0f, 1.0f},        {0.0f, 4.5f},       {3.1415927f, 2.0f},
                               {1.5707964f, 0.5f},  {-1.5707964f, 3.7f}, {0.0f, 1e-6f},
                               {0.9f, 1e-5f},       {2.2f, 4.9999995f}, {1000.0f, 0.75f},
                               {-0.0001f, 2.5f},    {0.7853982f, 4.0f}, {-2.3561945f, 1.4142135f}};
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f), zoom(0.0f, 5.0f);
    for (int k = 0; k < 16; ++k) cases.push_back({angle(rng), zoom(rng)});
    for (RotateAdd rotate : ROTATE_ADDS)
        for (const Case& c : cases) {
            Image fast(PAGE_PIXELS, 0), plain(PAGE_PIXELS, 0);
            rotate(fast.data(), source.data(), c.angle, c.zoom);
            plain_rotate_add(plain, source, c.angle, c.zoom);
            ASSERT_EQ(fast, plain) << c.angle << " " << c.zoom;
        }
}

TEST(Fx2dRotateAdd, QuarterTurnMovesARowIntoAColumn) {
    // Source pixel (300, 256), right of the centre, shows above it after a turn
    // by just under pi/2. Exactly, destination (256, 212) would map onto it;
    // the rounded 16.16 start puts every source position a few 1/65536 short
    // of whole pixels, so it is destination (257, 211) that reads it.
    Image source(PAGE_PIXELS, 0);
    source[256 * 512 + 300] = 0x00FF00;
    Image destination(PAGE_PIXELS, 0);
    rotate_add(destination.data(), source.data(), 1.570796f, 1.0f);
    int lit = 0;
    for (int i = 0; i < PAGE_PIXELS; ++i)
        if (destination[i]) {
            ++lit;
            EXPECT_EQ(i % 512, 257);
            EXPECT_EQ(i / 512, 211);
        }
    EXPECT_EQ(lit, 1);
}
