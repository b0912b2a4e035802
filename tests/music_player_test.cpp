// The pattern player on small modules written here: timing, effects, the
// volume column, envelopes, key off, the order loop and what it ignores.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/memory.h"
#include "music/music.h"
#include "music_xm_writer.h"

namespace {

using xmtest::Cell;
using xmtest::TestInstrument;
using xmtest::TestModule;
using xmtest::TestSample;

// C-4 in the file's note numbering (C-0 = 1): period 4608 on the linear table.
constexpr uint8_t C4 = 49, E4 = 53;

// The loop length is in bytes, so 4000 covers all 2000 values and the voice does not run out
// during a test. Volume 48 is neither silent nor full, so changes show in both directions. The
// expectations below rest on the default of 3 ticks a row at 125 BPM.
TestModule one_channel_module(uint32_t rows = 8) {
    TestModule t;
    t.channels = 1;
    t.patterns[0].rows = rows;
    TestInstrument in;
    TestSample s;
    s.pcm = xmtest::ramp_pcm(2000);
    s.type = 1;  // forward loop over the whole sample
    s.loop_length = 4000;
    s.volume = 48;
    in.samples.push_back(s);
    t.instruments.push_back(in);
    return t;
}

// Writes the test module to XM bytes, loads it and owns both the result and the playback context
// until it is destroyed. The tests therefore go through the real loader as well, including its
// changes to notes and fadeout.
struct Player {
    Module* module = nullptr;
    MusicContext* music = alloc_array<MusicContext>(1);
    explicit Player(const TestModule& t) {
        SongFailure failure = {};
        module = xmtest::load_bytes(xmtest::write_xm(t), &failure);
        // EXPECT rather than ASSERT, because ASSERT returns from its function and cannot be used
        // in a constructor. The object may thus exist without a module, so some tests check the
        // pointer first.
        EXPECT_NE(module, nullptr) << failure.reason;
        mixer_init(music->mixer, OUTPUT_RATE);
        if (module) reset_playback(*music, *module);
    }
    ~Player() {
        release_module(module);
        release_array(music, 1);
    }
    ChannelState& channel(int k = 0) { return music->player.channels[k]; }
    // Runs the player's logic without mixing. Voice positions and ramps do not move, so tests that
    // look at those need ticks_mixed or render_frames.
    void tick() { play_tick(*music, *module); }
    void ticks(int n) {
        for (int k = 0; k < n; ++k) tick();
    }
    // Ticks with their frames mixed, through the renderer.
    void ticks_mixed(int n) {
        // Asking for exactly one tick's frames at a time moves playback on by one tick per call.
        // The buffer is sized once, so the tempo must not change in between.
        std::vector<float> out(2 * size_t(module->samples_per_tick));
        for (int k = 0; k < n; ++k)
            render_frames(*music, *module, out.data(), module->samples_per_tick);
    }
};

TEST(SetTempo, FramesPerTick) {
    Module m = {};
    // A tick lasts 2.5 / BPM seconds, cut to whole frames: 44100 * 2.5 / 125 = 882, and at 160 BPM
    // 689.06 becomes 689.
    const int32_t cases[][2] = {{125, 882}, {160, 689}, {32, 3445}, {255, 432}, {1, 110250}};
    for (const auto& c : cases) {
        set_tempo(m, c[0]);
        EXPECT_EQ(m.bpm, c[0]);
        EXPECT_EQ(m.samples_per_tick, c[1]) << "bpm " << c[0];
    }
}

TEST(AmigaPeriod, TableAndFinetune) {
    EXPECT_EQ(amiga_period(48, 0), 1712);
    EXPECT_EQ(amiga_period(60, 0), 856);
    EXPECT_EQ(amiga_period(49, 0), 1616);
    // Finetune moves a part of the way to the neighbouring note, truncated.
    EXPECT_EQ(amiga_period(48, 64), 1712 - 64 * (1712 - 1616) / 128);
    // A negative finetune moves towards the note below, whose period is larger: the difference is
    // negative and the result rises above 1712.
    EXPECT_EQ(amiga_period(48, -64), 1712 - (64 * (1712 - amiga_period(47, 0))) / 128);
    // Note 0 has no lower neighbour, so the distance to note 1 is used instead, and the period
    // still rises for a negative finetune.
    EXPECT_EQ(amiga_period(0, -50),
              amiga_period(0, 0) - (-50) * (amiga_period(0, 0) - amiga_period(1, 0)) / 128);
}

TEST(Playback, StartState) {
    TestModule t = one_channel_module();
    t.speed = 5;
    t.bpm = 100;
    Player p(t);
    ASSERT_NE(p.module, nullptr);
    EXPECT_EQ(p.module->speed, 5);
    EXPECT_EQ(p.module->samples_per_tick, 1102);  // 1102.49998 in single precision
    EXPECT_EQ(p.module->global_volume, 64);
    EXPECT_EQ(p.module->next_row, -1);
    EXPECT_EQ(p.module->next_order, -1);
    // Channel 0 begins on voice 0; its twin is voice 32, as the hand-over test shows.
    EXPECT_EQ(p.channel().voice, &p.music->mixer.voices[0]);
    EXPECT_EQ(p.channel().env_volume, 0);
}

TEST(Playback, Speed3RowLasts2646Frames) {
    Player p(one_channel_module());
    // Three ticks of 882 frames make 2646.
    ASSERT_NE(p.module, nullptr);
    std::vector<float> out(2 * 2646);
    render_frames(*p.music, *p.module, out.data(), 2646);
    EXPECT_EQ(p.module->row, 0);
    EXPECT_EQ(p.module->tick, 0);  // three ticks played, the fourth not yet
    render_frames(*p.music, *p.module, out.data(), 1);
    EXPECT_EQ(p.module->row, 1);
    // The new row begins with the first frame of the fourth tick. That frame has been used, so 881
    // of 882 remain.
    EXPECT_EQ(p.module->tick_samples_left, 881);
}

TEST(Playback, NoteStartsItsSampleAtItsPitch) {
    TestModule t = one_channel_module();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    Player p(t);
    p.tick();
    const ChannelState& ch = p.channel();
    EXPECT_EQ(ch.period, 4608);
    EXPECT_EQ(ch.volume, 48);
    EXPECT_EQ(ch.env_volume, 64);
    EXPECT_EQ(ch.fadeout_volume, 65536);
    const MixChannel& v = *ch.voice;
    EXPECT_EQ(v.sample, p.module->instruments[0].samples[0]);
    // 8363 Hz at 44,100: step 0.1896...
    EXPECT_EQ(v.step, 0u);
    // The ratio of the sample's rate to the output rate, as a 32-bit fraction, cut and not
    // rounded. Shifting before dividing needs 64 bits.
    EXPECT_EQ(v.step_fraction, uint32_t((uint64_t(8363) << 32) / 44100));
    // 48 * 64 * 65536 * 64 * 255 * 2^-35 = 95.625 -> 96; centre pan 128.
    EXPECT_EQ(v.volume, 96);
    // Panning shares out the volume by whole-number division: 127 * 96 / 255 gives 47 on the left
    // and 128 * 96 / 255 gives 48 on the right.
    EXPECT_EQ(v.gain_left, (255 - 128) * 96 / 255);
    EXPECT_EQ(v.gain_right, 128 * 96 / 255);
}

TEST(Playback, NewNoteHandsTheOldOneToTheTwinVoice) {
    TestModule t = one_channel_module();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    t.cell(0, 1, 0) = Cell{E4, 1, 0, 0, 0};
    Player p(t);
    std::vector<float> out(2 * 3000);
    render_frames(*p.music, *p.module, out.data(), 2646);  // row 0
    uint32_t old_position = p.music->mixer.voices[0].position;
    render_frames(*p.music, *p.module, out.data(), 1);  // row 1, tick 0
    const MixerContext& mx = p.music->mixer;
    EXPECT_EQ(p.channel().voice, &mx.voices[32]);
    EXPECT_EQ(mx.voices[32].index, 32);
    // The old voice gets gain 0 but keeps its sample, so the mixer can ramp it down. Restarting
    // the same voice would cut the sound off and click.
    EXPECT_EQ(mx.voices[0].gain_left, 0);
    EXPECT_EQ(mx.voices[0].volume, 0);
    EXPECT_GE(mx.voices[0].position, old_position);  // still running, fading
    EXPECT_NE(mx.voices[0].sample, nullptr);
    // One frame was mixed, but a step below 1 leaves the whole part of the position at 0.
    EXPECT_EQ(mx.voices[32].position, 0u);
    EXPECT_NE(mx.voices[32].ramp_frames_left, 0);  // fades in
}

TEST(Playback, TonePortamentoSlidesWithoutRestart) {
    TestModule t = one_channel_module();
    // Longer than the usual 2000 values: the 12 ticks mixed here pass 2000 samples, and a loop
    // back to the start would break the check that the position keeps growing.
    t.instruments[0].samples[0].pcm = xmtest::ramp_pcm(8000);
    t.instruments[0].samples[0].loop_length = 16000;
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    t.cell(0, 1, 0) = Cell{E4, 1, 0, 3, 0x10};  // 64 period units a tick
    t.cell(0, 2, 0) = Cell{0, 0, 0, 3, 0};
    t.cell(0, 3, 0) = Cell{0, 0, 0, 3, 0};
    Player p(t);
    p.ticks_mixed(3);
    MixChannel* voice = p.channel().voice;
    // Row 1 keeps the period on its first tick, then slides on ticks 1 and 2;
    // row 2 goes on with the remembered speed until the note's period.
    const int32_t expected[] = {4608, 4544, 4480, 4480, 4416, 4352, 4352, 4352, 4352};
    for (int32_t want : expected) {
        uint32_t before = voice->position;
        p.ticks_mixed(1);
        EXPECT_EQ(p.channel().period, want)
            << "row " << p.module->row << " tick " << p.module->tick;
        EXPECT_EQ(p.channel().voice, voice);  // never retriggered
        EXPECT_GT(voice->position, before);
    }
    EXPECT_EQ(p.channel().porta_target, 4352);
}

TEST(Playback, VolumeSlideRemembersItsParameter) {
    TestModule t = one_channel_module();
    t.cell(0, 0, 0) = Cell{C4, 1, 0x40, 0xA, 0x02};  // volume 48, down 2 a tick
    t.cell(0, 1, 0) = Cell{0, 0, 0, 0xA, 0x00};      // A00: the same again
    t.cell(0, 2, 0) = Cell{0, 0, 0, 0xA, 0x3F};      // high nibble wins: up 3
    Player p(t);
    // The first tick of each row leaves the volume alone, so a row of three ticks slides twice.
    const int32_t expected[] = {48, 46, 44, 44, 42, 40, 40, 43, 46};
    for (int32_t want : expected) {
        p.tick();
        EXPECT_EQ(p.channel().volume, want) << "row " << p.module->row;
    }
}

TEST(Playback, Arpeggio047OnTheLinearTable) {
    TestModule t = one_channel_module();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0x47};
    t.cell(0, 1, 0) = Cell{0, 0, 0, 0, 0};
    Player p(t);
    // A semitone is 64 units on the linear table, so the parameter's digits 4 and 7 give 256 and
    // 448 on ticks 1 and 2. An empty effect on the next row brings the offset back to 0.
    const int32_t offsets[] = {0, 256, 448, 0};
    for (int32_t want : offsets) {
        p.tick();
        EXPECT_EQ(p.channel().pitch_offset, want);
    }
    // Tick 2 of row 0 played 7 semitones up: 8363 * 2^(448/768), rounded.
    Player q(t);
    q.ticks(3);
    // 768 units are an octave. The factor is 1/768 in single precision and the product is formed
    // in float, so that rounding follows the player's and the step can be compared exactly.
    uint32_t f = uint32_t(std::nearbyint(8363.0 * std::pow(2.0, double(448.0f * 0.0013020834f))));
    EXPECT_EQ(q.channel().voice->step_fraction, uint32_t((uint64_t(f) << 32) / 44100));
}

