// The page's own pieces as WebAssembly under node: the sound device's
// contract without a thread (silence and a waiting position where the mixing
// fell behind, never a stale lap of the ring), the URL modes, and the digest
// the ?song mode reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/web/native_size.h"
#include "app/web/page_query.h"
#include "app/web/sha256.h"
#include "platform/web/web_internal.h"

namespace {

// Exercises the web sound device, the parser of the page's query string and the SHA-256 digest by
// direct calls. The device tests play both sides by hand: they write and publish frames as the
// mixing would, then pull frames as the output would, so the order of steps is fixed. Both sides
// share the fixture's ring, and positions are counted in bytes, four for a frame of two 16-bit
// samples. The parser and digest tests walk tables of inputs and expected results.
constexpr uint32_t FRAME_BYTES = 4;

// A ring of `frames` frames on the detached device, each frame's samples
// holding `lap` so that a test can tell which lap it hears.
struct DeviceFixture : ::testing::Test {
    // The device plays straight from this memory, so the vector must not be resized or reassigned
    // while the loop is playing.
    std::vector<int16_t> ring;

    void SetUp() override {
        // Detaching comes before opening, and TearDown undoes the two in reverse order.
        web_sound_detach(true);
        ASSERT_TRUE(web_sound_open(44100));
    }
    void TearDown() override {
        web_sound_close();
        web_sound_detach(false);
    }
    // The samples are written before their range is published. The range does not wrap, so first +
    // count must stay within the ring.
    void fill(uint32_t first, uint32_t count, int16_t lap) {
        for (uint32_t f = first; f < first + count; ++f) ring[f * 2] = ring[f * 2 + 1] = lap;
        web_sound_published(first * FRAME_BYTES, count * FRAME_BYTES);
    }
    void start(uint32_t frames, uint32_t filled) {
        // Frames never filled hold -1, which differs from silence and from the lap numbers used,
        // so playing one by mistake shows up.
        ring.assign(size_t(frames) * 2, -1);
        fill(0, filled, 1);
        web_sound_play_loop(reinterpret_cast<uint8_t*>(ring.data()), frames * FRAME_BYTES);
    }
    // Returns two samples for each frame, copied out of the device's buffer.
    std::vector<int16_t> pull(uint32_t frames) {
        const int16_t* p = web_sound_pull(frames);
        return std::vector<int16_t>(p, p + size_t(frames) * 2);
    }
};

TEST_F(DeviceFixture, PlaysThePublishedRingInOrderAndCountsItsBytes) {
    start(100, 100);
    EXPECT_EQ(pull(60), std::vector<int16_t>(120, 1));
    EXPECT_EQ(web_sound_position(), 60 * FRAME_BYTES);
    fill(0, 60, 2);   // the mixing refills what was played
    // After 60 of 100 frames, 40 remain of lap 1, which is 80 samples; the other 20 frames of the
    // pull are 40 samples of lap 2.
    std::vector<int16_t> expected(80, 1);
    expected.insert(expected.end(), 40, 2);
    EXPECT_EQ(pull(60), expected);   // the rest of lap 1, then lap 2 across the wrap
    // The position goes on past the ring's 100 frames instead of wrapping: 120 frames, 480 bytes.
    EXPECT_EQ(web_sound_position(), 120 * FRAME_BYTES);
}

TEST_F(DeviceFixture, WhereTheMixingFellBehindItPlaysSilenceAndWaits) {
    start(100, 100);
    pull(100);                       // one lap, nothing refilled
    EXPECT_EQ(pull(10), std::vector<int16_t>(20, 0)) << "the old lap must not play again";
    EXPECT_EQ(web_sound_position(), 100 * FRAME_BYTES) << "silence does not move the position";
    fill(0, 30, 2);
    // Of the 40 frames pulled, the 30 new ones give 60 samples and the last 10 are silence, so the
    // position moves from 100 to 130 frames.
    std::vector<int16_t> expected(60, 2);
    expected.insert(expected.end(), 20, 0);
    EXPECT_EQ(pull(40), expected);   // the music goes on where it stopped
    EXPECT_EQ(web_sound_position(), 130 * FRAME_BYTES);
}

TEST_F(DeviceFixture, OnlyWhatWasPublishedBeforePlayCounts) {
    start(100, 30);
    std::vector<int16_t> expected(60, 1);
    expected.insert(expected.end(), 20, 0);
    EXPECT_EQ(pull(40), expected);
    // After a reset the device no longer plays, yet a pull still has to return the full number of
    // frames, all zero.
    web_sound_reset();
    EXPECT_FALSE(web_sound_playing());
    EXPECT_EQ(pull(4), std::vector<int16_t>(8, 0));
}

struct QueryCase {
    const char* search;
    PageMode mode;
    uint32_t frame_ms, fps, song_seconds;
    // The defaults let table rows without a start time or loop leave these two out.
    uint32_t start_ms = 0;
    bool loop = false;
};

TEST(PageQuery, ReadsTheModesAndIgnoresOtherKeys) {
    const QueryCase cases[] = {
        {"", PAGE_SHOW, 0, 60, 0},
        {"?", PAGE_SHOW, 0, 60, 0},
        {"?colour=blue&x&starts=1", PAGE_SHOW, 0, 60, 0},
        {"?start=37000", PAGE_SHOW, 0, 60, 0, 37000},
        {"?loop&start=0", PAGE_SHOW, 0, 60, 0, 0, true},
        {"?start=4294967295&loop=", PAGE_SHOW, 0, 60, 0, 4294967295u, true},
        {"?frame=85000", PAGE_FRAME, 85000, 60, 0},
        {"?fps=10&frame=0", PAGE_FRAME, 0, 10, 0},
        {"?frame=175000&fps=1000", PAGE_FRAME, 175000, 1000, 0},
        // What the browser did not decode: %31%30 is "10", "+" a space.
        {"?frame=%31%30", PAGE_FRAME, 10, 60, 0},
        {"?%66rame=7&fps=%32%30", PAGE_FRAME, 7, 20, 0},
        {"?colour=%zz&loop", PAGE_SHOW, 0, 60, 0, 0, true},
        {"?song=20", PAGE_SONG, 0, 60, 20},
        {"?song=0", PAGE_SONG, 0, 60, 0},
        {"?bench", PAGE_BENCH, 0, 60, 0},
        {"?bench=", PAGE_BENCH, 0, 60, 0},
    };
    for (const QueryCase& c : cases) {
        const PageQuery q = parse_page_query(c.search);
        EXPECT_EQ(q.mode, c.mode) << c.search << ": " << q.error;
        EXPECT_EQ(q.frame_ms, c.frame_ms) << c.search;
        EXPECT_EQ(q.fps, c.fps) << c.search;
        EXPECT_EQ(q.song_seconds, c.song_seconds) << c.search;
        EXPECT_EQ(q.start_ms, c.start_ms) << c.search;
        EXPECT_EQ(q.loop, c.loop) << c.search;
    }
}

TEST(PageQuery, AMalformedValueOfAKnownKeyIsOneLine) {
    const char* bad[] = {"?frame=",       "?frame=12x",   "?frame=-1",     "?frame=4294967296",
                         "?frame= 5",     "?fps=0",       "?fps=1001",     "?frame=5&fps=ten",
                         "?song=24001",   "?song=1.5",    "?bench=3",      "?song=2&bench",
                         "?fps=5&fps=6",  "?frame=1&frame=2", "?start",     "?start=1e3",
                         "?start=-5",     "?loop=1",      "?frame=175001", "?frame=999999",
                         "?frame=%", "?frame=1%2", "?frame=+5"};
    for (const char* search : bad) {
        const PageQuery q = parse_page_query(search);
        EXPECT_EQ(q.mode, PAGE_INVALID) << search;
        EXPECT_NE(q.error[0], '\0') << search;
        EXPECT_EQ(std::strchr(q.error, '\n'), nullptr) << search;
    }
}

TEST(PageQuery, ReadsTheRenderSize) {
    struct Case {
        const char* search;
        PageMode mode;
        PageRender render;
    };
    const Case cases[] = {
        {"", PAGE_SHOW, {false, 320, 240}},   // the show as made
        {"?render=native", PAGE_SHOW, {true, 0, 0}},
        {"?render=1440x1080", PAGE_SHOW, {false, 1440, 1080}},
        {"?render=320x240&loop", PAGE_SHOW, {false, 320, 240}},
        {"?render=3840x2880", PAGE_SHOW, {false, 3840, 2880}},
        {"?render=480x360", PAGE_SHOW, {false, 480, 360}},   // k = 1.5
        {"?frame=2000&render=640x480", PAGE_FRAME, {false, 640, 480}},
        {"?render=%31440x1080&frame=1", PAGE_FRAME, {false, 1440, 1080}},
        {"?bench&render=960x720", PAGE_BENCH, {false, 960, 720}},
        {"?song=1&render=native", PAGE_SONG, {true, 0, 0}},   // the music has no size
    };
    for (const Case& c : cases) {
        const PageQuery q = parse_page_query(c.search);
        EXPECT_EQ(q.mode, c.mode) << c.search << ": " << q.error;
        EXPECT_EQ(q.render.native, c.render.native) << c.search;
        EXPECT_EQ(q.render.width, c.render.width) << c.search;
        EXPECT_EQ(q.render.height, c.render.height) << c.search;
    }
}

// Sizes the tracer does not draw, and what is no size at all, in the words of
// tessaryl --render.
TEST(PageQuery, ARenderSizeOutsideTheSetIsRefused) {
    const struct {
        const char* search;
        const char* error;
    } cases[] = {
        {"?render=400x300", "?render: 400x300 is not 4:3 with a width a multiple of 160 from 320 to 3840"},
        {"?render=640x360", "?render: 640x360 is not 4:3 with a width a multiple of 160 from 320 to 3840"},
        {"?render=160x120", "?render: 160x120 is not 4:3 with a width a multiple of 160 from 320 to 3840"},
        {"?render=4000x3000", "?render: 4000x3000 is not 4:3 with a width a multiple of 160 from 320 to 3840"},
        {"?render=640X480", "?render: '640X480' is not native or a size such as 640x480"},
        {"?render=", "?render: '' is not native or a size such as 640x480"},
        {"?render", "?render: '' is not native or a size such as 640x480"},
        {"?render=Native", "?render: 'Native' is not native or a size such as 640x480"},
        {"?render=640x480x2", "?render: '640x480x2' is not native or a size such as 640x480"},
        {"?render=x480", "?render: 'x480' is not native or a size such as 640x480"},
        {"?render=640x480&render=native", "?render is given twice"},
        {"?frame=10&render=native", "?render=native: frame takes a size such as 640x480"},
        {"?render=native&bench", "?render=native: bench takes a size such as 640x480"},
    };
    for (const auto& c : cases) {
        const PageQuery q = parse_page_query(c.search);
        EXPECT_EQ(q.mode, PAGE_INVALID) << c.search;
        EXPECT_STREQ(q.error, c.error) << c.search;
    }
}

// The refusal of tessaryl --frame, but for the flag's name.
TEST(PageQuery, AShowTimePastTheEndIsRefusedAsNatively) {
    EXPECT_STREQ(parse_page_query("?frame=999999").error,
                 "?frame: '999999' is not a show time from 0 to 175000");
    EXPECT_STREQ(parse_page_query("?fps=0&frame=1").error, "?fps: '0' is not a rate from 1 to 1000");
}

TEST(NativeSize, TheLargestSizeThatFitsTheRectangle) {
    const struct {
        int32_t width, height, fits;
    } cases[] = {
        {1920, 1080, 1440},   // a 1080p screen: the height decides
        {1280, 577, 640},     // chromium's 1280x720 window: 800x600 is too tall
        {1280, 720, 960},
        {800, 600, 800},
        {799, 600, 640},
        {3840, 2160, 2880},
        {7680, 4320, 3840},   // the largest there is
        {320, 240, 320},
        {100, 50, 320},       // the show as made even where it does not fit
        {0, 0, 320},
    };
    for (const auto& c : cases)
        EXPECT_EQ(largest_fitting_width(c.width, c.height), c.fits) << c.width << "x" << c.height;
}

// Frames cost a fixed part and a part per pixel. The search ends on the
// largest width within the budget, in the probes it has, and never times a
// size beyond the rectangle.
TEST(NativeSize, FindsTheLargestSizeWithinTheBudget) {
    const struct {
        double fixed_ms, per_megapixel_ms;   // the browser
        int32_t width, height;               // the picture rectangle
        int32_t chosen;
    } cases[] = {
        {0.5, 6.0, 1920, 1080, 1440},     // 1440x1080 is 1.56 Mpx: 9.8 ms
        {0.5, 8.0, 1920, 1080, 1280},     // 1440 would take 12.9 ms; 1280x960 10.3
        {1.0, 40.0, 1920, 1080, 480},     // slow: 640x480 13.3 ms is over, 480x360 7.9
        {1.0, 25.0, 1920, 1080, 640},
        {3.0, 200.0, 1920, 1080, 320},    // too slow for anything but the show as made
        {0.2, 1.0, 3840, 2160, 2880},     // fast: the rectangle is the limit
        {0.2, 1.0, 600, 450, 480},        // small rectangle
        {0.2, 1.0, 320, 240, 320},
        {12.0, 0.1, 1920, 1080, 1440},    // almost all fixed: 12.2 ms at 1440
        {12.4, 1.0, 1920, 1080, 320},     // 480x360 at 12.57 ms is already over
    };
    for (const auto& c : cases) {
        NativeSizeSearch s = native_search_begin(c.width, c.height);
        std::string timed;
        while (s.probe != 0) {
            ASSERT_LE(s.probe, s.limit_width);
            ASSERT_GT(s.probe, 320);
            timed += " " + std::to_string(s.probe);
            const double pixels = double(s.probe) * double(s.probe / 4 * 3) / 1e6;
            native_search_timed(s, c.fixed_ms + c.per_megapixel_ms * pixels);
        }
        EXPECT_LE(s.probes, NATIVE_MAX_PROBES);
        EXPECT_EQ(s.sustained, c.chosen) << c.fixed_ms << " + " << c.per_megapixel_ms
                                         << " ms/Mpx in " << c.width << "x" << c.height
                                         << ", timed" << timed;
    }
}

TEST(Sha256, KnownDigestsInOnePieceAndInMany) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // The 56-byte text leaves no room in its 64-byte block for the padding and length, so the
    // digest needs a second block.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    // A piece of size + 1 takes the text in one call and keeps the step above 0 for the empty
    // text. Pieces of 63 are one short of a block, so they straddle block ends.
    for (const Case& c : cases)
        for (size_t piece : {c.text.size() + 1, size_t(1), size_t(63)}) {
            Sha256 h;
            sha256_init(h);
            for (size_t at = 0; at < c.text.size(); at += piece)
                sha256_update(h, c.text.data() + at, std::min(piece, c.text.size() - at));
            // Room for 64 hexadecimal digits and the terminating zero.
            char hex[65];
            sha256_hex(h, hex);
            EXPECT_STREQ(hex, c.digest) << c.text.size() << " bytes in pieces of " << piece;
        }
}

}  // namespace
