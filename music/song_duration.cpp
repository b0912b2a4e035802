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
#include "common/memory.h"
#include "music/music.h"

SongDuration song_duration(const Module& module, uint64_t cap_frames) {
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
