// The full player and its lenient loader on small modules written here: each
// FastTracker 2 rule that looks odd has its name (as in music/full_*.cpp) and
// a case, with the reference's behaviour (openmpt123 0.6.9) it follows. The
// fixtures of tests/xm_fixtures/ compare whole renders with the reference.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/memory.h"
#include "music/audio_seek.h"
#include "music/music.h"
#include "music_xm_writer.h"

namespace {

using xmtest::Cell;
using xmtest::TestInstrument;
using xmtest::TestModule;
using xmtest::TestSample;

constexpr uint8_t C4 = 49, KEY_OFF = 97;
constexpr uint8_t FX_EXTENDED = 0xE, FX_OFFSET = 0x9, FX_ENVELOPE = 21, FX_RETRIG = 27;

Module* load_full(const std::vector<uint8_t>& bytes, SongFailure* failure = nullptr) {
    offline_reset();
    platform_select(offline_backend());
    xmtest::served_song() = bytes;
    offline_set_resource_source(xmtest::serve_song);
    FileCallbacks callbacks = xmtest::song_callbacks();
    Module* m = load_song_for(callbacks, find_song_resource(120), PLAYER_FULL, failure);
    offline_set_resource_source(nullptr);
    return m;
}

// The test writer leaves the version field blank: 0x0104, as trackers write.
std::vector<uint8_t> xm_bytes(const TestModule& t) {
    std::vector<uint8_t> bytes = xmtest::write_xm(t);
    bytes[58] = 0x04;
    bytes[59] = 0x01;
    return bytes;
}

TestModule module_of(uint32_t rows = 16, uint16_t channels = 1) {
    TestModule t;
    t.channels = channels;
    t.speed = 6;
    t.patterns[0].rows = rows;
    TestInstrument in;
    TestSample s;
    s.pcm = xmtest::ramp_pcm(4000);
    s.type = 1;
    s.loop_length = 8000;
    s.volume = 40;
    in.samples.push_back(s);
    t.instruments.push_back(in);
    return t;
}

struct Full {
    Module* module = nullptr;
    MusicContext* music = alloc_array<MusicContext>(1);
    explicit Full(const TestModule& t) : Full(xm_bytes(t)) {}
    explicit Full(const std::vector<uint8_t>& bytes) {
        SongFailure failure = {};
        module = load_full(bytes, &failure);
        EXPECT_NE(module, nullptr) << failure.reason;
        mixer_init(music->mixer, OUTPUT_RATE);
        if (module) start_song(*music, *module);
    }
    ~Full() {
        release_module(module);
        release_array(music, 1);
    }
    FullChannel& channel(int k = 0) { return music->full.channels[k]; }
    const MixChannel& voice(int k = 0) { return music->mixer.voices[channel(k).voice]; }
    void ticks(int n) {
        for (int k = 0; k < n; ++k) module->tick_handler(*music, *module);
    }
    std::string notes() const { return module && module->load_notes ? module->load_notes : ""; }
};

TEST(FullPlayer, LoadsForTheFullPlayerOnly) {
    Full f(module_of());
    ASSERT_NE(f.module, nullptr);
    EXPECT_EQ(f.module->tick_handler, &full_play_tick);
    EXPECT_EQ(f.notes(), "");
    Module* show = xmtest::load_bytes(xmtest::write_xm(module_of()));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->tick_handler, &play_tick);
    release_module(show);
}

// Quirk tick_frames_truncated: 2.5 / BPM s in whole frames, the fraction
// dropped (openmpt123 0.6.9 plays 896 frames a tick at 123 BPM; FastTracker 2
// would carry the 0.34).
TEST(FullPlayer, TickFramesTruncated) {
    struct Case {
        uint16_t bpm;
        int32_t frames;
    } cases[] = {{125, 882}, {123, 896}, {133, 828}, {32, 3445}, {255, 432}};
    for (const Case& c : cases) {
        TestModule t = module_of();
        t.bpm = c.bpm;
        Full f(t);
        f.ticks(3);
        EXPECT_EQ(f.module->samples_per_tick, c.frames) << "BPM " << c.bpm;
    }
}

