// The mixer: interpolation, loops, ramps, the empty sample and PCM conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "music/music.h"

namespace {

// A sample record over test-owned data (length + 8 values, guard included).
struct TestSampleData {
    // sample.data points into this vector, so a copy of the whole struct would still point at the
    // values of the one it was copied from. Keep the original alive while a voice plays it.
    std::vector<int16_t> data;
    Sample sample = {};
    TestSampleData(std::vector<int16_t> values, uint8_t mode, uint32_t loop_start,
                   uint32_t loop_length) {
        sample.length = uint32_t(values.size());
        data = values;
        data.resize(values.size() + 8, 0);
        sample.loop_mode = mode;
        sample.loop_start = mode == LOOP_NONE ? 0 : loop_start;
        sample.loop_length = mode == LOOP_NONE ? sample.length : loop_length;
        // The loop has to end within the values for the guard to land in the padded data. A
        // forward loop from 5 of length 10 sets data[15] to data[5]; a ping-pong loop over 100
        // values sets data[100] to data[99].
        uint32_t end = sample.loop_start + sample.loop_length;
        if (mode == LOOP_FORWARD) data[end] = data[sample.loop_start];
        if (mode == LOOP_PING_PONG) data[end] = data[end - 1];
        sample.data = data.data();
        sample.bits = 16;
    }
};

struct MixerFixture : ::testing::Test {
    std::unique_ptr<MixerContext> mixer = std::make_unique<MixerContext>();
    void SetUp() override { mixer_init(*mixer, OUTPUT_RATE); }

    // A voice playing at full steady gain (no ramp pending).
    MixChannel& steady_voice(int k, const Sample* s, double position, double step,
                             int32_t gain_left = 128, int32_t gain_right = 64) {
        MixChannel& v = mixer->voices[k];
        v.sample = s;
        set_position(v, position);
        // Steps and positions are 32.32 fixed point, split into a whole part and a fraction: 0.5
        // becomes 0 and 0x80000000, and 7.3 becomes 7 and 0.3 * 2^32.
        uint64_t st = uint64_t(std::llround(step * 4294967296.0));
        v.step = uint32_t(st >> 32);
        v.step_fraction = uint32_t(st);
        v.direction = VOICE_FORWARD;
        v.volume = 128;
        // The mixer starts a ramp when a gain differs from its target, so both are set alike. The
        // ramp gains hold the same level times 256: a gain of 128 is 32768 there.
        v.gain_left = v.ramp_target_left = gain_left;
        v.gain_right = v.ramp_target_right = gain_right;
        v.ramp_gain_left = gain_left * 256;
        v.ramp_gain_right = gain_right * 256;
        v.ramp_frames_left = 0;
        return v;
    }
    static void set_position(MixChannel& v, double position) {
        uint64_t p = uint64_t(std::llround(position * 4294967296.0));
        v.position = uint32_t(p >> 32);
        v.position_fraction = uint32_t(p);
    }
};

TEST(MixerInit, NumbersTheVoicesAndSetsTheRamp) {
    auto mixer = std::make_unique<MixerContext>();
    mixer_init(*mixer, 44100);
    for (int k = 0; k < VOICE_COUNT; ++k) {
        EXPECT_EQ(mixer->voices[k].index, k);
        EXPECT_EQ(mixer->voices[k].step, 1u);
        EXPECT_EQ(mixer->voices[k].sample, nullptr);
    }
    EXPECT_EQ(mixer->ramp_frames, 128);
    EXPECT_EQ(mixer->ramp_scale, 1.0f / 128.0f);
}

TEST_F(MixerFixture, FourSampleVoicePlaysOnceThenStops) {
    TestSampleData s({1000, -2000, 3000, 4000}, LOOP_NONE, 0, 0);
    steady_voice(0, &s.sample, 0.0, 1.0);
    std::vector<float> out(2 * 8, 0.0f);
    mix_voices(*mixer, out.data(), 8);
    // A gain counts in 255ths, and the output stays on the 16-bit scale: 1000 at gain 128 comes
    // out as about 502. Frames 4 to 7 must keep the zeros the buffer was filled with.
    const float gl = 128.0f / 255.0f, gr = 64.0f / 255.0f;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[2 * k], float(s.data[k]) * gl) << k;
        EXPECT_EQ(out[2 * k + 1], float(s.data[k]) * gr) << k;
    }
    for (int k = 4; k < 8; ++k) EXPECT_EQ(out[2 * k], 0.0f) << k;
    EXPECT_EQ(mixer->voices[0].sample, nullptr);
    EXPECT_EQ(mixer->voices[0].position, 0u);
}

