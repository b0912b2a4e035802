// The software mixer: voices 0..63 into a float stereo buffer with linear
// interpolation in 32.32, forward and ping-pong loops, and 128-frame gain
// ramps; then float frames to 16-bit PCM.
//
// Positions are worked on as signed 64-bit 32.32 values (sample lengths stay
// below 2^31): a ping-pong voice running backward may pass below 0 before it
// is reflected. Segments are cut at the exact frame that reaches the loop end,
// the sample end or the ramp end (full-width division), so the frame loops
// read only data[position] and data[position + 1] with position inside the
// sample or on its guard sample.
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "music/music.h"

namespace {

constexpr float INV_255 = 1.0f / 255.0f;
constexpr float TWO_POW_MINUS_31 = 4.656612873077392578125e-10f;
constexpr int64_t ONE_STEP = 1;  // 2^-32 in 32.32

struct Span {
    int64_t start;  // L in 32.32
    int64_t end;    // E in 32.32
    int64_t length;
    bool forward_loop;
    bool ping_pong;
};

Span span_of(const Sample& s) {
    Span sp;
    sp.forward_loop = s.loop_mode == LOOP_FORWARD;
    sp.ping_pong = s.loop_mode == LOOP_PING_PONG;
    bool looped = sp.forward_loop || sp.ping_pong;
    sp.start = looped ? int64_t(s.loop_start) << 32 : 0;
    sp.end =
        looped ? int64_t(uint64_t(s.loop_start) + s.loop_length) << 32 : int64_t(s.length) << 32;
    sp.length = sp.end - sp.start;
    return sp;
}

// Interpolates `frames` frames from pos on, adding them with per-frame gains
// that start at gl, gr and grow by dl, dr; returns the position after them.
int64_t mix_frames(const int16_t* data, int64_t pos, int64_t step, float* out, int32_t frames,
                   float& gl, float& gr, float dl, float dr) {
    for (int32_t i = 0; i < frames; ++i) {
        uint32_t ip = uint32_t(uint64_t(pos) >> 32);
        // t in [0, 1) from the top 31 bits of the fraction.
        float t = float(int32_t(uint32_t(pos) >> 1)) * TWO_POW_MINUS_31;
        int32_t a = data[ip];
        int32_t b = data[ip + 1];
        float s = float(a) + float(b - a) * t;
        out[2 * i] += s * gl;
        out[2 * i + 1] += s * gr;
        gl += dl;
        gr += dr;
        pos += step;
    }
    return pos;
}

// Both neighbours of a position in one 32-bit value: data[ip] low, data[ip + 1] high.
inline uint32_t sample_pair(const int16_t* data, uint32_t ip) {
    uint32_t pair;
    std::memcpy(&pair, data + ip, sizeof pair);
    return pair;
}

// The same without a ramp. With SSE2 four frames go through the vector unit
// at a time, each lane doing exactly the scalar frame's operations.
int64_t mix_frames_steady(const int16_t* data, int64_t pos, int64_t step, float* out,
                          int32_t frames, float gl, float gr) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 left = _mm_set1_ps(gl), right = _mm_set1_ps(gr);
    const __m128 scale = _mm_set1_ps(TWO_POW_MINUS_31);
    for (; i + 4 <= frames; i += 4) {
        const int64_t p0 = pos, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
        pos = p3 + step;
        const __m128i fraction =
            _mm_set_epi32(int32_t(uint32_t(p3) >> 1), int32_t(uint32_t(p2) >> 1),
                          int32_t(uint32_t(p1) >> 1), int32_t(uint32_t(p0) >> 1));
        const __m128i pairs =
            _mm_set_epi32(int32_t(sample_pair(data, uint32_t(uint64_t(p3) >> 32))),
                          int32_t(sample_pair(data, uint32_t(uint64_t(p2) >> 32))),
                          int32_t(sample_pair(data, uint32_t(uint64_t(p1) >> 32))),
                          int32_t(sample_pair(data, uint32_t(uint64_t(p0) >> 32))));
        const __m128i a = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
        const __m128i b = _mm_srai_epi32(pairs, 16);
        const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(fraction), scale);
        const __m128 s =
            _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(b, a)), t));
        const __m128 l = _mm_mul_ps(s, left), r = _mm_mul_ps(s, right);
        float* o = out + 2 * i;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(l, r)));
    }
