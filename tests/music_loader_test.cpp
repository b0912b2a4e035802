// The XM loader: small modules written here, the five real modules of
// ../shared/xm, and hostile copies of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/memory.h"
#include "music/music.h"
#include "music_xm_writer.h"

namespace {

using xmtest::Cell;
using xmtest::TestInstrument;
using xmtest::TestModule;
using xmtest::TestPattern;
using xmtest::TestSample;

// Cells lie row after row, five bytes each, so channel_count sets the stride: in a two-channel
// module, row 3, channel 1 starts at byte (3 * 2 + 1) * 5 = 35. Nothing is range-checked here; the
// caller keeps row and channel inside the pattern.
const uint8_t* cell_of(const Module& m, int32_t pattern, uint32_t row, uint32_t channel) {
    return m.patterns[pattern].cells + (size_t(row) * size_t(m.channel_count) + channel) * 5;
}

// The good module that many tests here change in one place. Its sample has 50 values of 16 bits,
// so 100 bytes of data end the file, and byte counts expected in the refusal messages below follow
// from that. Changing this module means working those out again.
TestModule one_instrument_module() {
    TestModule m;
    TestInstrument in;
    TestSample s;
    s.pcm = xmtest::ramp_pcm(50);
    in.samples.push_back(s);
    m.instruments.push_back(in);
    return m;
}

TEST(XmLoader, ReadsHeaderAndOrderTable) {
    TestModule t = one_instrument_module();
    t.orders = {0, 0, 0};
    t.restart = 2;
    t.speed = 6;
    t.bpm = 140;
    t.flags = 0;
    Module* m = xmtest::load_bytes(xmtest::write_xm(t));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->song_length, 3);
    EXPECT_EQ(m->restart_position, 2);
    EXPECT_EQ(m->channel_count, 2);
    EXPECT_EQ(m->default_speed, 6);
    EXPECT_EQ(m->default_bpm, 140);
    EXPECT_EQ(m->flags, 0);
    EXPECT_EQ(m->instrument_count, 1);
    EXPECT_EQ(m->initial_global_volume, 64);
    EXPECT_EQ(m->tick_handler, &play_tick);
    release_module(m);
}

TEST(XmLoader, DecodesPackedAndFullCells) {
    for (bool full : {false, true}) {
        TestModule t = one_instrument_module();
        t.patterns[0].rows = 4;
        t.patterns[0].full_cells = full;
        t.cell(0, 0, 0) = Cell{49, 1, 0x40, 0x0A, 0x12};
        t.cell(0, 0, 1) = Cell{0, 0, 0, 0, 0};    // 0x80: one byte
        t.cell(0, 1, 0) = Cell{97, 0, 0, 0, 0};   // key off
        t.cell(0, 1, 1) = Cell{0, 200, 0, 3, 0};  // instrument above 128
        t.cell(0, 2, 0) = Cell{0, 0, 0x25, 0, 0};
        t.cell(0, 3, 1) = Cell{96, 128, 0, 0x1B, 0x31};
        Module* m = xmtest::load_bytes(xmtest::write_xm(t));
        ASSERT_NE(m, nullptr) << "full " << full;
        // Loaded cells differ from stored ones in two places: key off, stored as 97, becomes 0xFF,
        // and instrument 200 becomes 0 while its effect 3 stays. Note 96 and instrument 128 are
        // the last values below those limits and come through as they are.
        const Cell expected[4][2] = {
            {Cell{49, 1, 0x40, 0x0A, 0x12}, Cell{}},
            {Cell{0xFF, 0, 0, 0, 0}, Cell{0, 0, 0, 3, 0}},
            {Cell{0, 0, 0x25, 0, 0}, Cell{}},
            {Cell{}, Cell{96, 128, 0, 0x1B, 0x31}},
        };
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t c = 0; c < 2; ++c)
                for (int k = 0; k < 5; ++k)
                    EXPECT_EQ(cell_of(*m, 0, r, c)[k], expected[r][c][size_t(k)])
                        << "full " << full << " row " << r << " channel " << c << " byte " << k;
        release_module(m);
    }
}

