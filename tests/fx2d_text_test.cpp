// 1-bit image expansion, glyphs and texts from the font sheet, and the layout
// of the greeting pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/types.h"
#include "fx2d/fx2d.h"

namespace {

using Image = std::vector<uint32_t>;

// A font whose every texel of the cell of code ch is (ch << 8) | 0x80 + its row
// within the cell: any copy shows which cell and which row it came from.
Image labelled_font() {
    Image font(FONT_PIXELS, 0);
    for (int ch = 32; ch < 128; ++ch)
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c)
                font[((ch / 16) * 32 + r) * FONT_WIDTH + (ch % 16) * 32 + c] =
                    uint32_t(ch) << 8 | uint32_t(0x80 + r);
    return font;
}

// Columns of `frame` (pitch 320) that hold ink of the cell of ch in row 0.
int glyph_columns(const Image& frame, char ch) {
    int n = 0;
    for (int x = 0; x < 320; ++x)
        if (frame[x] >> 8 == uint32_t(static_cast<unsigned char>(ch))) ++n;
    return n;
}

}  // namespace

TEST(Fx2dImage, ExpandsLeastSignificantBitFirst) {
    const uint8_t bits[] = {0x01, 0x80, 0xFF, 0x00};
    Image pixels(32, 7);
    load_image(pixels.data(), bits, sizeof bits, 32);
    const uint32_t W = 0xFFFFFF;
    const Image expected = {W, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, W,
                            W, W, W, W, W, W, W, W,  0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(pixels, expected);
}

TEST(Fx2dImage, ShortImageExpandsOnlyWhatItHas) {
    const uint8_t bits[] = {0x03};
    Image pixels(24, 5);
    load_image(pixels.data(), bits, sizeof bits, 24);
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[1], 0xFFFFFFu);
    EXPECT_EQ(pixels[2], 0u);
    for (int i = 8; i < 24; ++i) EXPECT_EQ(pixels[i], 5u) << i;
    // No bytes at all leave the buffer as it was.
    load_image(pixels.data(), nullptr, 0, 24);
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[8], 5u);
}

TEST(Fx2dText, DrawsTheCellOfACharacterAtTheCorner) {
    const Image font = labelled_font();
    Image frame(FRAME_PIXELS, 0);
    draw_text(frame.data(), font.data(), 0, 0, 24, "A@", FRAME_WIDTH);
    // 'A' is code 65: sheet column 1, row 4, texels (32, 128) to (63, 159).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t expected =
                x < 32 && y < 32 ? font[(128 + y) * FONT_WIDTH + 32 + x] : 0u;
            ASSERT_EQ(frame[y * FRAME_WIDTH + x], expected) << x << "," << y;
        }
}

TEST(Fx2dText, ZeroTexelsAreTransparent) {
    Image font(FONT_PIXELS, 0);
    font[(4 * 32 + 3) * FONT_WIDTH + 32 + 5] = 0x00AA00;   // one lit texel of 'A'
    Image frame(FRAME_PIXELS, 0x111111);
    draw_glyph(frame.data(), font.data(), 10, 20, 'A', FRAME_WIDTH);
    for (int i = 0; i < FRAME_PIXELS; ++i)
        ASSERT_EQ(frame[i], i == 23 * FRAME_WIDTH + 15 ? 0x00AA00u : 0x111111u) << i;
}

TEST(Fx2dText, StopsAtTheFirstTerminatorAndNeverReadsOn) {
    const Image font = labelled_font();
    Image frame(FRAME_PIXELS, 0);
    // Everything after the '@' is garbage that must not be read or drawn.
    const char text[] = {'B', 'C', '@', 'D', 'E', '\x01', '\xFF'};
    draw_text(frame.data(), font.data(), 0, 0, 32, text, FRAME_WIDTH);
    EXPECT_EQ(glyph_columns(frame, 'B'), 32);
    EXPECT_EQ(glyph_columns(frame, 'C'), 32);
    EXPECT_EQ(glyph_columns(frame, 'D'), 0);
    EXPECT_EQ(glyph_columns(frame, '@'), 0);
}

TEST(Fx2dText, ExaminesAtMost250Characters) {
    // Advance 1 on a 512-pixel page: character i lands at x = i, and the
    // later glyph wins where cells overlap, so column i shows character i.
    const Image font = labelled_font();
    Image page(PAGE_PIXELS, 0);
    std::string text;
    for (int i = 0; i < 300; ++i) text += char(33 + i % 31);   // never '@'
    draw_text(page.data(), font.data(), 0, 0, 1, text.c_str(), PAGE_SIDE);
    for (int x = 0; x < 250; ++x) EXPECT_EQ(page[x] >> 8, uint32_t(33 + x % 31)) << x;
    // Character 249's cell reaches to column 280; nothing lies beyond it.
    EXPECT_EQ(page[280] >> 8, uint32_t(33 + 249 % 31));
    for (int x = 281; x < 512; ++x) EXPECT_EQ(page[x], 0u) << x;
}