#endif
    for (; i < frames; ++i) {
        const uint32_t pair = sample_pair(data, uint32_t(uint64_t(pos) >> 32));
        const int32_t a = int16_t(pair & 0xFFFF), b = int16_t(pair >> 16);
        const float t = float(int32_t(uint32_t(pos) >> 1)) * TWO_POW_MINUS_31;
        const float s = float(a) + float(b - a) * t;
        out[2 * i] += s * gl;
        out[2 * i + 1] += s * gr;
        pos += step;
    }
    return pos;
}

// The gains' unit: 255 for the show's voices (the very 255.0f they were always
// divided by), 65280 for the full player's.
float gain_unit(const MixChannel& v) { return float(255 << v.gain_bits); }

// Decides the ramp for this segment (a running one continues while the gains
// stay at its targets); true when one runs.
bool update_ramp(const MixerContext& mixer, MixChannel& v) {
    if (v.ramp_frames_left != 0 && v.gain_left == v.ramp_target_left &&
        v.gain_right == v.ramp_target_right)
        return true;
    v.ramp_target_left = v.gain_left;
    v.ramp_target_right = v.gain_right;
    v.ramp_frames_left = 0;
    int32_t dl = v.gain_left - (v.ramp_gain_left >> 8);
    int32_t dr = v.gain_right - (v.ramp_gain_right >> 8);
    // A voice's own ramp length, when it has one, with its own scale; the
    // mixer's otherwise (the show's voices: the same operations as ever).
    const bool own = v.ramp_length > 0;
    const float scale = own ? 1.0f / float(v.ramp_length) : mixer.ramp_scale;
    const float inv_unit = v.gain_bits ? 1.0f / gain_unit(v) : INV_255;
    v.ramp_delta_left = dl ? float(dl) * inv_unit * scale : 0.0f;
    v.ramp_delta_right = dr ? float(dr) * inv_unit * scale : 0.0f;
    if (dl || dr) v.ramp_frames_left = own ? v.ramp_length : mixer.ramp_frames;
    return v.ramp_frames_left != 0;
}

// At the boundary a segment ended on: wrap, reflect or stop. False when the
// voice stopped.
bool cross_boundary(MixChannel& v, const Span& sp, int64_t& pos) {
    if (sp.forward_loop) {
        if (pos >= sp.end) pos = sp.end - sp.length + (pos - sp.end) % sp.length;
        return true;
    }
    if (sp.ping_pong) {
        // Two reflections move the position by exactly twice the loop length, so
        // whole rounds are taken off first; what is left needs at most two.
        const int64_t round = 2 * sp.length;
        const bool backward = v.direction == VOICE_BACKWARD;
        if (!backward && pos >= sp.end) pos -= (pos - sp.end) / round * round;
        if (backward && pos <= sp.start) pos += (sp.start - pos) / round * round;
        for (;;) {
            if (v.direction != VOICE_BACKWARD && pos >= sp.end) {
                pos = 2 * sp.end - pos - ONE_STEP;
                v.direction = VOICE_BACKWARD;
            } else if (v.direction == VOICE_BACKWARD && pos <= sp.start) {
                // Reaching the loop start exactly turns there: 2L - L - 2^-32 would
                // read the sample before the loop (before the data when L is 0).
                pos = 2 * sp.start - pos - ONE_STEP;
                if (pos < sp.start) pos = sp.start;
                v.direction = VOICE_FORWARD;
            } else {
                return true;
            }
        }
    }
    v.sample = nullptr;
    pos = 0;
    return false;
}

