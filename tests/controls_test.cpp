// The viewer's controls on the offline backend (virtual clock, the offline
// device's position following it): pause, keys, --start, the loop, the
// music after a seek, and the overlay.
#include <dirent.h>
#include <malloc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/memory.h"
#include "driver/controls.h"
#include "driver/steps.h"
#include "music/audio_seek.h"
#include "offline_demo.h"
#include "thread_count.h"

namespace {

constexpr int32_t SONG = 120;

uint64_t frame_hash(const uint32_t* pixels) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < FRAME_PIXELS; ++i) {
        h ^= pixels[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

uint32_t grid_time(uint32_t i) { return frame_time(i, 60); }

// The frames of the plain show (no controls) at grid times up to `until`.
std::vector<uint64_t> reference_frames(uint32_t until) {
    Demo demo;
    std::vector<uint64_t> hashes;
    EXPECT_TRUE(start_offline_demo(demo, false));
    for (uint32_t i = 0; grid_time(i) <= until; ++i) {
        offline_set_time(demo.state.clock_start + grid_time(i));
        demo_frame(demo);
        hashes.push_back(frame_hash(demo.state.screen));
    }
    demo_shutdown(demo);
    return hashes;
}

// Show time t on the controlled show's clock: the tick that reads t.
bool frame_at(Demo& demo, uint32_t t) {
    offline_set_time(demo.state.clock_start + t);
    return demo_frame(demo);
}

// A key is pumped by a pass's present and taken by the next pass.
bool press(Demo& demo, uint32_t key) {
    offline_queue_event(WINDOW_KEY_DOWN, key);
    return demo_frame(demo) && demo_frame(demo);
}

ViewerOptions keys_on() {
    ViewerOptions v = {};
    v.keys = true;
    return v;
}

std::vector<int16_t> ring_of(const AudioOutput& out) {
    return std::vector<int16_t>(out.ring, out.ring + size_t(out.ring_frames) * 2);
}

// The song as --song-wav renders it, in whole 884-frame blocks, as PCM.
std::vector<int16_t> song_pcm(uint32_t blocks) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    Module* m = load_song(callbacks, find_song_resource(SONG));
    EXPECT_NE(m, nullptr);
    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    reset_playback(*music, *m);
    std::vector<float> mix(884 * 2);
    std::vector<int16_t> pcm(size_t(blocks) * 884 * 2);
    for (uint32_t b = 0; b < blocks; ++b) {
        render_frames(*music, *m, mix.data(), 884);
        convert_to_pcm16(&pcm[size_t(b) * 884 * 2], mix.data(), 884);
    }
    release_array(music, 1);
    release_module(m);
    return pcm;
}

// What a loop must not grow: the bytes the allocator has handed out, the
// process's threads and its open files. Read on Linux only: the Windows build
// runs under Wine, whose own threads and descriptors come and go, and its C
// library cannot tell the heap in use; WebAssembly has no /proc.
struct Holdings {
    size_t memory;
    int threads, files;
};

Holdings holdings() {
    Holdings h = {};
#if defined(__linux__) && defined(__GLIBC__)
    h.memory = mallinfo2().uordblks;
    h.threads = settled_thread_count();
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++h.files;
        closedir(d);
    }
#endif
    return h;
}

class ControlsTest : public ::testing::Test {
protected:
    void TearDown() override { offline_reset(); }
};

TEST(SegmentTargets, KeysGoWhereMediaPlayersGo) {
    struct Case {
        uint32_t from, next, previous;
    };
    const Case cases[] = {
        {0, 1, 1},              {1, 8001, 1},           {8000, 8001, 1},
        {8001, 29001, 1},       {9000, 29001, 1},       {9001, 29001, 8001},
        {30500, 34001, 29001},  {54001, 79001, 49001},  {100000, 124001, 79001},
        {124001, 176001, 79001}, {150000, 176001, 124001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_segment_target(c.from), c.next == 176001 ? DEMO_END_MS + 1 : c.next) << c.from;
        EXPECT_EQ(previous_segment_target(c.from), c.previous) << c.from;
    }
    EXPECT_EQ(segment_at(0), 0u);
    EXPECT_EQ(segment_at(29001), 2u);
    EXPECT_EQ(segment_at(175000), 9u);
}

