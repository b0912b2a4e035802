// The page's own pieces as WebAssembly under node: the sound device's
// contract without a thread (silence and a waiting position where the mixing
// fell behind, never a stale lap of the ring), the URL modes, and the digest
// the ?song mode reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/web/page_query.h"
#include "app/web/sha256.h"
#include "platform/web/web_internal.h"

namespace {

constexpr uint32_t FRAME_BYTES = 4;

// A ring of `frames` frames on the detached device, each frame's samples
// holding `lap` so that a test can tell which lap it hears.
struct DeviceFixture : ::testing::Test {
    std::vector<int16_t> ring;

    void SetUp() override {
        web_sound_detach(true);
        ASSERT_TRUE(web_sound_open(44100));
    }
    void TearDown() override {
        web_sound_close();
        web_sound_detach(false);
    }
    void fill(uint32_t first, uint32_t count, int16_t lap) {
        for (uint32_t f = first; f < first + count; ++f) ring[f * 2] = ring[f * 2 + 1] = lap;
        web_sound_published(first * FRAME_BYTES, count * FRAME_BYTES);
    }
    void start(uint32_t frames, uint32_t filled) {
        ring.assign(size_t(frames) * 2, -1);
        fill(0, filled, 1);
        web_sound_play_loop(reinterpret_cast<uint8_t*>(ring.data()), frames * FRAME_BYTES);
    }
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
    std::vector<int16_t> expected(80, 1);
    expected.insert(expected.end(), 40, 2);
    EXPECT_EQ(pull(60), expected);   // the rest of lap 1, then lap 2 across the wrap
    EXPECT_EQ(web_sound_position(), 120 * FRAME_BYTES);
}

TEST_F(DeviceFixture, WhereTheMixingFellBehindItPlaysSilenceAndWaits) {
    start(100, 100);
    pull(100);                       // one lap, nothing refilled
    EXPECT_EQ(pull(10), std::vector<int16_t>(20, 0)) << "the old lap must not play again";
    EXPECT_EQ(web_sound_position(), 100 * FRAME_BYTES) << "silence does not move the position";
    fill(0, 30, 2);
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
    web_sound_reset();
    EXPECT_FALSE(web_sound_playing());
    EXPECT_EQ(pull(4), std::vector<int16_t>(8, 0));
}

struct QueryCase {
    const char* search;
    PageMode mode;
    uint32_t frame_ms, fps, song_seconds;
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

// The refusal of tessaryl --frame, but for the flag's name.
TEST(PageQuery, AShowTimePastTheEndIsRefusedAsNatively) {
    EXPECT_STREQ(parse_page_query("?frame=999999").error,
                 "?frame: '999999' is not a show time from 0 to 175000");
    EXPECT_STREQ(parse_page_query("?fps=0&frame=1").error, "?fps: '0' is not a rate from 1 to 1000");
}

TEST(Sha256, KnownDigestsInOnePieceAndInMany) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases)
        for (size_t piece : {c.text.size() + 1, size_t(1), size_t(63)}) {
            Sha256 h;
            sha256_init(h);
            for (size_t at = 0; at < c.text.size(); at += piece)
                sha256_update(h, c.text.data() + at, std::min(piece, c.text.size() - at));
            char hex[65];
            sha256_hex(h, hex);
            EXPECT_STREQ(hex, c.digest) << c.text.size() << " bytes in pieces of " << piece;
        }
}

}  // namespace
