// The length of a song as the player plays it (song_duration): equal to
// playing every tick until a row comes round again, on small modules written
// here, and, where a reference player is installed, against its reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/memory.h"
#include "music/music.h"
#include "music_xm_writer.h"

namespace {

using xmtest::TestModule;

// Every tick played, as the renderer plays them: the frames until the first
// row tick of a place that has been played before.
SongDuration every_tick(const Module& loaded) {
    Module m = loaded;
    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    reset_playback(*music, m);
    std::set<std::pair<int32_t, int32_t>> played;
    SongDuration d = {0, false, 0, 0};
    for (;;) {
        if (m.tick == 0) {
            const int32_t order = m.next_order >= 0 ? m.next_order : m.order_position;
            const int32_t row = m.next_row >= 0 ? m.next_row : m.row;
            if (!played.insert({order, row}).second) {
                d = {d.frames, true, order, row};
                break;
            }
        }
        play_tick(*music, m);
        d.frames += uint64_t(m.samples_per_tick);
    }
    release_array(music, 1);
    return d;
}

struct Fixture {
    const char* name;
    TestModule module;
    int32_t loop_order, loop_row;
    // Moves the song in a way our player does not play (jumps, loops, delays,
    // speed): the reference player's figure differs and is only reported.
    bool flow_effects;
};

TestModule with_rows(std::vector<uint32_t> rows, std::vector<uint8_t> orders) {
    TestModule t;
    t.patterns.clear();
    for (uint32_t r : rows) {
        xmtest::TestPattern p;
        p.rows = r;
        t.patterns.push_back(p);
    }
    t.orders = orders;
    return t;
}

std::vector<Fixture> fixtures() {
    std::vector<Fixture> f;
    f.push_back({"one pattern", TestModule(), 0, 0, false});
    TestModule restart = with_rows({16, 32}, {0, 1, 0});
    restart.restart = 1;
    f.push_back({"restart at order 1", restart, 1, 0, false});
    TestModule odd = with_rows({50}, {0});
    odd.speed = 7;
    odd.bpm = 133;  // 828.95 frames a tick, played as 829
    f.push_back({"BPM 133", odd, 0, 0, false});
    TestModule slow = with_rows({4}, {0});
    slow.speed = 31;
    slow.bpm = 32;
    f.push_back({"speed 31, BPM 32", slow, 0, 0, false});
    TestModule sizes = with_rows({1, 256}, {1, 0, 1});
    sizes.bpm = 255;
    f.push_back({"patterns of 1 and 256 rows", sizes, 0, 0, false});
    f.push_back({"one pattern three times", with_rows({8}, {0, 0, 0}), 0, 0, false});

    TestModule loop = with_rows({16}, {0});
    loop.cell(0, 0, 0) = {0, 0, 0, 0xE, 0x60};
    loop.cell(0, 3, 0) = {0, 0, 0, 0xE, 0x62};   // rows 0..3 twice more
    f.push_back({"pattern loop E62", loop, 0, 0, true});
    TestModule delay = with_rows({16}, {0});
    delay.cell(0, 2, 1) = {0, 0, 0, 0xE, 0xE3};  // row 2 three times more
    f.push_back({"pattern delay EE3", delay, 0, 0, true});
    TestModule jump = with_rows({8, 8}, {0, 1});
    jump.cell(1, 3, 0) = {0, 0, 0, 0xB, 0x01};   // back to order 1 for ever
    f.push_back({"position jump B01", jump, 0, 0, true});
    TestModule speed = with_rows({8}, {0});
    speed.cell(0, 0, 0) = {0, 0, 0, 0xF, 0x01};
    f.push_back({"speed F01", speed, 0, 0, true});
    return f;
}

TEST(SongDuration, EqualsPlayingEveryTick) {
    for (const Fixture& f : fixtures()) {
        SongFailure failure = {};
        Module* m = xmtest::load_bytes(xmtest::write_xm(f.module), &failure);
        ASSERT_NE(m, nullptr) << f.name << ": " << failure.reason;
        m->row = 5;   // the module's own playback state is left alone
        const SongDuration fast = song_duration(*m, UINT64_MAX);
        const SongDuration plain = every_tick(*m);
        EXPECT_TRUE(fast.loops) << f.name;
        EXPECT_EQ(fast.frames, plain.frames) << f.name;
        EXPECT_EQ(fast.loop_order, f.loop_order) << f.name;
        EXPECT_EQ(fast.loop_row, f.loop_row) << f.name;
        EXPECT_EQ(plain.loop_order, f.loop_order) << f.name;
        EXPECT_EQ(plain.loop_row, f.loop_row) << f.name;
        EXPECT_EQ(m->row, 5) << f.name;
        release_module(m);
    }
}

TEST(SongDuration, StopsAtTheCap) {
    TestModule endless = with_rows({64}, {0});
    endless.speed = 32767;
    endless.bpm = 1;   // 3.6e9 frames a row: 22 hours
    Module* m = xmtest::load_bytes(xmtest::write_xm(endless));
    ASSERT_NE(m, nullptr);
    const uint64_t four_hours = uint64_t(4) * 3600 * OUTPUT_RATE;
    SongDuration d = song_duration(*m, four_hours);
    EXPECT_FALSE(d.loops);
    Module tempo = *m;
    set_tempo(tempo, 1);
    EXPECT_EQ(d.frames, uint64_t(32767) * uint64_t(tempo.samples_per_tick));
    release_module(m);

    m = xmtest::load_bytes(xmtest::write_xm(TestModule()));
    ASSERT_NE(m, nullptr);
    d = song_duration(*m, 10 * 3 * 882);   // ten rows of the 64
    EXPECT_FALSE(d.loops);
    EXPECT_EQ(d.frames, uint64_t(10 * 3 * 882));
    release_module(m);
}

// "Duration...: 01:02.345" of `openmpt123 --info`, in ms; -1 without it.
double reference_ms(const std::string& path) {
    const std::string command = "openmpt123 --info '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    double ms = -1;
    while (std::fgets(line, sizeof line, pipe)) {
        unsigned h = 0, m = 0, s = 0, f = 0;
        if (std::sscanf(line, "Duration...: %u:%u:%u.%u", &h, &m, &s, &f) == 4)
            ms = ((h * 60.0 + m) * 60.0 + s) * 1000.0 + f;
        else if (std::sscanf(line, "Duration...: %u:%u.%u", &m, &s, &f) == 3)
            ms = (m * 60.0 + s) * 1000.0 + f;
    }
    pclose(pipe);
    return ms;
}

// The reference player's figures fit ticks of whole frames at 48 kHz,
// truncated (120000 / BPM frames), where ours are whole frames at 44.1 kHz,
// rounded: the same ticks give the same duration to within its printed
// millisecond once each is counted at its own tick length.
TEST(SongDuration, AgreesWithTheReferencePlayer) {
    if (reference_ms(std::string(TESSARYL_SOURCE_DIR) + "/resources/song.xm") < 0)
        GTEST_SKIP() << "openmpt123 is not installed: skipped";
    for (const Fixture& f : fixtures()) {
        const std::string path = ::testing::TempDir() + "duration_fixture.xm";
        const std::vector<uint8_t> bytes = xmtest::write_xm(f.module);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        Module* m = load_song(xmtest::song_callbacks(), song_file(path.c_str()));
        ASSERT_NE(m, nullptr) << f.name;
        const SongDuration d = song_duration(*m, UINT64_MAX);
        const double ours = double(d.frames) * 1000.0 / OUTPUT_RATE;
        Module tempo = *m;
        set_tempo(tempo, tempo.default_bpm);
        const double ticks = double(d.frames) / tempo.samples_per_tick;
        const double expected = ticks * std::floor(120000.0 / m->default_bpm) / 48.0;
        const double theirs = reference_ms(path);
        std::printf("%-28s ours %10.3f ms  reference %10.0f ms  (%+.3f ms)%s\n", f.name, ours,
                    theirs, ours - theirs, f.flow_effects ? "  reported only" : "");
        if (!f.flow_effects) {
            EXPECT_NEAR(theirs, expected, 1.0) << f.name;
        }
        release_module(m);
        std::remove(path.c_str());
    }
}

}  // namespace