// Quirk arpeggio_counts_from_row_end: the ticks left in the row pick the
// note, so at speed 6 ticks 1..5 play y, x, 0, y, x.
TEST(FullPlayer, ArpeggioCountsFromRowEnd) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0x0, 0x37};
    Full f(t);
    const int32_t expected_semitones[6] = {0, 7, 3, 0, 7, 3};
    for (int tick = 0; tick < 6; ++tick) {
        f.ticks(1);
        EXPECT_EQ(f.channel().period - f.channel().out_period, 64 * expected_semitones[tick])
            << "tick " << tick;
    }
}

// Quirk vibrato_on_row_tick: on the first tick of a row that goes on with
// the vibrato, the offset of the vibrato's position plays without moving on:
// the same offset as the row's next tick.
TEST(FullPlayer, VibratoOnRowTick) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0x4, 0x6C};
    t.cell(0, 1, 0) = Cell{0, 0, 0, 0x4, 0x00};
    Full f(t);
    f.ticks(6);
    const uint8_t position = f.channel().vibrato_pos;
    f.ticks(1);   // row 1, tick 0
    const int32_t on_row_tick = f.channel().out_period - f.channel().period;
    EXPECT_EQ(f.channel().vibrato_pos, position);
    EXPECT_NE(on_row_tick, 0);
    f.ticks(1);
    EXPECT_EQ(f.channel().out_period - f.channel().period, on_row_tick);
}

// Quirk offset_past_end_is_silent: a 9xx past the end of the sample plays
// nothing rather than the sample from its start.
TEST(FullPlayer, OffsetPastEndIsSilent) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, FX_OFFSET, 0x08};   // 2048: inside 4000
    t.cell(0, 1, 0) = Cell{C4, 1, 0, FX_OFFSET, 0x20};   // 8192: past the end
    Full f(t);
    f.ticks(1);
    EXPECT_NE(f.voice().sample, nullptr);
    EXPECT_EQ(f.voice().position, 2048u);
    f.ticks(6);
    EXPECT_EQ(f.voice().sample, nullptr);
}

// Quirk instrument_without_note_resets: an instrument number alone gives
// the sample's volume back and restarts the envelopes, without a new note.
TEST(FullPlayer, InstrumentWithoutNoteResets) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0x20, 0, 0};   // volume 16
    t.cell(0, 1, 0) = Cell{0, 1, 0, 0, 0};
    Full f(t);
    f.ticks(6);
    EXPECT_EQ(f.channel().volume, 16);
    const int16_t voice = f.channel().voice;
    f.ticks(1);
    EXPECT_EQ(f.channel().volume, 40);
    EXPECT_EQ(f.channel().voice, voice);   // not restarted on the twin voice
}

TestModule enveloped(uint8_t type, uint8_t sustain, uint8_t loop_start, uint8_t loop_end) {
    TestModule t = module_of(32);
    TestInstrument& in = t.instruments[0];
    in.volume_points = {{0, 0}, {3, 64}, {8, 24}, {14, 56}, {30, 20}, {50, 0}};
    in.volume_type = type;
    in.volume_sustain = sustain;
    in.volume_loop_start = loop_start;
    in.volume_loop_end = loop_end;
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    t.cell(0, 4, 0) = Cell{KEY_OFF, 0, 0, 0, 0};
    return t;
}

// Quirk released_sustain_leaves_loop: after key off, a loop whose end is the
// sustain point is left and the envelope runs on to its end; a loop that
// ends elsewhere goes on looping.
TEST(FullPlayer, ReleasedSustainLeavesLoop) {
    {
        Full f(enveloped(7, 3, 1, 3));   // on, sustain at 3, loop 1..3
        f.ticks(24 + 40);                // key off at tick 24, then past tick 50
        EXPECT_EQ(f.channel().venv_value >> 16, 0);
        EXPECT_TRUE(f.channel().venv_done);
    }
    {
        Full f(enveloped(7, 2, 1, 3));   // sustain at 2, loop 1..3
        f.ticks(24 + 40);
        EXPECT_FALSE(f.channel().venv_done);
        EXPECT_LE(f.channel().venv_tick, 14);
    }
}

