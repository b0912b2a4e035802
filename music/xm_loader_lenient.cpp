// The lenient XM loader of the full player: it loads what the trackers and
// the reference players load. Only a file that is not an XM module at all is
// refused; everything else that does not fit is read as far as it goes, and
// each leniency leaves one line in the module's load_notes:
//   - a file cut short plays what it holds: missing sample data is silence, a
//     cut-short pattern or instrument header ends the patterns or instruments
//     there;
//   - instruments with more than 16 samples keep them all (as far as the file
//     holds their headers);
//   - pattern data shorter than its rows leaves the other rows empty;
//   - the 0x0102 and 0x0103 layouts (instruments before the patterns, and in
//     0x0102 a one-byte row count) are read as such;
//   - odd header sizes are followed: the order table is read from the header
//     as far as it is long, and every part starts where its size says.
// The whole file is read into memory once (its size bounds every read and
// allocation); the parsing is over that span, byte by byte.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/memory.h"
#include "music/music.h"
#include "music/song_file.h"
#include "music/xm_common.h"

namespace {

constexpr uint32_t NOTES_BYTES = 2048;   // a few dozen lines; later ones are dropped
constexpr uint32_t SAMPLE_HEADER_BYTES = 40;
constexpr uint32_t MAX_INSTRUMENT_SAMPLES = 256;   // keymap values reach 255

struct Span {
    const uint8_t* data;
    uint64_t size;
};

struct Notes {
    char text[NOTES_BYTES];
    uint32_t used;
};

void note(Notes& n, const char* format, ...) {
    if (n.used + 2 >= NOTES_BYTES) return;
    va_list args;
    va_start(args, format);
    const int w = std::vsnprintf(n.text + n.used, NOTES_BYTES - n.used - 1, format, args);
    va_end(args);
    if (w < 0) return;
    n.used += uint32_t(w) < NOTES_BYTES - n.used - 1 ? uint32_t(w) : NOTES_BYTES - n.used - 2;
    n.text[n.used++] = '\n';
    n.text[n.used] = 0;
}

// Little-endian reads at an offset; bytes past the end read as 0.
uint32_t u8_at(const Span& f, uint64_t at) { return at < f.size ? f.data[at] : 0; }
uint32_t u16_at(const Span& f, uint64_t at) { return u8_at(f, at) | (u8_at(f, at + 1) << 8); }
uint32_t u32_at(const Span& f, uint64_t at) { return u16_at(f, at) | (u16_at(f, at + 2) << 16); }
bool has(const Span& f, uint64_t at, uint64_t count) { return at <= f.size && count <= f.size - at; }

// Cells from the packed bytes, as many as they hold; the number decoded.
uint32_t decode_cells(const uint8_t* packed, uint64_t size, uint8_t* cells, uint32_t cell_count,
                      uint32_t stored_channels, uint32_t kept_channels) {
    uint64_t at = 0;
    uint32_t i = 0;
    for (; i < cell_count && at < size; ++i) {
        uint8_t cell[CELL_BYTES] = {};
        const uint8_t b = packed[at++];
        bool whole = true;
        if (b & 0x80) {
            for (int k = 0; k < CELL_BYTES && whole; ++k) {
                if (!(b & (1u << k))) continue;
                if (at >= size) whole = false;
                else cell[k] = packed[at++];
            }
        } else {
            cell[0] = b;
            for (int k = 1; k < CELL_BYTES && whole; ++k) {
                if (at >= size) whole = false;
                else cell[k] = packed[at++];
            }
        }
        if (!whole) break;
        normalise_cell(cell);
        const uint32_t row = i / stored_channels, channel = i % stored_channels;
        if (channel < kept_channels)
            std::memcpy(cells + (size_t(row) * kept_channels + channel) * CELL_BYTES, cell,
                        CELL_BYTES);
    }
    return i;
}

// Reads the patterns from `at`; the offset after them.
uint64_t read_patterns(Module& m, const Span& f, uint64_t at, uint32_t stored, uint32_t version,
                       uint32_t stored_channels, Notes& notes) {
    const uint32_t kept = uint32_t(m.channel_count);
    const uint32_t header_bytes = version == 0x0102 ? 8 : 9;
    for (uint32_t i = 0; i < stored; ++i) {
        if (!has(f, at, header_bytes)) {
            note(notes, "pattern %u: header cut short; %u patterns loaded", i, i);
            return f.size;
        }
        uint32_t header = u32_at(f, at);
        uint32_t rows = version == 0x0102 ? u8_at(f, at + 5) + 1 : u16_at(f, at + 5);
        const uint32_t packed_size = u16_at(f, at + header_bytes - 2);
        if (header < header_bytes) {
            note(notes, "pattern %u: header size %u taken as %u", i, header, header_bytes);
            header = header_bytes;
        }
        if (rows == 0 || rows > MAX_ROWS) {
            note(notes, "pattern %u: row count %u taken as 64", i, rows);
            rows = 64;
        }
        Pattern& p = m.patterns[i];
        p.row_count = rows;
        p.cells = alloc_array<uint8_t>(size_t(rows) * kept * CELL_BYTES);
        const uint64_t data = at + header;
        uint64_t available = data < f.size ? f.size - data : 0;
        if (packed_size > available)
            note(notes, "pattern %u: data cut short (%llu of %u bytes)", i,
                 (unsigned long long)available, packed_size);
        else
            available = packed_size;
        if (packed_size > 0) {
            const uint32_t cells = rows * stored_channels;
            const uint32_t decoded =
                decode_cells(f.data + data, available, p.cells, cells, stored_channels, kept);
            if (decoded < cells && available == packed_size)
                note(notes, "pattern %u: data of %u bytes ends at row %u of %u; the rest is empty",
                     i, packed_size, decoded / stored_channels, rows);
        }
        at = data + packed_size;
    }
    return at;
}

// One sample header at `at`, converted as the show's loader converts it, its
// length cut to the bytes the file still holds from `data_at` on.
Sample read_sample_header(const Span& f, uint64_t at) {
    Sample s = {};
    s.length = u32_at(f, at);
    s.loop_start = u32_at(f, at + 4);
    s.loop_length = u32_at(f, at + 8);
    s.volume = uint8_t(u8_at(f, at + 12) > 64 ? 64 : u8_at(f, at + 12));
    s.finetune = int8_t(u8_at(f, at + 13));
    const uint32_t type = u8_at(f, at + 14);
    s.panning = int32_t(u8_at(f, at + 15));
    s.relative_note = int8_t(u8_at(f, at + 16));
    s.loop_mode = (type & 2) ? LOOP_PING_PONG : (type & 1) ? LOOP_FORWARD : LOOP_NONE;
    s.bits = (type & 16) ? 16 : 8;
    return s;
}

// Samples from stored bytes: lengths and loops in samples, loops inside the
// sample, the delta coding undone and the guard sample set. `stored` bytes of
// the sample's data are in the file (the rest is silence).
void finish_sample(Sample& s, const uint8_t* bytes, uint64_t stored) {
    if (s.bits == 16) {
        s.length /= 2;
        s.loop_start /= 2;
        s.loop_length /= 2;
    }
    if (s.loop_mode == LOOP_NONE || s.loop_start >= s.length || s.loop_length == 0) {
        s.loop_mode = LOOP_NONE;
        s.loop_start = 0;
        s.loop_length = s.length;
    } else if (s.loop_length > s.length - s.loop_start) {
        s.loop_length = s.length - s.loop_start;
    }
    if (s.length == 0) return;
    s.data = alloc_array<int16_t>(size_t(s.length) + 8);
    if (s.bits == 16) {
        for (uint64_t k = 0; k < s.length && 2 * k + 1 < stored; ++k)
            s.data[k] = int16_t(uint16_t(bytes[2 * k] | (bytes[2 * k + 1] << 8)));
    } else {
        for (uint64_t k = 0; k < s.length && k < stored; ++k)
            s.data[k] = int16_t(uint16_t(bytes[k] << 8));
    }
    s.bits = 16;
    for (uint32_t k = 1; k < s.length; ++k)
        s.data[k] = int16_t(uint16_t(uint16_t(s.data[k]) + uint16_t(s.data[k - 1])));
    const uint32_t end = s.loop_start + s.loop_length;
    if (s.loop_mode == LOOP_PING_PONG)
        s.data[end] = s.data[end - 1];
    else if (s.loop_mode == LOOP_FORWARD)
        s.data[end] = s.data[s.loop_start];
}

void read_envelope_settings(const Span& f, uint64_t at, uint64_t header_end, Instrument& in) {
    // Fields past the header's own size read as 0.
    auto byte = [&](uint64_t k) { return at + k < header_end ? u8_at(f, at + k) : 0u; };
    auto word = [&](uint64_t k) { return byte(k) | (byte(k + 1) << 8); };
    for (uint32_t k = 0; k < 96; ++k) in.keymap[k] = uint8_t(byte(4 + k));
    // Envelope values beyond XM's 0..64 are taken as 64: the player's 16.16
    // arithmetic then stays well inside 32 bits.
    auto value = [&](uint64_t k) { return uint16_t(word(k) > 64 ? 64 : word(k)); };
    for (uint32_t k = 0; k < ENVELOPE_POINTS; ++k) {
        in.volume_envelope[k] = {uint16_t(word(100 + 4 * k)), value(102 + 4 * k)};
        in.panning_envelope[k] = {uint16_t(word(148 + 4 * k)), value(150 + 4 * k)};
    }
    uint8_t b[14];
    for (uint32_t k = 0; k < 14; ++k) b[k] = uint8_t(byte(196 + k));
    set_envelope_settings(in, b);
    if (in.volume_point_count > ENVELOPE_POINTS) in.volume_point_count = ENVELOPE_POINTS;
    if (in.panning_point_count > ENVELOPE_POINTS) in.panning_point_count = ENVELOPE_POINTS;
    in.fadeout = uint16_t(word(210) * 2u);
    if (in.volume_point_count < 2) in.volume_type = 0;
    if (in.panning_point_count < 2) in.panning_type = 0;
}

// Reads instrument `number` (1-based) at `at`: false when the file ends
// before its header does (the instruments end there). `at` moves past its
// sample data.
bool read_instrument(const Span& f, uint64_t& at, uint32_t number, Instrument& in, Notes& notes) {
    for (const Sample*& s : in.samples) s = &EMPTY_SAMPLE;
    uint32_t header = u32_at(f, at);
    if (!has(f, at, 29) || !has(f, at, header)) return false;
    uint32_t count = u16_at(f, at + 27);
    if (header < 29) header = 29;
    const uint64_t header_end = at + header;
    if (count > 0) read_envelope_settings(f, at + 29, header_end, in);
    at = header_end;
    if (count == 0) return true;

    uint64_t fits = has(f, at, 0) ? (f.size - at) / SAMPLE_HEADER_BYTES : 0;
    uint32_t kept = count;
    if (kept > MAX_INSTRUMENT_SAMPLES) kept = MAX_INSTRUMENT_SAMPLES;
    if (kept > fits) kept = uint32_t(fits);
    if (kept < count)
        note(notes, "instrument %u: sample headers cut short; %u of %u samples loaded", number,
             kept, count);
    if (count > MAX_SAMPLES)
        note(notes, "instrument %u: %u samples, more than 16", number, count);

    Sample headers[MAX_INSTRUMENT_SAMPLES];
    for (uint32_t k = 0; k < kept; ++k) headers[k] = read_sample_header(f, at + k * SAMPLE_HEADER_BYTES);
    at += uint64_t(count) * SAMPLE_HEADER_BYTES;
    if (at > f.size) at = f.size;

    in.sample_count = kept < MAX_SAMPLES ? kept : MAX_SAMPLES;
    if (kept > MAX_SAMPLES) {
        in.more_count = kept - MAX_SAMPLES;
        in.more_samples = alloc_array<const Sample*>(in.more_count);
    }
    bool cut_noted = false;
    for (uint32_t k = 0; k < kept; ++k) {
        Sample* s = alloc_array<Sample>(1);
        *s = headers[k];
        const uint64_t bytes = s->length;
        const uint64_t present = at < f.size ? f.size - at : 0;
        const uint64_t stored = bytes < present ? bytes : present;
        if (stored < bytes) {
            if (!cut_noted)
                note(notes, "instrument %u, sample %u: data cut short (%llu of %llu bytes)", number,
                     k + 1, (unsigned long long)stored, (unsigned long long)bytes);
            cut_noted = true;
            // What the file does not hold is silence; no more is obtained than
            // the file could have held.
            s->length = uint32_t(stored);
            s->loop_start = s->loop_start < s->length ? s->loop_start : 0;
        }
        finish_sample(*s, f.data + (at < f.size ? at : f.size), stored);
        at += stored;
        if (k < MAX_SAMPLES)
            in.samples[k] = s;
        else
            in.more_samples[k - MAX_SAMPLES] = s;
    }
    return true;
}

uint64_t read_instruments(Module& m, const Span& f, uint64_t at, Notes& notes) {
    for (int32_t i = 0; i < m.instrument_count; ++i) {
        if (!read_instrument(f, at, uint32_t(i) + 1, m.instruments[i], notes)) {
            note(notes, "instrument %d: header cut short; %d instruments loaded", i + 1, i);
            // Those not read stay empty instruments.
            for (int32_t k = i; k < m.instrument_count; ++k)
                for (const Sample*& s : m.instruments[k].samples) s = &EMPTY_SAMPLE;
            return f.size;
        }
    }
    return at;
}

bool read_all(Module& m, const Span& f, Notes& notes, SongFailure* failure) {
    if (f.size < 17 || std::memcmp(f.data, "Extended Module: ", 17) != 0)
        return set_song_failure(failure, "not an XM module");
    m.tick_handler = full_play_tick;
    m.reset_handler = full_reset_playback;
    m.initial_global_volume = 64;
    copy_module_name(m.name, f.data + 17, has(f, 17, 20) ? 20 : 0);
    if (has(f, 38, 20)) copy_module_name(m.tracker, f.data + 38, 20);
    uint32_t version = u16_at(f, 58);
    if (version == 0x0102 || version == 0x0103) {
        note(notes, "version 0x%04X layout", version);
    } else if (version != 0x0104) {
        note(notes, "version 0x%04X read as 0x0104", version);
        version = 0x0104;
    }
    if (!has(f, 60, 20)) note(notes, "module header cut short");

    uint32_t header = u32_at(f, 60);
    const uint32_t song_length = u16_at(f, 64);
    const uint32_t restart = u16_at(f, 66);
    const uint32_t channels = u16_at(f, 68);
    uint32_t stored = u16_at(f, 70);
    uint32_t instruments = u16_at(f, 72);
    m.flags = uint16_t(u16_at(f, 74));
    uint32_t speed = u16_at(f, 76);
    uint32_t bpm = u16_at(f, 78);
    if (header < 20) {
        note(notes, "header size %u taken as 20", header);
        header = 20;
    }
    // The order table is as long as the header holds.
    const uint32_t order_bytes = header - 20 < MAX_ORDERS ? header - 20 : MAX_ORDERS;
    for (uint32_t k = 0; k < order_bytes; ++k) m.order_table[k] = uint8_t(u8_at(f, 80 + k));
    if (header != 276) note(notes, "header size %u", header);

    uint32_t kept_channels = channels;
    if (channels < 1 || channels > MAX_CHANNELS) {
        kept_channels = channels < 1 ? 1 : MAX_CHANNELS;
        note(notes, "channel count %u: %u channels played", channels, kept_channels);
    }
    uint32_t length = song_length;
    if (length < 1 || length > MAX_ORDERS) {
        length = length < 1 ? 1 : MAX_ORDERS;
        note(notes, "song length %u taken as %u", song_length, length);
    }
    if (stored > MAX_PATTERNS) {
        note(notes, "pattern count %u taken as 256", stored);
        stored = MAX_PATTERNS;
    }
    if (instruments > MAX_INSTRUMENTS) {
        note(notes, "instrument count %u taken as 128", instruments);
        instruments = MAX_INSTRUMENTS;
    }
    if (speed < 1 || speed > 255) {
        note(notes, "speed %u taken as 6", speed);
        speed = 6;
    }
    if (bpm < 1 || bpm > 1000) {
        note(notes, "BPM %u taken as 125", bpm);
        bpm = 125;
    }
    m.song_length = int16_t(length);
    m.restart_position = int16_t(restart < length ? restart : 0);
    if (restart >= length) note(notes, "restart position %u taken as 0", restart);
    m.channel_count = int16_t(kept_channels);
    m.instrument_count = int16_t(instruments);
    m.default_speed = int16_t(speed);
    m.default_bpm = int16_t(bpm);
    m.stored_pattern_count = stored;

    int32_t highest = 0;
    for (int32_t k = 0; k < m.song_length; ++k)
        if (m.order_table[k] > highest) highest = m.order_table[k];
    m.used_pattern_count = highest + 1;
    m.pattern_slot_count =
        int32_t(stored) > m.used_pattern_count ? int32_t(stored) : m.used_pattern_count;
    m.patterns = alloc_array<Pattern>(size_t(m.pattern_slot_count));
    m.instruments = alloc_array<Instrument>(size_t(m.instrument_count));

    const uint32_t stored_channels = channels < 1 ? 1 : channels;
    uint64_t at = 60ull + header;
    if (version >= 0x0104) {
        at = read_patterns(m, f, at, stored, version, stored_channels, notes);
        read_instruments(m, f, at, notes);
    } else {
        at = read_instruments(m, f, at, notes);
        read_patterns(m, f, at, stored, version, stored_channels, notes);
    }
    // Patterns the order table names but the file does not hold (or that a
    // cut-short file lost) are empty, of 64 rows.
    for (int32_t i = 0; i < m.pattern_slot_count; ++i) {
        if (m.patterns[i].cells) continue;
        m.patterns[i].row_count = 64;
        m.patterns[i].cells = alloc_array<uint8_t>(size_t(64) * kept_channels * CELL_BYTES);
    }
    return true;
}

Module* load_lenient(const FileCallbacks& installed, const ModuleName& name, SongFailure* failure) {
    if (name.path && !song_file_check(name.path, failure)) return nullptr;
    set_song_failure(failure, "cannot be opened");
    ModuleFile* file = module_file_open(installed, name);
    if (!file) return nullptr;
    module_file_seek(file, 0, 2);
    const int32_t size = module_file_tell(file);
    module_file_seek(file, 0, 0);
    if (size <= 0) {
        module_file_close(file);
        set_song_failure(failure, "missing or empty");
        return nullptr;
    }
    uint8_t* bytes = alloc_array<uint8_t>(size_t(size));
    const int32_t got = module_file_read(bytes, size, file);
    module_file_close(file);
    const Span f = {bytes, uint64_t(got > 0 ? got : 0)};

    Module* m = alloc_array<Module>(1);
    Notes* notes = alloc_array<Notes>(1);
    const bool ok = read_all(*m, f, *notes, failure);
    release_array(bytes, size_t(size));
    if (ok && notes->used > 0) {
        m->load_notes_size = notes->used + 1;
        m->load_notes = static_cast<char*>(alloc_zeroed(m->load_notes_size));
        std::memcpy(m->load_notes, notes->text, notes->used);
    }
    release_array(notes, 1);
    if (ok) {
        if (failure) *failure = SongFailure{};
        return m;
    }
    release_module(m);
    return nullptr;
}

}  // namespace

Module* load_song_for(const FileCallbacks& installed, const ModuleName& name, SongPlayer player,
                      SongFailure* failure) {
    if (player == PLAYER_FULL) return load_lenient(installed, name, failure);
    return load_song(installed, name, failure);
}
