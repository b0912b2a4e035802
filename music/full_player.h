// The full player's state: every XM effect as FastTracker 2 plays it (the
// show's own song keeps the small player of player.cpp and its ChannelState).
// Included by music/music.h, which puts a FullPlayerContext into every
// MusicContext: a snapshot of the context is then a snapshot of either player.
//
// Plain values only (voices by index, no pointers), so that a context copied
// byte by byte is a whole, independent copy.
#pragma once

#include <cstdint>

struct FullChannel {
    // What the channel plays.
    uint8_t instrument;        // 1-based as in the cells; 0 none yet
    uint8_t note;              // last note, 0-based (0..95)
    int16_t sample;            // index in the instrument, -1 none
    int16_t voice;             // mixer voice, 0..63
    int32_t real_note;         // note + relative note, 0-based
    int32_t finetune;          // -128..127 (E5x replaces the sample's)
    int32_t period;            // the period effects slide ("real" period)
    int32_t out_period;        // with vibrato / arpeggio for this tick
    int32_t porta_target;
    int32_t volume;            // 0..64, set and slid by effects
    int32_t out_volume;        // with tremolo / tremor for this tick
    int32_t panning;           // 0..255
    uint32_t start_offset;     // sample position of a trigger this tick (9xx)
    bool trigger;              // start the sample on this tick
    bool stopped;              // a trigger that must not sound (9xx past the end)
    bool key_off;

    // Envelopes (FastTracker 2's tick counter and point index), fadeout and
    // the instrument's auto-vibrato.
    int32_t venv_tick, venv_point, venv_value, venv_delta;   // value 16.16
    bool venv_done;
    int32_t penv_tick, penv_point, penv_value, penv_delta;   // value 16.16, 32 centre
    bool penv_done;
    int32_t fadeout_volume;    // 0..32768
    int32_t autovib_amp;       // depth << 8 when swept in
    int32_t autovib_sweep;
    uint8_t autovib_pos;

    // Effect memories, one per effect as FastTracker 2 keeps them.
    uint8_t porta_up, porta_down, porta_speed;
    uint8_t fine_up, fine_down, extra_fine_up, extra_fine_down;
    uint8_t volume_slide, fine_volume_up, fine_volume_down;
    uint8_t panning_slide, global_slide;
    uint8_t vibrato_speed, vibrato_depth, vibrato_pos, vibrato_wave;
    uint8_t tremolo_speed, tremolo_depth, tremolo_pos, tremolo_wave;
    uint8_t tremor_param, tremor_pos;
    uint8_t retrig_speed, retrig_volume, retrig_count;
    uint8_t sample_offset;
    uint8_t glissando;
    uint8_t loop_row, loop_count;    // E6x
    int32_t vibrato_offset;          // period offset the last vibrato tick left
    int32_t tremolo_offset;          // volume offset the last tremolo tick left
};

// The song position and timing of the full player. The Module's own playback
// fields (speed, bpm, row, order_position, tick, samples_per_tick,
// global_volume) are kept current too, for whoever reports them.
struct FullSong {
    int32_t row, order;
    int32_t tick, speed, bpm;
    int32_t global_volume;          // 0..64
    int32_t pattern_delay;          // EEx rows still to repeat
    bool in_delay;                  // the row now playing is a repeat
    int32_t jump_order, break_row;  // -1 none: Bxx and Dxx of the row
    int32_t loop_to_row;            // -1 none: E6x of the row jumps back
    // Set by each row tick for song_duration: the row started (not a repeat)
    // and, after a pattern loop jumped back, the rows it will play again.
    bool row_started;
    int32_t looped_from_row;        // -1 none
    // The module pans linearly, as the tracker that wrote it (MilkyTracker)
    // does; otherwise FastTracker 2's square-root law. Set at the song's start.
    bool linear_panning;
};

constexpr int FULL_CHANNELS = 32;

struct FullPlayerContext {
    FullSong song;
    FullChannel channels[FULL_CHANNELS];
};
