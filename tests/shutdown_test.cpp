// Start-up, loading and shut-down leave nothing behind: Escape or a window
// close at any window pump, during loading (forgotten there: the show starts)
// or during the show, ends with no mixing thread left and the sound device
// closed; so do start-ups that fail at the display or at the song.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "driver/demo.h"
#include "music/music.h"
#include "platform/offline/offline.h"
#include "thread_count.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Offset of the first instrument with samples in a well-formed module: past
// the header and the stored patterns (9-byte headers, then the packed bytes).
size_t first_sampled_instrument(const Bytes& m) {
    size_t at = 60 + get32(m, 60);
    for (uint32_t p = 0, n = uint32_t(m[70] | m[71] << 8); p < n; ++p)
        at += get32(m, at) + uint32_t(m[at + 7] | m[at + 8] << 8);
    while (uint32_t(m[at + 27] | m[at + 28] << 8) == 0) at += get32(m, at);
    return at;
}

// The show's module broken in the ways a user's file might be.
struct Malformed {
    const char* name;
    void (*edit)(Bytes& m);
};
const Malformed MALFORMED[] = {
    {"truncated", [](Bytes& m) { m.resize(m.size() / 2); }},
    {"header size past the end", [](Bytes& m) { put32(m, 60, 0x7FFFFFF0u); }},
    {"300 patterns", [](Bytes& m) { put16(m, 70, 300); }},
    {"sample of 2 GB", [](Bytes& m) {
         const size_t instrument = first_sampled_instrument(m);
         put32(m, instrument + get32(m, instrument), 0x80000000u);   // its first sample's length
     }},
    {"17 samples", [](Bytes& m) { put16(m, first_sampled_instrument(m) + 27, 17); }},
    {"BPM 0", [](Bytes& m) { put16(m, 78, 0); }},
};

// Acts at the window pumps: pump `quit_at` (1-based) gets the event; every
// pump moves the virtual clock on by `step_ms`, so the show advances.
struct Script {
    uint32_t quit_at = 0;
    WindowEvent event = WINDOW_KEY_DOWN;
    uint32_t step_ms = 0;
    uint32_t pumps = 0;
    int most_threads = 0;
    bool sound_open_seen = false;
    bool sound_played = false;
};

void on_pump(void* user) {
    Script& s = *static_cast<Script*>(user);
    ++s.pumps;
    offline_set_time(offline_time() + s.step_ms);
    const int threads = process_thread_count();
    if (threads > s.most_threads) s.most_threads = threads;
    if (offline_sound_is_open()) s.sound_open_seen = true;
    if (platform_sound_position() != 0) s.sound_played = true;
    const uint32_t param = s.event == WINDOW_KEY_DOWN ? uint32_t(KEY_ESCAPE) : 0u;
    if (s.pumps == s.quit_at) offline_queue_event(s.event, param);
}

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        demo = Demo();
        demo.settings.width = 320;
        demo.settings.height = 240;
        demo.settings.windowed = true;
        // ThreadSanitizer starts a helper thread of its own at the first thread
        // the program creates: one thread made and joined first lets it do so
        // before the count is taken.
        std::thread([] {}).join();
        baseline = settled_thread_count();
        ASSERT_GT(baseline, 0);
    }
    void TearDown() override { offline_reset(); }

    // Pumps of start-up alone: the loading screen's presents.
    uint32_t loading_pumps() {
        Script count;
        offline_set_pump_hook(on_pump, &count);
        EXPECT_TRUE(demo_startup(demo));
        demo_shutdown(demo);
        offline_set_pump_hook(nullptr, nullptr);
        demo = Demo();
        demo.settings.width = 320;
        demo.settings.height = 240;
        demo.settings.windowed = true;
        return count.pumps;
    }

    // A whole run whose pump `quit_at` gets Escape, the clock moving on by
    // `step_ms` a pump; the exit code must be 0.
    Script run_quitting_at(uint32_t quit_at, uint32_t step_ms) {
        Script s;
        s.quit_at = quit_at;
        s.step_ms = step_ms;
        offline_set_pump_hook(on_pump, &s);
        EXPECT_EQ(run_demo(demo), 0);
        offline_set_pump_hook(nullptr, nullptr);
        return s;
    }

    void expect_nothing_left(const char* when) {
        EXPECT_EQ(settled_thread_count(), baseline) << when << ": a thread outlived the show";
        EXPECT_FALSE(offline_sound_is_open()) << when << ": the sound device is still open";
        EXPECT_FALSE(offline_surface_is_open()) << when << ": the window is still open";
        EXPECT_EQ(demo.audio, nullptr) << when;
        EXPECT_EQ(demo.music, nullptr) << when;
    }

    Demo demo;
    int baseline = 0;
};