TEST(Playback, ArpeggioOnTheAmigaTable) {
    TestModule t = one_channel_module();
    t.flags = 0;
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0x47};
    Player p(t);
    p.ticks(2);
    EXPECT_EQ(p.channel().period, 1712);
    // The offset is a difference of table periods, as Amiga periods are not evenly spaced. Note 49
    // in the file is 48 in the table, and 4 semitones up is 52.
    EXPECT_EQ(p.channel().pitch_offset, amiga_period(52, 0) - 1712);
    EXPECT_EQ(p.channel().voice->step_fraction,
              uint32_t((uint64_t(14317056 / amiga_period(52, 0)) << 32) / 44100));
}

TEST(Playback, KeyOffWithoutEnvelopeSilencesAtOnce) {
    TestModule t = one_channel_module();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    t.cell(0, 1, 0) = Cell{97, 0, 0, 0, 0};
    Player p(t);
    // Three ticks are the whole of row 0, so the next tick is the one that reads the key off.
    p.ticks(3);
    EXPECT_GT(p.channel().voice->volume, 0);
    p.tick();
    EXPECT_EQ(p.channel().key_off, 1);
    EXPECT_EQ(p.channel().env_volume, 0);
    EXPECT_EQ(p.channel().voice->volume, 0);
    EXPECT_EQ(p.channel().voice->gain_left, 0);
}

