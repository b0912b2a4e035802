// What the tools write: output folders, PNG images and WAV files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Whether a file name ends with `suffix` (".png", ".mp4"): what the tools go
// by to tell a video from a folder and an earlier output from a stranger.
inline bool ends_with(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

// Makes sure `path` is a folder to write into: made when missing (its parent
// must exist). False after one line on stderr when the path is something other
// than a folder or cannot be made.
bool prepare_output_folder(const std::string& path);
// The same for the folder a file is to be written into (none for a bare name).
bool prepare_output_file(const std::string& path);

// 8-bit RGB PNG from pixels 0x00RRGGBB; false, with errno saying why, when the
// file cannot be written. Prints nothing: the caller reports.
bool write_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height);

// 16-bit PCM WAV written in pieces: the header for `frames` frames, the
// interleaved samples (exactly frames * channels of them), then wav_end, false
// when anything failed to write. wav_begin gives null when the file cannot be
// created. A failure leaves errno saying why; wav_write is false once a write
// fell short, and the caller stops there. Bytes are little-endian whatever the
// host.
FILE* wav_begin(const std::string& path, uint32_t rate, uint32_t channels, uint32_t frames);
bool wav_write(FILE* file, const int16_t* samples, uint32_t count);
bool wav_end(FILE* file);
