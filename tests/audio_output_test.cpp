// The looping ring and the mixing thread on the offline sound device, whose
// play position follows the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/memory.h"
#include "driver/demo.h"
#include "music/audio_output.h"
#include "platform/offline/offline.h"
#include "thread_count.h"

namespace {

constexpr int32_t SONG = 120;

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        audio_init(out);
    }
    void TearDown() override { offline_reset(); }
    void wait_real(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::vector<int16_t> ring() const {
        return std::vector<int16_t>(out.ring, out.ring + size_t(out.ring_frames) * 2);
    }
    AudioOutput out;
};

// The first `frames` frames of the song as 16-bit PCM, rendered offline from
// a module of its own.
std::vector<int16_t> song_from_start(uint32_t frames) {
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    Module* module = load_song(callbacks, find_song_resource(SONG));
    EXPECT_NE(module, nullptr);
    if (!module) return {};
    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    reset_playback(*music, *module);
    std::vector<float> mix(size_t(frames) * 2);
    render_frames(*music, *module, mix.data(), int32_t(frames));
    std::vector<int16_t> pcm(mix.size());
    convert_to_pcm16(pcm.data(), mix.data(), int32_t(frames));
    release_array(music, 1);
    release_module(module);
    return pcm;
}

TEST_F(AudioOutputTest, PlayingBlockFromTheDevicePosition) {
    set_file_callbacks(out.callbacks, song_open, song_close, song_read, song_seek, song_tell);
    ASSERT_TRUE(audio_open(out, uint32_t(OUTPUT_RATE)));
    EXPECT_EQ(out.block_frames, 884u);
    EXPECT_EQ(out.ring_frames, 88400u);
    EXPECT_EQ(playing_block(out, 0), 0u);
    EXPECT_EQ(playing_block(out, 1000000), 82u);   // 250,000 frames, 73,200 into the ring
    EXPECT_EQ(playing_block(out, 884 * 4 - 1), 0u);
    EXPECT_EQ(playing_block(out, 884 * 4), 1u);
    EXPECT_EQ(playing_block(out, 88400 * 4), 0u);
    music_stop(out);
}

TEST_F(AudioOutputTest, OpeningNeedsTheFileCallbacks) {
    EXPECT_FALSE(audio_open(out, uint32_t(OUTPUT_RATE)));
    EXPECT_FALSE(offline_sound_is_open());
}

// Start-up fills all hundred blocks, exactly as an offline render of the same
// length; the thread then mixes nothing until the device has moved into block 1.
TEST_F(AudioOutputTest, RingIsFullBeforePlayAndWaitsForTheDevice) {
    Module* module = music_start(out, find_song_resource(SONG));
    ASSERT_NE(module, nullptr);
    const std::vector<int16_t> ring = this->ring();
    EXPECT_EQ(ring, song_from_start(out.ring_frames));

    wait_real(40);   // the device has not moved: nothing is mixed
    EXPECT_EQ(this->ring(), ring);
    offline_set_time(21);   // 926 frames: the device plays block 1, block 0 is free
    wait_real(60);
    music_free(out, module);
    EXPECT_EQ(out.next_block, 1u);
    EXPECT_NE(std::vector<int16_t>(out.ring, out.ring + 884 * 2),
              std::vector<int16_t>(ring.begin(), ring.begin() + 884 * 2));
    music_stop(out);
    EXPECT_FALSE(offline_sound_is_open());
    EXPECT_EQ(out.ring, nullptr);
}

TEST_F(AudioOutputTest, FreeOfNullAndStopWithoutADevice) {
    EXPECT_FALSE(music_free(out, nullptr));
    music_stop(out);
    EXPECT_FALSE(offline_sound_is_open());
}

TEST_F(AudioOutputTest, FailuresSayWhatFailedAndTheShowGoesOn) {
    offline_fail_sound_open(true);
    EXPECT_EQ(music_start(out, find_song_resource(SONG)), nullptr);
    ASSERT_EQ(offline_messages().size(), 1u);
    EXPECT_EQ(offline_messages()[0], "Failed to init sound");

    offline_fail_sound_open(false);
    EXPECT_EQ(music_start(out, song_file("/nonexistent/song.xm")), nullptr);
    ASSERT_EQ(offline_messages().size(), 2u);
    EXPECT_EQ(offline_messages()[1], "Failed to load song");
    EXPECT_TRUE(offline_sound_is_open());   // closed only by music_stop
    EXPECT_FALSE(music_free(out, nullptr));
    music_stop(out);
    EXPECT_FALSE(offline_sound_is_open());
}

