// The music made audible: one looping ring of 16-bit stereo PCM handed to the
// sound device once, and a mixing thread that refills the blocks behind the
// device's play position, calling the player at every tick and the mixer
// between ticks.
//
// Threads: music_start, music_free and music_stop are for the main thread.
// From start_playback to stop_playback the mixing thread alone touches the
// module's playback state, the MusicContext, the mix buffer, the ring and
// next_block; the three flags are the only state both threads see.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "music/music.h"

constexpr uint32_t AUDIO_RATE = 44100;
constexpr uint32_t RING_MS = 1000;

struct AudioOutput {
    FileCallbacks callbacks;     // installed by music_start
    bool device_open;
    uint32_t rate;               // frames per second
    uint32_t block_frames;       // (rate * 20 / 1000 + 3) rounded down to a multiple of 4: 884
    uint32_t ring_frames;        // (RING_MS / 20) * block_frames * 2: 88,400 (100 blocks)
    int16_t* ring;               // ring_frames stereo frames, kept until music_stop
    void* mix_storage;           // ring_frames float frames plus 256 spare bytes
    float* mix_buffer;           // the first 16-byte aligned address in mix_storage
    uint32_t next_block;         // 0 .. blocks - 1
    Module* current_module;
    MusicContext music;
    std::thread thread;          // joinable while the mixing thread exists
    std::atomic<bool> stop_requested;
    std::atomic<bool> mixing_busy;
    std::atomic<bool> thread_finished;
};

// A fresh output: nothing open, thread_finished set.
void audio_init(AudioOutput& out);

// Opens the device, loads the module and starts playback: the module, or null
// after the message "Failed to init sound" or "Failed to load song".
Module* music_start(AudioOutput& out, const ModuleName& name);
// Stops the mixing thread and releases the module; false for null.
bool music_free(AudioOutput& out, Module* module);
// Resets and closes the device, then gives back the ring it was playing.
void music_stop(AudioOutput& out);

bool audio_open(AudioOutput& out, uint32_t rate);
bool start_playback(AudioOutput& out, Module* module);
bool stop_playback(AudioOutput& out, Module* module);
// Fills the whole ring from the module's playback state as it stands, hands it
// to the device from its start and starts the mixing thread (start_playback's
// last steps; a seek repeats them after moving the playback state).
void play_ring_from_start(AudioOutput& out);
// Asks the mixing thread to end and waits until it has, looking every poll_ms;
// the playback state then belongs to the main thread. Nothing is released.
void stop_mixing_thread(AudioOutput& out, uint32_t poll_ms);
// Mixes block next_block into the ring and moves on to the next block.
void fill_ring_block(AudioOutput& out);
// The block the device plays at a position of `bytes` since play started.
uint32_t playing_block(const AudioOutput& out, uint32_t bytes);
