// The full player's channel output: FastTracker 2's envelopes (volume and
// panning, with sustain and loop), fadeout and auto-vibrato, run once per
// tick after the effects, and the channel's final volume, panning and pitch
// handed to its mixer voice.
//
// Pitch is integer arithmetic throughout, so that every target gives the same
// step: 2^(x / 768) is split into octaves, twelve semitones and 64 steps of a
// semitone, from two tables of 2^(k / 12) and 2^(k / 768) in 2.30 fixed point.
#include <cmath>

#include "music/full_internal.h"

namespace {

// round(2^(k / 12) * 2^30).
const uint32_t SEMITONE_2_30[12] = {
    1073741824, 1137589835, 1205234447, 1276901417, 1352829926, 1433273380,
    1518500250, 1608794974, 1704458901, 1805811301, 1913190429, 2026954652};
// round(2^(k / 768) * 2^30).
const uint32_t FINE_2_30[64] = {
    1073741824, 1074711351, 1075681754, 1076653033, 1077625190, 1078598223, 1079572136,
    1080546928, 1081522600, 1082499153, 1083476588, 1084454905, 1085434106, 1086414191,
    1087395161, 1088377016, 1089359758, 1090343388, 1091327906, 1092313312, 1093299609,
    1094286796, 1095274874, 1096263845, 1097253708, 1098244466, 1099236118, 1100228665,
    1101222108, 1102216449, 1103211687, 1104207825, 1105204861, 1106202798, 1107201636,
    1108201375, 1109202018, 1110203564, 1111206014, 1112209370, 1113213631, 1114218799,
    1115224875, 1116231859, 1117239753, 1118248556, 1119258271, 1120268897, 1121280436,
    1122292888, 1123306254, 1124320536, 1125335733, 1126351846, 1127368878, 1128386827,
    1129405696, 1130425485, 1131446194, 1132467826, 1133490379, 1134513856, 1135538257,
    1136563583};
// round(64 sin(2 pi k / 256)) for the first quarter, k = 0..64; the auto-vibrato
// sine is its negative (FastTracker 2's table starts downward).
const int8_t QUARTER_SINE_64[65] = {
    0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24, 26, 27, 29, 30, 32,
    33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
    56, 57, 58, 59, 59, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

constexpr int32_t ENVELOPE_ON = 1, ENVELOPE_SUSTAIN = 2, ENVELOPE_LOOP = 4;
constexpr int32_t FADEOUT_FULL = 65536;   // the fadeout is counted in the loader's doubled units
constexpr uint64_t AMIGA_CLOCK = 8363ull * 1712ull;   // Hz times the period of C-4

int32_t sine_64(uint8_t k) {
    const int32_t q = k & 127;
    const int32_t v = QUARTER_SINE_64[q <= 64 ? q : 128 - q];
    return k < 128 ? v : -v;
}

// Step per output frame in 32.32 for a period; 0 for a period that plays nothing.
uint64_t step_of(const Module& m, int32_t period, int32_t rate) {
    if (period <= 0) return 0;
    if (!(m.flags & 1)) return (AMIGA_CLOCK << 32) / (uint64_t(period) * uint64_t(rate));
    // 8363 Hz * 2^((4608 - period) / 768).
    const int32_t x = 4608 - period;
    int32_t octave = x >= 0 ? x / 768 : -((-x + 767) / 768);
    const int32_t r = x - octave * 768;
    const uint64_t m_2_30 = (uint64_t(SEMITONE_2_30[r / 64]) * FINE_2_30[r % 64]) >> 30;
    // step = 8363 * m / 2^30 * 2^octave * 2^32 / rate
    int32_t shift = octave + 2;
    if (shift > 18) shift = 18;   // far above any sample rate; keeps the product below 2^62
    if (shift < -40) return 0;
    const uint64_t hz_2_30 = 8363ull * m_2_30;   // < 2^44
    const uint64_t scaled = shift >= 0 ? hz_2_30 << shift : hz_2_30 >> -shift;
    return scaled / uint64_t(rate);
}

// FastTracker 2's envelope step, once per tick: the value runs in 16.16 from
// point to point, holds at the sustain point until key off, jumps from the
// loop end back to the loop start and stays at the last point.
void envelope_step(const EnvelopePoint* p, int32_t n, uint8_t type, int32_t sustain,
                   int32_t loop_start, int32_t loop_end, bool key_off, int32_t& tick,
                   int32_t& point, int32_t& value, int32_t& delta, bool& done) {
    if (done) return;
    int32_t i = point;
    if (i < n && tick == p[i].x) {
        // After key off, a loop that ends at the sustain point is left (quirk
        // released_sustain_leaves_loop): the envelope runs on to its end, as
        // openmpt123 plays it; a loop elsewhere keeps looping.
        const bool released =
            key_off && (type & ENVELOPE_SUSTAIN) && sustain == loop_end;
        if ((type & ENVELOPE_LOOP) && i == loop_end && loop_start < n && !released) {
            i = loop_start;
            point = i;
            tick = p[i].x;
        }
        if (i >= n - 1) {
            value = int32_t(uint32_t(p[n - 1].y) << 16);
            done = true;
            return;
        }
        if ((type & ENVELOPE_SUSTAIN) && i == sustain && !key_off) {
            value = int32_t(uint32_t(p[i].y) << 16);
            return;
        }
        const int32_t dx = int32_t(p[i + 1].x) - int32_t(p[i].x);
        const int32_t dy = int32_t(p[i + 1].y) - int32_t(p[i].y);
        delta = dx > 0 ? int32_t(int64_t(dy) * 65536 / dx) : 0;
        value = int32_t(uint32_t(p[i].y) << 16);
        point = i + 1;
    } else if (i < n) {
        value += delta;
    }
    tick += 1;
}

int32_t clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// FastTracker 2's square-root pan law, as the reference mixes XM files: each
// side's gain is the volume times sqrt((256 - pan) / 256) and sqrt(pan / 256)
// (pan 128: both sides at 0.71; the show's player pans linearly). A module
// that MilkyTracker wrote pans linearly instead, (256 - pan) / 256 and
// pan / 256, as the reference plays such files (quirk
// milkytracker_pans_linearly: pan 128 is 3 dB quieter, and the stereo picture
// twice as wide). Hard left or right both laws agree. The level is the
// reference's: a voice at full volume, panned hard, has gain 0.375 (95.6 of
// 255), where the show's player gives 0.5. The gains have 8 bits more than
// the show's (quirk quiet_notes_keep_their_level): `fine_volume` is the
// voice's volume in 1/256 steps, 0..32768, so that a note at an envelope's
// foot under a global volume fading in from G00 sounds as quietly as in the
// reference instead of rounding to silence. sqrt and the products are exact
// IEEE operations, the same on every target.
constexpr int32_t FULL_GAIN_BITS = 8;

void set_gains(MixChannel& v, int32_t fine_volume, bool linear) {
    constexpr double LEVEL = 0.7470703125;   // 95.625 / 128
    const double volume = double(fine_volume) * LEVEL;
    v.gain_bits = FULL_GAIN_BITS;
    const double left = double(256 - v.pan) / 256.0, right = double(v.pan) / 256.0;
    v.gain_left = int32_t(std::lround(volume * (linear ? left : std::sqrt(left))));
    v.gain_right = int32_t(std::lround(volume * (linear ? right : std::sqrt(right))));
}

// FastTracker 2's volume ramp at a note's silent edges: 5 ms, in whole frames.
int32_t edge_ramp_frames(int32_t rate) {
    const int32_t frames = rate / 200;
    return frames > 0 ? frames : 1;
}

// The new note starts on the channel's voice; a note still sounding there
// moves to the twin voice (k and k + 32) and fades out over the mixer's ramp.
void start_voice(MixerContext& mixer, FullChannel& ch, const Sample* sample) {
    MixChannel* v = &mixer.voices[ch.voice];
    if (v->sample) {
        const int16_t twin_index = int16_t(ch.voice < 32 ? ch.voice + 32 : ch.voice - 32);
        MixChannel& twin = mixer.voices[twin_index];
        twin = *v;
        twin.index = twin_index;
        v->volume = v->gain_left = v->gain_right = 0;
        v->ramp_length = 0;   // the old note fades out quickly
        ch.voice = twin_index;
        v = &twin;
    }
    const bool plays = sample && !ch.stopped && ch.start_offset < sample->length;
    v->sample = plays ? sample : nullptr;
    v->position = plays ? ch.start_offset : 0;
    v->position_fraction = 0;
    v->direction = 1;
    v->ramp_gain_left = v->ramp_gain_right = 0;
    v->ramp_frames_left = 0;
}

}  // namespace

int32_t full_note_period(const Module& m, int32_t real_note, int32_t finetune) {
    real_note = clamp(real_note, 0, 118);
    if (m.flags & 1) return 7680 - real_note * 64 - finetune / 2;
    return amiga_period(real_note, finetune);
}

const Instrument& full_instrument(const Module& m, int32_t instrument) {
    if (instrument < 1 || instrument > m.instrument_count) return EMPTY_INSTRUMENT;
    return m.instruments[instrument - 1];
}

const Sample* full_sample(const Module& m, int32_t instrument, int32_t note, int16_t* index) {
    *index = -1;
    if (instrument < 1 || instrument > m.instrument_count || note < 0 || note >= 96) return nullptr;
    const Instrument& in = m.instruments[instrument - 1];
    const uint32_t k = in.keymap[note];
    const Sample* s = nullptr;
    if (k < MAX_SAMPLES)
        s = k < in.sample_count ? in.samples[k] : nullptr;
    else if (k - MAX_SAMPLES < in.more_count)
        s = in.more_samples[k - MAX_SAMPLES];
    if (!s || s == &EMPTY_SAMPLE) return nullptr;
    *index = int16_t(k);
    return s;
}

void full_restart_instrument(FullChannel& ch, const Instrument& in) {
    ch.venv_tick = ch.venv_point = ch.venv_delta = 0;
    ch.venv_value = 64 << 16;
    ch.venv_done = false;
    ch.penv_tick = ch.penv_point = ch.penv_delta = 0;
    ch.penv_value = 32 << 16;
    ch.penv_done = false;
    ch.fadeout_volume = FADEOUT_FULL;
    ch.key_off = false;
    ch.autovib_pos = 0;
    if (in.vibrato_sweep > 0) {
        ch.autovib_amp = 0;
        ch.autovib_sweep = (int32_t(in.vibrato_depth) << 8) / in.vibrato_sweep;
    } else {
        ch.autovib_amp = int32_t(in.vibrato_depth) << 8;
        ch.autovib_sweep = 0;
    }
}

void full_key_off(FullChannel& ch, const Instrument& in) {
    ch.key_off = true;
    if (!(in.volume_type & ENVELOPE_ON)) ch.volume = ch.out_volume = 0;
}

void full_set_envelope_tick(FullChannel& ch, const Instrument& in, int32_t tick) {
    // The point being approached is the first one past the tick; the value
    // there follows from the segment it lies in.
    auto place = [tick](const EnvelopePoint* p, int32_t n, int32_t& t, int32_t& point,
                        int32_t& value, int32_t& delta, bool& done) {
        if (n < 1) return;
        int32_t i = 0;
        while (i < n - 1 && p[i + 1].x <= tick) ++i;
        done = false;
        t = tick;
        if (i >= n - 1) {
            point = n - 1;
            t = p[n - 1].x;
            value = int32_t(uint32_t(p[n - 1].y) << 16);
            return;
        }
        const int32_t dx = int32_t(p[i + 1].x) - int32_t(p[i].x);
        const int32_t dy = int32_t(p[i + 1].y) - int32_t(p[i].y);
        delta = dx > 0 ? int32_t(int64_t(dy) * 65536 / dx) : 0;
        value = int32_t(int64_t(p[i].y) * 65536 + int64_t(delta) * (tick - int32_t(p[i].x)));
        point = i + 1;
        if (tick == p[i].x) point = i;   // the step at that tick starts the segment
    };
    place(in.volume_envelope, in.volume_point_count, ch.venv_tick, ch.venv_point, ch.venv_value,
          ch.venv_delta, ch.venv_done);
    // FastTracker 2 moves the panning envelope only when the volume envelope
    // has its sustain flag set (quirk lxx_panning_needs_volume_sustain).
    if (in.volume_type & ENVELOPE_SUSTAIN)
        place(in.panning_envelope, in.panning_point_count, ch.penv_tick, ch.penv_point,
              ch.penv_value, ch.penv_delta, ch.penv_done);
}

void full_output_channel(MixerContext& mixer, const Module& m, const FullSong& song,
                         FullChannel& ch) {
    const Instrument& in = full_instrument(m, ch.instrument);
    int16_t unused = 0;
    const Sample* sample = full_sample(m, ch.instrument, ch.note, &unused);

    const bool started = ch.trigger;
    if (ch.trigger) {
        start_voice(mixer, ch, sample);
        ch.trigger = false;
        ch.stopped = false;
    }

    int32_t envelope = 64 << 16;
    if (in.volume_type & ENVELOPE_ON) {
        envelope_step(in.volume_envelope, in.volume_point_count, in.volume_type,
                      in.volume_sustain, in.volume_loop_start, in.volume_loop_end, ch.key_off,
                      ch.venv_tick, ch.venv_point, ch.venv_value, ch.venv_delta, ch.venv_done);
        envelope = clamp(ch.venv_value, 0, 64 << 16);
    }
    int32_t pan_envelope = 32 << 16;
    if (in.panning_type & ENVELOPE_ON) {
        envelope_step(in.panning_envelope, in.panning_point_count, in.panning_type,
                      in.panning_sustain, in.panning_loop_start, in.panning_loop_end, ch.key_off,
                      ch.penv_tick, ch.penv_point, ch.penv_value, ch.penv_delta, ch.penv_done);
        pan_envelope = clamp(ch.penv_value, 0, 64 << 16);
    }
    if (ch.key_off) {
        ch.fadeout_volume -= in.fadeout;
        if (ch.fadeout_volume < 0) ch.fadeout_volume = 0;
    }

    int32_t period = ch.out_period;
    if (in.vibrato_depth > 0 && period > 0) {
        if (ch.autovib_sweep > 0 && !ch.key_off) {
            ch.autovib_amp += ch.autovib_sweep;
            if ((ch.autovib_amp >> 8) > in.vibrato_depth) {
                ch.autovib_amp = int32_t(in.vibrato_depth) << 8;
                ch.autovib_sweep = 0;
            }
        }
        ch.autovib_pos = uint8_t(ch.autovib_pos + in.vibrato_rate);
        int32_t wave;
        switch (in.vibrato_type & 3) {
        case 1: wave = ch.autovib_pos > 127 ? 64 : -64; break;
        case 2: wave = (((ch.autovib_pos >> 1) + 64) & 127) - 64; break;
        case 3: wave = ((64 - (ch.autovib_pos >> 1)) & 127) - 64; break;
        default: wave = -sine_64(ch.autovib_pos); break;
        }
        period += (wave * ch.autovib_amp) >> 14;
    }

    MixChannel& v = mixer.voices[ch.voice];
    const int32_t previous_volume = v.volume;
    // volume 0..64 * envelope 0..64 (16.16) * fadeout 0..65536 * global 0..64,
    // to the voice's 0..128 with rounding.
    const uint64_t product = uint64_t(clamp(ch.out_volume, 0, 64)) * uint64_t(envelope >> 8) *
                             uint64_t(ch.fadeout_volume) * uint64_t(clamp(song.global_volume, 0, 64));
    // 64 * 2^14 * 65536 * 64 = 2^42 is full volume, 128 on the voice (and
    // 128 << 8 for the gains).
    v.volume = int32_t((product + (uint64_t(1) << 34)) >> 35);
    const int32_t fine_volume = int32_t((product + (uint64_t(1) << 26)) >> 27);
    const int32_t pan = clamp(ch.panning, 0, 255);
    const int32_t swing = 128 - (pan >= 128 ? pan - 128 : 128 - pan);
    v.pan = clamp(pan + (((pan_envelope >> 16) - 32) * swing) / 32, 0, 255);
    set_gains(v, fine_volume, song.linear_panning);
    // Volume and panning that change while a note sounds glide over the whole
    // tick (quirk volume_glides_over_tick); a note that starts, goes silent or
    // sounds again (tremor, cut) changes over 5 ms, FastTracker 2's ramp as the
    // reference mixes it (quirk silence_edges_ramp_5ms: 220 frames at 44.1 kHz,
    // where the mixer's own ramp, the show's, is 128).
    const bool abrupt = started || v.volume == 0 || previous_volume == 0;
    v.ramp_length = abrupt ? edge_ramp_frames(mixer.rate) : m.samples_per_tick;

    const uint64_t step = step_of(m, period, mixer.rate);
    v.step = uint32_t(step >> 32);
    v.step_fraction = uint32_t(step);
}