// Stopping at any moment, also while the thread is filling blocks, neither
// hangs nor lets the thread touch what was released.
TEST_F(AudioOutputTest, StopWhileMixingManyTimes) {
    for (int run = 0; run < 40; ++run) {
        offline_set_time(0);
        Module* module = music_start(out, find_song_resource(SONG));
        ASSERT_NE(module, nullptr);
        for (int step = 0; step < run % 5; ++step) {
            offline_set_time(offline_time() + 400 + 137 * uint32_t(run));
            wait_real(2);
        }
        EXPECT_TRUE(music_free(out, module));
        music_stop(out);
    }
}

// A start while the music plays stops it first (thread joined, device reset)
// and starts from the beginning; the first module stays the caller's, and
// freeing it leaves the second playing.
TEST_F(AudioOutputTest, SecondStartWhilePlayingStopsTheFirst) {
    const std::vector<int16_t> fresh = song_from_start(88400);
    Module* first = music_start(out, find_song_resource(SONG));
    ASSERT_NE(first, nullptr);
    offline_set_time(1000);   // the device is in block 49: the thread refills 0 .. 48
    wait_real(20);
    Module* second = music_start(out, find_song_resource(SONG));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(out.current_module, second);
    EXPECT_EQ(ring(), fresh);
    EXPECT_EQ(offline_messages().size(), 0u);

    offline_set_time(1021);   // 21 ms after the second play: block 0 is free
    wait_real(60);
    EXPECT_TRUE(music_free(out, first));
    EXPECT_EQ(out.current_module, second);
    offline_set_time(1042);   // and block 1
    wait_real(60);
    EXPECT_TRUE(music_free(out, second));
    EXPECT_EQ(out.current_module, nullptr);
    EXPECT_EQ(out.next_block, 2u);
    music_stop(out);
    EXPECT_FALSE(offline_sound_is_open());
}

// Starts, restarts and stops in every order, with the thread mixing when the
// next call comes; under the address and thread sanitizers nothing is used
// after its release and nothing is shared without order.
TEST_F(AudioOutputTest, StartRestartAndStopManyTimes) {
    const std::vector<int16_t> fresh = song_from_start(88400);
    for (int run = 0; run < 24; ++run) {
        Module* first = music_start(out, find_song_resource(SONG));
        ASSERT_NE(first, nullptr);
        offline_set_time(offline_time() + 300 + 97 * uint32_t(run));
        wait_real(run % 3);
        Module* second = music_start(out, find_song_resource(SONG));
        ASSERT_NE(second, nullptr);
        offline_set_time(offline_time() + 500);
        wait_real(run % 2);
        if (run % 4 == 0) {   // the same module again, as a seek to 0 would
            EXPECT_TRUE(start_playback(out, second));
            EXPECT_EQ(ring(), fresh);
        }
        if (run % 3 == 0) {   // stopped before it is freed, twice
            EXPECT_TRUE(stop_playback(out, second));
            EXPECT_TRUE(stop_playback(out, second));
            EXPECT_TRUE(start_playback(out, second));
        }
        EXPECT_TRUE(music_free(out, run % 2 ? first : second));
        EXPECT_TRUE(music_free(out, run % 2 ? second : first));
        if (run % 5 == 0) music_stop(out);   // and again below
        music_stop(out);
        EXPECT_EQ(out.ring, nullptr);
    }
    EXPECT_FALSE(offline_sound_is_open());
}

// Without the thread the caller runs the loop's body and gets the blocks the
// thread would have mixed: block 0 of the second time round the ring.
TEST_F(AudioOutputTest, WithoutTheThreadTheCallerMixes) {
    const std::vector<int16_t> song = song_from_start(88400 + 884);
    out.use_thread = false;
    set_file_callbacks(out.callbacks, song_open, song_close, song_read, song_seek, song_tell);
    EXPECT_FALSE(start_playback(out, nullptr));
    ASSERT_TRUE(audio_open(out, uint32_t(OUTPUT_RATE)));
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    Module* module = load_song(callbacks, find_song_resource(SONG));
    ASSERT_NE(module, nullptr);
    const int threads = process_thread_count();
    ASSERT_TRUE(start_playback(out, module));
    EXPECT_FALSE(out.thread.joinable());
    EXPECT_EQ(process_thread_count(), threads);
    EXPECT_EQ(ring(), std::vector<int16_t>(song.begin(), song.begin() + 88400 * 2));

    mix_due_blocks(out);   // the device has not moved
    EXPECT_EQ(out.next_block, 0u);
    offline_set_time(21);
    mix_due_blocks(out);
    EXPECT_EQ(out.next_block, 1u);
    EXPECT_EQ(std::vector<int16_t>(out.ring, out.ring + 884 * 2),
              std::vector<int16_t>(song.begin() + 88400 * 2, song.end()));
    EXPECT_TRUE(stop_playback(out, module));
    offline_set_time(42);
    mix_due_blocks(out);   // stopped: nothing
    EXPECT_EQ(out.next_block, 1u);
    EXPECT_TRUE(music_free(out, module));
    music_stop(out);
}

}  // namespace