TEST(Playback, EffectKKeysOffWhateverItsParameter) {
    TestModule t = one_channel_module();
    // The parameter 2 does not delay the key off to tick 2: the note is already silent on the tick
    // that starts it.
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0x14, 0x02};
    Player p(t);
    p.tick();
    EXPECT_EQ(p.channel().key_off, 1);
    EXPECT_EQ(p.channel().voice->volume, 0);
}

TEST(Playback, EnvelopeHoldsAtSustainThenReleases) {
    TestModule t = one_channel_module(16);
    t.instruments[0].volume_points = {{0, 64}, {4, 32}, {8, 16}};
    t.instruments[0].volume_type = 3;  // on, sustain
    t.instruments[0].volume_sustain = 1;
    t.instruments[0].fadeout = 0x100;  // 512 a tick once keyed off
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    t.cell(0, 3, 0) = Cell{97, 0, 0, 0, 0};
    Player p(t);
    const int32_t expected[] = {64, 56, 48, 40, 32, 32, 32, 32, 32,  // rows 0-2: down, hold
                                32, 28, 24, 20, 16, 16, 16};         // key off at row 3
    // The fadeout written as 0x100 is 512 after loading. It is first taken off on tick 9, the tick
    // with the key off itself, while the envelope still shows 32 there and moves on only from tick
    // 10.
    int32_t fade = 65536;
    for (size_t k = 0; k < sizeof expected / sizeof expected[0]; ++k) {
        p.tick();
        EXPECT_EQ(p.channel().env_volume, expected[k]) << "tick " << k;
        if (k >= 9) fade -= 512;
        EXPECT_EQ(p.channel().fadeout_volume, fade) << "tick " << k;
    }
    EXPECT_EQ(p.channel().env_done, 1);
}

