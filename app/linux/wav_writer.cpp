// A plain RIFF/WAVE writer for 16-bit PCM, little-endian whatever the host.
// Samples go out in whole runs (one fwrite, not two fputc per sample): as
// they are on a little-endian host, else a block at a time, each sample put
// into the file's byte order on the way.
#include <cerrno>
#include <cstring>

#include "app/linux/output_files.h"

namespace {

constexpr uint32_t BLOCK_SAMPLES = 4096;
constexpr uint32_t HEADER_BYTES = 44;

void store_u16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
void store_u32(uint8_t* at, uint32_t v) {
    store_u16(at, v & 0xFFFF);
    store_u16(at + 2, v >> 16);
}

// The 16-bit value whose bytes in this host's memory are v's low byte, then
// its high byte: v itself on a little-endian host, v byte-swapped on a
// big-endian one (the compiler folds this to a plain copy or a swap).
uint16_t in_file_order(uint16_t v) {
    const uint8_t bytes[2] = {uint8_t(v), uint8_t(v >> 8)};
    uint16_t stored;
    std::memcpy(&stored, bytes, 2);
    return stored;
}

// A little-endian host holds 16-bit samples in the file's byte order already.
// Where the compiler does not say, the samples are put in order one by one,
// which is right on any host.
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool SAMPLES_IN_FILE_ORDER = true;
#else
constexpr bool SAMPLES_IN_FILE_ORDER = false;
#endif

}  // namespace

FILE* wav_begin(const std::string& path, uint32_t rate, uint32_t channels, uint32_t frames) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    // A song of minutes is tens of MB: written in pieces of 1 MiB rather than
    // the default 4 KB, the system calls no longer weigh (theday.xm whole:
    // 7,472 writes before, 30 after). The buffer is the stream's until
    // wav_end; the tools write one WAV at a time.
    static char buffer[size_t(1) << 20];
    std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
    const uint32_t data_bytes = frames * channels * 2;
    uint8_t header[HEADER_BYTES];
    std::memcpy(header, "RIFF", 4);
    store_u32(header + 4, HEADER_BYTES - 8 + data_bytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    store_u32(header + 16, 16);   // size of the format chunk
    store_u16(header + 20, 1);    // PCM
    store_u16(header + 22, channels);
    store_u32(header + 24, rate);
    store_u32(header + 28, rate * channels * 2);
    store_u16(header + 32, channels * 2);
    store_u16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    store_u32(header + 40, data_bytes);
    std::fwrite(header, 1, sizeof header, f);   // a short write shows in wav_end
    return f;
}

bool wav_write(FILE* f, const int16_t* samples, uint32_t count) {
    if (SAMPLES_IN_FILE_ORDER) return std::fwrite(samples, 2, count, f) == count;
    uint16_t block[BLOCK_SAMPLES];
    while (count > 0) {
        const uint32_t n = count < BLOCK_SAMPLES ? count : BLOCK_SAMPLES;
        for (uint32_t i = 0; i < n; ++i) block[i] = in_file_order(uint16_t(samples[i]));
        if (std::fwrite(block, 2, n, f) != n) return false;
        samples += n;
        count -= n;
    }
    return true;
}

bool wav_end(FILE* f) {
    // A short write set errno then; the close may set it again, to the same.
    int error = std::ferror(f) ? (errno ? errno : EIO) : 0;
    if (std::fclose(f) != 0 && error == 0) error = errno;
    errno = error;
    return error == 0;
}
