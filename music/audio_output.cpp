/*
 * Renders a module block by block as float frames, converts each block to 16-bit stereo in a ring,
 * and lets the device loop over that ring. A start fills the whole ring first; after that
 * next_block chases the device's position, on the mixing thread or in the caller's own calls.
 * audio_init must come first, and audio_open must set the block and ring sizes before a start can
 * allocate by them. The mix buffer lasts for one playback, the ring from the first start until
 * music_stop.
 */
#include "music/audio_output.h"

#include <cstring>

#include "common/memory.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t FRAME_BYTES = 4;      // 16-bit stereo
constexpr uint32_t POLL_MS = 5;
constexpr size_t MIX_SPARE = 256;

// Computed anew for both the allocation and the release, so ring_frames must not change while
// either buffer exists.
size_t mix_bytes(const AudioOutput& out) { return size_t(out.ring_frames) * 2 * sizeof(float) + MIX_SPARE; }
size_t ring_bytes(const AudioOutput& out) { return size_t(out.ring_frames) * FRAME_BYTES; }
uint32_t block_count(const AudioOutput& out) { return out.ring_frames / out.block_frames; }

void mixing_thread(AudioOutput* out) {
    out->thread_finished.store(false, std::memory_order_release);
    platform_raise_thread_priority();
    while (!out->stop_requested.load(std::memory_order_acquire)) {
        mix_due_blocks(*out);
        platform_sleep(POLL_MS);
    }
    out->thread_finished.store(true, std::memory_order_release);
}

void report_failure(const AudioOutput& out, const ModuleName* song, const char* reason) {
    if (out.report_failure) out.report_failure(song, reason);
    else platform_message_box(song ? "Failed to load song" : "Failed to init sound");
}

}  // namespace

void audio_init(AudioOutput& out) {
    out.callbacks = FileCallbacks();
    out.report_failure = nullptr;
    out.device_open = false;
    out.use_thread = true;
    out.rate = out.block_frames = out.ring_frames = 0;
    out.ring = nullptr;
    out.mix_storage = nullptr;
    out.mix_buffer = nullptr;
    out.next_block = 0;
    out.current_module = nullptr;
    out.stop_requested.store(false);
    out.mixing_busy.store(false);
    out.thread_finished.store(true);
}

// The modulo folds a growing position back into the ring: with 884-frame blocks and 88,400 ring
// frames, byte 360,000 is frame 90,000, which folds to 1,600, in block 1.
uint32_t playing_block(const AudioOutput& out, uint32_t bytes) {
    return ((bytes / FRAME_BYTES) % out.ring_frames) / out.block_frames;
}

bool audio_open(AudioOutput& out, uint32_t rate) {
    if (!file_callbacks_installed(out.callbacks)) return false;
    // Must precede the new sizes below: releasing the old buffers still needs the old ring_frames.
    music_stop(out);
    if (!platform_sound_open(rate)) return false;
    out.device_open = true;
    out.rate = rate;
    out.block_frames = audio_block_frames(rate);
    out.ring_frames = (RING_MS / 20) * out.block_frames * 2;
    mixer_init(out.music.mixer, int32_t(rate));
    return true;
}

void mix_due_blocks(AudioOutput& out) {
    if (!out.current_module) return;
    const uint32_t playing = playing_block(out, platform_sound_position());
    // Stops short of the block being played, so that one is not overwritten. With next_block 98
    // and block 1 playing, it fills 98, 99 and 0. The position is read once per pass; blocks that
    // finish meanwhile wait for the next pass.
    while (out.next_block != playing && !out.stop_requested.load(std::memory_order_acquire)) {
        out.mixing_busy.store(true, std::memory_order_release);
        fill_ring_block(out);
        out.mixing_busy.store(false, std::memory_order_release);
    }
}

// Each call carries the playback state one block further, so blocks must be filled in ring order.
// Block 3 of 884 frames begins at frame 2,652, which is sample 5,304 and byte 10,608.
void fill_ring_block(AudioOutput& out) {
    const uint32_t first = out.next_block * out.block_frames;
    float* mix = out.mix_buffer + size_t(first) * 2;
    render_frames(out.music, *out.current_module, mix, int32_t(out.block_frames));
    convert_to_pcm16(out.ring + size_t(first) * 2, mix, int32_t(out.block_frames));
    platform_sound_published(first * FRAME_BYTES, out.block_frames * FRAME_BYTES);
    out.next_block = out.next_block + 1 == block_count(out) ? 0 : out.next_block + 1;
}

