// The pattern player: rows on the first tick, continuous effects on the others.
// Supported: 0xy arpeggio, 3xx tone portamento, Axy volume slide, Kxx key off,
// Rxy multi retrig, the volume column, volume envelopes with sustain and loop,
// fadeout. Every other effect is ignored; speed and BPM stay at the module's
// defaults and the order list loops from the restart position forever.
#include <cmath>

#include "music/internal.h"

namespace {

// These bits collect in update_flags what one tick changed on a channel. play_row and
// play_tick_effects clear them, let the envelope, fadeout, volume column and effect steps add
// theirs, and call apply_channel last, once the channel's state for the tick is settled.
constexpr uint8_t FLAG_FREQUENCY = 1, FLAG_VOLUME = 2, FLAG_PANNING = 4, FLAG_TRIGGER = 8;

struct Cell {
    uint8_t note, instrument, volume, effect, parameter;
};

const Pattern& current_pattern(const Module& m) {
    return m.patterns[m.order_table[m.order_position]];
}

// Cells lie row by row, one per channel: with 4 channels, row 2 of channel 1 is cell 2 * 4 + 1 =
// 9, scaled by CELL_BYTES.
Cell cell_at(const Module& m, int32_t channel) {
    const uint8_t* c = current_pattern(m).cells +
                       (size_t(m.row) * size_t(m.channel_count) + size_t(channel)) * CELL_BYTES;
    return Cell{c[0], c[1], c[2], c[3], c[4]};
}

const Instrument& instrument_of(const Module& m, const ChannelState& ch) {
    return ch.instrument < m.instrument_count ? m.instruments[ch.instrument] : EMPTY_INSTRUMENT;
}

// Never returns null: an instrument out of range, a keymap entry past MAX_SAMPLES or an empty slot
// all give EMPTY_SAMPLE, so callers read its fields without a test.
const Sample* sample_of(const Module& m, const ChannelState& ch) {
    if (ch.instrument >= m.instrument_count) return &EMPTY_SAMPLE;
    uint8_t k = m.instruments[ch.instrument].keymap[ch.note];
    const Sample* s = k < MAX_SAMPLES ? m.instruments[ch.instrument].samples[k] : nullptr;
    return s ? s : &EMPTY_SAMPLE;
}

int32_t clamp_volume(int32_t v) {
    return v < 0 ? 0 : v > 64 ? 64 : v;
}

// 32-bit wrapping division that cannot trap (INT32_MIN / -1 wraps to itself).
int32_t wrapping_divide(int32_t a, int32_t b) {
    // Negating in unsigned arithmetic is what avoids the trap. A zero divisor is not handled here,
    // so the caller must rule it out.
    if (b == -1) return int32_t(0u - uint32_t(a));
    return a / b;
}

// Advances the volume envelope by one tick. env_point is the point being approached; reaching its
// x reloads the exact value and computes the slope to the next one. From (0, 64) to (10, 32) the
// delta is -2097152 / 10 = -209715, so tick 0 gives 64 and tick 1 gives 60.
void envelope_step(ChannelState& ch, const Instrument& in) {
    const EnvelopePoint* p = in.volume_envelope;
    const int32_t n = in.volume_point_count;
    int32_t i = ch.env_point;
    if (i < n && ch.env_tick == p[i].x) {
        // The loop is tested before the last point, so a loop ending on the last point jumps back
        // instead of finishing the envelope.
        if ((in.volume_type & 4) && i == in.volume_loop_end) {
            i = in.volume_loop_start;
            ch.env_point = i;
            ch.env_tick = p[i].x;
        }
        // The last point has no successor to slope towards; env_done stops further calls and the
        // volume stays at this value until an instrument resets it.
        if (i == n - 1) {
            ch.env_volume = p[i].y;
            ch.env_done = 1;
            ch.update_flags |= FLAG_VOLUME;
            return;
        }
        // Returning without advancing env_tick brings the next call back to this same point, which
        // holds the volume until key_off is set.
        if ((in.volume_type & 2) && i == in.volume_sustain && !ch.key_off) {
            ch.env_volume = p[i].y;
            ch.update_flags |= FLAG_VOLUME;
            return;
        }
        int32_t dx = int32_t(p[i + 1].x) - int32_t(p[i].x);
        int32_t dy = int32_t(p[i + 1].y) - int32_t(p[i].y);
        // 16.16 in wrapping 32-bit arithmetic (values above 64 are not XM's, but
        // must not overflow).
        ch.env_delta = dx == 0 ? 0 : wrapping_divide(int32_t(uint32_t(dy) << 16), dx);
        ch.env_value_fixed = int32_t(uint32_t(p[i].y) << 16);
        ch.env_point = i + 1;
    } else if (i < n) {
        // Between points only the delta is added; the fraction lost in the division is dropped
        // when the next point reloads its own value.
        ch.env_value_fixed = int32_t(uint32_t(ch.env_value_fixed) + uint32_t(ch.env_delta));
    }
    ch.env_volume = int16_t(uint32_t(ch.env_value_fixed) >> 16);
    ch.env_tick += 1;
    ch.update_flags |= FLAG_VOLUME;
}

void fade_out(ChannelState& ch, const Instrument& in) {
    if (!ch.key_off) return;
    // Starts at 65536, so an instrument with fadeout 256 reaches silence 256 ticks after key off.
    ch.fadeout_volume -= in.fadeout;
    if (ch.fadeout_volume < 0) ch.fadeout_volume = 0;
    ch.update_flags |= FLAG_VOLUME;
}

// Moves the period towards the target without passing it: from 1000 to 1010 at speed 3 the step is
// 12, and 1012 is cut back to 1010.
void porta_step(ChannelState& ch) {
    int32_t speed = 4 * ch.porta_speed;
    if (ch.period < ch.porta_target) {
        ch.period += speed;
        if (ch.period > ch.porta_target) ch.period = ch.porta_target;
    } else if (ch.period > ch.porta_target) {
        ch.period -= speed;
        if (ch.period < ch.porta_target) ch.period = ch.porta_target;
    }
    ch.update_flags |= FLAG_FREQUENCY;
}

// Restarts volume, panning, envelope and fadeout from the sample's defaults. play_row calls it
// before the volume column and key off, so those override it on the same row.
void reset_for_instrument(ChannelState& ch, const Sample& s) {
    ch.volume = s.volume;
    ch.panning = s.panning;
    ch.env_volume = 64;
    ch.env_tick = ch.env_point = ch.env_delta = 0;
    ch.env_done = 0;
    ch.key_off = 0;
    ch.fadeout_volume = 65536;
    ch.update_flags |= FLAG_VOLUME | FLAG_PANNING;
}

// The volume column's slides, the same on the row and on its ticks: 6 down,
// 7 up (volume), D left, E right (panning). False for any other kind.
bool volume_column_slide(ChannelState& ch, int32_t kind, int32_t x) {
    switch (kind) {
    case 0x6: ch.volume = clamp_volume(ch.volume - x); break;
    case 0x7: ch.volume = clamp_volume(ch.volume + x); break;
    case 0xD: ch.panning -= x; break;
    case 0xE: ch.panning += x; break;
    default: return false;
    }
    ch.update_flags |= kind < 0x8 ? FLAG_VOLUME : FLAG_PANNING;
    return true;
}

void volume_column_row(ChannelState& ch, uint8_t v) {
    const int32_t x = v & 0x0F;
    // 0x10 to 0x50 set the volume directly, 0 to 64: 0x30 gives 32.
    if (v >= 0x10 && v <= 0x50) {
        ch.volume = v - 0x10;
        ch.update_flags |= FLAG_VOLUME;
        return;
    }
    int32_t kind = v >> 4;
    // 0x8 and 0x9 become the plain slides 0x6 and 0x7 here; volume_column_tick does not remap
    // them, so they have no effect on later ticks.
    if (kind == 0x8 || kind == 0x9) kind -= 2;   // the fine slides act on the row alone
    if (volume_column_slide(ch, kind, x)) return;
    switch (kind) {
    case 0xC:
        ch.panning = x * 16;
        ch.update_flags |= FLAG_PANNING;
        break;
    case 0xF:
        if (x != 0) ch.porta_speed = uint8_t(x * 16);
        ch.update_flags &= uint8_t(~FLAG_TRIGGER);
        ch.porta_target = ch.note_period;
        break;
    default: break;
    }
}

void volume_column_tick(ChannelState& ch, uint8_t v) {
    const int32_t kind = v >> 4;
    if (volume_column_slide(ch, kind, v & 0x0F)) return;
    if (kind == 0xF) porta_step(ch);
}

int32_t semitone_offset(const Module& m, const ChannelState& ch, int32_t s, int32_t finetune) {
    if (m.flags & 1) return s * 64;
    // Amiga periods are not evenly spaced, so the offset of a semitone depends on the note it
    // starts from.
    return amiga_period(ch.real_note + s, finetune) - amiga_period(ch.real_note, finetune);
}

void play_row(MusicContext& music, Module& m) {
    // -1 means no move is pending; play_tick has already taken the old values and fills in new
    // ones after this call.
    m.next_row = m.next_order = -1;
    for (int32_t c = 0; c < m.channel_count; ++c) {
        ChannelState& ch = music.player.channels[c];
        const Cell cell = cell_at(m, c);
        // On these rows the channel keeps its instrument and note, so sample_of still finds the
        // sample chosen before, and the period is not set to the new note at once.
        const bool porta_row = cell.effect == 3 || cell.effect == 5;
        const bool has_note = cell.note != 0 && cell.note != NOTE_KEY_OFF;
        if (cell.instrument != 0 && !porta_row) ch.instrument = uint8_t(cell.instrument - 1);
        if (has_note && !porta_row) ch.note = uint8_t(cell.note - 1);
        const Instrument& in = instrument_of(m, ch);
        const Sample* sample = sample_of(m, ch);

        ch.update_flags = 0;
        if (has_note) {
            ch.real_note = uint8_t(sample->relative_note + cell.note - 1);
            // Linear periods fall by 64 per semitone: real_note 48 with finetune 0 gives 7680 -
            // 3072 = 4608.
            ch.note_period = m.flags & 1 ? 7680 - 64 * ch.real_note - sample->finetune / 2
                                         : amiga_period(ch.real_note, sample->finetune);
            if (!porta_row) ch.period = ch.note_period;
            ch.update_flags = FLAG_TRIGGER;
        }
        ch.pitch_offset = 0;
        // Flagged on every row, since pitch_offset has just returned to 0 and an arpeggio may have
        // left another pitch on the last tick.
        ch.update_flags |= FLAG_FREQUENCY | FLAG_VOLUME;
        if (cell.instrument != 0) reset_for_instrument(ch, *sample);
        if (cell.volume != 0) volume_column_row(ch, cell.volume);
        // Set after the instrument reset, which clears key_off, and before the envelope and
        // fadeout, so the release begins on this very tick.
        if (cell.note == NOTE_KEY_OFF || cell.effect == 0x14) ch.key_off = 1;
        if (in.volume_type & 1) {
            if (!ch.env_done) envelope_step(ch, in);
        } else if (ch.key_off) {
            // Without a volume envelope a key off silences the note at once instead of fading it.
            ch.env_volume = 0;
        }
        fade_out(ch, in);

        if (cell.effect == 3) {
            if (cell.parameter != 0) ch.porta_speed = cell.parameter;
            // Dropping the trigger lets the sounding sample run on; the new note only becomes the
            // target that porta_step approaches on the later ticks.
            ch.update_flags &= uint8_t(~(FLAG_FREQUENCY | FLAG_TRIGGER));
            ch.porta_target = ch.note_period;
        } else if (cell.effect == 0xA) {
            // The row only stores the parameter, and zero keeps the earlier one; the sliding
            // itself happens on the other ticks.
            if (cell.parameter != 0) ch.volume_slide_memory = cell.parameter;
        } else if (cell.effect == 0x1B) {
            // A zero parameter keeps both values, any other replaces both: 0x93 gives volume code
            // 9 and interval 3.
            if (cell.parameter != 0) {
                ch.retrig_volume_code = cell.parameter >> 4;
                ch.retrig_interval = cell.parameter & 0x0F;
            }
        }
        apply_channel(music.mixer, m, ch, sample);
    }
}

void play_tick_effects(MusicContext& music, Module& m) {
    for (int32_t c = 0; c < m.channel_count; ++c) {
        ChannelState& ch = music.player.channels[c];
        const Cell cell = cell_at(m, c);
        const Instrument& in = instrument_of(m, ch);
        const Sample* sample = sample_of(m, ch);

        ch.pitch_offset = 0;
        ch.update_flags = 0;
        if ((in.volume_type & 1) && !ch.env_done) envelope_step(ch, in);
        fade_out(ch, in);
        volume_column_tick(ch, cell.volume);

        const int32_t px = cell.parameter >> 4, py = cell.parameter & 0x0F;
        if (cell.effect == 0 && cell.parameter != 0) {
            // Parameter 0x47 gives offsets of 4, 7 and 0 semitones on ticks 1, 2 and 3. The
            // frequency is flagged in the zero phase too, so that the base pitch comes back.
            int32_t phase = m.tick % 3;
            int32_t s = phase == 1 ? px : phase == 2 ? py : 0;
            ch.pitch_offset = s ? semitone_offset(m, ch, s, sample->finetune) : 0;
            ch.update_flags |= FLAG_FREQUENCY;
        } else if (cell.effect == 3) {
            porta_step(ch);
        } else if (cell.effect == 0xA) {
            const uint8_t mem = ch.volume_slide_memory;
            // The upper nibble wins: 0x42 slides up by 4 and ignores the 2.
            if (mem >> 4)
                ch.volume = clamp_volume(ch.volume + (mem >> 4));
            else
                ch.volume = clamp_volume(ch.volume - (mem & 0x0F));
            ch.update_flags |= FLAG_VOLUME;
        } else if (cell.effect == 0x1B) {
            // The zero test guards the modulo. Ticks count from the row, so interval 2 at speed 6
            // retriggers on ticks 2 and 4.
            if (ch.retrig_interval != 0 && m.tick % ch.retrig_interval == 0) {
                if (ch.retrig_volume_code != 0) {
                    ch.volume = clamp_volume(retrig_volume(ch.volume, ch.retrig_volume_code));
                    ch.update_flags |= FLAG_VOLUME;
                }
                ch.update_flags |= FLAG_TRIGGER;
            }
        }
        apply_channel(music.mixer, m, ch, sample);
    }
}

}  // namespace

