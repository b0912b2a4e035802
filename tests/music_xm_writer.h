// A small XM writer for the music tests: modules described in a few lines,
// written in the file layout, and loaded through the SONG resource path.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "music/music.h"
#include "platform/offline/offline.h"

namespace xmtest {

using Cell = std::array<uint8_t, 5>;  // note, instrument, volume column, effect, parameter

// Stored by write_xm as a 40-byte header and, behind the headers of the whole instrument, the pcm
// as deltas. Loop fields count bytes, so a 16-bit loop from value 10 needs loop_start 20.
struct TestSample {
    std::vector<int16_t> pcm;  // the values the loader must produce (stored as deltas)
    bool sixteen_bit = true;
    uint8_t type = 0;          // bit 0 forward, bit 1 ping-pong (bit 4 is set from sixteen_bit)
    uint32_t loop_start = 0;   // in bytes, as stored
    uint32_t loop_length = 0;  // in bytes, as stored
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relative_note = 0;
    // Changes the header only: the data still holds the whole pcm, so a test can claim more or
    // fewer bytes than follow.
    int64_t stored_length = -1;  // bytes written in the header, when not -1
};

// Without samples just the first 29 bytes are filled, and the keymap, envelope and fadeout are
// left out of the file.
struct TestInstrument {
    std::vector<TestSample> samples;
    int32_t sample_count = -1;  // written in the header, when not -1
    // With samples the fields take 241 bytes and zeros fill the rest; a smaller value cuts fields
    // off.
    uint32_t header_size = 263;
    std::vector<std::pair<uint16_t, uint16_t>> volume_points;
    uint8_t volume_type = 0, volume_sustain = 0, volume_loop_start = 0, volume_loop_end = 0;
    int32_t volume_point_count = -1;  // written, when not -1
    uint16_t fadeout = 0;
    uint8_t keymap_value = 0;
};

struct TestPattern {
    uint32_t rows = 64;
    std::vector<Cell> cells;    // rows * channels, missing ones empty
    bool full_cells = false;    // the unflagged five-byte form wherever the note allows it
    bool stored_empty = false;  // packed size 0
};

// The defaults make a complete small song: one order that plays one empty pattern of 64 rows. The
// three counts at the end replace the real sizes in the header, so that it can disagree with what
// follows.
struct TestModule {
    uint16_t channels = 2;
    std::vector<uint8_t> orders = {0};
    uint16_t restart = 0;
    uint16_t flags = 1;
    uint16_t speed = 3;
    uint16_t bpm = 125;
    // 4 for this field, 16 for eight 16-bit values and 256 for the order table.
    uint32_t header_size = 276;
    std::vector<TestPattern> patterns = {TestPattern()};
    std::vector<TestInstrument> instruments;
    int32_t song_length = -1;       // written, when not -1
    int32_t pattern_count = -1;     // written, when not -1
    int32_t instrument_count = -1;  // written, when not -1

    // Grows the pattern to its full rows * channels first, so set both before calling. With 2
    // channels, row 3, channel 1 is cell 7, and a later change of channels would move it.
    Cell& cell(size_t pattern, uint32_t row, uint32_t channel) {
        TestPattern& p = patterns[pattern];
        p.cells.resize(size_t(p.rows) * channels, Cell{});
        return p.cells[size_t(row) * channels + channel];
    }
};

// Keeps the low 8 bits, which lets the wider writers pass shifted values and lets negative deltas
// wrap.
inline void put8(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
}
inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

inline std::vector<uint8_t> pack_pattern(const TestPattern& p, uint16_t channels) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size_t(p.rows) * channels; ++i) {
        Cell c = i < p.cells.size() ? p.cells[i] : Cell{};
        // A first byte of 0x80 or more would be read as a mask, so such a note has to take the
        // flagged form.
        if (p.full_cells && c[0] < 0x80) {
            out.insert(out.end(), c.begin(), c.end());
            continue;
        }
        // Bit k marks a nonzero field k: {49, 1, 0, 0, 0} becomes 0x83, 49, 1, and an empty cell
        // is the single byte 0x80.
        uint8_t mask = 0;
        for (int k = 0; k < 5; ++k)
            if (c[k]) mask |= uint8_t(1u << k);
        out.push_back(uint8_t(0x80 | mask));
        for (int k = 0; k < 5; ++k)
            if (c[k]) out.push_back(c[k]);
    }
    return out;
}

