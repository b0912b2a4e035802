// Moving the music to another place of the song, exactly: the samples played
// after a seek to block k are those the song gives from its start from frame
// k * block_frames on (what `tessaryl --song-wav` writes there).
//
// The player and the mixer carry state from tick to tick (envelopes, sample
// positions, ramps), so a place is reached by playing up to it. At start-up the
// song is played once into scratch memory and the whole playback state is kept
// every SNAPSHOT_BLOCKS blocks; a seek takes the snapshot at or before its
// block and plays at most SNAPSHOT_BLOCKS - 1 blocks more. Blocks are always
// mixed whole (884 frames at 44,100 Hz), as the audio output mixes them: a
// volume ramp across a block boundary keeps its 8.8 gain there.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "music/audio_output.h"

constexpr uint32_t SNAPSHOT_BLOCKS = 50;   // about one second apart

struct SongSnapshots {
    uint32_t count;             // snapshots held: blocks 0, 50, 100, ...
    uint32_t block_frames;
    MusicContext* contexts;     // count entries; voice pointers into scratch->mixer
    Module* modules;            // count copies of the module record
    MusicContext* scratch;      // where the song was played and the seeks play on
    Module* scratch_module;
    float* mix;                 // one block of float frames
};

// The first block of `block_frames` frames at `rate` that starts at or after
// show time `ms`: ceil(ms * rate / (1000 * block_frames)).
uint32_t first_block_at(uint32_t ms, uint32_t rate, uint32_t block_frames);

// Plays `module` from its start up to block `last_block`, keeping a snapshot
// every SNAPSHOT_BLOCKS blocks. Only what loading set is read from the module
// (its playback fields may be in use by the mixing thread meanwhile). All
// memory is obtained here.
void build_song_snapshots(SongSnapshots& snapshots, const Module& module, uint32_t rate,
                          uint32_t block_frames, uint32_t last_block);
void release_song_snapshots(SongSnapshots& snapshots);

// Puts `module`'s playback fields and `music` where the song stands at the
// start of `block` (clamped to the last block the snapshots reach).
void restore_song_position(SongSnapshots& snapshots, uint32_t block, Module& module,
                           MusicContext& music);

// Stops the mixing thread, moves the playing module to `block`, refills the
// ring from there, hands it to the device from its start and restarts the
// thread. Nothing is obtained or released. False when no music plays.
bool audio_seek(AudioOutput& out, SongSnapshots& snapshots, uint32_t block);