// A quit during loading is forgotten: the show starts, plays with its mixing
// thread, and a later Escape ends it cleanly.
TEST_F(ShutdownTest, QuitAtEveryLoadingPumpIsForgottenAndTheShowStillEnds) {
    const uint32_t loading = loading_pumps();
    ASSERT_GE(loading, 15u);
    for (uint32_t at = 1; at <= loading; ++at) {
        const WindowEvent event = at % 2 ? WINDOW_KEY_DOWN : WINDOW_CLOSE;
        Script s;
        s.quit_at = at;
        s.event = event;
        s.step_ms = 1000;
        // The show's own Escape, three frames into the show.
        struct Later {
            Script* s;
            uint32_t at;
        } later = {&s, loading + 3};
        offline_set_pump_hook(
            [](void* user) {
                Later& l = *static_cast<Later*>(user);
                on_pump(l.s);
                if (l.s->pumps == l.at) offline_queue_event(WINDOW_KEY_DOWN, KEY_ESCAPE);
            },
            &later);
        EXPECT_EQ(run_demo(demo), 0);
        offline_set_pump_hook(nullptr, nullptr);
        const std::string when = "quit at loading pump " + std::to_string(at);
        EXPECT_EQ(s.pumps, loading + 3) << when << ": the show did not run to the later Escape";
        EXPECT_GT(s.most_threads, baseline) << when << ": no mixing thread ever ran";
        expect_nothing_left(when.c_str());
        offline_reset();
        offline_set_quiet(true);
    }
}

// Escape and close at frames all over the show (five seconds of show a
// pump: frame j shows second 5 (j - 1), frame 36 the last, at 175 s), and the
// show running to its end.
TEST_F(ShutdownTest, QuitAnywhereInTheShowLeavesNothingBehind) {
    const uint32_t loading = loading_pumps();
    const uint32_t frames[] = {1, 2, 4, 10, 20, 30, 35, 36};
    for (WindowEvent event : {WINDOW_KEY_DOWN, WINDOW_CLOSE}) {
        for (uint32_t frame : frames) {
            Script s;
            s.quit_at = loading + frame;
            s.event = event;
            s.step_ms = 5000;
            offline_set_pump_hook(on_pump, &s);
            EXPECT_EQ(run_demo(demo), 0);
            offline_set_pump_hook(nullptr, nullptr);
            const std::string when = std::string(event == WINDOW_CLOSE ? "close" : "Escape") +
                                     " at frame " + std::to_string(frame);
            EXPECT_EQ(s.pumps, loading + frame) << when;
            EXPECT_GT(s.most_threads, baseline) << when << ": no mixing thread ever ran";
            expect_nothing_left(when.c_str());
            offline_reset();
            offline_set_quiet(true);
        }
    }
    Script whole;
    whole.step_ms = 5000;
    offline_set_pump_hook(on_pump, &whole);
    EXPECT_EQ(run_demo(demo), 0);
    offline_set_pump_hook(nullptr, nullptr);
    EXPECT_EQ(whole.pumps, loading + 36);   // 180 s is past the end: no 37th frame
    expect_nothing_left("the whole show");
}

