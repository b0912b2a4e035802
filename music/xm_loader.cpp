// The XM loader: the subset of the FastTracker 2 layout the player uses, read
// through the ModuleFile layer. Any bytes may arrive here (a user's --song
// file): every read is bounded by the file's size, every count is checked
// against what remains and against the fixed tables before anything is
// obtained, and a file that does not fit is refused with a reason that names
// the value refused and what was allowed. Patterns are numbered from 0 and
// instruments from 1 in reasons, as trackers show them.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/memory.h"
#include "music/music.h"
#include "music/song_file.h"
#include "music/xm_common.h"

namespace {

// Reads little-endian values through the callbacks. The first failure sticks:
// later reads deliver zeros, so a header can be read in one go and checked once.
// `failure` is the text of the first one, after `where` (the part being read,
// such as "pattern 3: ", or empty).
struct Reader {
    ModuleFile* file;
    int64_t size;
    int64_t position;
    bool failed;
    char where[24];
    SongFailure failure;
};

bool fail(Reader& r, const char* format, ...) {
    if (r.failed) return false;
    r.failed = true;
    const int used = std::snprintf(r.failure.reason, sizeof r.failure.reason, "%s", r.where);
    va_list args;
    va_start(args, format);
    std::vsnprintf(r.failure.reason + used, sizeof r.failure.reason - size_t(used), format, args);
    va_end(args);
    return false;
}

void set_where(Reader& r, const char* part, uint32_t number) {
    std::snprintf(r.where, sizeof r.where, "%s %u: ", part, number);
}

bool read_bytes(Reader& r, void* destination, uint64_t count, const char* why) {
    if (r.failed) return false;
    if (count > uint64_t(r.size - r.position)) return fail(r, "%s", why);
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (count > 0) {
        int32_t piece = count > 0x40000000u ? 0x40000000 : int32_t(count);
        if (module_file_read(out, piece, r.file) != piece) return fail(r, "file read failed");
        out += piece;
        count -= uint64_t(piece);
        r.position += piece;
    }
    return true;
}

uint8_t read_u8(Reader& r, const char* why) {
    uint8_t b = 0;
    read_bytes(r, &b, 1, why);
    return b;
}

uint16_t read_u16(Reader& r, const char* why) {
    uint8_t b[2] = {};
    read_bytes(r, b, 2, why);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t read_u32(Reader& r, const char* why) {
    uint8_t b[4] = {};
    read_bytes(r, b, 4, why);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

bool seek_to(Reader& r, uint64_t target, const char* why) {
    if (r.failed) return false;
    if (target > uint64_t(r.size)) return fail(r, "%s", why);
    module_file_seek(r.file, int32_t(target), 0);
    r.position = int64_t(target);
    return true;
}

// The file's size from a seek to its end; the stream is left at 0.
Reader open_reader(ModuleFile* file) {
    Reader r = {file, 0, 0, false, {}, {}};
    module_file_seek(file, 0, 2);
    int32_t size = module_file_tell(file);
    r.size = size > 0 ? size : 0;
    module_file_seek(file, 0, 0);
    return r;
}

// Decodes row_count * channel_count cells from the packed bytes [0, size); the
// number of bytes used, or -1 when the cells need more bytes than there are.
int64_t decode_cells(const uint8_t* packed, uint32_t size, uint8_t* cells, uint32_t cell_count) {
    uint32_t at = 0;
    for (uint32_t i = 0; i < cell_count; ++i) {
        uint8_t* cell = cells + size_t(i) * CELL_BYTES;
        if (at >= size) return -1;
        uint8_t b = packed[at++];
        if (b & 0x80) {
            for (int k = 0; k < CELL_BYTES; ++k) {
                if (!(b & (1u << k))) continue;
                if (at >= size) return -1;
                cell[k] = packed[at++];
            }
        } else {
            if (size - at < 4) return -1;
            cell[0] = b;
            std::memcpy(cell + 1, packed + at, 4);
            at += 4;
        }
        normalise_cell(cell);
    }
    return at;
}

bool read_patterns(Module& m, Reader& r, uint32_t stored) {
    const uint32_t channels = uint32_t(m.channel_count);
    for (uint32_t i = 0; i < stored; ++i) {
        set_where(r, "pattern", i);
        read_u32(r, "header cut short");  // its length: the fields follow directly
        read_u8(r, "header cut short");   // packing type
        uint32_t rows = read_u16(r, "header cut short");
        uint32_t packed_size = read_u16(r, "header cut short");
        if (r.failed) return false;
        // The player reads row 0 of every pattern it reaches; XM allows 1..256 rows.
        if (rows == 0 || rows > MAX_ROWS)
            return fail(r, "row count %u is out of range 1..256", rows);
        if (packed_size > r.size - r.position)
            return fail(r, "data of %u bytes goes past the end of the file (%lld bytes left)",
                        packed_size, (long long)(r.size - r.position));
        Pattern& p = m.patterns[i];
        p.row_count = rows;
        p.cells = alloc_array<uint8_t>(size_t(rows) * channels * CELL_BYTES);
        if (packed_size == 0) continue;
        int64_t start = r.position;
        uint8_t* packed = alloc_array<uint8_t>(packed_size);
        int64_t used = -1;
        if (read_bytes(r, packed, packed_size, "data past the end of the file"))
            used = decode_cells(packed, packed_size, p.cells, rows * channels);
        release_array(packed, packed_size);
        if (r.failed) return false;
        if (used < 0)
            return fail(r, "data of %u bytes is shorter than its %u rows", packed_size, rows);
        // The next header follows the cells that were decoded.
        seek_to(r, uint64_t(start + used), "data past the end of the file");
    }
    r.where[0] = 0;
    return !r.failed;
}

void read_envelope(Reader& r, EnvelopePoint* points) {
    for (int k = 0; k < ENVELOPE_POINTS; ++k) {
        points[k].x = read_u16(r, "header cut short");
        points[k].y = read_u16(r, "header cut short");
    }
}

// Point counts beyond the 12 stored points are limited to 12, and a volume loop
// that starts at no stored point is dropped: the player indexes points by both.
void read_envelope_settings(Reader& r, Instrument& in) {
    uint8_t b[14] = {};
    read_bytes(r, b, sizeof b, "header cut short");
    set_envelope_settings(in, b);
    in.fadeout = uint16_t(read_u16(r, "header cut short") * 2u);
    if (in.volume_point_count > ENVELOPE_POINTS) in.volume_point_count = ENVELOPE_POINTS;
    if (in.panning_point_count > ENVELOPE_POINTS) in.panning_point_count = ENVELOPE_POINTS;
    if (in.volume_point_count < 2) in.volume_type = 0;
    if (in.panning_point_count < 2) in.panning_type = 0;
    if (in.volume_loop_start >= in.volume_point_count) in.volume_type &= uint8_t(~4u);
}

// One 40-byte sample header, converted to samples and a loop mode. A loop that
// does not lie inside the sample is cut to it (or dropped when it starts past
// the end): the mixer and the guard sample rely on loop_start + loop_length <=
// length.
Sample read_sample_header(Reader& r) {
    const char* why = "sample header cut short";
    Sample s = {};
    s.length = read_u32(r, why);
    s.loop_start = read_u32(r, why);
    s.loop_length = read_u32(r, why);
    s.volume = read_u8(r, why);
    s.finetune = int8_t(read_u8(r, why));
    uint8_t type = read_u8(r, why);
    s.loop_mode = LOOP_NONE;
    s.bits = 8;
    if (type & 1) s.loop_mode = LOOP_FORWARD;
    if (type & 2) s.loop_mode = LOOP_PING_PONG;
    if (type & 16) s.bits = 16;
    if (s.loop_mode == LOOP_NONE) {
        s.loop_start = 0;
        s.loop_length = s.length;
    }
    if (s.bits == 16) {
        s.length /= 2;
        s.loop_start /= 2;
        s.loop_length /= 2;
    }
    if (s.loop_mode != LOOP_NONE) {
        if (s.loop_start >= s.length)
            s.loop_length = 0;
        else if (s.loop_length > s.length - s.loop_start)
            s.loop_length = s.length - s.loop_start;
    }
    if (s.loop_length == 0) {
        s.loop_start = 0;
        s.loop_length = s.length;
        s.loop_mode = LOOP_NONE;
    }
    s.panning = read_u8(r, why);
    s.relative_note = int8_t(read_u8(r, why));
    uint8_t skipped[23];
    read_bytes(r, skipped, sizeof skipped, why);
    return s;
}

uint64_t stored_bytes(const Sample& s) {
    return s.bits == 16 ? uint64_t(s.length) * 2 : s.length;
}

// Reads the stored PCM into s.data (length + 8 samples, zero-filled), then
// undoes XM's delta coding and sets the guard sample after the loop.
bool read_sample_data(Reader& r, Sample& s) {
    const char* why = "sample data past the end of the file";
    uint8_t* bytes = reinterpret_cast<uint8_t*>(s.data);
    if (s.bits == 16) {
        if (!read_bytes(r, bytes, uint64_t(s.length) * 2, why)) return false;
        for (uint32_t k = 0; k < s.length; ++k)
            s.data[k] = int16_t(uint16_t(bytes[2 * k] | (bytes[2 * k + 1] << 8)));
    } else {
        uint8_t* raw = alloc_array<uint8_t>(s.length);
        bool ok = read_bytes(r, raw, s.length, why);
        for (uint32_t k = 0; ok && k < s.length; ++k) s.data[k] = int16_t(uint16_t(raw[k] << 8));
        release_array(raw, s.length);
        if (!ok) return false;
        s.bits = 16;
    }
    for (uint32_t k = 1; k < s.length; ++k)
        s.data[k] = int16_t(uint16_t(uint16_t(s.data[k]) + uint16_t(s.data[k - 1])));
    uint32_t end = s.loop_start + s.loop_length;
    if (s.loop_mode == LOOP_PING_PONG)
        s.data[end] = s.data[end - 1];
    else if (s.loop_mode == LOOP_FORWARD)
        s.data[end] = s.data[s.loop_start];
    return true;
}

bool read_instrument(Reader& r, Instrument& in) {
    const char* why = "header cut short";
    int64_t start = r.position;
    uint32_t header_size = read_u32(r, why);
    uint8_t name[23];
    read_bytes(r, name, sizeof name, why);
    uint32_t count = read_u16(r, why);
    if (r.failed) return false;
    if (count > MAX_SAMPLES) return fail(r, "sample count %u is out of range 0..16", count);
    for (const Sample*& s : in.samples) s = &EMPTY_SAMPLE;
    uint64_t samples_at = uint64_t(start) + header_size;
    if (samples_at > uint64_t(r.size))
        return fail(r, "header size %u goes past the end of the file (%lld bytes left)",
                    header_size, (long long)(r.size - start));
    if (count > 0) {
        read_u32(r, why);  // sample header size: taken as 40
        read_bytes(r, in.keymap, sizeof in.keymap, why);
        read_envelope(r, in.volume_envelope);
        read_envelope(r, in.panning_envelope);
        read_envelope_settings(r, in);
    }
    if (!seek_to(r, samples_at, why)) return false;
    if (count == 0) return true;

    Sample headers[MAX_SAMPLES];
    uint64_t data_bytes = 0;
    for (uint32_t k = 0; k < count; ++k) {
        headers[k] = read_sample_header(r);
        data_bytes += stored_bytes(headers[k]);
    }
    if (r.failed) return false;
    if (data_bytes > uint64_t(r.size - r.position))
        return fail(r, "sample data of %llu bytes goes past the end of the file (%lld bytes left)",
                    (unsigned long long)data_bytes, (long long)(r.size - r.position));
    in.sample_count = count;
    Sample* samples[MAX_SAMPLES] = {};
    for (uint32_t k = 0; k < count; ++k) {
        samples[k] = alloc_array<Sample>(1);
        *samples[k] = headers[k];
        if (headers[k].length > 0)
            samples[k]->data = alloc_array<int16_t>(size_t(headers[k].length) + 8);
        in.samples[k] = samples[k];
    }
    for (uint32_t k = 0; k < count; ++k)
        if (samples[k]->length > 0 && !read_sample_data(r, *samples[k])) return false;
    return true;
}

bool read_all(Module& m, Reader& r) {
    // A missing resource arrives as an empty stream (a file is checked before).
    if (r.size == 0) return fail(r, "missing or empty");
    const char* why = "not an XM module";
    char signature[17] = {};
    if (!read_bytes(r, signature, sizeof signature, why)) return false;
    if (std::memcmp(signature, "Extended Module: ", sizeof signature) != 0) return fail(r, why);
    m.tick_handler = play_tick;
    m.initial_global_volume = 64;

    why = "module header cut short";
    uint8_t names[43];   // offsets 17..59: name, 0x1A, tracker, version
    read_bytes(r, names, sizeof names, why);
    copy_module_name(m.name, names, 20);
    copy_module_name(m.tracker, names + 21, 20);
    uint32_t header_size = read_u32(r, why);
    const uint32_t song_length = read_u16(r, why);
    m.restart_position = int16_t(read_u16(r, why));
    const uint32_t channels = read_u16(r, why);
    uint32_t stored = read_u16(r, why);
    const uint32_t instruments = read_u16(r, why);
    m.flags = read_u16(r, why);
    const uint32_t speed = read_u16(r, why);
    const uint32_t bpm = read_u16(r, why);
    read_bytes(r, m.order_table, sizeof m.order_table, why);
    if (r.failed) return false;

    // What the player's tables hold, and values that would stop the music: a
    // BPM of 0 makes a tick endless, a speed of 0 a row endless. Speed and BPM
    // are kept as signed 16-bit values.
    if (channels < 1 || channels > MAX_CHANNELS)
        return fail(r, "channel count %u is out of range 1..32", channels);
    if (song_length < 1 || song_length > MAX_ORDERS)
        return fail(r, "song length %u is out of range 1..256", song_length);
    if (stored > MAX_PATTERNS) return fail(r, "pattern count %u is out of range 0..256", stored);
    if (instruments > MAX_INSTRUMENTS)
        return fail(r, "instrument count %u is out of range 0..128", instruments);
    if (speed < 1 || speed > 0x7FFF) return fail(r, "speed %u is out of range 1..32767", speed);
    if (bpm < 1 || bpm > 0x7FFF) return fail(r, "BPM %u is out of range 1..32767", bpm);
    m.song_length = int16_t(song_length);
    m.channel_count = int16_t(channels);
    m.instrument_count = int16_t(instruments);
    m.default_speed = int16_t(speed);
    m.default_bpm = int16_t(bpm);
    if (m.restart_position < 0 || m.restart_position >= m.song_length) m.restart_position = 0;
    m.stored_pattern_count = stored;
    if (60ull + header_size > uint64_t(r.size))
        return fail(r, "header size %u goes past the end of the file (%lld bytes)", header_size,
                    (long long)r.size);
    seek_to(r, 60ull + header_size, why);

    int32_t highest = 0;
    for (int32_t k = 0; k < m.song_length; ++k)
        if (m.order_table[k] > highest) highest = m.order_table[k];
    m.used_pattern_count = highest + 1;
    m.pattern_slot_count =
        int32_t(stored) > m.used_pattern_count ? int32_t(stored) : m.used_pattern_count;
    m.patterns = alloc_array<Pattern>(size_t(m.pattern_slot_count));
    if (!read_patterns(m, r, stored)) return false;
    for (int32_t i = int32_t(stored); i < m.used_pattern_count; ++i) {
        m.patterns[i].row_count = 64;
        m.patterns[i].cells =
            alloc_array<uint8_t>(size_t(64) * size_t(m.channel_count) * CELL_BYTES);
    }

    m.instruments = alloc_array<Instrument>(size_t(m.instrument_count));
    for (int32_t i = 0; i < m.instrument_count; ++i) {
        set_where(r, "instrument", uint32_t(i) + 1);
        if (!read_instrument(r, m.instruments[i])) return false;
    }
    r.where[0] = 0;
    return true;
}

}  // namespace

bool read_module(Module& module, ModuleFile* file, SongFailure* failure) {
    Reader r = open_reader(file);
    bool ok = read_all(module, r);
    if (failure) *failure = ok ? SongFailure{} : r.failure;
    return ok;
}

Module* load_song(const FileCallbacks& installed, const ModuleName& name, SongFailure* failure) {
    // A file's own trouble first, in its own words: through the stream it
    // would only be an empty one.
    if (name.path && !song_file_check(name.path, failure)) return nullptr;
    set_song_failure(failure, "cannot be opened");
    ModuleFile* file = module_file_open(installed, name);
    if (!file) return nullptr;
    Module* module = alloc_array<Module>(1);
    bool ok = read_module(*module, file, failure);
    module_file_close(file);
    if (ok) return module;
    release_module(module);
    return nullptr;
}