bool start_playback(AudioOutput& out, Module* module) {
    if (!module || !out.device_open) return false;
    stop_playback(out, out.current_module);
    // Silent voices as well as a fresh channel table: voices of an earlier
    // playback would otherwise sound on into the new start.
    mixer_init(out.music.mixer, int32_t(out.rate));
    start_song(out.music, *module);
    out.current_module = module;
    if (!out.ring) out.ring = static_cast<int16_t*>(alloc_zeroed(ring_bytes(out)));
    out.mix_storage = alloc_zeroed(mix_bytes(out));
    const uintptr_t address = reinterpret_cast<uintptr_t>(out.mix_storage);
    // Rounds up to a multiple of 16, for example 0x1008 to 0x1010. That skips at most 15 bytes,
    // which MIX_SPARE covers; mix_storage keeps the address that release needs.
    out.mix_buffer = reinterpret_cast<float*>((address + 15) & ~uintptr_t(15));
    play_ring_from_start(out);
    return true;
}

void play_ring_from_start(AudioOutput& out) {
    out.next_block = 0;
    // The test comes after the body because next_block is 0 both before the first block and after
    // the last one wraps.
    do fill_ring_block(out);
    while (out.next_block != 0);
    platform_sound_play_loop(reinterpret_cast<uint8_t*>(out.ring), uint32_t(ring_bytes(out)));
    // Cleared before the thread exists, or its loop could end at once; cleared without a thread
    // too, since mix_due_blocks tests it.
    out.stop_requested.store(false, std::memory_order_release);
    if (!out.use_thread) return;
    // The thread itself clears thread_finished; until it runs, a stop must still
    // wait for it.
    out.thread_finished.store(false, std::memory_order_release);
    out.thread = std::thread(mixing_thread, &out);
}

void stop_mixing_thread(AudioOutput& out) {
    out.stop_requested.store(true, std::memory_order_release);
    while (out.mixing_busy.load(std::memory_order_acquire)) {
    }
    // The thread ends within one pass (at most a block and a 5 ms sleep);
    // joining waits for exactly that, and makes all it wrote visible here.
    if (out.thread.joinable()) out.thread.join();
    // From here the device no longer reads the ring: a start may refill it
    // from block 0 (the position starts again at 0) and music_stop release it.
    platform_sound_reset();
}

bool stop_playback(AudioOutput& out, Module* module) {
    if (!module) return false;
    if (module != out.current_module) return true;
    stop_mixing_thread(out);
    if (out.mix_storage) release(out.mix_storage, mix_bytes(out));
    out.mix_storage = nullptr;
    out.mix_buffer = nullptr;
    // Cleared only after the join, because the thread dereferences current_module while it mixes.
    out.current_module = nullptr;
    return true;
}

Module* music_load(AudioOutput& out, const ModuleName& name, SongPlayer player) {
    // Has to come before audio_open, which refuses to open without callbacks.
    set_file_callbacks(out.callbacks, song_open, song_close, song_read, song_seek, song_tell);
    if (!audio_open(out, uint32_t(OUTPUT_RATE))) {
        report_failure(out, nullptr, nullptr);
        return nullptr;
    }
    SongFailure failure = {};
    Module* module = load_song_for(out.callbacks, name, player, &failure);
    if (!module) report_failure(out, &name, failure.reason);
    return module;
}

Module* music_start(AudioOutput& out, const ModuleName& name) {
    Module* module = music_load(out, name);
    if (module) start_playback(out, module);
    return module;
}

bool music_free(AudioOutput& out, Module* module) {
    if (!module) return false;
    while (out.mixing_busy.load(std::memory_order_acquire)) {
    }
    stop_playback(out, module);
    release_module(module);
    return true;
}

void music_stop(AudioOutput& out) {
    stop_playback(out, out.current_module);
    // Repeated here because stop_playback resets nothing when no module is playing.
    platform_sound_reset();
    platform_sound_close();
    out.device_open = false;
    // The device has let go of the ring: it can go now.
    if (out.ring) release(out.ring, ring_bytes(out));
    out.ring = nullptr;
}
