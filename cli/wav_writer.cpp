// A plain RIFF/WAVE writer for 16-bit PCM.
#include <cstdio>

#include "cli/output_files.h"

namespace {

// Writes the header first, with sizes worked out from the promised frame count, then the samples,
// and never seeks back. Callers go through begin, write and end in that order. Numbers go out byte
// by byte, lowest first, whatever the machine's byte order.
void put_u16(FILE* f, uint32_t v) {
    std::fputc(int(v & 0xFF), f);
    std::fputc(int((v >> 8) & 0xFF), f);
}
void put_u32(FILE* f, uint32_t v) {
    put_u16(f, v & 0xFFFF);
    put_u16(f, v >> 16);
}

}  // namespace

FILE* wav_begin(const std::string& path, uint32_t rate, uint32_t channels, uint32_t frames) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    const uint32_t data_bytes = frames * channels * 2;
    std::fwrite("RIFF", 1, 4, f);
    // Counts everything after these first 8 bytes: 176,400 data bytes give 176,436.
    put_u32(f, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_u32(f, 16);
    put_u16(f, 1);  // PCM
    put_u16(f, channels);
    put_u32(f, rate);
    put_u32(f, rate * channels * 2);
    put_u16(f, channels * 2);
    put_u16(f, 16);
    std::fwrite("data", 1, 4, f);
    put_u32(f, data_bytes);
    return f;
}

// `count` is in single samples, not frames: 884 stereo frames are 1,768.
void wav_write(FILE* f, const int16_t* samples, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) put_u16(f, uint16_t(samples[i]));
}

bool wav_end(FILE* f) {
    // Read before fclose, which ends the stream; fclose can itself fail while flushing.
    bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}
