// Reading the command line: every failure is one line on stderr and exit code 2.
#pragma once

#include <cstdint>

// One line "tessaryl: <message>" on stderr; returns 2.
int tool_fail(const char* format, ...);
// A decimal number from 0 to 2^32 - 1, digits only.
bool parse_uint(const char* text, uint32_t* out);
bool parse_mode(const char* text, int32_t* width, int32_t* height);   // "WxH", 1 to 16384 each
// The value after `flag` in argv, or null when the flag is absent. A flag given
// without a value makes *missing true.
const char* option_value(int argc, char** argv, const char* flag, bool* missing);
