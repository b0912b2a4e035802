// Pixel conversion, the converter choice and the nearest-neighbour scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "common/types.h"
#include "platform/offline/offline.h"
#include "video/video.h"

namespace {

// The per-pixel definitions, written plainly, against which the grouped walks
// are checked.
void reference(RowConverter c, const uint32_t* s, std::vector<uint8_t>& d, uint32_t n) {
    // Appends to d, so its final size is n pixels in the converter's own width; the grouped-walk
    // test takes that size as the point where writing must stop.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t p = s[i], R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
        if (c == convert_copy32) {
            // The only branch that keeps the top byte: 0x12FF8040 goes out low byte first as 40 80
            // FF 12.
            for (int k = 0; k < 4; ++k) d.push_back(uint8_t(p >> (8 * k)));
        } else if (c == convert_swap32) {
            // Rebuilding the value from R, G and B drops the top byte, so 0x12FF8040 becomes
            // 0x004080FF and its fourth byte is written as 0.
            uint32_t v = (B << 16) | (G << 8) | R;
            for (int k = 0; k < 4; ++k) d.push_back(uint8_t(v >> (8 * k)));
        } else if (c == convert_rgb24) {
            d.insert(d.end(), {uint8_t(B), uint8_t(G), uint8_t(R)});
        } else if (c == convert_bgr24) {
            d.insert(d.end(), {uint8_t(R), uint8_t(G), uint8_t(B)});
        } else {
            // Low bits are cut off, not rounded. For 0x12FF8040 red gives 31, green 32 and blue 8,
            // so rgb565 is 0xF800 + 0x400 + 8 = 0xFC08 and the swapped order 0x4000 + 0x400 + 0x1F
            // = 0x441F. Whatever the branches above did not match and is not convert_rgb565 is
            // treated as bgr565, so a converter added to the table needs a branch here too.
            uint32_t v = c == convert_rgb565 ? ((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3)
                                             : ((B >> 3) << 11) | ((G >> 2) << 5) | (R >> 3);
            d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)});
        }
    }
}

// bytes_per_pixel must equal the length of of_ff8040: KnownPixel reads that many output bytes and
// compares them with the whole vector.
struct ConverterCase {
    const char* name;
    RowConverter converter;
    uint32_t bytes_per_pixel;
    std::vector<uint8_t> of_ff8040;   // what 0x12FF8040 becomes
};

const ConverterCase CONVERTERS[] = {
    {"copy32", convert_copy32, 4, {0x40, 0x80, 0xFF, 0x12}},
    {"swap32", convert_swap32, 4, {0xFF, 0x80, 0x40, 0x00}},
    {"rgb24", convert_rgb24, 3, {0x40, 0x80, 0xFF}},
    {"bgr24", convert_bgr24, 3, {0xFF, 0x80, 0x40}},
    {"rgb565", convert_rgb565, 2, {0x08, 0xFC}},
    {"bgr565", convert_bgr565, 2, {0x1F, 0x44}},
};

TEST(Converters, KnownPixel) {
    for (const ConverterCase& c : CONVERTERS) {
        uint32_t p = 0x12FF8040;
        // 0xAA occurs in none of the expected results, so a byte still holding it was not written;
        // the two- and three-byte formats must leave the rest of the four alone.
        uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        c.converter(&p, out, 1);
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes_per_pixel), c.of_ff8040) << c.name;
        for (uint32_t k = c.bytes_per_pixel; k < 4; ++k) EXPECT_EQ(out[k], 0xAA) << c.name;
    }
}

// Groups of four plus every tail length, against the per-pixel definition, with
// a guard zone to show that nothing is written past n pixels.
TEST(Converters, GroupedWalksEqualPerPixel) {
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const ConverterCase& c : CONVERTERS) {
        for (uint32_t n = 0; n <= 37; ++n) {
            // One spare element keeps the source non-empty when n is 0, a length at which the
            // converter must write nothing.
            std::vector<uint32_t> src(n + 1);
            for (auto& p : src) p = rng();
            std::vector<uint8_t> expect;
            reference(c.converter, src.data(), expect, n);
            // One guard byte in front, at most 4n bytes of output, and so at least 15 guard bytes
            // behind, even for the four-byte formats.
            std::vector<uint8_t> out(n * 4 + 16, 0xCD);
            c.converter(src.data(), out.data() + 1, n);   // unaligned destination
            EXPECT_EQ(out[0], 0xCD);
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1, out.begin() + 1 + expect.size()), expect)
                << c.name << " n=" << n;
            for (size_t k = 1 + expect.size(); k < out.size(); ++k)
                ASSERT_EQ(out[k], 0xCD) << c.name << " wrote past " << n << " pixels";
        }
    }
}