TEST(MusicSeek, FirstBlockAtOrAfterATime) {
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {20, 1}, {21, 2}, {100, 5}, {175000, 8731}};
    for (const auto& c : cases) EXPECT_EQ(first_block_at(c[0], 44100, 884), c[1]) << c[0];
}

// After a seek to T the ring holds the song from the first block at or after
// T, and the mixing thread goes on from there as the device plays.
TEST_F(ControlsTest, MusicAfterASeekIsTheSongFromThatBlock) {
    const uint32_t targets[] = {20000, 0, 174000, 60000, 123457, 19};
    const uint32_t last_block = first_block_at(174000, 44100, 884) + 101;
    const std::vector<int16_t> song = song_pcm(last_block + 1);
    AudioOutput out;
    audio_init(out);
    Module* module = music_start(out, find_song_resource(SONG));
    ASSERT_NE(module, nullptr);
    SongSnapshots snapshots = {};
    build_song_snapshots(snapshots, *module, out.rate, out.block_frames, last_block);
    const size_t block = 884 * 2;
    for (uint32_t t : targets) {
        const uint32_t k = first_block_at(t, 44100, 884);
        const uint32_t now = offline_time();
        ASSERT_TRUE(audio_seek(out, snapshots, k));
        EXPECT_EQ(ring_of(out), std::vector<int16_t>(song.begin() + k * block,
                                                     song.begin() + (k + 100) * block))
            << "at " << t;
        // The device moves into block 1: block 0 is refilled with block k + 100.
        offline_set_time(now + 21);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));   // the thread looks every 5 ms
        stop_mixing_thread(out);
        EXPECT_EQ(out.next_block, 1u) << "at " << t;
        EXPECT_EQ(std::vector<int16_t>(out.ring, out.ring + block),
                  std::vector<int16_t>(song.begin() + (k + 100) * block,
                                       song.begin() + (k + 101) * block))
            << "at " << t;
        play_ring_from_start(out);
    }
    release_song_snapshots(snapshots);
    music_free(out, module);
    music_stop(out);
}

// Paused, the frame and the device's position stand still while the clock
// runs; resumed, the frames are those of a show never paused, shifted by the
// pause, and the device goes on from where it stood.
TEST_F(ControlsTest, PauseHoldsTheFrameAndTheMusicAndResumesExactly) {
    const std::vector<uint64_t> reference = reference_frames(2000);
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, true, keys_on()));
    ASSERT_NE(demo.music, nullptr);
    const uint32_t start = demo.state.clock_start;
    // Space comes with the present of the frame of 1000 and is taken by the
    // next pass, at the tick of the next grid frame (1016), before it draws.
    uint32_t i = 0;
    for (; grid_time(i) <= 1000; ++i) {
        if (grid_time(i) == 1000) offline_queue_event(WINDOW_KEY_DOWN, KEY_SPACE);
        ASSERT_TRUE(frame_at(demo, grid_time(i)));
        ASSERT_EQ(frame_hash(demo.state.screen), reference[i]) << grid_time(i);
    }
    const uint64_t held = frame_hash(demo.state.screen);
    offline_set_time(start + grid_time(i));
    ASSERT_TRUE(demo_frame(demo));
    ASSERT_TRUE(demo.controls->paused);
    const uint32_t position = platform_sound_position();
    for (uint32_t tick = 2000; tick <= 7000; tick += 1000) {
        if (tick == 7000) offline_queue_event(WINDOW_KEY_DOWN, KEY_SPACE);
        offline_set_time(start + tick);
        ASSERT_TRUE(demo_frame(demo));
        EXPECT_EQ(frame_hash(demo.state.screen), held);
        EXPECT_EQ(platform_sound_position(), position);
    }
    // Taken 6000 ms after the pause: the show goes on at 1016.
    for (; grid_time(i) <= 2000; ++i) {
        offline_set_time(start + 6000 + grid_time(i));
        ASSERT_TRUE(demo_frame(demo));
        ASSERT_FALSE(demo.controls->paused);
        ASSERT_EQ(frame_hash(demo.state.screen), reference[i]) << grid_time(i);
    }
    EXPECT_EQ(platform_sound_position(), uint32_t(2000 * 441 / 10 * 4));
    demo_shutdown(demo);
}