TEST_F(MixerFixture, InterpolatesLinearlyBetweenNeighbours) {
    TestSampleData s({0, 1000, 3000, 3000, 0, 0, 0, 0}, LOOP_NONE, 0, 0);
    // Gain 255 is a factor of exactly 1, so the output is the interpolated value itself. At 1.25
    // that is 1000 + (3000 - 1000) * 0.25 = 1500.
    steady_voice(0, &s.sample, 0.25, 0.5, 255, 0);
    std::vector<float> out(2 * 4, 0.0f);
    mix_voices(*mixer, out.data(), 4);
    // Positions 0.25, 0.75, 1.25, 1.75.
    const float expected[4] = {250.0f, 750.0f, 1500.0f, 2500.0f};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[2 * k], expected[k]) << k;
}

TEST_F(MixerFixture, ForwardLoopWrapsBackByItsLength) {
    TestSampleData s(std::vector<int16_t>(20, 100), LOOP_FORWARD, 5, 10);
    // The voice is mixed at 14.5 and steps to 15.5, past the loop end at 15. Taking off the length
    // of 10 gives 5.5, so the fraction survives the wrap.
    MixChannel& v = steady_voice(0, &s.sample, 14.5, 1.0);
    std::vector<float> out(2, 0.0f);
    mix_voices(*mixer, out.data(), 1);
    EXPECT_EQ(v.position, 5u);
    EXPECT_EQ(v.position_fraction, 0x80000000u);
    EXPECT_EQ(v.sample, &s.sample);
}

TEST_F(MixerFixture, PingPongReflectsAtTheLoopEnd) {
    std::vector<int16_t> values(100);
    for (int k = 0; k < 100; ++k) values[size_t(k)] = int16_t(k * 100);
    TestSampleData s(values, LOOP_PING_PONG, 0, 100);
    MixChannel& v = steady_voice(0, &s.sample, 99.75, 0.5, 255, 0);
    std::vector<float> out(2, 0.0f);
    mix_voices(*mixer, out.data(), 1);
    // Mixed at 99.75 (the guard repeats sample 99), then reflected to 99.75 - 2^-32.
    EXPECT_EQ(out[0], float(9900) + float(0) * 0.75f);
    // The step leads to 100.25, and mirrored at 100 that is 99.75. One fraction unit less turns
    // 0xC0000000 into 0xBFFFFFFF.
    EXPECT_EQ(v.position, 99u);
    EXPECT_EQ(v.position_fraction, 0xBFFFFFFFu);
    EXPECT_EQ(v.direction, VOICE_BACKWARD);
}

TEST_F(MixerFixture, PingPongTurnsAtAZeroLoopStartWithoutReadingBeforeIt) {
    std::vector<int16_t> values(8, 500);
    TestSampleData s(values, LOOP_PING_PONG, 0, 8);
    MixChannel& v = steady_voice(0, &s.sample, 1.0, 0.5);
    // Set after steady_voice, which makes the voice run forward.
    v.direction = VOICE_BACKWARD;
    std::vector<float> out(2 * 2, 0.0f);
    mix_voices(*mixer, out.data(), 2);  // 1.0, 0.5, then exactly 0
    EXPECT_EQ(v.direction, VOICE_FORWARD);
    EXPECT_EQ(v.position, 0u);
    EXPECT_EQ(v.position_fraction, 0u);
}