TEST(XmLoader, PackedEmptyCellTakesOneByte) {
    TestModule t = one_instrument_module();
    t.patterns[0].rows = 64;
    std::vector<uint8_t> bytes = xmtest::write_xm(t);
    // 64 rows x 2 channels of 0x80: the packed size field says 128.
    size_t pattern_header = 60 + 276;
    // The size is a little-endian 16-bit field at bytes 7 and 8 of the pattern header, which
    // follows the 60 + 276 bytes of file header. This checks the writer, so that the load below
    // really meets one-byte cells.
    EXPECT_EQ(bytes[pattern_header + 7] | (bytes[pattern_header + 8] << 8), 128);
    Module* m = xmtest::load_bytes(bytes);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->patterns[0].row_count, 64u);
    EXPECT_EQ(m->instruments[0].samples[0]->length, 50u);  // read from the right place
    release_module(m);
}

TEST(XmLoader, OrderEntriesBeyondStoredPatternsGetEmptySlots) {
    TestModule t = one_instrument_module();
    t.patterns.assign(36, TestPattern());
    // Entry 40 is the highest, so 41 slots are needed although 36 patterns are stored. Slots 36 to
    // 40 have to be made up as 64 empty rows, or order entry 40 would have no cells to play.
    t.orders = {0, 5, 40, 35};
    Module* m = xmtest::load_bytes(xmtest::write_xm(t));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->used_pattern_count, 41);
    EXPECT_EQ(m->pattern_slot_count, 41);
    for (int32_t i = 36; i <= 40; ++i) {
        EXPECT_EQ(m->patterns[i].row_count, 64u);
        for (size_t b = 0; b < 64 * 2 * 5; ++b) ASSERT_EQ(m->patterns[i].cells[b], 0) << i;
    }
    release_module(m);
}

TEST(XmLoader, OnlyTheSongLengthCountsForUsedPatterns) {
    TestModule t = one_instrument_module();
    t.patterns.assign(2, TestPattern());
    t.orders = {1, 0, 9};
    t.song_length = 2;
    Module* m = xmtest::load_bytes(xmtest::write_xm(t));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->used_pattern_count, 2);
    EXPECT_EQ(m->pattern_slot_count, 2);
    release_module(m);
}

TEST(XmLoader, EmptyStoredPatternKeepsItsRows) {
    TestModule t = one_instrument_module();
    t.patterns[0].rows = 32;
    t.patterns[0].stored_empty = true;
    Module* m = xmtest::load_bytes(xmtest::write_xm(t));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->patterns[0].row_count, 32u);
    // The sample comes after the pattern in the file, so its right length shows that the reader
    // went on from the right byte.
    EXPECT_EQ(m->instruments[0].samples[0]->length, 50u);
    release_module(m);
}

TEST(XmLoader, SixteenAndEightBitSamplesAreDeltaDecoded) {
    TestModule t;
    TestInstrument in;
    TestSample s16;
    // From -1000 to 32767 the difference is 33767, which wraps to -31769; from 32767 to -32768 it
    // is -65535, which wraps to 1. The decoder's running sum has to wrap in the same way to get
    // back to the values.
    s16.pcm = {0, 1000, -1000, 32767, -32768, 5};  // deltas wrap in 16 bits
    TestSample s8;
    s8.sixteen_bit = false;
    // 8-bit values are given as multiples of 256 because they load as the high byte of a 16-bit
    // sample: 127 becomes 32512. The step from 127 to -128 is -255, which wraps to 1 in 8 bits.
    s8.pcm = {0, 127 * 256, -128 * 256, 256, -256, 0, 100 * 256};
    in.samples = {s16, s8};
    t.instruments.push_back(in);
    Module* m = xmtest::load_bytes(xmtest::write_xm(t));
    ASSERT_NE(m, nullptr);
    const Instrument& ins = m->instruments[0];
    ASSERT_EQ(ins.sample_count, 2u);
    for (int k = 0; k < 2; ++k) {
        const Sample& s = *ins.samples[k];
        const TestSample& want = in.samples[size_t(k)];
        ASSERT_EQ(s.length, want.pcm.size());
        EXPECT_EQ(s.bits, 16);
        EXPECT_EQ(s.loop_mode, LOOP_NONE);
        EXPECT_EQ(s.loop_start, 0u);
        EXPECT_EQ(s.loop_length, s.length);
        for (size_t i = 0; i < want.pcm.size(); ++i)
            EXPECT_EQ(s.data[i], want.pcm[i]) << k << " " << i;
        for (size_t i = s.length; i < s.length + 8; ++i)
            EXPECT_EQ(s.data[i], 0);  // no loop: no guard
    }
    for (int k = 2; k < 16; ++k) EXPECT_EQ(ins.samples[k], &EMPTY_SAMPLE);
    release_module(m);
}

