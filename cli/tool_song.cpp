// --song-info FILE and --song-wav OUT.wav [--seconds S] [--song FILE]: what a
// module holds, and the music rendered offline through the same renderer the
// audio output uses.
#include <cstdio>
#include <string>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/tool_requests.h"
#include "cli/tools.h"
#include "common/memory.h"
#include "music/music.h"
#include "platform/offline/offline.h"

namespace {

// Both tools parse their request, load a module on the offline backend through the shared loader,
// and release it before returning. One prints the module's figures. The other plays it through a
// music context block by block, from float mix to 16-bit PCM to the WAV file, so its samples
// depend on blocks rendered in order. The constant is the resource loaded when no song path is
// given.
constexpr int32_t SONG_RESOURCE = 120;
// The audio output's block (884 frames at 44,100 Hz): a volume ramp that runs
// across a block boundary keeps its gain in 8.8 there, so only the same blocks
// give the same samples as the device plays.
constexpr int32_t BLOCK_FRAMES = 884;

// A null reason drops the brackets from the message; callers set it to null before loading.
int load_failure(const std::string& what, const char* reason) {
    if (reason) return tool_error("Failed to load song: %s (%s)", what.c_str(), reason);
    return tool_error("Failed to load song: %s", what.c_str());
}

// Resets and selects the offline backend before the song is opened. A null path means the built-in
// resource; on a null result `reason` may hold the cause.
Module* load(const FileCallbacks& callbacks, const char* path, const char** reason) {
    offline_reset();
    platform_select(offline_backend());
    return load_song(callbacks, path ? song_file(path) : song_resource(SONG_RESOURCE), reason);
}

FileCallbacks song_callbacks() {
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    return callbacks;
}

// Sample slots with length 0 are skipped, so the result can be lower than the sum of the
// instruments' sample counts.
uint32_t non_empty_samples(const Module& m) {
    uint32_t count = 0;
    for (int32_t i = 0; i < m.instrument_count; ++i)
        for (uint32_t k = 0; k < m.instruments[i].sample_count; ++k)
            if (m.instruments[i].samples[k]->length > 0) ++count;
    return count;
}

}  // namespace

int tool_song_info(int argc, char** argv) {
    SongInfoRequest request;
    if (int code = parse_song_info(argc, argv, request)) return code;
    const char* path = request.path;
    FileCallbacks callbacks = song_callbacks();
    const char* reason = nullptr;
    Module* m = load(callbacks, path, &reason);
    if (!m) return load_failure(path, reason);
    std::printf("channels: %d\n", m->channel_count);
    std::printf("orders: %d\n", m->song_length);
    std::printf("restart: %d\n", m->restart_position);
    std::printf("patterns: %u\n", m->stored_pattern_count);
    std::printf("pattern slots: %d\n", m->pattern_slot_count);
    std::printf("instruments: %d\n", m->instrument_count);
    std::printf("samples: %u\n", non_empty_samples(*m));
    std::printf("frequency table: %s\n", (m->flags & 1) ? "linear" : "amiga");
    std::printf("speed: %d\n", m->default_speed);
    std::printf("bpm: %d\n", m->default_bpm);
    release_module(m);
    return 0;
}

int tool_song_wav(int argc, char** argv) {
    SongWavRequest request;
    if (int code = parse_song_wav(argc, argv, request)) return code;
    const std::string out = request.out;
    const uint32_t seconds = request.seconds;
    const char* path = request.song;

    FileCallbacks callbacks = song_callbacks();
    const char* reason = nullptr;
    Module* m = load(callbacks, path, &reason);
    // The path is null for the built-in song, and a std::string cannot be built from null, so a
    // fixed name stands in.
    if (!m) return load_failure(path ? path : "SONG 120", reason);
    // Done only after the song has loaded, so a bad module ends the run before the output is
    // prepared.
    if (!prepare_output_file(out)) {
        release_module(m);
        return EXIT_RUNTIME;
    }

    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    reset_playback(*music, *m);
    float* mix = alloc_array<float>(size_t(BLOCK_FRAMES) * 2);
    int16_t* pcm = alloc_array<int16_t>(size_t(BLOCK_FRAMES) * 2);

    const uint32_t frames = seconds * uint32_t(OUTPUT_RATE);
    // The header is written with the final length, so the loop below must deliver exactly `frames`
    // frames.
    FILE* file = wav_begin(out, uint32_t(OUTPUT_RATE), 2, frames);
    bool ok = file != nullptr;
    // Only the last block may be short: one second at 44,100 Hz is 49 blocks of 884 frames and one
    // of 784. Zero seconds leaves a header with no samples.
    for (uint32_t done = 0; ok && done < frames;) {
        int32_t n = frames - done < uint32_t(BLOCK_FRAMES) ? int32_t(frames - done) : BLOCK_FRAMES;
        render_frames(*music, *m, mix, n);
        convert_to_pcm16(pcm, mix, n);
        wav_write(file, pcm, uint32_t(n) * 2);
        done += uint32_t(n);
    }
    // Writes report nothing inside the loop, so a failed one shows up here. An opened file is
    // closed on every path.
    if (file && !wav_end(file)) ok = false;

    release_array(pcm, size_t(BLOCK_FRAMES) * 2);
    release_array(mix, size_t(BLOCK_FRAMES) * 2);
    release_array(music, 1);
    release_module(m);
    if (!ok) return tool_error("cannot write %s", out.c_str());
    return 0;
}
