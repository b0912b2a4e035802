// Reading the command line and reporting. Every failure is one line
// "tessaryl: <message>" on stderr; a mistake in the command line exits 2, a
// failure while running (cannot write, ffmpeg failed, the song cannot be used,
// start-up failed) exits 1.
#pragma once

#include <cstdint>

constexpr int EXIT_RUNTIME = 1;
constexpr int EXIT_USAGE = 2;

// A usage error: the line on stderr; returns EXIT_USAGE.
int tool_fail(const char* format, ...);
// A runtime failure: the line on stderr; returns EXIT_RUNTIME.
int tool_error(const char* format, ...);
// A decimal number from 0 to 2^32 - 1, digits only.
bool parse_uint(const char* text, uint32_t* out);
bool parse_mode(const char* text, int32_t* width, int32_t* height);   // "WxH", 1 to 16384 each
// The value after `flag` in argv, or null when the flag is absent. A flag given
// without a value makes *missing true.
const char* option_value(int argc, char** argv, const char* flag, bool* missing);