TEST(XmLoader, LoopsBecomeSamplesWithGuards) {
    struct Case {
        const char* name;
        bool sixteen;
        uint8_t type;
        // The 16-bit cases halve the stored numbers: 196 bytes become 98 samples. In the cut case
        // 40 and 200 bytes become start 20 and length 100, and the length is then cut to 50 - 20 =
        // 30.
        uint32_t count, loop_start, loop_length;  // stored: bytes
        uint8_t mode;
        uint32_t length, start, looped;  // loaded: samples
    };
    const Case cases[] = {
        {"16-bit forward 200 bytes", true, 1, 100, 0, 196, LOOP_FORWARD, 100, 0, 98},
        {"16-bit loop length 0", true, 1, 100, 40, 0, LOOP_NONE, 100, 0, 100},
        {"8-bit ping-pong", false, 2, 60, 10, 30, LOOP_PING_PONG, 60, 10, 30},
        {"both bits: ping-pong", false, 3, 60, 10, 30, LOOP_PING_PONG, 60, 10, 30},
        {"loop past the end is cut", true, 1, 50, 40, 200, LOOP_FORWARD, 50, 20, 30},
        {"loop start past the end: no loop", false, 1, 50, 80, 10, LOOP_NONE, 50, 0, 50},
    };
    for (const Case& c : cases) {
        TestModule t;
        TestInstrument in;
        TestSample s;
        s.sixteen_bit = c.sixteen;
        s.type = c.type;
        s.loop_start = c.loop_start;
        s.loop_length = c.loop_length;
        s.pcm.resize(c.count);
        // Multiples of 256 survive 8-bit storage, and neighbours differ, so a guard copied from
        // the wrong place shows. In the first case value 98 starts as 36 * 256 = 9216 and must be
        // overwritten with value 0, which is -50 * 256 = -12800.
        for (uint32_t k = 0; k < c.count; ++k)
            s.pcm[k] = int16_t((int32_t(k) * 7 % 100 - 50) * 256);
        in.samples.push_back(s);
        t.instruments.push_back(in);
        Module* m = xmtest::load_bytes(xmtest::write_xm(t));
        ASSERT_NE(m, nullptr) << c.name;
        const Sample& got = *m->instruments[0].samples[0];
        EXPECT_EQ(got.length, c.length) << c.name;
        EXPECT_EQ(got.loop_mode, c.mode) << c.name;
        EXPECT_EQ(got.loop_start, c.start) << c.name;
        EXPECT_EQ(got.loop_length, c.looped) << c.name;
        uint32_t end = got.loop_start + got.loop_length;
        // Interpolation at the last looped value also reads the one at the loop end. A forward
        // loop goes on at its start, so the first looped value is repeated there; ping-pong turns
        // round, so the last one is; without a loop it is the zero after the data.
        int16_t guard = c.mode == LOOP_FORWARD     ? got.data[got.loop_start]
                        : c.mode == LOOP_PING_PONG ? got.data[end - 1]
                                                   : int16_t(0);
        EXPECT_EQ(got.data[end], guard) << c.name;
        release_module(m);
    }
}