// Key off: without a volume envelope the note is silenced at once; with one
// it fades by the instrument's fadeout.
TEST(FullPlayer, KeyOffWithAndWithoutEnvelope) {
    {
        TestModule t = module_of();
        t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
        t.cell(0, 1, 0) = Cell{KEY_OFF, 0, 0, 0, 0};
        Full f(t);
        f.ticks(7);
        EXPECT_EQ(f.voice().volume, 0);
    }
    {
        TestModule t = enveloped(1, 0, 0, 0);
        t.instruments[0].fadeout = 1024;
        Full f(t);
        f.ticks(25);
        EXPECT_TRUE(f.channel().key_off);
        EXPECT_EQ(f.channel().fadeout_volume, 65536 - 2048);
    }
}

// Quirk lxx_panning_needs_volume_sustain: Lxx moves the panning envelope only
// when the volume envelope has its sustain flag.
TEST(FullPlayer, LxxPanningNeedsVolumeSustain) {
    for (uint8_t volume_type : {uint8_t(1), uint8_t(3)}) {
        TestModule t = enveloped(volume_type, 5, 0, 0);
        t.cell(0, 1, 0) = Cell{0, 0, 0, FX_ENVELOPE, 20};
        Full f(t);
        Instrument& in = f.module->instruments[0];
        in.panning_point_count = 2;
        in.panning_envelope[0] = {0, 0};
        in.panning_envelope[1] = {40, 64};
        in.panning_type = 1;
        f.ticks(7);
        EXPECT_EQ(f.channel().venv_tick, 21);
        EXPECT_EQ(f.channel().penv_tick, volume_type == 3 ? 21 : 7) << int(volume_type);
    }
}

// Quirk multi_retrig_counts_ticks: Rxy counts the note's ticks across rows,
// their first ticks too: at speed 6 a retrig every 4 ticks comes on ticks 4
// and 8 (row 1, tick 2); R03 in openmpt123 sounds every 60 ms at 125 BPM.
TEST(FullPlayer, MultiRetrigCountsTicks) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, FX_RETRIG, 0x04};
    t.cell(0, 1, 0) = Cell{0, 0, 0, FX_RETRIG, 0x00};
    Full f(t);
    std::vector<int> retriggered;
    int16_t voice = f.channel().voice;
    f.ticks(1);
    voice = f.channel().voice;
    for (int tick = 1; tick < 12; ++tick) {
        f.ticks(1);
        if (f.channel().voice != voice) retriggered.push_back(tick);
        voice = f.channel().voice;
    }
    EXPECT_EQ(retriggered, (std::vector<int>{4, 8}));
}

// Quirk retrig_volume_column_wins: on a row whose volume column sets the
// volume, each retrig takes that volume instead of changing it (R63 there
// keeps 40 where 2/3 would give 26).
TEST(FullPlayer, RetrigVolumeColumnWins) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0x10 + 40, FX_RETRIG, 0x63};
    t.cell(0, 1, 0) = Cell{0, 0, 0, FX_RETRIG, 0x63};
    Full f(t);
    f.ticks(6);
    EXPECT_EQ(f.channel().volume, 40);
    f.ticks(1);   // row 1, tick 0: the sixth tick of the note, without a volume column
    EXPECT_EQ(f.channel().volume, 40 * 2 / 3);
}

// Quirk tremor_holds_on_row_tick: a tremor that has the note off keeps it
// off through the next row's first tick, which it does not count. T21 at
// speed 6: on for ticks 0..3, off for 4, 5 and 6 (row 1, tick 0), on at 7.
TEST(FullPlayer, TremorHoldsOnRowTick) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 29, 0x21};
    t.cell(0, 1, 0) = Cell{0, 0, 0, 29, 0x00};
    Full f(t);
    std::vector<int> silent;
    for (int tick = 0; tick < 9; ++tick) {
        f.ticks(1);
        if (f.channel().out_volume == 0) silent.push_back(tick);
    }
    EXPECT_EQ(silent, (std::vector<int>{4, 5, 6}));
}