TEST_F(MixerFixture, LoopShorterThanAStepStaysInside) {
    TestSampleData s(std::vector<int16_t>(40, 7), LOOP_PING_PONG, 10, 3);
    // 10 + 7.3 = 17.3 lies 4.3 past the loop end at 13, more than the whole loop. A single
    // reflection would give 8.7, before the loop start, so the mixer has to fold the position more
    // than once.
    MixChannel& v = steady_voice(0, &s.sample, 10.0, 7.3);
    std::vector<float> out(2 * 1000, 0.0f);
    for (int k = 0; k < 50; ++k) {
        mix_voices(*mixer, out.data(), 20);
        ASSERT_GE(v.position, 10u);
        ASSERT_LT(v.position, 13u);
    }
    TestSampleData f(std::vector<int16_t>(40, 7), LOOP_FORWARD, 10, 3);
    // 10 + 9.1 = 19.1 needs the length of 3 taken off three times, by way of 16.1 and 13.1, to
    // arrive at 10.1.
    MixChannel& w = steady_voice(1, &f.sample, 10.0, 9.1);
    for (int k = 0; k < 50; ++k) {
        mix_voices(*mixer, out.data(), 20);
        ASSERT_GE(w.position, 10u);
        ASSERT_LT(w.position, 13u);
    }
}

// A voice at one level: a constant looped sample of 16384.
struct RampFixture : MixerFixture {
    // With a constant sample the output depends on the gain alone, so the tests can read the ramp
    // straight from it.
    TestSampleData s{std::vector<int16_t>(64, 16384), LOOP_FORWARD, 0, 64};
    MixChannel* v = nullptr;
    void SetUp() override {
        MixerFixture::SetUp();
        v = &steady_voice(0, &s.sample, 0.0, 1.0, 0, 0);
    }
    std::vector<float> mix_left(int32_t n) {
        std::vector<float> out(size_t(2 * n), 0.0f);
        mix_voices(*mixer, out.data(), n);
        std::vector<float> left(static_cast<size_t>(n), 0.0f);
        for (int32_t k = 0; k < n; ++k) left[size_t(k)] = out[size_t(2 * k)];
        return left;
    }
};

TEST_F(RampFixture, GainChangeTakes128Frames) {
    v->gain_left = 128;
    std::vector<float> left = mix_left(200);
    const float full = 16384.0f * (128.0f / 255.0f);
    // The first frame still has the old gain, and frame k has k/128 of the way behind it: frame 64
    // is at about 4112 of 8224. Frame 128 is the first at the full level, which it must hit
    // exactly.
    EXPECT_EQ(left[0], 0.0f);
    for (int k = 1; k < 128; ++k) {
        EXPECT_GT(left[size_t(k)], left[size_t(k - 1)]) << k;
        EXPECT_LT(left[size_t(k)], full) << k;
    }
    EXPECT_NEAR(left[64], full / 2, 1.0f);
    for (int k = 128; k < 200; ++k) EXPECT_EQ(left[size_t(k)], full) << k;
    EXPECT_EQ(v->ramp_frames_left, 0);
    EXPECT_EQ(v->ramp_gain_left, 128 * 256);
}

TEST_F(RampFixture, SecondChangeRestartsFromTheLevelReached) {
    v->gain_left = 128;
    std::vector<float> first = mix_left(64);
    EXPECT_EQ(v->ramp_frames_left, 64);
    EXPECT_NEAR(v->ramp_gain_left, 64 * 256, 2);
    v->gain_left = 0;
    std::vector<float> second = mix_left(200);
    // The new ramp starts at the half level already reached, 16384 * 64 / 255 or about 4112, and
    // again takes the full 128 frames, not the 64 that were left. Jumping to either end first
    // would be heard as a click.
    EXPECT_NEAR(second[0], 16384.0f * 64.0f / 255.0f, 2.0f);
    for (int k = 1; k < 128; ++k) EXPECT_LT(second[size_t(k)], second[size_t(k - 1)]) << k;
    for (int k = 128; k < 200; ++k) EXPECT_EQ(second[size_t(k)], 0.0f) << k;
    EXPECT_EQ(v->ramp_gain_left, 0);
}

TEST_F(RampFixture, RampCarriesOverAcrossCalls) {
    v->gain_left = 128;
    mix_left(100);
    EXPECT_EQ(v->ramp_frames_left, 28);
    mix_left(28);
    EXPECT_EQ(v->ramp_frames_left, 0);
    EXPECT_EQ(v->ramp_gain_left, 128 * 256);
}