TEST(XmLoader, InstrumentFieldsAndEmptyInstruments) {
    TestModule t;
    TestInstrument empty;  // no samples, short header as FT2 writes it
    // The next instrument has to be found from this header's own size. A reader that always
    // stepped over a full 263-byte header would misread the two instruments that follow.
    empty.header_size = 29;
    TestInstrument in;
    TestSample s;
    s.pcm = xmtest::ramp_pcm(10);
    s.volume = 40;
    s.finetune = -16;
    s.panning = 200;
    s.relative_note = -12;
    in.samples.push_back(s);
    in.volume_points = {{0, 64}, {10, 0}};
    in.volume_type = 1;
    in.fadeout = 0x123;
    in.keymap_value = 0;
    TestInstrument one_point = in;
    one_point.volume_points = {{0, 64}};
    t.instruments = {empty, in, one_point};
    Module* m = xmtest::load_bytes(xmtest::write_xm(t));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->instrument_count, 3);
    EXPECT_EQ(m->instruments[0].sample_count, 0u);
    for (const Sample* p : m->instruments[0].samples) EXPECT_EQ(p, &EMPTY_SAMPLE);
    const Instrument& b = m->instruments[1];
    // The stored fadeout is doubled on load: 0x123 * 2 = 0x246.
    EXPECT_EQ(b.fadeout, 0x246);
    EXPECT_EQ(b.volume_point_count, 2);
    EXPECT_EQ(b.volume_type, 1);
    EXPECT_EQ(b.volume_envelope[1].x, 10);
    const Sample& bs = *b.samples[0];
    EXPECT_EQ(bs.volume, 40);
    EXPECT_EQ(bs.finetune, -16);
    EXPECT_EQ(bs.panning, 200);
    EXPECT_EQ(bs.relative_note, -12);
    EXPECT_EQ(m->instruments[2].volume_type, 0);  // fewer than 2 points: off
    release_module(m);
}

// Files that must be refused, each by one change to a good module.
TEST(XmLoader, RefusesWhatDoesNotFit) {
    struct Case {
        const char* name;
        const char* reason;  // the loader's, or null where any reason will do
        void (*change)(TestModule&);
        void (*patch)(std::vector<uint8_t>&) = nullptr;  // on the written bytes
    };
    const auto none = [](TestModule&) {};
    // The byte counts in the reasons come from the layout of the written file: 60 + 276 bytes of
    // file header, 9 + 128 of pattern, 263 of instrument header, 40 of sample header and 100 of
    // sample data make 876.
    const Case cases[] = {
        {"signature", "not an XM module", none, [](std::vector<uint8_t>& b) { b[3] = 'X'; }},
        {"no channels", "channel count 0 is out of range 1..32", [](TestModule& t) { t.channels = 0; }},
        {"33 channels", "channel count 33 is out of range 1..32", [](TestModule& t) { t.channels = 33; }},
        {"song length 0", "song length 0 is out of range 1..256", [](TestModule& t) { t.song_length = 0; }},
        {"song length 257", "song length 257 is out of range 1..256",
         [](TestModule& t) { t.song_length = 257; }},
        {"300 patterns declared", "pattern count 300 is out of range 0..256",
         [](TestModule& t) { t.pattern_count = 300; }},
        {"pattern count past the data", nullptr, [](TestModule& t) { t.pattern_count = 40; }},
        {"129 instruments", "instrument count 129 is out of range 0..128",
         [](TestModule& t) { t.instrument_count = 129; }},
        {"instrument count past the data", "instrument 2: header cut short",
         [](TestModule& t) { t.instrument_count = 5; }},
        {"speed 0", "speed 0 is out of range 1..32767", [](TestModule& t) { t.speed = 0; }},
        // Stored as signed 16 bits: 65535 once read as -1 and was refused as "speed 0".
        {"speed 65535", "speed 65535 is out of range 1..32767",
         [](TestModule& t) { t.speed = 65535; }},
        {"BPM 0", "BPM 0 is out of range 1..32767", [](TestModule& t) { t.bpm = 0; }},
        {"BPM 32768", "BPM 32768 is out of range 1..32767", [](TestModule& t) { t.bpm = 32768; }},
        {"65535 channels", "channel count 65535 is out of range 1..32",
         [](TestModule& t) { t.channels = 65535; }},
        {"header size past the end", "header size 2130706708 goes past the end of the file (876 bytes)", none,
         [](std::vector<uint8_t>& b) { b[63] = 0x7F; }},
        {"pattern of 0 rows", "pattern 0: row count 0 is out of range 1..256",
         [](TestModule& t) { t.patterns[0].rows = 0; }},
        {"pattern of 300 rows", "pattern 0: row count 300 is out of range 1..256",
         [](TestModule& t) { t.patterns[0].rows = 300; }},
        {"17 samples", "instrument 1: sample count 17 is out of range 0..16",
         [](TestModule& t) { t.instruments[0].sample_count = 17; }},
        {"instrument header past the end",
         "instrument 1: header size 1073742087 goes past the end of the file (403 bytes left)", none,
         [](std::vector<uint8_t>& b) {
             // This is byte 473, which leaves 876 - 473 = 403 bytes. Byte at + 3 is the top byte
             // of the little-endian header size, so 0x40 turns 263 (0x107) into 0x40000107 =
             // 1073742087. The file header case above does the same to 276 with 0x7F.
             size_t at = 60 + 276 + 9 + 128;  // the instrument after one 64-row pattern
             b[at + 3] = 0x40;
         }},
        {"sample of 2 GB",
         "instrument 1: sample data of 2147483648 bytes goes past the end of the file (100 bytes "
         "left)",
         [](TestModule& t) { t.instruments[0].samples[0].stored_length = 0x80000000ll; }},
        {"sample longer than the file",
         "instrument 1: sample data of 102 bytes goes past the end of the file (100 bytes left)",
         [](TestModule& t) { t.instruments[0].samples[0].stored_length = 102; }},
    };
    for (const Case& c : cases) {
        TestModule t = one_instrument_module();
        c.change(t);
        std::vector<uint8_t> bytes = xmtest::write_xm(t);
        if (c.patch) c.patch(bytes);
        // Cleared first, so a first character other than 0 proves that the loader wrote a reason,
        // also in the case that accepts any text.
        SongFailure failure = {};
        Module* m = xmtest::load_bytes(bytes, &failure);
        EXPECT_EQ(m, nullptr) << c.name;
        EXPECT_NE(failure.reason[0], 0) << c.name;
        if (c.reason) {
            EXPECT_STREQ(failure.reason, c.reason) << c.name;
        }
        // On the expected path m is null here, so this counts on release_module accepting null. It
        // frees the module when a case wrongly loads, since the EXPECT checks let the loop go on.
        release_module(m);
    }
}