// Multi-retrig volume change by code 1..15; products truncate toward zero and
// code 7 is an arithmetic shift.
int32_t retrig_volume(int32_t v, uint8_t code) {
    // Codes 0 and 8 leave the volume alone. The result may leave 0..64, as when code 15 turns 64
    // into 128, so the caller clamps it.
    static const int8_t ADD[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
    switch (code) {
    case 6: return v * 2 / 3;
    case 7: return v >> 1;
    case 0xE: return v * 3 / 2;
    case 0xF: return v * 2;
    default: return v + ADD[code & 15];
    }
}

void set_tempo(Module& module, int32_t bpm) {
    module.bpm = bpm;
    // Single precision throughout: 0.4 and 0.001 as floats; 882 frames at 125 BPM.
    float frames = 1000.0f / (float(bpm) * 0.4f) * float(OUTPUT_RATE) * 0.001f;
    // Ticks are whole frames, rounded to the nearest: 130 BPM comes to about 848.08 and gives 848.
    module.samples_per_tick = int32_t(std::nearbyint(frames));
}

void reset_playback(MusicContext& music, Module& module) {
    module.global_volume = module.initial_global_volume;
    module.next_row = module.next_order = -1;
    module.speed = module.default_speed;
    // With no samples left in the tick, render_frames runs the tick handler before it mixes
    // anything.
    module.row = module.order_position = module.tick = module.tick_samples_left = 0;
    set_tempo(module, module.default_bpm);
    for (int32_t k = 0; k < MAX_CHANNELS; ++k) {
        // The assignment wipes the whole state, voice pointer included, so the pointer must be set
        // after it.
        music.player.channels[k] = ChannelState();
        music.player.channels[k].voice = &music.mixer.voices[k];
    }
}

// Runs one tick: tick 0 first takes the pending position and plays the row, the others run the
// continuous effects.
void play_tick(MusicContext& music, Module& m) {
    if (m.tick == 0) {
        if (m.next_order >= 0) m.order_position = m.next_order;
        if (m.next_row >= 0) m.row = m.next_row;
        play_row(music, m);
        // Must follow play_row, which clears next_row and next_order. After row 63 of a 64-row
        // pattern this gives 64, which turns into row 0 of the next order, or of restart_position
        // at the song's end.
        m.next_row = m.row + 1;
        if (uint32_t(m.next_row) >= current_pattern(m).row_count) {
            m.next_order = m.order_position + 1;
            if (m.next_order >= m.song_length) m.next_order = m.restart_position;
            m.next_row = 0;
        }
    } else {
        play_tick_effects(music, m);
    }
    m.tick += 1;
    // At speed 6 the ticks run 0 to 5; at speed 1 every tick is a row.
    if (m.tick >= m.speed) m.tick = 0;
}