inline std::vector<uint8_t> write_xm(const TestModule& m) {
    const char* sig = "Extended Module: ";
    std::vector<uint8_t> out(sig, sig + 17);
    out.resize(60, ' ');
    out[37] = 0x1A;
    put32(out, m.header_size);
    put16(out, m.song_length >= 0 ? uint32_t(m.song_length) : uint32_t(m.orders.size()));
    put16(out, m.restart);
    put16(out, m.channels);
    put16(out, m.pattern_count >= 0 ? uint32_t(m.pattern_count) : uint32_t(m.patterns.size()));
    put16(out,
          m.instrument_count >= 0 ? uint32_t(m.instrument_count) : uint32_t(m.instruments.size()));
    put16(out, m.flags);
    put16(out, m.speed);
    put16(out, m.bpm);
    // The table is 256 bytes whatever the song length; longer order lists are cut.
    for (int k = 0; k < 256; ++k) put8(out, k < int(m.orders.size()) ? m.orders[size_t(k)] : 0);
    // The size counts from offset 60, its own field included: 276 ends the header at 336.
    out.resize(60 + m.header_size, 0);
    for (const TestPattern& p : m.patterns) {
        std::vector<uint8_t> packed =
            p.stored_empty ? std::vector<uint8_t>() : pack_pattern(p, m.channels);
        put32(out, 9);
        put8(out, 0);
        put16(out, p.rows);
        put16(out, uint32_t(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (const TestInstrument& in : m.instruments) {
        // Remembered because header_size counts from here, and the resize below pads or cuts the
        // instrument to it.
        size_t start = out.size();
        put32(out, in.header_size);
        out.resize(out.size() + 23, 0);
        put16(out, in.sample_count >= 0 ? uint32_t(in.sample_count) : uint32_t(in.samples.size()));
        if (!in.samples.empty()) {
            put32(out, 40);
            for (int k = 0; k < 96; ++k) put8(out, in.keymap_value);
            for (int k = 0; k < 12; ++k) {
                auto pt = k < int(in.volume_points.size()) ? in.volume_points[size_t(k)]
                                                           : std::pair<uint16_t, uint16_t>{0, 0};
                put16(out, pt.first);
                put16(out, pt.second);
            }
            out.resize(out.size() + 48, 0);  // panning envelope
            put8(out, in.volume_point_count >= 0 ? uint32_t(in.volume_point_count)
                                                 : uint32_t(in.volume_points.size()));
            put8(out, 0);
            put8(out, in.volume_sustain);
            put8(out, in.volume_loop_start);
            put8(out, in.volume_loop_end);
            put8(out, 0);
            put8(out, 0);
            put8(out, 0);
            put8(out, in.volume_type);
            out.resize(out.size() + 5, 0);  // panning type, vibrato
            put16(out, in.fadeout);
        }
        out.resize(start + in.header_size, 0);
        for (const TestSample& s : in.samples) {
            uint32_t bytes = uint32_t(s.pcm.size()) * (s.sixteen_bit ? 2 : 1);
            put32(out, s.stored_length >= 0 ? uint32_t(s.stored_length) : bytes);
            put32(out, s.loop_start);
            put32(out, s.loop_length);
            put8(out, s.volume);
            put8(out, uint8_t(s.finetune));
            put8(out, uint32_t(s.type) | (s.sixteen_bit ? 16u : 0u));
            put8(out, s.panning);
            put8(out, uint8_t(s.relative_note));
            out.resize(out.size() + 23, 0);
        }
        // A second pass, because the format puts all sample headers of an instrument before the
        // first sample's data.
        for (const TestSample& s : in.samples) {
            int32_t previous = 0;
            for (int16_t v : s.pcm) {
                int32_t value = s.sixteen_bit ? v : v / 256;
                // The difference wraps: 8-bit values 100 then 50 store 100 and 206, and 100 + 206
                // comes back to 50 in 8 bits.
                uint32_t delta = uint32_t(value - previous);
                previous = value;
                if (s.sixteen_bit)
                    put16(out, delta);
                else
                    put8(out, delta);
            }
        }
    }
    return out;
}

// The bytes served as SONG 120 to the offline backend.
inline std::vector<uint8_t>& served_song() {
    static std::vector<uint8_t> bytes;
    return bytes;
}

inline ResourceStatus serve_song(int id, const char* type, ResourceBytes* out) {
    if (id != 120 || std::strcmp(type, "SONG") != 0) return RESOURCE_NOT_FOUND;
    // Points into served_song, so those bytes must not change while the resource is in use.
    out->data = served_song().data();
    out->size = uint32_t(served_song().size());
    return RESOURCE_OK;
}

inline FileCallbacks song_callbacks() {
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    return callbacks;
}

// Loads the bytes through the SONG resource path; null (with *failure) when refused.
inline Module* load_bytes(const std::vector<uint8_t>& bytes, SongFailure* failure = nullptr) {
    offline_reset();
    platform_select(offline_backend());
    served_song() = bytes;
    // Set after the reset and removed after the load, so song 120 is served for this one call.
    offline_set_resource_source(serve_song);
    FileCallbacks callbacks = song_callbacks();
    Module* m = load_song(callbacks, find_song_resource(120), failure);
    offline_set_resource_source(nullptr);
    return m;
}

// A sample of n values of a simple shape, exact in 8 bits when needed.
inline std::vector<int16_t> ramp_pcm(size_t n, int32_t step = 256) {
    std::vector<int16_t> v(n);
    // With step 256, k = 234 gives 59904 - 30000 = 29904 and k = 235 wraps to 160 - 30000 =
    // -29840, always within 16 bits.
    for (size_t k = 0; k < n; ++k) v[k] = int16_t(int32_t((k * uint32_t(step)) % 60000) - 30000);
    return v;
}

}  // namespace xmtest