// Quirk glissando_rounds_down: a slide up by half a semitone a tick shows
// the semitone at or below the pitch: C-4 on tick 1, C#4 from tick 2.
TEST(FullPlayer, GlissandoRoundsDown) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, FX_EXTENDED, 0x31};
    t.cell(0, 1, 0) = Cell{C4 + 12, 0, 0, 0x3, 0x08};
    Full f(t);
    f.ticks(6 + 2);
    EXPECT_EQ(f.channel().period, 4608 - 32);
    EXPECT_EQ(f.channel().out_period, 4608);
    f.ticks(1);
    EXPECT_EQ(f.channel().out_period, 4608 - 64);
}

// Quirk volume_glides_over_tick: a volume that changes while the note sounds
// glides over the whole tick; a note that starts, or goes silent, changes
// over FastTracker 2's 5 ms ramp (quirk silence_edges_ramp_5ms, below). The
// mixer takes a voice's own ramp length.
TEST(FullPlayer, VolumeGlidesOverTick) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0xA, 0x04};   // slide down 4 a tick
    t.cell(0, 1, 0) = Cell{0, 0, 0, 0xC, 0x00};   // C00: silent
    Full f(t);
    f.ticks(1);
    EXPECT_EQ(f.voice().ramp_length, 220);
    f.ticks(1);
    EXPECT_EQ(f.channel().volume, 36);
    EXPECT_EQ(f.voice().ramp_length, 882);
    f.ticks(5);
    EXPECT_EQ(f.voice().volume, 0);
    EXPECT_EQ(f.voice().ramp_length, 220);

    MixerContext* mixer = alloc_array<MixerContext>(1);
    mixer_init(*mixer, OUTPUT_RATE);
    static const int16_t data[1000 + 8] = {};
    static Sample sample = {};
    sample.data = const_cast<int16_t*>(data);
    sample.length = sample.loop_length = 1000;
    sample.loop_mode = LOOP_FORWARD;
    MixChannel& v = mixer->voices[0];
    v.sample = &sample;
    v.step = 1;
    v.volume = v.gain_left = v.gain_right = 100;
    v.ramp_length = 300;
    std::vector<float> out(2 * 10);
    mix_voices(*mixer, out.data(), 10);
    EXPECT_EQ(v.ramp_frames_left, 290);
    v.ramp_length = 0;
    v.gain_left = v.gain_right = 50;
    mix_voices(*mixer, out.data(), 10);
    EXPECT_EQ(v.ramp_frames_left, mixer->ramp_frames - 10);
    release_array(mixer, 1);
}

// Quirk silence_edges_ramp_5ms: where a note starts, goes silent or sounds
// again, the reference ramps over 5 ms (220 frames at 44.1 kHz), FastTracker
// 2's ramp, and not over the mixer's 128 frames: measured on a tremor's edges
// (T13: the gain falls from full to nothing in 220 frames, and rises so).
// While the note sounds the volume glides over the tick (882 frames at 125
// BPM). T21 at speed 6: on for ticks 0..3, off for 4..6, on again at 7.
TEST(FullPlayer, SilenceEdgesRamp5ms) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 29, 0x21};
    t.cell(0, 1, 0) = Cell{0, 0, 0, 29, 0x00};
    Full f(t);
    std::vector<int> lengths;
    for (int tick = 0; tick < 9; ++tick) {
        f.ticks(1);
        lengths.push_back(f.voice().ramp_length);
    }
    EXPECT_EQ(lengths, (std::vector<int>{220, 882, 882, 882, 220, 220, 220, 220, 882}));
}

