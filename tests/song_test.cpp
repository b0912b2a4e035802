// The show's own module (resources/song.xm, SONG resource 120), as the player
// sees it: loaded from the embedded resource, it must use only what the player
// plays the same way a standard XM player does, run long enough before the
// order list loops, and be made of enough instruments and notes to be music.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "music/music.h"
#include "platform/offline/offline.h"
#include "platform/platform.h"
#include "music_xm_writer.h"

namespace {

constexpr uint8_t EFFECT_ARPEGGIO = 0x00;
constexpr uint8_t EFFECT_TONE_PORTA = 0x03;
constexpr uint8_t EFFECT_VOLUME_SLIDE = 0x0A;
constexpr uint8_t EFFECT_KEY_OFF = 0x14;
constexpr uint8_t EFFECT_MULTI_RETRIG = 0x1B;

long file_size(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The cell of row r, channel c of a pattern.
const uint8_t* cell_at(const Module& m, const Pattern& p, uint32_t r, int32_t c) {
    return p.cells + (size_t(r) * size_t(m.channel_count) + size_t(c)) * CELL_BYTES;
}

class ShowSong : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        platform_select(offline_backend());
        callbacks_ = xmtest::song_callbacks();
        SongFailure failure = {};
        module_ = load_song(callbacks_, find_song_resource(120), &failure);
        ASSERT_NE(module_, nullptr) << "SONG 120 does not load: " << failure.reason;
    }
    void TearDown() override { release_module(module_); }

    // Calls f(cell, order position, row, channel) for every cell the order list plays.
    template <typename F>
    void for_each_played_cell(F f) const {
        for (int32_t o = 0; o < module_->song_length; ++o) {
            const Pattern& p = module_->patterns[module_->order_table[o]];
            for (uint32_t r = 0; r < p.row_count; ++r)
                for (int32_t c = 0; c < module_->channel_count; ++c)
                    f(cell_at(*module_, p, r, c), o, r, c);
        }
    }

    FileCallbacks callbacks_ = {};
    Module* module_ = nullptr;
};

TEST_F(ShowSong, IsASmallLinearModuleOfAtMost32Channels) {
    EXPECT_LT(file_size(std::string(TESSARYL_SOURCE_DIR) + "/resources/song.xm"), 120 * 1024);
    EXPECT_GE(module_->channel_count, 8);
    EXPECT_LE(module_->channel_count, 32);
    EXPECT_EQ(module_->flags & 1, 1) << "linear frequency table";
    EXPECT_GT(module_->default_speed, 0);
    EXPECT_GE(module_->default_bpm, 32);
    EXPECT_GE(module_->restart_position, 0);
    EXPECT_LT(module_->restart_position, module_->song_length);
    EXPECT_EQ(module_->used_pattern_count, module_->pattern_slot_count)
        << "every pattern the order list names is stored";
}

// Only effects the player plays, written the way a standard player plays them
// alike: key-offs as notes or K00, volume column without its slides.
TEST_F(ShowSong, UsesOnlyTheEffectsThePlayerPlays) {
    int bad = 0;
    std::set<uint8_t> effects;
    for_each_played_cell([&](const uint8_t* cell, int32_t o, uint32_t r, int32_t c) {
        const uint8_t volume = cell[2], effect = cell[3], param = cell[4];
        const bool effect_ok = effect == EFFECT_ARPEGGIO || effect == EFFECT_TONE_PORTA ||
                               effect == EFFECT_VOLUME_SLIDE ||
                               (effect == EFFECT_KEY_OFF && param == 0) ||
                               effect == EFFECT_MULTI_RETRIG;
        const bool volume_ok = volume == 0 || (volume >= 0x10 && volume <= 0x50) ||
                               (volume >= 0xC0 && volume <= 0xCF) || volume >= 0xF0;
        if (effect || param) effects.insert(effect);
        if ((!effect_ok || !volume_ok) && bad++ < 10)
            ADD_FAILURE() << "order " << o << " row " << r << " channel " << c << ": volume 0x"
                          << std::hex << int(volume) << " effect 0x" << int(effect)
                          << " parameter 0x" << int(param);
    });
    EXPECT_EQ(bad, 0);
    EXPECT_TRUE(effects.count(EFFECT_ARPEGGIO) && effects.count(EFFECT_TONE_PORTA) &&
                effects.count(EFFECT_VOLUME_SLIDE) && effects.count(EFFECT_MULTI_RETRIG))
        << "the arrangement uses arpeggios, glides, fades and rolls";
}

