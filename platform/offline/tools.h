// The Linux program's tool modes. Each takes the whole command line (argv[1] is
// its own flag), runs on the offline backend and returns the exit code: 0 done,
// 2 bad arguments or a file that cannot be read or written, after one line on
// stderr.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct Demo;

int tool_scene(int argc, char** argv);       // --scene SLOT --time MS --out FILE.png
int tool_textures(int argc, char** argv);    // --textures DIR
int tool_frame(int argc, char** argv);       // --frame MS --out FILE.png [--fps N]
int tool_capture(int argc, char** argv);     // --capture OUT [--fps N] [--size WxH] [--seconds S]
int tool_song_info(int argc, char** argv);   // --song-info FILE
int tool_song_wav(int argc, char** argv);    // --song-wav OUT.wav [--seconds S] [--song FILE]

// Shared by the tools -------------------------------------------------------

// One line "tessaryl: <message>" on stderr; returns 2.
int tool_fail(const char* format, ...);
bool parse_uint(const char* text, uint32_t* out);
bool parse_mode(const char* text, int32_t* width, int32_t* height);   // "WxH"
// The value after `flag` in argv, or null when the flag is absent. A flag given
// without a value makes *missing true.
const char* option_value(int argc, char** argv, const char* flag, bool* missing);

// Selects the offline backend and runs the show's start-up without a window at
// 320x240 (a surface nobody sees). False if start-up could not run.
bool tool_startup(Demo& demo);

// 8-bit RGB PNG from pixels 0x00RRGGBB; false when the file cannot be written.
bool write_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height);

// 16-bit PCM WAV written in pieces: the header for `frames` frames, the
// interleaved samples (exactly frames * channels of them), then wav_end, false
// when anything failed to write. wav_begin gives null when the file cannot be
// created.
FILE* wav_begin(const std::string& path, uint32_t rate, uint32_t channels, uint32_t frames);
void wav_write(FILE* file, const int16_t* samples, uint32_t count);
bool wav_end(FILE* file);