// The name fields go to a terminal: cut at a NUL, trailing blanks removed,
// control bytes and bytes above 126 shown as '?'; leading blanks kept.
TEST(XmLoader, NameAndTrackerForReports) {
    std::vector<uint8_t> bytes = xmtest::write_xm(one_instrument_module());
    const char name[20] = {' ', 's', 'o', 'n', 'g', '\x1b', '[', '2', 'J', '\xe9', ' ', ' ', 0, 'x'};
    // This field fills its 20 bytes without a NUL, so reading has to stop at the field's width. In
    // the name above, the escape byte and 0xE9 turn into '?', the two blanks before the NUL go,
    // and the x after it is not seen.
    const char tracker[20] = {'T', 'r', 'a', 'c', 'k', 'e', 'r', ' ', '1', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(bytes.data() + 17, name, 20);
    std::memcpy(bytes.data() + 38, tracker, 20);
    Module* m = xmtest::load_bytes(bytes);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, " song?[2J?");
    EXPECT_STREQ(m->tracker, "Tracker 1");
    release_module(m);
}

TEST(XmLoader, PackedDataShorterThanItsRowsIsRefused) {
    TestModule t = one_instrument_module();
    t.patterns[0].rows = 4;
    std::vector<uint8_t> bytes = xmtest::write_xm(t);
    size_t size_field = 60 + 276 + 7;
    bytes[size_field] = 5;  // 8 cells need 8 bytes
    SongFailure failure = {};
    EXPECT_EQ(xmtest::load_bytes(bytes, &failure), nullptr);
    EXPECT_STREQ(failure.reason, "pattern 0: data of 5 bytes is shorter than its 4 rows");
}