// --start T is the seek from 0: the same frames, scenes and music.
TEST_F(ControlsTest, StartIsASeekFromZero) {
    ViewerOptions at = {};
    at.start_ms = 37000;
    Demo started;
    ASSERT_TRUE(start_offline_demo(started, true, at));
    ASSERT_TRUE(frame_at(started, 37000));
    const uint64_t frame = frame_hash(started.state.screen);
    const std::vector<int16_t> ring = ring_of(*started.audio);
    demo_shutdown(started);

    Demo seeked;
    ASSERT_TRUE(start_offline_demo(seeked, true, keys_on()));
    ASSERT_TRUE(frame_at(seeked, 500));
    seek_demo(seeked, 37000);
    ASSERT_TRUE(frame_at(seeked, 37000));
    EXPECT_EQ(frame_hash(seeked.state.screen), frame);
    EXPECT_EQ(ring_of(*seeked.audio), ring);
    demo_shutdown(seeked);
}

// Each key moves the show to its target: the next frame is drawn there.
TEST_F(ControlsTest, KeysSeekAndShowTheOverlay) {
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, false, keys_on()));
    struct Step {
        uint32_t key, from, to;
    };
    const Step steps[] = {
        {KEY_RIGHT, 5000, 15000}, {KEY_LEFT, 15000, 5000},   {KEY_LEFT, 5000, 0},
        {KEY_PAGE_DOWN, 30000, 34001}, {KEY_PAGE_UP, 34500, 29001}, {KEY_PAGE_UP, 36000, 34001},
        {KEY_HOME, 90000, 0},
    };
    for (const Step& s : steps) {
        seek_demo(demo, s.from);
        ASSERT_TRUE(frame_at(demo, s.from));
        offline_queue_event(WINDOW_KEY_DOWN, s.key);
        ASSERT_TRUE(demo_frame(demo));   // pumps the key
        ASSERT_TRUE(demo_frame(demo));   // takes it: seeks, then draws the frame
        EXPECT_EQ(demo.state.time_ms, s.to) << "key " << s.key << " from " << s.from;
    }
    demo_shutdown(demo);
}

// Without the viewer's options (the Windows program) the keys other than
// Escape are consumed without effect: the frames are the plain show's.
TEST_F(ControlsTest, WithoutTheOptionsOnlyEscapeActs) {
    const std::vector<uint64_t> reference = reference_frames(1000);
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, false));
    EXPECT_EQ(demo.controls, nullptr);
    const uint32_t keys[] = {KEY_SPACE, KEY_RIGHT, KEY_PAGE_DOWN, KEY_HOME, KEY_TAB, KEY_LEFT};
    for (uint32_t i = 0; grid_time(i) <= 1000; ++i) {
        if (i < sizeof keys / sizeof keys[0]) offline_queue_event(WINDOW_KEY_DOWN, keys[i]);
        ASSERT_TRUE(frame_at(demo, grid_time(i)));
        ASSERT_EQ(frame_hash(demo.state.screen), reference[i]) << grid_time(i);
    }
    offline_queue_event(WINDOW_KEY_DOWN, KEY_ESCAPE);
    ASSERT_TRUE(frame_at(demo, 1100));   // the present pumps Escape
    EXPECT_FALSE(frame_at(demo, 1200));
    demo_shutdown(demo);
}

// Past the end the show ends, unless it loops: by a key or by --start.
TEST_F(ControlsTest, SeekPastTheEndEndsTheShow) {
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, false, keys_on()));
    seek_demo(demo, 170000);
    ASSERT_TRUE(frame_at(demo, 170000));
    EXPECT_FALSE(press(demo, KEY_RIGHT));
    demo_shutdown(demo);
    for (bool loop : {false, true}) {
        ViewerOptions late = keys_on();
        late.start_ms = DEMO_END_MS + 1;
        late.loop = loop;
        ASSERT_TRUE(start_offline_demo(demo, false, late));
        EXPECT_EQ(frame_at(demo, 0), loop) << "loop " << loop;
        if (loop) {
            EXPECT_EQ(demo.state.time_ms, 0u);
        }
        demo_shutdown(demo);
    }
}