TEST_F(ShutdownTest, DisplayFailureOpensNoSoundDevice) {
    offline_fail_surface_open(true);
    Script s;
    offline_set_pump_hook(on_pump, &s);
    EXPECT_EQ(run_demo(demo), 1);
    offline_set_pump_hook(nullptr, nullptr);
    EXPECT_FALSE(s.sound_open_seen);
    expect_nothing_left("display failure");
}

TEST_F(ShutdownTest, SoundDeviceFailureRunsSilently) {
    const uint32_t loading = loading_pumps();
    offline_fail_sound_open(true);
    const Script s = run_quitting_at(loading + 2, 1000);
    EXPECT_EQ(offline_messages(), std::vector<std::string>{"Failed to init sound"});
    EXPECT_EQ(s.most_threads, baseline);
    expect_nothing_left("sound device failure");
}

// A module file that does not load: the message, then the show without music
// (the device stays open, silent, until shut-down closes it).
TEST_F(ShutdownTest, MalformedSongShowsTheMessageAndRunsSilently) {
    const Bytes song = read_file(std::string(TESSARYL_SOURCE_DIR) + "/resources/song.xm");
    ASSERT_GT(song.size(), 1000u);
    const uint32_t loading = loading_pumps();
    for (const Malformed& bad : MALFORMED) {
        Bytes m = song;
        bad.edit(m);
        const std::string path = ::testing::TempDir() + "tessaryl_malformed.xm";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(m.data()), std::streamsize(m.size()));
        }
        offline_reset();
        offline_set_quiet(true);
        demo.song_path = path.c_str();
        const Script s = run_quitting_at(loading + 3, 1000);
        EXPECT_EQ(offline_messages(), std::vector<std::string>{"Failed to load song"}) << bad.name;
        EXPECT_EQ(s.pumps, loading + 3) << bad.name << ": the show did not run";
        EXPECT_TRUE(s.sound_open_seen) << bad.name;
        EXPECT_FALSE(s.sound_played) << bad.name << ": the device played";
        EXPECT_EQ(s.most_threads, baseline) << bad.name << ": a mixing thread ran";
        expect_nothing_left(bad.name);
        std::remove(path.c_str());
    }
}

// A front end's own report of music that cannot play replaces the message
// boxes (the Linux program prints a line and must not stop the show): it is
// told once, with the song and the loader's reason, or with no song for the
// device; the show then runs silently as with the boxes.
struct Reported {
    int count = 0;
    bool had_song = false;
    std::string path, reason;
};
Reported reported;
void record_failure(const ModuleName* song, const char* reason) {
    ++reported.count;
    reported.had_song = song != nullptr;
    reported.path = song && song->path ? song->path : "";
    reported.reason = reason ? reason : "";
}

TEST_F(ShutdownTest, FrontEndReportReplacesTheMessageBoxes) {
    const uint32_t loading = loading_pumps();
    const std::string missing = ::testing::TempDir() + "tessaryl_no_such_song.xm";
    for (bool device_fails : {true, false}) {
        offline_reset();
        offline_set_quiet(true);
        offline_fail_sound_open(device_fails);
        reported = Reported();
        demo.music_failure = record_failure;
        demo.song_path = missing.c_str();
        const Script s = run_quitting_at(loading + 2, 1000);
        const char* when = device_fails ? "device" : "song";
        EXPECT_TRUE(offline_messages().empty()) << when << ": a message box as well";
        EXPECT_EQ(reported.count, 1) << when;
        EXPECT_EQ(reported.had_song, !device_fails) << when;
        EXPECT_EQ(reported.path, device_fails ? "" : missing) << when;
        EXPECT_EQ(reported.reason.empty(), device_fails) << when << ": " << reported.reason;
        EXPECT_EQ(s.pumps, loading + 2) << when << ": the show did not run";
        expect_nothing_left(when);
    }
}

}  // namespace