TEST(Playback, EnvelopeLoopJumpsBack) {
    TestModule t = one_channel_module(16);
    t.instruments[0].volume_points = {{0, 0}, {2, 64}, {4, 0}, {10, 0}};
    t.instruments[0].volume_type = 5;  // on, loop
    t.instruments[0].volume_loop_start = 0;
    t.instruments[0].volume_loop_end = 2;
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    Player p(t);
    // The loop end is point 2 at tick 4 and has the same value as the start, so jumping back must
    // not repeat it: 0 is followed by 32, not by a second 0. Without the jump the last point would
    // keep the volume at 0.
    const int32_t expected[] = {0, 32, 64, 32, 0, 32, 64, 32, 0, 32};
    for (int32_t want : expected) {
        p.tick();
        EXPECT_EQ(p.channel().env_volume, want);
    }
}

TEST(Playback, OrderListLoopsToTheRestartPosition) {
    TestModule t = one_channel_module(2);
    t.speed = 1;
    t.patterns.resize(3, t.patterns[0]);
    t.patterns[2].rows = 3;
    t.orders = {0, 2, 1};
    t.restart = 1;
    Player p(t);
    // At speed 1 each tick is a row. Each pair is the place in the order list, not the pattern
    // number, and the row: position 1 plays pattern 2 with its 3 rows. After the last order,
    // playback goes on at 1, the restart position, and not at 0.
    const int32_t expected[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                                   {2, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    for (const auto& e : expected) {
        p.tick();
        EXPECT_EQ(p.module->order_position, e[0]);
        EXPECT_EQ(p.module->row, e[1]);
    }
}

TEST(Playback, VolumeColumn) {
    struct Case {
        uint8_t volume_byte;
        // The first value is taken after tick 0 and the second after tick 1, which separates a
        // change made once per row from one repeated on each tick.
        int32_t volume_after_row, volume_after_tick, panning_after_row, panning_after_tick;
    };
    // Sample volume 48, panning 128.
    const Case cases[] = {
        {0x10, 0, 0, 128, 128},   {0x50, 64, 64, 128, 128}, {0x55, 48, 48, 128, 128},
        {0x63, 45, 42, 128, 128}, {0x73, 51, 54, 128, 128}, {0x83, 45, 45, 128, 128},
        {0x93, 51, 51, 128, 128}, {0xC4, 48, 48, 64, 64},   {0xD4, 48, 48, 124, 120},
        {0xE4, 48, 48, 132, 136}, {0xA3, 48, 48, 128, 128},
    };
    // Up to 0x50 the byte sets the volume to itself minus 0x10; 0x55 is above the range and
    // changes nothing. 0x63 and 0x73 slide by 3 and already act on tick 0, unlike the slide
    // effect, while 0x83 and 0x93 act once. 0xC4 sets panning to 4 * 16 = 64, and 0xD4 and 0xE4
    // move it by 4 a tick.
    for (const Case& c : cases) {
        TestModule t = one_channel_module();
        t.cell(0, 0, 0) = Cell{C4, 1, c.volume_byte, 0, 0};
        Player p(t);
        p.tick();
        EXPECT_EQ(p.channel().volume, c.volume_after_row) << std::hex << int(c.volume_byte);
        EXPECT_EQ(p.channel().panning, c.panning_after_row) << std::hex << int(c.volume_byte);
        p.tick();
        EXPECT_EQ(p.channel().volume, c.volume_after_tick) << std::hex << int(c.volume_byte);
        EXPECT_EQ(p.channel().panning, c.panning_after_tick) << std::hex << int(c.volume_byte);
    }
}

TEST(Playback, PanningSlidesAreNotLimitedButTheVoiceIs) {
    TestModule t = one_channel_module(40);
    t.instruments[0].samples[0].panning = 250;
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    // Byte 2 is the volume column: 15 to the right on each tick. After nine ticks the channel
    // stands at 250 + 9 * 15 = 385, and only the value handed to the voice is cut to 255.
    for (uint32_t r = 0; r < 3; ++r) t.cell(0, r, 0)[2] = 0xEF;
    Player p(t);
    p.ticks(9);
    EXPECT_GT(p.channel().panning, 255);
    EXPECT_EQ(p.channel().voice->pan, 255);
}

TEST(Playback, VolumeColumnPortamentoChangesPitchWithoutRestart) {
    TestModule t = one_channel_module();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    t.cell(0, 1, 0) = Cell{E4, 0, 0xF2, 0, 0};
    Player p(t);
    p.ticks(3);
    MixChannel* voice = p.channel().voice;
    p.tick();
    EXPECT_EQ(p.channel().voice, voice);
    // The whole distance of 256 is covered on the row's first tick, although the speed stored from
    // 0xF2 is only 2 * 16 = 32. The voice stays the same, so the sample is not started again.
    EXPECT_EQ(p.channel().period, 4352);
    EXPECT_EQ(p.channel().porta_speed, 32);
}

TEST(Playback, MultiRetrigRestartsAndChangesVolume) {
    TestModule t = one_channel_module();
    // Six ticks a row leave room for two retrigs, on ticks 2 and 4: 48 is halved to 24 and then to
    // 12.
    t.speed = 6;
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0x1B, 0x72};  // halve the volume every 2 ticks
    Player p(t);
    p.tick();
    MixChannel* first = p.channel().voice;
    p.tick();  // tick 1: nothing
    EXPECT_EQ(p.channel().voice, first);
    p.tick();  // tick 2
    EXPECT_EQ(p.channel().volume, 24);
    EXPECT_NE(p.channel().voice, first);  // retriggered on the twin
    p.ticks(2);
    EXPECT_EQ(p.channel().volume, 12);
}

TEST(Playback, NotesWithoutAnInstrumentYetAreSilent) {
    TestModule t = one_channel_module();
    // Instrument 0 means the cell names none, and no earlier row has set one for this channel.
    t.cell(0, 0, 0) = Cell{C4, 0, 0, 0, 0};
    Player p(t);
    p.tick();
    EXPECT_EQ(p.channel().env_volume, 0);
    EXPECT_EQ(p.channel().voice->volume, 0);
}

TEST(Playback, MissingInstrumentPlaysTheEmptySample) {
    TestModule t = one_channel_module();
    t.cell(0, 0, 0) = Cell{C4, 9, 0, 0, 0};
    Player p(t);
    std::vector<float> out(2 * 100);
    // Needs real mixing: the tick gives the voice the empty sample, and it is the mixer that then
    // frees the voice and leaves the null checked below.
    render_frames(*p.music, *p.module, out.data(), 100);
    for (float x : out) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(p.channel().voice->sample, nullptr);
}

// Effects the player ignores change nothing: the render equals the render
// without them, to the sample.
TEST(Playback, IgnoredEffectsChangeNothing) {
    auto render = [](const TestModule& t) {
        Player p(t);
        std::vector<float> out(2 * 44100);
        // One second is 44100 / 2646, or about 16.7 rows, so the 16-row pattern is played in full
        // and its repeat begins.
        render_frames(*p.music, *p.module, out.data(), 44100);
        std::vector<int16_t> pcm(out.size());
        convert_to_pcm16(pcm.data(), out.data(), 44100);
        return pcm;
    };
    TestModule plain = one_channel_module(16);
    plain.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    plain.cell(0, 8, 0) = Cell{E4, 1, 0, 0, 0};
    const std::vector<int16_t> reference = render(plain);
    // Several of these would be plain to hear if obeyed: 0xF with 6 would double the length of a
    // row, and 0xB with 0 would jump in the order list. They stand in each row, also next to the
    // two notes.
    const uint8_t effects[][2] = {{0xF, 0x06},  {0x4, 0x48},  {0x1, 0x10},  {0x2, 0x10},
                                  {0x6, 0x02},  {0x7, 0x44},  {0x8, 0x20},  {0x9, 0x04},
                                  {0xB, 0x00},  {0xC, 0x10},  {0xD, 0x00},  {0xE, 0x61},
                                  {0xE, 0xD2},  {0x10, 0x10}, {0x11, 0x0F}, {0x15, 0x10},
                                  {0x19, 0x0F}, {0x1D, 0x11}, {0x21, 0x12}};
    for (const auto& e : effects) {
        TestModule t = plain;
        for (uint32_t r = 0; r < 16; ++r) {
            t.cell(0, r, 0)[3] = e[0];
            t.cell(0, r, 0)[4] = e[1];
        }
        // Compared inside EXPECT_TRUE so that a failure names the effect instead of printing
        // sample vectors.
        EXPECT_TRUE(render(t) == reference)
            << "effect " << std::hex << int(e[0]) << " " << int(e[1]);
    }
}

}  // namespace