void mix_voice(const MixerContext& mixer, MixChannel& v, float* out, int32_t n) {
    int64_t pos = int64_t((uint64_t(v.position) << 32) | v.position_fraction);
    const int64_t step = int64_t((uint64_t(v.step) << 32) | v.step_fraction);
    int32_t left = n;
    while (left > 0) {
        const Sample& s = *v.sample;
        const Span sp = span_of(s);
        const bool backward = v.direction == VOICE_BACKWARD;
        int64_t distance = backward ? pos - sp.start : sp.end - pos;
        int32_t seg = left;
        bool at_boundary = false;
        if (distance <= 0) {
            seg = 0;
            at_boundary = true;
        } else if (step > 0) {
            uint64_t frames = (uint64_t(distance) + uint64_t(step) - 1) / uint64_t(step);
            if (frames <= uint64_t(seg)) {
                seg = int32_t(frames);
                at_boundary = true;
            }
        }
        const bool ramping = update_ramp(mixer, v);
        bool cut_by_ramp = false;
        if (ramping && v.ramp_frames_left < seg) {
            seg = v.ramp_frames_left;
            cut_by_ramp = true;
        }
        const int64_t signed_step = backward ? -step : step;
        if (ramping) {
            const float unit = gain_unit(v);
            float gl = float(v.ramp_gain_left) / 256.0f / unit;
            float gr = float(v.ramp_gain_right) / 256.0f / unit;
            pos = mix_frames(s.data, pos, signed_step, out, seg, gl, gr, v.ramp_delta_left,
                             v.ramp_delta_right);
            v.ramp_gain_left = int32_t(std::lrint(gl * unit * 256.0f));
            v.ramp_gain_right = int32_t(std::lrint(gr * unit * 256.0f));
            v.ramp_frames_left -= seg;
            if (v.ramp_frames_left == 0) {
                v.ramp_delta_left = v.ramp_delta_right = 0.0f;
                v.ramp_gain_left = v.gain_left * 256;
                v.ramp_gain_right = v.gain_right * 256;
            }
        } else if (v.gain_left == 0 && v.gain_right == 0) {
            // A silent voice adds only zeros: it just moves on.
            pos += signed_step * seg;
        } else {
            const float unit = gain_unit(v);
            pos = mix_frames_steady(s.data, pos, signed_step, out, seg, float(v.gain_left) / unit,
                                    float(v.gain_right) / unit);
        }
        out += 2 * seg;
        left -= seg;
        if (cut_by_ramp) continue;
        if (!at_boundary) break;
        if (!cross_boundary(v, sp, pos)) break;
    }
    v.position = uint32_t(uint64_t(pos) >> 32);
    v.position_fraction = uint32_t(uint64_t(pos));
}

}  // namespace

void mixer_init(MixerContext& mixer, int32_t rate) {
    for (int32_t k = 0; k < VOICE_COUNT; ++k) {
        mixer.voices[k] = MixChannel();
        mixer.voices[k].index = k;
        mixer.voices[k].step = 1;
    }
    mixer.rate = rate;
    mixer.ramp_frames = rate * 128 / OUTPUT_RATE;
    if (mixer.ramp_frames < 1) mixer.ramp_frames = 1;
    mixer.ramp_scale = 1.0f / float(mixer.ramp_frames);
}

void mix_voices(MixerContext& mixer, float* out, int32_t n) {
    if (n <= 0) return;
    for (int32_t k = 0; k < MIXED_VOICES; ++k)
        if (mixer.voices[k].sample) mix_voice(mixer, mixer.voices[k], out, n);
}

void convert_to_pcm16(int16_t* destination, const float* source, int32_t n) {
    if (n <= 0 || !destination || !source) return;
    // After the clamp |x| < 2^22, where adding and taking away 1.5 * 2^23 rounds
    // a float to the nearest integer, ties to even, exactly.
    const float ROUNDER = 12582912.0f;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 high = _mm_set1_ps(32767.0f), low = _mm_set1_ps(-32768.0f);
    const __m128 rounder = _mm_set1_ps(ROUNDER);
    for (; i + 8 <= 2 * n; i += 8) {
        __m128 a = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(source + i), high), low);
        __m128 b = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(source + i + 4), high), low);
        a = _mm_sub_ps(_mm_add_ps(a, rounder), rounder);
        b = _mm_sub_ps(_mm_add_ps(b, rounder), rounder);
        const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), packed);
    }
#endif
    for (; i < 2 * n; ++i) {
        float x = source[i];
        x = x > 32767.0f ? 32767.0f : x;
        x = x < -32768.0f ? -32768.0f : x;
        destination[i] = int16_t(int32_t((x + ROUNDER) - ROUNDER));
    }
}