// Quirk milkytracker_pans_linearly: the reference pans a module that
// MilkyTracker wrote (the header's tracker name) linearly, any other XM with
// FastTracker 2's square-root law. 8xx 40 at volume 40 (voice volume 80,
// 59.8 of 255 at full, gains in 1/65280): linear 3/4 and 1/4, square root
// 0.87 and 0.5.
TEST(FullPlayer, MilkyTrackerPansLinearly) {
    struct Case {
        const char* tracker;
        int32_t left, right;
    };
    const Case cases[] = {{"FastTracker v2.00   ", 13250, 7650},
                          {"MilkyTracker        ", 11475, 3825}};
    for (const Case& k : cases) {
        TestModule t = module_of();
        t.cell(0, 0, 0) = Cell{C4, 1, 0, 0x8, 0x40};
        std::vector<uint8_t> bytes = xm_bytes(t);
        std::memcpy(bytes.data() + 38, k.tracker, 20);
        Full f(bytes);
        f.ticks(1);
        EXPECT_EQ(f.voice().gain_left, k.left) << k.tracker;
        EXPECT_EQ(f.voice().gain_right, k.right) << k.tracker;
    }
}

// Quirk quiet_notes_keep_their_level: the full player's gains have 8 bits
// more than the show's, so a note at volume 1 under global volume 1 (voice
// volume 0.03 of 128, which rounds to 0) still sounds, as in the reference:
// 128 / 4096 * 256 = 8 fine steps, gain 8 * 0.747 * 0.71 = 4 of 65280.
// Mixed, a gain g << 8 in the finer unit gives the very samples of g in the
// show's unit, steady and ramping.
TEST(FullPlayer, QuietNotesKeepTheirLevel) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0x11, 0x10, 0x01};   // volume 1, G01
    Full f(t);
    f.ticks(1);
    EXPECT_EQ(f.voice().volume, 0);
    EXPECT_EQ(f.voice().gain_bits, 8);
    EXPECT_EQ(f.voice().gain_left, 4);
    EXPECT_EQ(f.voice().gain_right, 4);

    static int16_t data[1000 + 8];
    for (int k = 0; k < 1000 + 8; ++k) data[k] = int16_t((k * 7919) % 30000 - 15000);
    static Sample sample = {};
    sample.data = data;
    sample.length = sample.loop_length = 1000;
    sample.loop_mode = LOOP_FORWARD;
    std::vector<float> out[2];
    for (int bits = 0; bits <= 8; bits += 8) {
        MixerContext* mixer = alloc_array<MixerContext>(1);
        mixer_init(*mixer, OUTPUT_RATE);
        MixChannel& v = mixer->voices[0];
        v.sample = &sample;
        v.step = 1;
        v.step_fraction = 0x5A5A5A5A;
        v.gain_bits = bits;
        std::vector<float>& o = out[bits / 8];
        o.assign(2 * 600, 0.0f);
        const int32_t gains[][2] = {{77, 13}, {77, 13}, {0, 90}, {41, 41}};
        for (int k = 0; k < 4; ++k) {
            v.gain_left = gains[k][0] << bits;
            v.gain_right = gains[k][1] << bits;
            v.ramp_length = k == 3 ? 100 : 0;
            mix_voices(*mixer, o.data() + 2 * 150 * k, 150);
        }
        release_array(mixer, 1);
    }
    EXPECT_EQ(out[0], out[1]);
}

// Song positions: jumps, breaks, pattern loops and delays as the song's rows
// and ticks; song_duration counts them to the first row that comes round.
struct DurationCase {
    const char* what;
    std::vector<std::pair<uint32_t, Cell>> row_cells;   // pattern 0, channel 0
    uint64_t ticks;
};