// Keys that come faster than the passes are taken together; with the loop,
// those after the one past the end count from 0 as they would one by one.
TEST_F(ControlsTest, KeysTakenTogetherGoOnAfterTheLoopStartsAgain) {
    Demo demo;
    ViewerOptions looping = keys_on();
    looping.loop = true;
    ASSERT_TRUE(start_offline_demo(demo, false, looping));
    seek_demo(demo, 150000);
    ASSERT_TRUE(frame_at(demo, 150000));
    // 160, 170, past the end: 0, then 10 and 20 s.
    for (int i = 0; i < 5; ++i) offline_queue_event(WINDOW_KEY_DOWN, KEY_RIGHT);
    ASSERT_TRUE(demo_frame(demo));   // pumps the keys
    ASSERT_TRUE(demo_frame(demo));   // takes them
    EXPECT_EQ(demo.state.time_ms, 20000u);
    demo_shutdown(demo);
}

// Tab shows the overlay on the display and never in the show's frame.
TEST_F(ControlsTest, TabShowsTheOverlayOutsideTheFrame) {
    Demo demo;
    ViewerOptions viewer = keys_on();
    ASSERT_TRUE(start_offline_demo(demo, false, viewer));
    std::vector<uint8_t> shown;
    offline_set_frame_sink(
        [](const uint8_t* memory, int32_t pitch, int32_t, int32_t height, void* user) {
            static_cast<std::vector<uint8_t>*>(user)->assign(memory, memory + size_t(pitch) * size_t(height));
        },
        &shown);
    seek_demo(demo, 65000);
    ASSERT_TRUE(frame_at(demo, 65000));
    const std::vector<uint8_t> plain = shown;
    const uint64_t frame = frame_hash(demo.state.screen);
    offline_queue_event(WINDOW_KEY_DOWN, KEY_TAB);
    ASSERT_TRUE(demo_frame(demo));
    ASSERT_TRUE(frame_at(demo, 65000));   // the same time again: the same frame
    ASSERT_TRUE(demo.controls->overlay.visible);
    EXPECT_STREQ(demo.controls->overlay.text, "01:05.0  seg 8  0 fps  320x240");
    EXPECT_EQ(frame_hash(demo.state.screen), frame);
    ASSERT_EQ(shown.size(), plain.size());
    // Only the box at the top left differs: scale 1 at 320x240, 11 rows from row 4.
    const size_t pitch = FRAME_WIDTH * 4;
    size_t differing = 0;
    for (size_t b = 0; b < shown.size(); ++b)
        if (shown[b] != plain[b]) {
            ++differing;
            const size_t row = b / pitch;
            EXPECT_TRUE(row >= 4 && row < 15) << "row " << row;
        }
    EXPECT_GT(differing, 0u);
    offline_queue_event(WINDOW_KEY_DOWN, KEY_TAB);
    ASSERT_TRUE(demo_frame(demo));
    ASSERT_TRUE(demo_frame(demo));
    EXPECT_FALSE(demo.controls->overlay.visible);
    offline_set_frame_sink(nullptr, nullptr);
    demo_shutdown(demo);
}

// Five loops in one process: every loop shows the frames of the show's first
// start at the same times, and from the second loop on memory, threads and
// open files stand where they stood.
TEST_F(ControlsTest, FiveLoopsRepeatTheShowAndHoldNothingMore) {
    const std::vector<uint64_t> reference = reference_frames(500);
    ViewerOptions viewer = {};
    viewer.loop = true;
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, true, viewer));
    Holdings first = {}, last = {};
    for (int loop = 0; loop < 5; ++loop) {
        for (uint32_t i = 0; grid_time(i) <= 500; ++i) {
            ASSERT_TRUE(frame_at(demo, grid_time(i)));
            ASSERT_EQ(frame_hash(demo.state.screen), reference[i]) << "loop " << loop << " at " << grid_time(i);
        }
        // Frames elsewhere change scenes, particles and trails; then the end.
        ASSERT_TRUE(frame_at(demo, 90000));
        ASSERT_TRUE(frame_at(demo, 140000));
        ASSERT_TRUE(frame_at(demo, DEMO_END_MS + 1));   // loops: the clock reads 0 again
        const Holdings now = holdings();
        // Memory in use may move by a few bytes (the thread's start record,
        // freed once it runs): a leak of anything a loop obtains is far more.
        if (loop == 1) first = now;
        if (loop >= 1) {
            EXPECT_LT(now.memory > first.memory ? now.memory - first.memory : first.memory - now.memory,
                      1024u)
                << "loop " << loop;
            EXPECT_EQ(now.threads, last.threads) << "loop " << loop;
            EXPECT_EQ(now.files, last.files) << "loop " << loop;
        }
        last = now;
    }
    demo_shutdown(demo);
}

}  // namespace