TEST(Fx2dText, SkipsGlyphsLeftOfTheEdgeAndPastTheAdvanceEdge) {
    const Image font = labelled_font();
    Image frame(FRAME_PIXELS, 0);
    // K at x = -20 is skipped, L lands at 4, ..., X at 292 (292 + 24 <= 320),
    // Y at 316 is skipped since 316 + 24 > 320.
    draw_text(frame.data(), font.data(), -20, 0, 24, "KLMNOPQRSTUVWXY@", FRAME_WIDTH);
    EXPECT_EQ(glyph_columns(frame, 'K'), 0);
    EXPECT_EQ(frame[4] >> 8, uint32_t('L'));
    EXPECT_EQ(frame[292] >> 8, uint32_t('X'));
    EXPECT_EQ(glyph_columns(frame, 'Y'), 0);
}

TEST(Fx2dGreetings, NamesFitTheirPageRow) {
    for (const char* name : GREETING_NAMES) {
        const size_t length = std::strchr(name, '@') - name;
        EXPECT_GE(length, 1u) << name;
        EXPECT_LE(length, 13u) << name;
        for (size_t i = 0; i < length; ++i) EXPECT_TRUE(name[i] >= 32 && name[i] < 127) << name;
    }
}

TEST(Fx2dGreetings, PagesHoldFourArmsAQuarterTurnApart) {
    // With every cell of the font solid, a name of n characters is a bar from
    // 22 to 22 + 16 (n - 1) + 32 pixels away from the centre, 32 wide; the
    // four arms of a page must be those bars turned by 0, 90, 180, 270 degrees.
    Image font(FONT_PIXELS, 0);
    for (int i = 64 * FONT_WIDTH; i < FONT_PIXELS; ++i) font[i] = 0x404040;
    uint32_t* pages[GREETING_PAGE_COUNT] = {};
    uint32_t* scratch = nullptr;
    build_greeting_pages(pages, scratch, font.data());
    ASSERT_NE(scratch, nullptr);
    for (int p = 0; p < GREETING_PAGE_COUNT; ++p) {
        const uint32_t* page = pages[p];
        ASSERT_NE(page, nullptr);
        // Distance from the centre along each arm and the arm's lit extent.
        int reach[4] = {0, 0, 0, 0}, start[4] = {999, 999, 999, 999}, lit[4] = {0, 0, 0, 0};
        int stray = 0;
        for (int y = 0; y < PAGE_SIDE; ++y)
            for (int x = 0; x < PAGE_SIDE; ++x) {
                if (page[y * PAGE_SIDE + x] == 0) continue;
                EXPECT_EQ(page[y * PAGE_SIDE + x], 0x404040u);
                const int dx = x - 256, dy = y - 256;
                // The arm is the direction the pixel lies furthest in.
                const bool horizontal = std::abs(dx) >= std::abs(dy);
                const int arm = horizontal ? (dx > 0 ? 0 : 2) : (dy < 0 ? 1 : 3);
                const int along = horizontal ? std::abs(dx) : std::abs(dy);
                const int across = horizontal ? dy : dx;
                if (across < -17 || across > 17) { ++stray; continue; }
                ++lit[arm];
                if (along > reach[arm]) reach[arm] = along;
                if (along < start[arm]) start[arm] = along;
            }
        EXPECT_EQ(stray, 0) << "page " << p;
        for (int n = 0; n < 4; ++n) {
            const char* name = GREETING_NAMES[4 * p + n];
            const int length = int(std::strchr(name, '@') - name);
            const int far_end = 22 + 16 * (length - 1) + 32;
            EXPECT_NEAR(start[n], 22, 1) << "page " << p << " arm " << n;
            EXPECT_NEAR(reach[n], far_end - 1, 1) << "page " << p << " arm " << n;
            EXPECT_NEAR(lit[n], 32 * (far_end - 22), 2 * far_end) << "page " << p << " arm " << n;
        }
    }
    release_greeting_pages(pages, scratch);
    EXPECT_EQ(scratch, nullptr);
    for (const uint32_t* page : pages) EXPECT_EQ(page, nullptr);
}