TEST(FullPlayer, SongDurationCountsJumpsLoopsAndDelays) {
    const DurationCase cases[] = {
        {"16 rows at speed 6", {}, 16 * 6},
        {"F03 from row 0", {{0, Cell{0, 0, 0, 0xF, 0x03}}}, 16 * 3},
        {"D00 on row 3 ends the one order", {{3, Cell{0, 0, 0, 0xD, 0x00}}}, 4 * 6},
        {"B00 on row 7 goes back to row 0", {{7, Cell{0, 0, 0, 0xB, 0x00}}}, 8 * 6},
        {"E60 on row 2, E62 on row 5: rows 2..5 three times",
         {{2, Cell{0, 0, 0, FX_EXTENDED, 0x60}}, {5, Cell{0, 0, 0, FX_EXTENDED, 0x62}}},
         (16 + 2 * 4) * 6},
        {"EE2 on row 1: the row three times", {{1, Cell{0, 0, 0, FX_EXTENDED, 0xE2}}},
         (16 + 2) * 6},
        {"ED3 delays the note, not the row", {{1, Cell{C4, 1, 0, FX_EXTENDED, 0xD3}}}, 16 * 6},
    };
    for (const DurationCase& c : cases) {
        TestModule t = module_of();
        for (const auto& rc : c.row_cells) t.cell(0, rc.first, 0) = rc.second;
        Full f(t);
        const SongDuration d = song_duration(*f.module, 1000000);
        EXPECT_TRUE(d.loops) << c.what;
        EXPECT_EQ(d.frames, c.ticks * 882) << c.what;
    }
}

TEST(FullPlayer, NoteDelayAndCut) {
    TestModule t = module_of();
    t.cell(0, 0, 0) = Cell{C4, 1, 0, FX_EXTENDED, 0xD2};
    t.cell(0, 1, 0) = Cell{0, 0, 0, FX_EXTENDED, 0xC3};
    Full f(t);
    f.ticks(2);
    EXPECT_EQ(f.voice().sample, nullptr);
    f.ticks(1);
    EXPECT_NE(f.voice().sample, nullptr);
    f.ticks(3 + 3);
    EXPECT_EQ(f.channel().volume, 40);
    f.ticks(1);
    EXPECT_EQ(f.channel().volume, 0);
}

// The seek snapshots play the full player as they play the show's: a place
// restored from a snapshot gives the samples of a render from the start.
TEST(FullPlayer, SeekSnapshotsRestoreThePlace) {
    TestModule t = module_of(64);
    for (uint32_t r = 0; r < 64; r += 4) t.cell(0, r, 0) = Cell{uint8_t(C4 + r % 12), 1, 0, 0x4, 0x48};
    Full f(t);
    const uint32_t block_frames = audio_block_frames(OUTPUT_RATE);
    const uint32_t block = 73;
    std::vector<float> straight(2 * size_t(block_frames));
    for (uint32_t b = 0; b <= block; ++b)
        render_frames(*f.music, *f.module, straight.data(), int32_t(block_frames));

    Full g(t);
    SongSnapshots snapshots = {};
    build_song_snapshots(snapshots, *g.module, OUTPUT_RATE, block_frames, 100);
    restore_song_position(snapshots, block, *g.module, *g.music);
    std::vector<float> restored(2 * size_t(block_frames));
    render_frames(*g.music, *g.module, restored.data(), int32_t(block_frames));
    release_song_snapshots(snapshots);
    EXPECT_EQ(0, std::memcmp(straight.data(), restored.data(), straight.size() * sizeof(float)));
}

// ---- The lenient loader ------------------------------------------------------

TEST(LenientLoader, InstrumentWithMoreThan16Samples) {
    TestModule t = module_of();
    TestSample s = t.instruments[0].samples[0];
    t.instruments[0].samples.assign(20, s);
    t.instruments[0].keymap_value = 18;
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    SongFailure failure = {};
    EXPECT_EQ(xmtest::load_bytes(xmtest::write_xm(t), &failure), nullptr);   // the show's refuses
    Full f(t);
    ASSERT_NE(f.module, nullptr);
    EXPECT_EQ(f.module->instruments[0].sample_count, 16u);
    EXPECT_EQ(f.module->instruments[0].more_count, 4u);
    EXPECT_EQ(f.notes(), "instrument 1: 20 samples, more than 16\n");
    f.ticks(1);
    EXPECT_EQ(f.voice().sample, f.module->instruments[0].more_samples[2]);
}