TEST(XmLoader, RestartAtOrPastTheSongLengthRestartsAtZero) {
    // With a song length of 1, restart 1 is the first value out of range. 0xFFFF would slip past a
    // check for values that are too large if it were read as -1 in signed 16 bits.
    for (uint16_t restart : {1, 2, 0xFFFF}) {
        TestModule t = one_instrument_module();
        t.orders = {0};
        t.restart = restart;
        Module* m = xmtest::load_bytes(xmtest::write_xm(t));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->restart_position, 0) << restart;
        release_module(m);
    }
}

TEST(XmLoader, EnvelopeIndicesStayInsideThePoints) {
    TestModule t = one_instrument_module();
    // This refers into t.instruments, so it must not be used after the push_back below, which can
    // move the elements. The copy called many is taken from it before that.
    TestInstrument& in = t.instruments[0];
    in.volume_points = {{0, 64}, {4, 32}, {8, 0}};
    in.volume_type = 5;         // on, loop
    in.volume_loop_start = 40;  // no such point
    in.volume_loop_end = 2;
    TestInstrument many = in;
    // The count claims 200 points and is cut to 12. Loop points 0 and 2 lie inside the envelope,
    // so type 5 keeps its loop bit here, while the first instrument's start of 40 turns 5 into 1.
    many.volume_point_count = 200;
    many.volume_loop_start = 0;
    t.instruments.push_back(many);
    Module* m = xmtest::load_bytes(xmtest::write_xm(t));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->instruments[0].volume_type, 1);  // loop dropped
    EXPECT_EQ(m->instruments[1].volume_point_count, 12);
    EXPECT_EQ(m->instruments[1].volume_type, 5);
    release_module(m);
}

// Renders a few seconds of whatever loaded: no read outside a buffer, no hang.
void play_briefly(Module& m, int32_t seconds) {
    MusicContext* music = alloc_array<MusicContext>(1);
    mixer_init(music->mixer, OUTPUT_RATE);
    reset_playback(*music, m);
    // One block of 4410 stereo frames, a tenth of a second at 44100 Hz, is reused for the whole
    // run, because the sound itself is not looked at. The module stays with the caller, who
    // releases it after the context is gone.
    std::vector<float> out(2 * 4410);
    for (int32_t k = 0; k < seconds * 10; ++k) render_frames(*music, m, out.data(), 4410);
    release_array(music, 1);
}

TEST(XmLoader, TheShowsOwnSongLoadsFromItsResource) {
    offline_reset();
    platform_select(offline_backend());
    ResourceBytes bytes = {};
    if (platform_load_resource(120, "SONG", &bytes) != RESOURCE_OK)
        GTEST_SKIP() << "resources/song.xm is not in this build";
    Module* m = load_song(xmtest::song_callbacks(), find_song_resource(120));
    ASSERT_NE(m, nullptr);
    EXPECT_GE(m->channel_count, 1);
    EXPECT_EQ(m->flags & 1, 1);
    play_briefly(*m, 2);
    release_module(m);
}

// ---- The real modules ---------------------------------------------------------

struct RealModule {
    const char* file;
    int channels, orders, patterns, instruments, samples;
};
// LOADED in the corruption test is matched to these rows by position, and one random sequence runs
// through them in turn. Adding, removing or moving a row shifts the counts there.
const RealModule REAL_MODULES[] = {
    {"milky.xm", 10, 17, 17, 7, 4},
    {"slumberjack.xm", 8, 42, 27, 7, 7},
    {"sv_ttt.xm", 6, 16, 17, 44, 6},
    {"theday.xm", 8, 45, 42, 7, 7},
    {"universalnetwork2_real.xm", 6, 31, 32, 16, 16},
};