TEST_F(MixerFixture, EmptySampleStopsWithoutReadingData) {
    steady_voice(3, &EMPTY_SAMPLE, 0.0, 1.0);
    std::vector<float> out(2 * 16, 0.0f);
    mix_voices(*mixer, out.data(), 16);
    EXPECT_EQ(mixer->voices[3].sample, nullptr);
    for (float x : out) EXPECT_EQ(x, 0.0f);
}

TEST_F(MixerFixture, OnlyTheFirst64VoicesAreMixed) {
    TestSampleData s(std::vector<int16_t>(16, 1000), LOOP_FORWARD, 0, 16);
    // Voices count from 0, so 64 is the first one that must stay silent.
    steady_voice(64, &s.sample, 0.0, 1.0);
    std::vector<float> out(2 * 16, 0.0f);
    mix_voices(*mixer, out.data(), 16);
    for (float x : out) EXPECT_EQ(x, 0.0f);
    mix_voices(*mixer, out.data(), 0);
}

// Mixing in one call or frame by frame gives the same floats for steady voices:
// the vector path's lanes do exactly what the single-frame path does.
TEST_F(MixerFixture, ChunkingDoesNotChangeSteadyVoices) {
    std::mt19937 random(7);
    for (int seed = 0; seed < 40; ++seed) {
        std::vector<int16_t> values(300 + random() % 700);
        for (int16_t& x : values) x = int16_t(int32_t(random() % 65536) - 32768);
        // This gives 1, 2 or 4 and counts on the three loop modes having those values.
        uint8_t mode = uint8_t(1u << (random() % 3));
        uint32_t start = uint32_t(random() % (values.size() / 2));
        // start + length is at most values.size() - 1, so the loop ends inside the data. The
        // position below is drawn under the loop end that the constructor settled on, which
        // without a loop is the whole length.
        uint32_t length = 1 + uint32_t(random() % (values.size() - start - 1));
        TestSampleData s(values, mode, start, length);
        double step = 0.05 + (random() % 4000) / 1000.0;
        double position = (random() % (s.sample.loop_start + s.sample.loop_length)) + 0.37;
        mixer_init(*mixer, OUTPUT_RATE);
        steady_voice(0, &s.sample, position, step, int32_t(random() % 129),
                     int32_t(random() % 129));
        // Copied once the voice is set up, so both mixers start from the same state and share the
        // sample.
        auto copy = std::make_unique<MixerContext>(*mixer);
        MixerContext* one = copy.get();

        // An odd count leaves a remainder for a path that takes an even number of frames at a
        // time.
        const int32_t n = 1001;
        std::vector<float> a(2 * n, 0.0f), b(2 * n, 0.0f);
        mix_voices(*one, a.data(), n);
        for (int32_t k = 0; k < n; ++k) mix_voices(*mixer, b.data() + 2 * k, 1);
        for (int32_t k = 0; k < 2 * n; ++k)
            ASSERT_EQ(a[size_t(k)], b[size_t(k)]) << "seed " << seed << " at " << k;
        EXPECT_EQ(one->voices[0].position, mixer->voices[0].position) << seed;
        EXPECT_EQ(one->voices[0].position_fraction, mixer->voices[0].position_fraction) << seed;
    }
}

TEST(ConvertToPcm16, RoundsToEvenAndClamps) {
    // Five frames: the first four go through the vector path, the last through
    // the single-value path.
    const float in[10] = {40000.0f, -40000.0f, 0.5f,     1.5f,     2.5f,
                          -0.5f,    -1.5f,     32766.5f, 40000.0f, 1.5f};
    // Halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 32766.5 gives
    // 32766. The last frame repeats 40000 and 1.5 to check clamping and rounding in the
    // single-value path too.
    const int16_t expected[10] = {32767, -32768, 0, 2, 2, 0, -2, 32766, 32767, 2};
    int16_t out[10] = {};
    convert_to_pcm16(out, in, 5);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(out[k], expected[k]) << in[k];
    int16_t untouched[2] = {5, 5};
    // A count of 0 and a null pointer on either side must return without writing anything.
    convert_to_pcm16(untouched, in, 0);
    convert_to_pcm16(nullptr, in, 1);
    convert_to_pcm16(untouched, nullptr, 1);
    EXPECT_EQ(untouched[0], 5);
}

}  // namespace