// Notes that start a sound carry their instrument, so that every player
// restarts envelope, volume and panning alike; a tone-portamento target
// carries none (an instrument there resets the envelope in some players).
TEST_F(ShowSong, NotesCarryTheirInstrumentExceptGlideTargets) {
    int bad = 0;
    for_each_played_cell([&](const uint8_t* cell, int32_t o, uint32_t r, int32_t c) {
        const uint8_t note = cell[0], instrument = cell[1], effect = cell[3];
        if (note == 0 || note == NOTE_KEY_OFF) {
            if (instrument != 0 && bad++ < 10)
                ADD_FAILURE() << "instrument without a note at order " << o << " row " << r
                              << " channel " << c;
            return;
        }
        const bool glide = effect == EFFECT_TONE_PORTA;
        if ((glide ? instrument != 0 : instrument == 0) && bad++ < 10)
            ADD_FAILURE() << "order " << o << " row " << r << " channel " << c << ": note "
                          << int(note) << (glide ? " glides with" : " without")
                          << " an instrument";
    });
    EXPECT_EQ(bad, 0);
}

TEST_F(ShowSong, OrderListPlaysAtLeast175SecondsBeforeItLoops) {
    uint64_t rows = 0;
    for (int32_t o = 0; o < module_->song_length; ++o)
        rows += module_->patterns[module_->order_table[o]].row_count;
    // One tick lasts 2.5 / BPM seconds; speed and BPM never change.
    const double seconds = double(rows) * module_->default_speed * 2.5 / module_->default_bpm;
    EXPECT_GE(seconds, 175.0) << rows << " rows";
    EXPECT_LT(seconds, 190.0) << "the loop comes soon after the show's end";
}

TEST_F(ShowSong, HasEnoughInstrumentsAndNotes) {
    std::set<uint8_t> instruments, notes;
    for_each_played_cell([&](const uint8_t* cell, int32_t, uint32_t, int32_t) {
        if (cell[0] != 0 && cell[0] != NOTE_KEY_OFF) notes.insert(cell[0]);
        if (cell[1] != 0) instruments.insert(cell[1]);
    });
    EXPECT_GE(instruments.size(), 6u);
    EXPECT_GE(notes.size(), 40u);
    for (uint8_t i : instruments) {
        ASSERT_LE(i, module_->instrument_count);
        const Instrument& inst = module_->instruments[i - 1];
        ASSERT_GE(inst.sample_count, 1u) << "instrument " << int(i);
        EXPECT_GT(inst.samples[0]->length, 0u) << "instrument " << int(i);
    }
}

// Instruments within what the player runs: no panning envelopes, no
// instrument vibrato, envelope indices inside their points, loops inside
// their samples.
TEST_F(ShowSong, InstrumentsStayWithinWhatThePlayerRuns) {
    for (int32_t i = 0; i < module_->instrument_count; ++i) {
        const Instrument& inst = module_->instruments[i];
        SCOPED_TRACE("instrument " + std::to_string(i + 1));
        EXPECT_EQ(inst.panning_type & 1, 0);
        EXPECT_EQ(inst.vibrato_depth, 0);
        if (inst.volume_type & 1) {
            const int n = inst.volume_point_count;
            ASSERT_GE(n, 2);
            for (int k = 1; k < n; ++k)
                EXPECT_GT(inst.volume_envelope[k].x, inst.volume_envelope[k - 1].x);
            for (int k = 0; k < n; ++k) EXPECT_LE(inst.volume_envelope[k].y, 64);
            if (inst.volume_type & 2) {
                EXPECT_LT(inst.volume_sustain, n);
            }
            if (inst.volume_type & 4) {
                EXPECT_LT(inst.volume_loop_end, n);
                EXPECT_LE(inst.volume_loop_start, inst.volume_loop_end);
            }
        }
        for (uint32_t k = 0; k < inst.sample_count; ++k) {
            const Sample& s = *inst.samples[k];
            EXPECT_LE(uint64_t(s.loop_start) + s.loop_length, s.length);
            EXPECT_TRUE(s.loop_mode == LOOP_NONE || s.loop_mode == LOOP_FORWARD ||
                        s.loop_mode == LOOP_PING_PONG);
        }
    }
}

}  // namespace
