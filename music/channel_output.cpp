// From a channel's period, volume and panning to its mixer voice.
#include <cmath>

#include "music/internal.h"

namespace {

// Gains from the voice's volume (0..128) and pan (0 left .. 255 right).
void set_gains(MixChannel& v) {
    v.gain_bits = 0;   // in 1/255 (a voice the full player left keeps no finer unit)
    v.gain_left = (255 - v.pan) * v.volume / 255;
    v.gain_right = v.pan * v.volume / 255;
}

// Output frequency in Hz of a period (already offset by the arpeggio). Kept in
// 64 bits: a note far above the table (8-bit note wrap) gives a few GHz.
int64_t frequency_of(const Module& module, int32_t period) {
    if (module.flags & 1) {
        // 1/768 in single precision; 8363 and the power in double.
        float exponent = float(4608 - period) * 0.0013020834f;
        return int64_t(std::nearbyint(8363.0 * std::pow(2.0, double(exponent))));
    }
    return 14317056 / period;
}

}  // namespace

void apply_channel(MixerContext& mixer, const Module& module, ChannelState& channel,
                   const Sample* sample) {
    // The offset raises the pitch: it enters the linear exponent with the sign
    // opposite to the period's; on the Amiga table it is already a period change.
    int32_t period = module.flags & 1 ? channel.period - channel.pitch_offset
                                      : channel.period + channel.pitch_offset;
    if (channel.period + channel.pitch_offset == 0) channel.update_flags &= uint8_t(~1u);
    MixChannel* v = channel.voice;
    if (channel.update_flags & 8) {
        if (v->sample) {
            MixChannel& twin = mixer.voices[v->index < 32 ? v->index + 32 : v->index - 32];
            int32_t own_index = twin.index;
            twin = *v;
            twin.index = own_index;
            v->volume = v->gain_left = v->gain_right = 0;
            channel.voice = &twin;
            v = &twin;
        }
        v->sample = sample;
        v->position = v->position_fraction = 0;
        v->direction = VOICE_FORWARD;
        v->ramp_gain_left = v->ramp_gain_right = 0;
        v->ramp_frames_left = 0;
    }
    if (channel.update_flags & 2) {
        // 255 * 2^-35 in single precision; every factor at full scale gives 127.5.
        float product = float(channel.volume) * float(channel.env_volume) *
                        float(channel.fadeout_volume) * float(module.global_volume) * 7.4214768e-9f;
        float vol = std::nearbyint(product);
        v->volume = vol < 0.0f ? 0 : vol > 128.0f ? 128 : int32_t(vol);
        set_gains(*v);
    }
    if (channel.update_flags & 4) {
        v->pan = channel.panning < 0 ? 0 : channel.panning > 255 ? 255 : channel.panning;
        set_gains(*v);
    }
    if (channel.update_flags & 1) {
        int64_t f = frequency_of(module, period);
        if (f < 100) f = 100;
        uint64_t rate = uint64_t(OUTPUT_RATE);
        v->step = uint32_t(uint64_t(f) / rate);
        v->step_fraction = uint32_t(((uint64_t(f) % rate) << 32) / rate);
    }
}

int32_t amiga_period(int32_t n, int32_t finetune) {
    // P(k) = round(13.375 * 2^((132 - k) / 12)): 1/12 in single precision, the rest
    // in double. P(48) = 1712.
    auto table = [](int32_t k) {
        float exponent = float(132 - k) * 0.083333336f;
        return int32_t(std::nearbyint(13.375 * std::pow(2.0, double(exponent))));
    };
    int32_t p = table(n);
    if (finetune < 0 && n != 0) return p - (-finetune) * (p - table(n - 1)) / 128;
    return p - finetune * (p - table(n + 1)) / 128;
}
