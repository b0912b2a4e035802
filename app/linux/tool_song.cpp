// --song-info FILE and --song-wav OUT.wav [--seconds S] [--song FILE]: what a
// module holds, and the music rendered offline through the same renderer the
// audio output uses.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/linux/interrupts.h"
#include "app/linux/options.h"
#include "app/linux/output_files.h"
#include "app/linux/pending_output.h"
#include "app/linux/tool_requests.h"
#include "app/linux/tools.h"
#include "common/memory.h"
#include "driver/demo.h"
#include "music/audio_output.h"
#include "music/music.h"
#include "platform/offline/offline.h"

namespace {

// The audio output's block: only the same blocks give the samples the device
// plays.
constexpr int32_t BLOCK_FRAMES = int32_t(audio_block_frames(OUTPUT_RATE));

// How long --song-info looks for the song to come round: songs that take
// longer are reported as longer than this.
constexpr uint64_t DURATION_CAP_FRAMES = uint64_t(4) * 3600 * OUTPUT_RATE;

// The module at `path` (SONG 120 when null), or null after the one line
// "cannot use song NAME: REASON" (the caller exits EXIT_RUNTIME).
Module* load(const FileCallbacks& callbacks, const char* path, SongPlayer player) {
    offline_reset();
    platform_select(offline_backend());
    SongFailure failure = {};
    Module* m = load_song_for(
        callbacks, path ? song_file(path) : find_song_resource(SONG_RESOURCE), player, &failure);
    if (!m) tool_error("cannot use song %s: %s", path ? path : "SONG 120", failure.reason);
    return m;
}



// Frames at OUTPUT_RATE as m:ss.mmm (h:mm:ss.mmm from an hour on), rounded to
// the nearest millisecond.
std::string song_time(uint64_t frames) {
    const uint64_t ms = (frames * 1000 + uint64_t(OUTPUT_RATE) / 2) / uint64_t(OUTPUT_RATE);
    const uint64_t s = ms / 1000, m = s / 60, h = m / 60;
    char text[48];
    if (h > 0)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%03llu", (unsigned long long)h,
                      (unsigned long long)(m % 60), (unsigned long long)(s % 60),
                      (unsigned long long)(ms % 1000));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu.%03llu", (unsigned long long)m,
                      (unsigned long long)(s % 60), (unsigned long long)(ms % 1000));
    return text;
}

// "duration:" is what the player plays before a row comes round again, and
// "loop:" where it goes on from there.
void print_duration(const Module& m) {
    const SongDuration d = song_duration(m, DURATION_CAP_FRAMES);
    if (d.loops) {
        std::printf("duration: %s\n", song_time(d.frames).c_str());
        std::printf("loop: order %d, row %d\n", d.loop_order, d.loop_row);
    } else {
        std::printf("duration: more than %s\n", song_time(d.frames).c_str());
        std::printf("loop: none found within %s\n", song_time(DURATION_CAP_FRAMES).c_str());
    }
}

FileCallbacks song_callbacks() {
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    return callbacks;
}

uint32_t non_empty_samples(const Module& m) {
    uint32_t count = 0;
    for (int32_t i = 0; i < m.instrument_count; ++i)
        for (uint32_t k = 0; k < m.instruments[i].sample_count; ++k)
            if (m.instruments[i].samples[k]->length > 0) ++count;
    return count;
}

}  // namespace

void print_load_notes(FILE* to, const Module& m, const char* prefix) {
    const char* line = m.load_notes;
    while (line && *line) {
        const char* end = std::strchr(line, '\n');
        const int length = end ? int(end - line) : int(std::strlen(line));
        std::fprintf(to, "%s%.*s\n", prefix, length, line);
        line = end ? end + 1 : line + length;
    }
}

bool song_usable(const char* path, SongPlayer player) {
    FileCallbacks callbacks = song_callbacks();
    Module* m = load(callbacks, path, player);
    release_module(m);
    return m != nullptr;
}

int tool_song_info(int argc, char** argv) {
    SongInfoRequest request;
    if (int code = parse_song_info(argc, argv, request)) return code;
    const char* path = request.path;
    FileCallbacks callbacks = song_callbacks();
    Module* m = load(callbacks, path, song_player(request.player, path));
    if (!m) return EXIT_RUNTIME;
    std::printf("name: %s\n", m->name);
    std::printf("tracker: %s\n", m->tracker);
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
    print_duration(*m);
    std::printf("player: %s\n", m->tick_handler == full_play_tick ? "full" : "show");
    print_load_notes(stdout, *m, "lenient: ");
    release_module(m);
    return 0;
}

int tool_song_wav(int argc, char** argv) {
    SongWavRequest request;
    if (int code = parse_song_wav(argc, argv, request)) return code;
    const std::string out = request.out;
    const uint32_t seconds = request.seconds;
    const char* path = request.song;

    const SongPlayer player = song_player(request.player, path);
    const int code = write_song_wav(out, seconds, path, out, player,
                                    !request.seconds_given && player == PLAYER_FULL);
    return code == INTERRUPTED ? report_interrupted(out) : code;
}

int write_song_wav(const std::string& out, uint32_t seconds, const char* path,
                   const std::string& shown, SongPlayer player, bool to_song_end) {
    catch_interrupts();
    FileCallbacks callbacks = song_callbacks();
    Module* m = load(callbacks, path, player);
    if (!m) return EXIT_RUNTIME;
    if (m->load_notes) {
        const std::string prefix = "tessaryl: " + std::string(path ? path : "SONG 120") + ": ";
        print_load_notes(stderr, *m, prefix.c_str());
    }
    uint64_t song_frames = uint64_t(seconds) * uint32_t(OUTPUT_RATE);
    if (to_song_end) {
        // The WAV's byte counts stay in 32 bits: a song longer than that is cut.
        const SongDuration d = song_duration(*m, uint64_t(MAX_SONG_SECONDS) * OUTPUT_RATE);
        song_frames = d.frames;
    }
    PendingOutput pending;
    if (!pending_file(pending, out)) {
        release_module(m);
        return EXIT_RUNTIME;
    }

    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    start_song(*music, *m);
    float* mix = alloc_array<float>(size_t(BLOCK_FRAMES) * 2);
    int16_t* pcm = alloc_array<int16_t>(size_t(BLOCK_FRAMES) * 2);

    const uint32_t frames = uint32_t(song_frames);
    FILE* file = wav_begin(pending.temporary, uint32_t(OUTPUT_RATE), 2, frames);
    bool ok = file != nullptr;
    for (uint32_t done = 0; ok && done < frames && !interrupt_signal();) {
        int32_t n = frames - done < uint32_t(BLOCK_FRAMES) ? int32_t(frames - done) : BLOCK_FRAMES;
        render_frames(*music, *m, mix, n);
        convert_to_pcm16(pcm, mix, n);
        ok = wav_write(file, pcm, uint32_t(n) * 2);
        done += uint32_t(n);
    }
    int error = ok ? 0 : errno;
    if (file && !wav_end(file) && error == 0) error = errno;

    release_array(pcm, size_t(BLOCK_FRAMES) * 2);
    release_array(mix, size_t(BLOCK_FRAMES) * 2);
    release_array(music, 1);
    release_module(m);
    // The header claims `frames`: a file that holds fewer is never left. A
    // failure after a signal is the signal's (a FIFO's open cut short).
    if (interrupt_signal()) return INTERRUPTED;
    if (error == 0 && !pending_commit(pending)) error = errno;
    if (error) return tool_error("cannot write %s: %s", shown.c_str(), std::strerror(error));
    return 0;
}
