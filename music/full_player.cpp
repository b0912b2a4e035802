// The full player: every XM effect, played as FastTracker 2 plays it (the
// reference is openmpt123, which follows FastTracker 2 for XM files). Rows on
// the first tick of a row, continuous effects on the others, then every
// channel's envelopes and output (full_output.cpp).
//
// Where FastTracker 2 has an odd rule, the rule has a name below (quirk
// NAME), and the test module of the same name shows it.
#include <cstddef>
#include <cstring>

#include "music/full_internal.h"
#include "music/internal.h"

namespace {

struct Cell {
    uint8_t note, instrument, volume, effect, parameter;
};

// The XM effect letters as the cells store them (0..9, A = 10, ... X = 33).
enum Effect : uint8_t {
    FX_ARPEGGIO = 0x0, FX_PORTA_UP = 0x1, FX_PORTA_DOWN = 0x2, FX_TONE_PORTA = 0x3,
    FX_VIBRATO = 0x4, FX_TONE_PORTA_SLIDE = 0x5, FX_VIBRATO_SLIDE = 0x6, FX_TREMOLO = 0x7,
    FX_PANNING = 0x8, FX_OFFSET = 0x9, FX_VOLUME_SLIDE = 0xA, FX_JUMP = 0xB, FX_VOLUME = 0xC,
    FX_BREAK = 0xD, FX_EXTENDED = 0xE, FX_SPEED = 0xF, FX_GLOBAL_VOLUME = 16,
    FX_GLOBAL_SLIDE = 17, FX_KEY_OFF = 20, FX_ENVELOPE_POSITION = 21, FX_PANNING_SLIDE = 25,
    FX_RETRIG = 27, FX_TREMOR = 29, FX_EXTRA_FINE = 33
};
enum Extended : uint8_t {
    EX_FINE_UP = 0x1, EX_FINE_DOWN = 0x2, EX_GLISSANDO = 0x3, EX_VIBRATO_WAVE = 0x4,
    EX_FINETUNE = 0x5, EX_LOOP = 0x6, EX_TREMOLO_WAVE = 0x7, EX_RETRIG = 0x9,
    EX_FINE_VOLUME_UP = 0xA, EX_FINE_VOLUME_DOWN = 0xB, EX_CUT = 0xC, EX_DELAY = 0xD,
    EX_PATTERN_DELAY = 0xE
};

constexpr int32_t MIN_PERIOD = 1, MAX_PERIOD = 32000;

// round(255 sin(pi k / 32)), k = 0..31: the vibrato and tremolo sine, half a wave.
const uint8_t VIBRATO_SINE[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                  224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                  212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

const Pattern& pattern_at(const Module& m, int32_t order) {
    return m.patterns[m.order_table[order]];
}

Cell cell_at(const Module& m, const FullSong& s, int32_t channel) {
    const Pattern& p = pattern_at(m, s.order);
    const uint8_t* c =
        p.cells + (size_t(s.row) * size_t(m.channel_count) + size_t(channel)) * CELL_BYTES;
    return Cell{c[0], c[1], c[2], c[3], c[4]};
}

int32_t clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

bool is_note_delay(const Cell& c) {
    return c.effect == FX_EXTENDED && (c.parameter >> 4) == EX_DELAY && (c.parameter & 15) != 0;
}

bool is_tone_porta(const Cell& c) {
    return c.effect == FX_TONE_PORTA || c.effect == FX_TONE_PORTA_SLIDE || (c.volume >> 4) == 0xF;
}

// Vibrato and tremolo share FastTracker 2's waveforms: 0 sine, 1 ramp, 2 and 3
// square; the position is 0..255 and its sign bit gives the half wave.
int32_t waveform(uint8_t wave, uint8_t position, uint8_t ramp_position) {
    const int32_t k = (position >> 2) & 31;
    switch (wave & 3) {
    case 0: return VIBRATO_SINE[k];
    case 1: {
        // The ramp's direction follows the position given: the vibrato's own for
        // vibrato, and, for tremolo, the vibrato's too (quirk
        // tremolo_ramp_follows_vibrato).
        const int32_t ramp = k << 3;
        return (ramp_position & 0x80) ? 255 - ramp : ramp;
    }
    default: return 255;
    }
}

// The vibrato's offset at its position; `step` moves the position on.
void vibrato_tick(FullChannel& ch, bool step = true) {
    const int32_t depth =
        (waveform(ch.vibrato_wave, ch.vibrato_pos, ch.vibrato_pos) * ch.vibrato_depth) >> 5;
    ch.vibrato_offset = (ch.vibrato_pos & 0x80) ? -depth : depth;
    ch.out_period = ch.period + ch.vibrato_offset;
    if (step) ch.vibrato_pos = uint8_t(ch.vibrato_pos + ch.vibrato_speed);
}

void tremolo_tick(FullChannel& ch, bool step = true) {
    const int32_t depth =
        (waveform(ch.tremolo_wave, ch.tremolo_pos, ch.vibrato_pos) * ch.tremolo_depth) >> 6;
    ch.tremolo_offset = (ch.tremolo_pos & 0x80) ? -depth : depth;
    ch.out_volume = clamp(ch.volume + ch.tremolo_offset, 0, 64);
    if (step) ch.tremolo_pos = uint8_t(ch.tremolo_pos + ch.tremolo_speed);
}

void volume_slide(FullChannel& ch, uint8_t parameter) {
    // The high nibble wins when both are set.
    if (parameter >> 4)
        ch.volume = clamp(ch.volume + (parameter >> 4), 0, 64);
    else
        ch.volume = clamp(ch.volume - (parameter & 15), 0, 64);
    ch.out_volume = ch.volume;
}

void slide_period(FullChannel& ch, int32_t by) {
    ch.period = clamp(ch.period + by, MIN_PERIOD, MAX_PERIOD);
    ch.out_period = ch.period;
}

// The period a tone portamento shows: with glissando on, the semitone at or
// below the pitch reached (quirk glissando_rounds_down: a slide up by half a
// semitone a tick steps up every second tick, not on the first).
int32_t glissando_period(const Module& m, const FullChannel& ch) {
    if (!ch.glissando || !(m.flags & 1)) return ch.period;
    const int32_t base = 7680 - ch.finetune / 2;
    const int32_t above = base - ch.period;   // 64 a semitone
    const int32_t semitones = above >= 0 ? above / 64 : -((-above + 63) / 64);
    return base - semitones * 64;
}

void tone_porta_tick(const Module& m, FullChannel& ch) {
    if (ch.porta_target == 0 || ch.period == 0) return;
    const int32_t speed = 4 * ch.porta_speed;
    if (ch.period < ch.porta_target)
        ch.period = ch.period + speed > ch.porta_target ? ch.porta_target : ch.period + speed;
    else if (ch.period > ch.porta_target)
        ch.period = ch.period - speed < ch.porta_target ? ch.porta_target : ch.period - speed;
    ch.out_period = glissando_period(m, ch);
}

// The semitone the arpeggio adds on a tick (quirk arpeggio_counts_from_row_end:
// FastTracker 2 picks it from the ticks left in the row, so the order depends
// on the speed: at speed 6 ticks 1..5 play y, x, 0, y, x; from 16 ticks left
// on it plays the high note).
int32_t arpeggio_semitones(const FullSong& s, uint8_t parameter) {
    const int32_t left = s.speed - s.tick;
    int32_t which = left >= 16 ? (left == 16 ? 0 : 2) : left % 3;
    return which == 0 ? 0 : which == 1 ? parameter >> 4 : parameter & 15;
}

// The sample of a note starts again from the start (or the 9xx offset).
void retrigger(FullChannel& ch, uint32_t offset) {
    ch.trigger = true;
    ch.start_offset = offset;
}

// Rxy keeps a counter of its own, restarted by each note, and counts every
// tick, the rows' first ticks too: the retrig comes every y ticks of the
// note, across rows (quirk multi_retrig_counts_ticks). On a row whose volume
// column sets the volume, each retrig takes that volume instead of changing
// it by x (quirk retrig_volume_column_wins).
void multi_retrig_tick(FullChannel& ch, uint8_t volume_column) {
    if (ch.retrig_speed == 0 || ++ch.retrig_count < ch.retrig_speed) return;
    ch.retrig_count = 0;
    if (volume_column >= 0x10 && volume_column <= 0x50)
        ch.volume = volume_column - 0x10;
    else
        ch.volume = clamp(retrig_volume(ch.volume, ch.retrig_volume), 0, 64);
    ch.out_volume = ch.volume;
    retrigger(ch, 0);
}

// A cell's note, instrument and volume column, on its first tick or on the
// tick its note delay names.
void play_cell(const Module& m, FullChannel& ch, const Cell& c) {
    const bool porta = is_tone_porta(c);
    const bool has_note = c.note != 0 && c.note != NOTE_KEY_OFF;
    if (c.instrument != 0) ch.instrument = c.instrument;
    const Instrument& in = full_instrument(m, ch.instrument);
    if (c.effect == FX_OFFSET && c.parameter != 0) ch.sample_offset = c.parameter;

    if (has_note) {
        const int32_t note = c.note - 1;
        int16_t index = -1;
        const Sample* s = full_sample(m, ch.instrument, note, &index);
        if (porta && ch.period != 0) {
            // The target from the sample now playing: its relative note and
            // finetune stay.
            ch.porta_target = full_note_period(m, note + ch.real_note - ch.note, ch.finetune);
        } else {
            ch.note = uint8_t(note);
            ch.sample = index;
            ch.finetune = s ? s->finetune : 0;
            if (c.effect == FX_EXTENDED && (c.parameter >> 4) == EX_FINETUNE)
                ch.finetune = int32_t((c.parameter & 15) << 4) - 128;
            ch.real_note = note + (s ? s->relative_note : 0);
            ch.period = ch.out_period = full_note_period(m, ch.real_note, ch.finetune);
            ch.porta_target = ch.period;
            ch.stopped = s == nullptr;
            retrigger(ch, c.effect == FX_OFFSET ? uint32_t(ch.sample_offset) << 8 : 0);
            // The 9xx offset past the end of the sample plays nothing (quirk
            // offset_past_end_is_silent).
            if (s && ch.start_offset >= s->length) ch.stopped = true;
            if (!(ch.vibrato_wave & 4)) ch.vibrato_pos = 0;
            if (!(ch.tremolo_wave & 4)) ch.tremolo_pos = 0;
            ch.retrig_count = 0;
            ch.tremor_pos = 0;
            ch.vibrato_offset = ch.tremolo_offset = 0;
        }
    }
    if (c.note == NOTE_KEY_OFF) full_key_off(ch, in);
    if (c.instrument != 0 && c.note != NOTE_KEY_OFF) {
        // An instrument number restarts volume, panning and envelopes, with or
        // without a note (quirk instrument_without_note_resets): from the sample
        // the channel plays.
        int16_t index = -1;
        const Sample* s = full_sample(m, ch.instrument, ch.note, &index);
        if (s) {
            ch.volume = s->volume;
            ch.panning = s->panning;
        }
        full_restart_instrument(ch, in);
    }
    ch.out_volume = ch.volume;

    const uint8_t v = c.volume, x = v & 15;
    switch (v >> 4) {
    case 0x1: case 0x2: case 0x3: case 0x4: ch.volume = v - 0x10; break;
    case 0x5: if (v == 0x50) ch.volume = 64; break;
    case 0x8: ch.volume = clamp(ch.volume - x, 0, 64); break;
    case 0x9: ch.volume = clamp(ch.volume + x, 0, 64); break;
    case 0xA: if (x) ch.vibrato_speed = uint8_t(x << 2); break;
    case 0xB: if (x) ch.vibrato_depth = x; break;
    case 0xC: ch.panning = x << 4; break;
    case 0xF: if (x) ch.porta_speed = uint8_t(x << 4); break;
    default: break;
    }
    ch.out_volume = ch.volume;
}

// The effect column on the first tick of the row.
void effect_row(const Module& m, FullSong& s, FullChannel& ch, const Cell& c) {
    const uint8_t p = c.parameter, px = p >> 4, py = p & 15;
    const Instrument& in = full_instrument(m, ch.instrument);
    switch (c.effect) {
    case FX_PORTA_UP: if (p) ch.porta_up = p; break;
    case FX_PORTA_DOWN: if (p) ch.porta_down = p; break;
    case FX_TONE_PORTA: if (p) ch.porta_speed = p; break;
    case FX_VIBRATO:
        if (px) ch.vibrato_speed = uint8_t(px << 2);
        if (py) ch.vibrato_depth = py;
        break;
    case FX_TONE_PORTA_SLIDE:
    case FX_VIBRATO_SLIDE:
    case FX_VOLUME_SLIDE:
        if (p) ch.volume_slide = p;
        break;
    case FX_TREMOLO:
        if (px) ch.tremolo_speed = uint8_t(px << 2);
        if (py) ch.tremolo_depth = py;
        break;
    case FX_PANNING: ch.panning = p; break;
    case FX_JUMP:
        s.jump_order = p;
        if (s.break_row < 0) s.break_row = 0;
        break;
    case FX_VOLUME: ch.volume = ch.out_volume = p > 64 ? 64 : p; break;
    case FX_BREAK: s.break_row = px * 10 + py; break;
    case FX_SPEED:
        // F00 changes nothing.
        if (p >= 32) s.bpm = p;
        else if (p > 0) s.speed = p;
        break;
    case FX_GLOBAL_VOLUME: s.global_volume = p > 64 ? 64 : p; break;
    case FX_GLOBAL_SLIDE: if (p) ch.global_slide = p; break;
    case FX_KEY_OFF: if (p == 0) full_key_off(ch, in); break;
    case FX_ENVELOPE_POSITION: full_set_envelope_tick(ch, in, p); break;
    case FX_PANNING_SLIDE: if (p) ch.panning_slide = p; break;
    case FX_RETRIG:
        if (px) ch.retrig_volume = px;
        if (py) ch.retrig_speed = py;
        if (c.note == 0 || c.note == NOTE_KEY_OFF) multi_retrig_tick(ch, c.volume);
        break;
    case FX_TREMOR: if (p) ch.tremor_param = p; break;
    case FX_EXTRA_FINE:
        if (px == 1) {
            if (py) ch.extra_fine_up = py;
            slide_period(ch, -ch.extra_fine_up);
        } else if (px == 2) {
            if (py) ch.extra_fine_down = py;
            slide_period(ch, ch.extra_fine_down);
        }
        break;
    case FX_EXTENDED:
        switch (px) {
        case EX_FINE_UP:
            if (py) ch.fine_up = py;
            slide_period(ch, -4 * ch.fine_up);
            break;
        case EX_FINE_DOWN:
            if (py) ch.fine_down = py;
            slide_period(ch, 4 * ch.fine_down);
            break;
        case EX_GLISSANDO: ch.glissando = py; break;
        case EX_VIBRATO_WAVE: ch.vibrato_wave = py; break;
        case EX_LOOP:
            if (py == 0) {
                ch.loop_row = uint8_t(s.row);
            } else if (ch.loop_count == 0) {
                ch.loop_count = py;
                s.loop_to_row = ch.loop_row;
            } else if (--ch.loop_count != 0) {
                s.loop_to_row = ch.loop_row;
            }
            break;
        case EX_TREMOLO_WAVE: ch.tremolo_wave = py; break;
        case EX_FINE_VOLUME_UP:
            if (py) ch.fine_volume_up = py;
            ch.volume = ch.out_volume = clamp(ch.volume + ch.fine_volume_up, 0, 64);
            break;
        case EX_FINE_VOLUME_DOWN:
            if (py) ch.fine_volume_down = py;
            ch.volume = ch.out_volume = clamp(ch.volume - ch.fine_volume_down, 0, 64);
            break;
        case EX_CUT: if (py == 0) ch.volume = ch.out_volume = 0; break;
        case EX_PATTERN_DELAY: s.pattern_delay = py; break;
        default: break;
        }
        break;
    default: break;
    }
}

// The volume column and the effect column on the row's later ticks.
void effect_tick(const Module& m, FullSong& s, FullChannel& ch, const Cell& c) {
    const uint8_t v = c.volume, vx = v & 15;
    switch (v >> 4) {
    case 0x6: ch.volume = ch.out_volume = clamp(ch.volume - vx, 0, 64); break;
    case 0x7: ch.volume = ch.out_volume = clamp(ch.volume + vx, 0, 64); break;
    case 0xB: vibrato_tick(ch); break;
    case 0xD: ch.panning = clamp(ch.panning - vx, 0, 255); break;
    case 0xE: ch.panning = clamp(ch.panning + vx, 0, 255); break;
    case 0xF: tone_porta_tick(m, ch); break;
    default: break;
    }

    const uint8_t p = c.parameter, px = p >> 4, py = p & 15;
    const Instrument& in = full_instrument(m, ch.instrument);
    switch (c.effect) {
    case FX_ARPEGGIO:
        if (p) {
            const int32_t semitones = arpeggio_semitones(s, p);
            ch.out_period = semitones == 0 ? ch.period
                                           : ch.period - full_note_period(m, ch.real_note, ch.finetune) +
                                                 full_note_period(m, ch.real_note + semitones, ch.finetune);
        }
        break;
    case FX_PORTA_UP: slide_period(ch, -4 * ch.porta_up); break;
    case FX_PORTA_DOWN: slide_period(ch, 4 * ch.porta_down); break;
    case FX_TONE_PORTA: tone_porta_tick(m, ch); break;
    case FX_VIBRATO: vibrato_tick(ch); break;
    case FX_TONE_PORTA_SLIDE:
        tone_porta_tick(m, ch);
        volume_slide(ch, ch.volume_slide);
        break;
    case FX_VIBRATO_SLIDE:
        vibrato_tick(ch);
        volume_slide(ch, ch.volume_slide);
        break;
    case FX_TREMOLO: tremolo_tick(ch); break;
    case FX_VOLUME_SLIDE: volume_slide(ch, ch.volume_slide); break;
    case FX_GLOBAL_SLIDE: {
        const uint8_t g = ch.global_slide;
        s.global_volume = clamp(g >> 4 ? s.global_volume + (g >> 4) : s.global_volume - (g & 15),
                                0, 64);
        break;
    }
    case FX_KEY_OFF: if (s.tick == p) full_key_off(ch, in); break;
    case FX_PANNING_SLIDE: {
        const uint8_t q = ch.panning_slide;
        ch.panning = clamp(q >> 4 ? ch.panning + (q >> 4) : ch.panning - (q & 15), 0, 255);
        break;
    }
    case FX_RETRIG: multi_retrig_tick(ch, c.volume); break;
    case FX_TREMOR: {
        // On for x + 1 ticks, off for y + 1, counted on the later ticks only.
        bool on = (ch.tremor_pos & 0x80) != 0;
        int32_t left = int32_t(ch.tremor_pos & 0x7F) - 1;
        if (left < 0) {
            on = !on;
            left = on ? ch.tremor_param >> 4 : ch.tremor_param & 15;
        }
        ch.tremor_pos = uint8_t((on ? 0x80 : 0) | (left & 0x7F));
        ch.out_volume = on ? ch.volume : 0;
        break;
    }
    case FX_EXTENDED:
        switch (px) {
        case EX_RETRIG:
            if (py && s.tick % py == 0) retrigger(ch, 0);
            break;
        case EX_CUT:
            if (s.tick == py) ch.volume = ch.out_volume = 0;
            break;
        case EX_DELAY:
            if (s.tick == py) {
                play_cell(m, ch, c);
            }
            break;
        default: break;
        }
        break;
    default: break;
    }
}

// On a row's first tick a vibrato or tremolo plays the offset of its position
// without moving on (quirk vibrato_on_row_tick): the pitch does not fall back
// to the note's between rows, and a new note (position 0) starts at it.
void hold_on_row_tick(FullChannel& ch, const Cell& c) {
    const bool vibrato = c.effect == FX_VIBRATO || c.effect == FX_VIBRATO_SLIDE ||
                         (c.volume >> 4) == 0xB;
    if (vibrato) vibrato_tick(ch, false);
    else ch.vibrato_offset = 0;
    if (c.effect == FX_TREMOLO) tremolo_tick(ch, false);
    else ch.tremolo_offset = 0;
    // A tremor that has the note off keeps it off through the row's first
    // tick, which it does not count (quirk tremor_holds_on_row_tick).
    const bool has_note = c.note != 0 && c.note != NOTE_KEY_OFF;
    if (c.effect == FX_TREMOR && !has_note && !(ch.tremor_pos & 0x80)) ch.out_volume = 0;
}

// The frames of one tick: 2.5 / BPM s in whole frames, rounded down, the
// fraction dropped (quirk tick_frames_truncated). FastTracker 2 carries the
// fraction from tick to tick; openmpt123 0.6.9, the reference, does not: at
// 133 BPM its ticks are 828 frames at 44.1 kHz, not 828.95, and a song of two
// minutes ends 0.11% sooner. The durations and the alignment of a whole song
// follow the reference.
int32_t tick_frames(const FullSong& s, int32_t rate) {
    return int32_t(uint64_t(rate) * 5 / (2 * uint64_t(s.bpm)));
}

// The next row after the one that ended: a pattern loop, a jump or break, or
// the next row, and after the last order the restart position.
void advance(const Module& m, FullSong& s) {
    s.looped_from_row = -1;
    if (s.loop_to_row >= 0) {
        // The loop's start may have been set in a longer pattern (the tracker
        // keeps it from pattern to pattern): past this one's end it is row 0.
        s.looped_from_row = s.row;
        s.row = uint32_t(s.loop_to_row) < pattern_at(m, s.order).row_count ? s.loop_to_row : 0;
    } else if (s.jump_order >= 0 || s.break_row >= 0) {
        int32_t order = s.jump_order >= 0 ? s.jump_order : s.order + 1;
        if (order >= m.song_length) order = s.jump_order >= 0 ? 0 : m.restart_position;
        s.order = order;
        s.row = s.break_row >= 0 ? s.break_row : 0;
        // A break past the pattern's end goes to its first row.
        if (uint32_t(s.row) >= pattern_at(m, s.order).row_count) s.row = 0;
    } else if (uint32_t(++s.row) >= pattern_at(m, s.order).row_count) {
        s.row = 0;
        s.order = s.order + 1 >= m.song_length ? m.restart_position : s.order + 1;
    }
    s.jump_order = s.break_row = s.loop_to_row = -1;
}

}  // namespace

void full_reset_playback(MusicContext& music, Module& module) {
    FullPlayerContext& f = music.full;
    f = FullPlayerContext();
    FullSong& s = f.song;
    s.speed = module.default_speed;
    s.bpm = module.default_bpm;
    s.global_volume = 64;
    s.jump_order = s.break_row = s.loop_to_row = s.looped_from_row = -1;
    s.linear_panning = std::strncmp(module.tracker, "MilkyTracker", 12) == 0;
    for (int32_t k = 0; k < FULL_CHANNELS; ++k) {
        f.channels[k].voice = int16_t(k);
        f.channels[k].sample = -1;
        f.channels[k].panning = 128;
    }
    module.global_volume = 64;
    module.speed = s.speed;
    module.bpm = s.bpm;
    module.row = module.order_position = module.tick = module.tick_samples_left = 0;
    module.next_row = module.next_order = -1;
    module.samples_per_tick = 0;
}

void full_play_tick(MusicContext& music, Module& m) {
    FullPlayerContext& f = music.full;
    FullSong& s = f.song;
    const int32_t channels = m.channel_count < FULL_CHANNELS ? m.channel_count : FULL_CHANNELS;
    s.looped_from_row = -1;
    s.row_started = s.tick == 0 && !s.in_delay;
    if (s.row_started) {
        for (int32_t c = 0; c < channels; ++c) {
            FullChannel& ch = f.channels[c];
            const Cell cell = cell_at(m, s, c);
            ch.out_period = ch.period;
            ch.out_volume = ch.volume;
            if (!is_note_delay(cell)) play_cell(m, ch, cell);
            effect_row(m, s, ch, cell);
            hold_on_row_tick(ch, cell);
        }
    } else if (s.tick > 0) {
        for (int32_t c = 0; c < channels; ++c) {
            FullChannel& ch = f.channels[c];
            ch.out_period = ch.period;
            ch.out_volume = ch.volume;
            effect_tick(m, s, ch, cell_at(m, s, c));
        }
    }
    m.samples_per_tick = tick_frames(s, music.mixer.rate);
    for (int32_t c = 0; c < channels; ++c) full_output_channel(music.mixer, m, s, f.channels[c]);

    m.global_volume = s.global_volume;
    m.speed = s.speed;
    m.bpm = s.bpm;
    m.row = s.row;
    m.order_position = s.order;
    m.tick = s.tick;
    if (++s.tick >= s.speed) {
        s.tick = 0;
        if (s.pattern_delay > 0) {
            s.pattern_delay -= 1;
            s.in_delay = true;
        } else {
            s.in_delay = false;
            advance(m, s);
        }
    }
}

void start_song(MusicContext& music, Module& module) {
    if (module.reset_handler)
        module.reset_handler(music, module);
    else
        reset_playback(music, module);
}
