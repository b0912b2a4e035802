// The looping ring and the mixing thread on the offline sound device, whose
// play position follows the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/memory.h"
#include "music/audio_output.h"
#include "platform/offline/offline.h"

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
    AudioOutput out;
};

TEST_F(AudioOutputTest, PlayingBlockFromTheDevicePosition) {
    set_file_callbacks(out.callbacks, song_open, song_close, song_read, song_seek, song_tell);
    ASSERT_TRUE(audio_open(out, AUDIO_RATE));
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
    EXPECT_FALSE(audio_open(out, AUDIO_RATE));
    EXPECT_FALSE(offline_sound_is_open());
}

// Start-up fills all hundred blocks, exactly as an offline render of the same
// length; the thread then mixes nothing until the device has moved into block 1.
TEST_F(AudioOutputTest, RingIsFullBeforePlayAndWaitsForTheDevice) {
    Module* module = music_start(out, song_resource(SONG));
    ASSERT_NE(module, nullptr);
    std::vector<int16_t> ring(out.ring, out.ring + size_t(out.ring_frames) * 2);

    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    Module* copy = load_song(callbacks, song_resource(SONG));
    ASSERT_NE(copy, nullptr);
    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, int32_t(AUDIO_RATE));
    reset_playback(*music, *copy);
    std::vector<float> mix(size_t(out.ring_frames) * 2);
    render_frames(*music, *copy, mix.data(), int32_t(out.ring_frames));
    std::vector<int16_t> expect(mix.size());
    convert_to_pcm16(expect.data(), mix.data(), int32_t(out.ring_frames));
    EXPECT_EQ(ring, expect);
    release_array(music, 1);
    release_module(copy);

    wait_real(40);   // the device has not moved: nothing is mixed
    EXPECT_EQ(std::vector<int16_t>(out.ring, out.ring + ring.size()), ring);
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
    EXPECT_EQ(music_start(out, song_resource(SONG)), nullptr);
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
        Module* module = music_start(out, song_resource(SONG));
        ASSERT_NE(module, nullptr);
        for (int step = 0; step < run % 5; ++step) {
            offline_set_time(offline_time() + 400 + 137 * uint32_t(run));
            wait_real(2);
        }
        EXPECT_TRUE(music_free(out, module));
        music_stop(out);
    }
}

}  // namespace