std::string shared_xm(const char* file) {
    return std::string(TESSARYL_SHARED_DIR "/xm/") + file;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    // REQUIRE_SHARED_XM relies on this to tell that the modules are absent.
    if (!f) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave just the helper, and the test would run on. One module stands for the whole directory.
#define REQUIRE_SHARED_XM()                        \
    if (read_file(shared_xm("theday.xm")).empty()) \
    GTEST_SKIP() << "../shared/xm is not there (a clone without the shared modules): skipped"

uint32_t non_empty_samples(const Module& m) {
    uint32_t n = 0;
    for (int32_t i = 0; i < m.instrument_count; ++i)
        for (uint32_t k = 0; k < m.instruments[i].sample_count; ++k)
            n += m.instruments[i].samples[k]->length > 0;
    return n;
}

TEST(XmLoaderShared, FiveModulesLoadWithTheirCounts) {
    REQUIRE_SHARED_XM();
    for (const RealModule& r : REAL_MODULES) {
        Module* m = load_song(xmtest::song_callbacks(), song_file(shared_xm(r.file).c_str()));
        ASSERT_NE(m, nullptr) << r.file;
        EXPECT_EQ(m->channel_count, r.channels) << r.file;
        EXPECT_EQ(m->song_length, r.orders) << r.file;
        EXPECT_EQ(int(m->stored_pattern_count), r.patterns) << r.file;
        EXPECT_EQ(m->instrument_count, r.instruments) << r.file;
        EXPECT_EQ(int(non_empty_samples(*m)), r.samples) << r.file;
        EXPECT_EQ(m->flags & 1, 1) << r.file;
        release_module(m);
    }
}

TEST(XmLoaderShared, TruncatedCopiesFailCleanly) {
    REQUIRE_SHARED_XM();
    for (const RealModule& r : REAL_MODULES) {
        std::vector<uint8_t> whole = read_file(shared_xm(r.file));
        // Every file ends right after its last sample's data: any cut must be refused.
        std::vector<size_t> cuts;
        // The first 700 bytes are cut at every length. After that a step of 97 (700, 797, 894 and
        // so on) keeps the run short, and whole.size() - 1 adds the copy that lacks a single byte.
        for (size_t c = 0; c < 700 && c < whole.size(); ++c) cuts.push_back(c);
        for (size_t c = 700; c < whole.size(); c += 97) cuts.push_back(c);
        cuts.push_back(whole.size() - 1);
        for (size_t cut : cuts) {
            std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
            Module* m = xmtest::load_bytes(part);
            EXPECT_EQ(m, nullptr) << r.file << " cut at " << cut;
            release_module(m);
        }
    }
}

// The seeded corruptions of each module and how many of them load: the
// generator is the standard's, so these counts hold on every platform. A
// loader that starts to accept or refuse other copies changes them; look at
// which copies before writing new counts.
TEST(XmLoaderShared, CorruptedCopiesLoadOrFailCleanly) {
    REQUIRE_SHARED_XM();
    const int LOADED[] = {10, 13, 19, 16, 15};   // of 60 copies, in REAL_MODULES order
    static_assert(sizeof LOADED / sizeof LOADED[0] == sizeof REAL_MODULES / sizeof REAL_MODULES[0],
                  "one count per module");
    // One generator serves all the modules, and each change draws three numbers: a coin, a
    // position and a value. An extra draw or another trial count gives different copies from there
    // on, and so different counts in LOADED.
    std::mt19937 random(20240611);
    for (size_t k = 0; k < sizeof REAL_MODULES / sizeof REAL_MODULES[0]; ++k) {
        const RealModule& r = REAL_MODULES[k];
        std::vector<uint8_t> whole = read_file(shared_xm(r.file));
        int loaded = 0, refused = 0;
        for (int trial = 0; trial < 60; ++trial) {
            std::vector<uint8_t> bytes = whole;
            int flips = 1 + int(random() % 8);
            // Headers are where sizes and counts live: hit them more often.
            for (int f = 0; f < flips; ++f) {
                // About half of the changes are aimed at the first 1200 bytes, the rest at the
                // whole file. The first branch does not look at the size, so a module listed here
                // has to be at least 1200 bytes long.
                size_t at = random() % 2 ? random() % 1200 : random() % bytes.size();
                bytes[at] = uint8_t(random());
            }
            Module* m = xmtest::load_bytes(bytes);
            if (m) {
                ++loaded;
                play_briefly(*m, 1);
            } else {
                ++refused;
            }
            release_module(m);
        }
        EXPECT_EQ(loaded + refused, 60) << r.file;
        EXPECT_EQ(loaded, LOADED[k]) << r.file;
    }
}

}  // namespace