TEST(LenientLoader, FileCutShortPlaysWhatItHolds) {
    TestModule t = module_of();
    t.instruments.push_back(t.instruments[0]);
    std::vector<uint8_t> bytes = xm_bytes(t);
    struct Case {
        size_t cut_from_end;
        const char* note;
    } cases[] = {
        {100, "instrument 2, sample 1: data cut short (7900 of 8000 bytes)\n"},
        {8000 + 40 + 200, "instrument 2: header cut short; 1 instruments loaded\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.end() - long(c.cut_from_end));
        Full f(cut);
        ASSERT_NE(f.module, nullptr);
        EXPECT_EQ(f.notes(), c.note);
        EXPECT_EQ(f.module->instrument_count, 2);
    }
}

TEST(LenientLoader, ShortPatternDataLeavesTheRestEmpty) {
    TestModule t = module_of(16);
    for (uint32_t r = 0; r < 16; ++r) t.cell(0, r, 0) = Cell{C4, 1, 0, 0, 0};
    std::vector<uint8_t> bytes = xm_bytes(t);
    // The packed size of pattern 0 (at 60 + 276 + 7) halved: 8 of 16 rows.
    const size_t at = 60 + 276 + 7;
    const uint16_t size = uint16_t(bytes[at] | (bytes[at + 1] << 8));
    bytes[at] = uint8_t(size / 2);
    bytes[at + 1] = 0;
    bytes.erase(bytes.begin() + long(60 + 276 + 9 + size / 2), bytes.begin() + long(60 + 276 + 9 + size));
    Full f(bytes);
    ASSERT_NE(f.module, nullptr);
    EXPECT_EQ(f.notes(), "pattern 0: data of 24 bytes ends at row 8 of 16; the rest is empty\n");
    EXPECT_EQ(f.module->patterns[0].cells[7 * 5], C4);
    EXPECT_EQ(f.module->patterns[0].cells[8 * 5], 0);
}

TEST(LenientLoader, OldLayoutsAndOddHeaderSizes) {
    TestModule t = module_of(16);
    t.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    t.header_size = 300;   // 24 bytes more than the order table needs
    Full odd(t);
    ASSERT_NE(odd.module, nullptr);
    EXPECT_EQ(odd.notes(), "header size 300\n");
    EXPECT_EQ(odd.module->patterns[0].cells[0], C4);

    // 0x0103: instruments before the patterns.
    TestModule old = module_of(16);
    old.cell(0, 0, 0) = Cell{C4, 1, 0, 0, 0};
    std::vector<uint8_t> bytes = xm_bytes(old);
    const size_t patterns_at = 60 + 276;
    const size_t pattern_bytes = 9 + (bytes[patterns_at + 7] | (bytes[patterns_at + 8] << 8));
    std::vector<uint8_t> swapped(bytes.begin(), bytes.begin() + long(patterns_at));
    swapped.insert(swapped.end(), bytes.begin() + long(patterns_at + pattern_bytes), bytes.end());
    swapped.insert(swapped.end(), bytes.begin() + long(patterns_at),
                   bytes.begin() + long(patterns_at + pattern_bytes));
    swapped[58] = 0x03;
    swapped[59] = 0x01;
    Full v103(swapped);
    ASSERT_NE(v103.module, nullptr);
    EXPECT_EQ(v103.notes(), "version 0x0103 layout\n");
    EXPECT_EQ(v103.module->patterns[0].cells[0], C4);
    EXPECT_EQ(v103.module->instruments[0].sample_count, 1u);
}

TEST(LenientLoader, RefusesOnlyWhatIsNoModule) {
    SongFailure failure = {};
    EXPECT_EQ(load_full(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, &failure), nullptr);
    EXPECT_STREQ(failure.reason, "not an XM module");
    std::vector<uint8_t> header_only = xm_bytes(module_of());
    header_only.resize(17);
    Full f(header_only);
    ASSERT_NE(f.module, nullptr);
    EXPECT_NE(f.notes().find("module header cut short"), std::string::npos);
    f.ticks(20);   // plays (silence) without reading outside what it holds
}

}  // namespace
