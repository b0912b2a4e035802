// The music made audible: one looping ring of 16-bit stereo PCM handed to the
// sound device once, and a mixing thread that refills the blocks behind the
// device's play position, calling the player at every tick and the mixer
// between ticks.
//
// Threads: music_start, music_free, music_stop, start_playback and
// stop_playback are for the main thread. From start_playback to stop_playback
// the mixing thread alone touches the module's playback state, the
// MusicContext, the mix buffer, the ring and next_block; the three flags are
// the only state both threads see. Without the thread (use_thread false) the
// caller runs mix_due_blocks itself, on the thread that starts and stops.
//
// Every start and stop may be repeated: a start stops what plays first, and a
// stop joins the thread and resets the device before anything is released,
// so a start while music plays never frees what the thread or the device
// still reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "music/music.h"

constexpr uint32_t RING_MS = 1000;

// The frames of one mixed block at `rate`: 20 ms, plus 3, rounded down to a
// multiple of 4 (884 at 44,100 Hz). Renders that must give the device's
// samples mix in the same blocks (a volume ramp keeps its 8.8 gain across a
// block boundary).
constexpr uint32_t audio_block_frames(uint32_t rate) { return (rate * 20 / 1000 + 3) & ~3u; }

// How music_load tells of music that cannot play. `song` is null when the
// sound device did not open (`reason` null then); otherwise load_song refused
// *song for `reason` (null when it gave none). Main thread; the show goes on
// without music either way.
typedef void (*MusicFailureReport)(const ModuleName* song, const char* reason);

struct AudioOutput {
    FileCallbacks callbacks;     // installed by music_start
    MusicFailureReport report_failure;   // null: "Failed to init sound" / "Failed to load song" boxes
    bool device_open;
    bool use_thread;             // set by audio_init; false: the caller runs mix_due_blocks
    uint32_t rate;               // frames per second
    uint32_t block_frames;       // audio_block_frames(rate): 884
    uint32_t ring_frames;        // (RING_MS / 20) * block_frames * 2: 88,400 (100 blocks)
    int16_t* ring;               // ring_frames stereo frames, kept until music_stop
    void* mix_storage;           // ring_frames float frames plus 256 spare bytes
    float* mix_buffer;           // the first 16-byte aligned address in mix_storage
    uint32_t next_block;         // 0 .. blocks - 1
    Module* current_module;      // the module playing, null when stopped
    MusicContext music;
    std::thread thread;          // joinable while the mixing thread exists
    std::atomic<bool> stop_requested;
    std::atomic<bool> mixing_busy;
    std::atomic<bool> thread_finished;
};

// A fresh output: nothing open, thread_finished set, use_thread set, failures
// shown in message boxes.
void audio_init(AudioOutput& out);

// Opens the device, loads the module and starts playback: the module, or null
// after the message "Failed to init sound" or "Failed to load song" (or
// report_failure's report of the same). Music
// that was playing is stopped first; its module stays the caller's, for
// music_free.
Module* music_start(AudioOutput& out, const ModuleName& name);
// music_start without its start_playback: the device is open and the module
// loaded (or null after the same messages), nothing plays yet.
// `player` picks the loader and the player (music/music.h).
Module* music_load(AudioOutput& out, const ModuleName& name, SongPlayer player = PLAYER_SHOW);
// Stops playback when it is this module's, then releases the module; false
// for null.
bool music_free(AudioOutput& out, Module* module);
// Stops what plays, resets and closes the device, then gives back the ring.
void music_stop(AudioOutput& out);

// Stops what plays, then opens the device; false without file callbacks or
// when the device does not open.
bool audio_open(AudioOutput& out, uint32_t rate);
// Stops what plays, silences the voices, fills the whole ring from the start
// of the module (as the first start did), hands it to the device and starts
// the mixing thread when use_thread is set. False for a null module or
// without an open device.
bool start_playback(AudioOutput& out, Module* module);
// When `module` is the one playing: the thread is joined, the device reset
// (it reads the ring no more), the mix buffer released; the ring stays for the
// next start. False for null; a module that is not playing is left alone.
bool stop_playback(AudioOutput& out, Module* module);
// Fills the whole ring from the module's playback state as it stands, hands it
// to the device from its start and starts the mixing thread when use_thread is
// set (start_playback's last steps; a seek repeats them after moving the
// playback state).
void play_ring_from_start(AudioOutput& out);
// stop_playback's first half: the thread is joined and the device reset, so
// the playback state, the ring and the mix buffer belong to the calling thread.
// Nothing is released; play_ring_from_start goes on from there.
void stop_mixing_thread(AudioOutput& out);
// One pass of the mixing loop: reads the device position and fills the blocks
// from next_block up to the one playing (a stop request ends it between
// blocks). Nothing while stopped. The mixing thread runs it every 5 ms.
void mix_due_blocks(AudioOutput& out);
// Mixes block next_block into the ring and moves on to the next block.
void fill_ring_block(AudioOutput& out);
// The block the device plays at a position of `bytes` since play started.
uint32_t playing_block(const AudioOutput& out, uint32_t bytes);