TEST(Converters, RowLengthsInBytes) {
    std::vector<uint32_t> src(5, 0xFFFFFF);
    std::vector<uint8_t> out(32, 0);
    // Five pixels of three bytes fill bytes 0 to 14, so byte 15 must keep its zero.
    convert_rgb24(src.data(), out.data(), 5);
    EXPECT_EQ(out[14], 0xFF);
    EXPECT_EQ(out[15], 0x00);
    // The first conversion left 0xFF in bytes 5 and 6; without clearing them the checks on the
    // 16-bit row, which ends at byte 5, would mean nothing.
    std::fill(out.begin(), out.end(), 0);
    convert_rgb565(src.data(), out.data(), 3);
    EXPECT_EQ(out[5], 0xFF);
    EXPECT_EQ(out[6], 0x00);
}

TEST(ChooseConversion, TheSixFormatsAndNothingElse) {
    // Depth and masks must match together: 8 bits with the usual 32-bit masks is refused, and so
    // is 24 bits with 5-6-5 masks. A null converter means no match.
    struct Case {
        uint32_t bits, r, g, b;
        RowConverter expect;
    } cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, convert_copy32}, {32, 0xFF, 0xFF00, 0xFF0000, convert_swap32},
        {24, 0xFF0000, 0xFF00, 0xFF, convert_rgb24},  {24, 0xFF, 0xFF00, 0xFF0000, convert_bgr24},
        {16, 0xF800, 0x7E0, 0x1F, convert_rgb565},    {16, 0x1F, 0x7E0, 0xF800, convert_bgr565},
        {16, 0x7C00, 0x3E0, 0x1F, nullptr},   // 5-5-5
        {8, 0xFF0000, 0xFF00, 0xFF, nullptr},
        {32, 0xFF00, 0xFF0000, 0xFF, nullptr},   // swapped red and green
        {32, 0xFF0000, 0xFF, 0xFF00, nullptr},
        {24, 0xF800, 0x7E0, 0x1F, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_conversion(c.bits, c.r, c.g, c.b), c.expect)
            << c.bits << " " << std::hex << c.r << " " << c.g << " " << c.b;
}

// Each pixel holds its own index, so a scaled pixel tells where it came from: value / 320 is the
// source row and value % 320 the column.
std::vector<uint32_t> numbered_frame() {
    std::vector<uint32_t> f(FRAME_PIXELS);
    for (int i = 0; i < FRAME_PIXELS; ++i) f[i] = uint32_t(i);
    return f;
}

TEST(Scaling, DoublesIdentityAndCorners) {
    std::vector<uint32_t> frame = numbered_frame();
    // The column scratch is sized for the widest output here, 1024, and shared by the three calls.
    std::vector<uint32_t> out(640 * 480), columns(1024);
    scale_frame(640, 480, out.data(), frame.data(), columns.data());
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 640; ++c) ASSERT_EQ(out[r * 640 + c], uint32_t((r / 2) * 320 + c / 2));

    out.assign(FRAME_PIXELS, 0);
    scale_frame(320, 240, out.data(), frame.data(), columns.data());
    EXPECT_EQ(out, frame);

    out.assign(1024 * 768, 0);
    scale_frame(1024, 768, out.data(), frame.data(), columns.data());
    // The last output pixel must land on the last source pixel: 767 * 240 / 768 is 239 and 1023 *
    // 320 / 1024 is 319, both rounded down.
    EXPECT_EQ(out[767 * 1024 + 1023], uint32_t(239 * 320 + 319));
    EXPECT_EQ(out[1023], 319u);
    EXPECT_EQ(out[767 * 1024], uint32_t(239 * 320));
}

// Odd sizes, a smaller one (columns skipped) and one just past 1920 (runs of
// six and seven), against the formula; nothing is written past the output.
TEST(Scaling, OddSizesFollowTheFormula) {
    std::vector<uint32_t> frame = numbered_frame();
    const uint32_t sizes[][2] = {{333, 201}, {200, 150}, {1921, 1081}, {321, 241}};
    for (const auto& size : sizes) {
        const uint32_t w = size[0], h = size[1];
        // 0xDEADBEEF is far above the largest source index, 76799, so a pixel the scaler missed
        // cannot pass for a scaled one, and the eight extra pixels show a write past the end.
        std::vector<uint32_t> out(w * h + 8, 0xDEADBEEF), columns(w);
        scale_frame(int32_t(w), int32_t(h), out.data(), frame.data(), columns.data());
        // Integer division picks the source pixel. At 200x150, row 2 and column 2 both give 3, so
        // the value is 3 * 320 + 3 = 963 and source column 2 is skipped.
        for (uint32_t r = 0; r < h; ++r)
            for (uint32_t c = 0; c < w; ++c)
                ASSERT_EQ(out[r * w + c], (r * 240 / h) * 320 + c * 320 / w)
                    << w << "x" << h << " at " << r << "," << c;
        for (uint32_t k = w * h; k < out.size(); ++k) ASSERT_EQ(out[k], 0xDEADBEEFu) << w << "x" << h;
    }
}

