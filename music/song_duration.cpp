// The length of a song as the player plays it, found by playing its rows
// without mixing until a row comes round again.
//
// What moves the song from row to row is decided on a row's first tick (the
// order position and row to play next); the other ticks of the row only run
// continuous effects on the channels. So each row is played by one call of
// the tick handler and its other ticks are counted, not run: speed times the
// frames of a tick. A song of 256 orders of 256 rows has at most 65,536
// (order, row) places, so the search ends after that many rows at the latest,
// and at cap_frames for songs slower than that.
//
// The full player moves on with jumps, breaks, pattern loops and delays and
// changes speed and tempo as it goes, so its ticks are all run (still
// without mixing) and their frames added up. A row played again by a pattern
// loop is not the song coming round: when a loop jumps back, the rows it will
// repeat count as not played yet.
#include "common/memory.h"
#include "music/music.h"

namespace {

SongDuration full_song_duration(const Module& module, uint64_t cap_frames) {
    Module m = module;
    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    full_reset_playback(*music, m);
    uint8_t* played = alloc_array<uint8_t>(size_t(MAX_ORDERS) * MAX_ROWS);
    const FullSong& s = music->full.song;

    SongDuration d = {0, false, 0, 0};
    while (d.frames < cap_frames) {
        if (s.tick == 0 && !s.in_delay) {
            uint8_t& seen = played[size_t(s.order) * MAX_ROWS + size_t(s.row)];
            if (seen) {
                d.loops = true;
                d.loop_order = s.order;
                d.loop_row = s.row;
                break;
            }
            seen = 1;
        }
        const int32_t order = s.order;
        full_play_tick(*music, m);
        d.frames += uint64_t(m.samples_per_tick);
        if (s.looped_from_row >= 0 && s.order == order)
            for (int32_t r = s.row; r <= s.looped_from_row; ++r)
                played[size_t(order) * MAX_ROWS + size_t(r)] = 0;
    }

    release_array(played, size_t(MAX_ORDERS) * MAX_ROWS);
    release_array(music, 1);
    return d;
}

}  // namespace

SongDuration song_duration(const Module& module, uint64_t cap_frames) {
    if (module.tick_handler == full_play_tick) return full_song_duration(module, cap_frames);
    Module m = module;   // the loaded part is shared and only read
    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    reset_playback(*music, m);
    uint8_t* played = alloc_array<uint8_t>(size_t(MAX_ORDERS) * MAX_ROWS);

    SongDuration d = {0, false, 0, 0};
    while (d.frames < cap_frames) {
        // The place the next row tick plays (play_tick's first step).
        const int32_t order = m.next_order >= 0 ? m.next_order : m.order_position;
        const int32_t row = m.next_row >= 0 ? m.next_row : m.row;
        uint8_t& seen = played[size_t(order) * MAX_ROWS + size_t(row)];
        if (seen) {
            d.loops = true;
            d.loop_order = order;
            d.loop_row = row;
            break;
        }
        seen = 1;
        m.tick = 0;
        play_tick(*music, m);
        d.frames += uint64_t(m.speed) * uint64_t(m.samples_per_tick);
    }

    release_array(played, size_t(MAX_ORDERS) * MAX_ROWS);
    release_array(music, 1);
    return d;
}
