// Snapshots of the playback state and the seek built on them.
#include "music/audio_seek.h"

#include <cstring>

#include "common/memory.h"


namespace {

// The fields loading sets and playback never writes; reset_playback sets the
// others. Copied one by one so that the mixing thread's fields are not read.
Module loaded_part(const Module& m) {
    Module copy = {};
    copy.patterns = m.patterns;
    copy.instruments = m.instruments;
    copy.song_length = m.song_length;
    copy.restart_position = m.restart_position;
    copy.channel_count = m.channel_count;
    copy.used_pattern_count = m.used_pattern_count;
    copy.pattern_slot_count = m.pattern_slot_count;
    copy.instrument_count = m.instrument_count;
    copy.flags = m.flags;
    copy.default_speed = m.default_speed;
    copy.default_bpm = m.default_bpm;
    std::memcpy(copy.order_table, m.order_table, sizeof copy.order_table);
    copy.initial_global_volume = m.initial_global_volume;
    copy.tick_handler = m.tick_handler;
    copy.reset_handler = m.reset_handler;
    copy.stored_pattern_count = m.stored_pattern_count;
    return copy;
}

// A channel's voice is an address in the context it belongs to.
void copy_context(MusicContext& to, const MusicContext& from) {
    std::memcpy(static_cast<void*>(&to), &from, sizeof to);
    for (ChannelState& channel : to.player.channels)
        if (channel.voice) channel.voice = to.mixer.voices + (channel.voice - from.mixer.voices);
}

void play_block(SongSnapshots& s) {
    render_frames(*s.scratch, *s.scratch_module, s.mix, int32_t(s.block_frames));
}

}  // namespace

uint32_t first_block_at(uint32_t ms, uint32_t rate, uint32_t block_frames) {
    const uint64_t per_block = uint64_t(block_frames) * 1000u;
    return uint32_t((uint64_t(ms) * rate + per_block - 1) / per_block);
}

void build_song_snapshots(SongSnapshots& s, const Module& module, uint32_t rate,
                          uint32_t block_frames, uint32_t last_block) {
    s.count = last_block / SNAPSHOT_BLOCKS + 1;
    s.block_frames = block_frames;
    s.contexts = alloc_array<MusicContext>(s.count);
    s.modules = alloc_array<Module>(s.count);
    s.scratch = alloc_array<MusicContext>(1);
    s.scratch_module = alloc_array<Module>(1);
    s.mix = alloc_array<float>(size_t(block_frames) * 2);
    *s.scratch_module = loaded_part(module);
    mixer_init(s.scratch->mixer, int32_t(rate));
    start_song(*s.scratch, *s.scratch_module);
    for (uint32_t k = 0; k < s.count; ++k) {
        if (k > 0)
            for (uint32_t b = 0; b < SNAPSHOT_BLOCKS; ++b) play_block(s);
        std::memcpy(static_cast<void*>(&s.contexts[k]), s.scratch, sizeof(MusicContext));
        s.modules[k] = *s.scratch_module;
    }
}

void release_song_snapshots(SongSnapshots& s) {
    release_array(s.contexts, s.count);
    release_array(s.modules, s.count);
    release_array(s.scratch, 1);
    release_array(s.scratch_module, 1);
    release_array(s.mix, size_t(s.block_frames) * 2);
    s = SongSnapshots();
}

void restore_song_position(SongSnapshots& s, uint32_t block, Module& module, MusicContext& music) {
    const uint32_t last = (s.count - 1) * SNAPSHOT_BLOCKS;
    if (block > last) block = last;
    const uint32_t k = block / SNAPSHOT_BLOCKS;
    // The snapshots' voices point into the scratch context, where they were taken.
    std::memcpy(static_cast<void*>(s.scratch), &s.contexts[k], sizeof(MusicContext));
    *s.scratch_module = s.modules[k];
    for (uint32_t b = k * SNAPSHOT_BLOCKS; b < block; ++b) play_block(s);
    copy_context(music, *s.scratch);
    // Only the playback fields differ between the copies: the rest is the
    // module's own.
    const Module& at = *s.scratch_module;
    module.tick_samples_left = at.tick_samples_left;
    module.samples_per_tick = at.samples_per_tick;
    module.global_volume = at.global_volume;
    module.tick = at.tick;
    module.speed = at.speed;
    module.bpm = at.bpm;
    module.row = at.row;
    module.order_position = at.order_position;
    module.next_row = at.next_row;
    module.next_order = at.next_order;
}

bool audio_seek(AudioOutput& out, SongSnapshots& snapshots, uint32_t block) {
    if (!out.current_module || !snapshots.contexts) return false;
    // The join waits for the thread's current pass: at most a block and its
    // 5 ms sleep.
    stop_mixing_thread(out);
    restore_song_position(snapshots, block, *out.current_module, out.music);
    play_ring_from_start(out);
    return true;
}