// The presenter scales each source row once into a cached row and streams it
// to the output: output and surface both hold the scaled frame, at sizes with
// runs of one to nine pixels and rows that start off the 16-byte grid.
TEST(Scaling, PresentedFrameEqualsTheScaledOne) {
    struct Captured {
        std::vector<uint8_t> surface;
        int32_t pitch = 0;
    } captured;
    // Without captures the lambda can serve as a plain callback, so its state comes through user.
    // It copies the surface because the comparison happens after the presenter is closed; a later
    // frame replaces an earlier one.
    auto sink = [](const uint8_t* memory, int32_t pitch, int32_t, int32_t height, void* user) {
        auto& c = *static_cast<Captured*>(user);
        c.surface.assign(memory, memory + size_t(pitch) * size_t(height));
        c.pitch = pitch;
    };
    std::vector<uint32_t> frame = numbered_frame();
    // 200 columns give runs of one and 2570 runs of eight and nine. A row of 333 pixels is 1332
    // bytes, four more than a multiple of 16, which moves the following rows off the grid.
    const uint32_t sizes[][2] = {{333, 201}, {200, 150}, {640, 480},
                                 {1920, 1080}, {1921, 1081}, {2570, 9}};
    for (const auto& size : sizes) {
        const uint32_t w = size[0], h = size[1];
        offline_reset();
        platform_select(offline_backend());
        // These are the masks for which convert_copy32 is chosen, so surface bytes can be compared
        // directly with the 32-bit frame.
        offline_set_surface_format(SurfaceFormat{32, 0xFF0000, 0xFF00, 0xFF}, 4);
        offline_set_frame_sink(sink, &captured);
        Presenter p = {};
        ASSERT_TRUE(presenter_open(p, "scaling", int32_t(w), int32_t(h), true));
        std::vector<uint32_t> out(w * h + 8, 0xDEADBEEF), expected(w * h), columns(w);
        ASSERT_TRUE(present_scaled(p, out.data(), frame.data()));
        presenter_close(p);
        // The expected frame comes from scale_frame, which the tests above check against the
        // formula.
        scale_frame(int32_t(w), int32_t(h), expected.data(), frame.data(), columns.data());
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << w << "x" << h;
        for (uint32_t k = w * h; k < out.size(); ++k) ASSERT_EQ(out[k], 0xDEADBEEFu) << w << "x" << h;
        // Compared row by row because the pitch is in bytes and may be wider than the w * 4 bytes
        // of pixels.
        for (uint32_t r = 0; r < h; ++r)
            ASSERT_EQ(std::memcmp(&captured.surface[size_t(r) * size_t(captured.pitch)],
                                  &expected[size_t(r) * w], size_t(w) * 4),
                      0)
                << w << "x" << h << " row " << r;
    }
    offline_reset();
}

TEST(WindowEvents, CloseAndEscapeOnlyRaiseQuit) {
    // Activation is expected to set app_active only in full screen; in a window it stays false.
    struct Case {
        bool windowed;
        WindowEvent event;
        uint32_t param;
        bool quit, active;
    } cases[] = {
        {true, WINDOW_CLOSE, 0, true, false},       {false, WINDOW_CLOSE, 0, true, false},
        {true, WINDOW_KEY_DOWN, KEY_ESCAPE, true, false},
        {false, WINDOW_KEY_DOWN, KEY_ESCAPE, true, false},
        {true, WINDOW_KEY_DOWN, KEY_SPACE, false, false},
        {false, WINDOW_KEY_DOWN, KEY_TAB, false, false},
        {false, WINDOW_ACTIVATE, 1, false, true},   {true, WINDOW_ACTIVATE, 1, false, false},
    };
    for (const Case& c : cases) {
        // No window is opened: the zeroed presenter starts with its flags false and no keys, so
        // what is checked afterwards is the effect of this single event.
        Presenter p = {};
        p.windowed = c.windowed;
        presenter_window_event(p, c.event, c.param);
        EXPECT_EQ(p.quit_requested, c.quit);
        EXPECT_EQ(p.app_active, c.active);
        // Every other key waits for the driver.
        EXPECT_EQ(p.key_count, c.event == WINDOW_KEY_DOWN && !c.quit ? 1u : 0u);
    }
}

}  // namespace
