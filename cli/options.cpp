/*
 * Turns command-line text into checked values, and failures into one stderr line with an exit
 * code. The parsers print nothing and write their outputs only on success, so a caller's defaults
 * survive bad input.
 */
#include "cli/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void report(const char* format, va_list args) {
    std::fputs("tessaryl: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

// Returns the code so that a caller can report and leave in one return statement.
int tool_fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    report(format, args);
    va_end(args);
    return EXIT_USAGE;
}

int tool_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    report(format, args);
    va_end(args);
    return EXIT_RUNTIME;
}

bool parse_uint(const char* text, uint32_t* out) {
    // strtoull would accept leading blanks and a sign, and would wrap "-1" to a huge number, hence
    // the digit test first.
    if (!text || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // A number too long for strtoull comes back as its maximum, which this limit also rejects.
    if (*end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = uint32_t(v);
    return true;
}

bool parse_mode(const char* text, int32_t* width, int32_t* height) {
    if (!text) return false;
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    // Split at the first x: "640x480x2" leaves "480x2" for the height, which parse_uint refuses.
    std::string w(text, x);
    uint32_t wv = 0, hv = 0;
    if (!parse_uint(w.c_str(), &wv) || !parse_uint(x + 1, &hv)) return false;
    if (wv == 0 || hv == 0 || wv > 16384 || hv > 16384) return false;
    *width = int32_t(wv);
    *height = int32_t(hv);
    return true;
}

const char* option_value(int argc, char** argv, const char* flag, bool* missing) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0) continue;
        if (i + 1 >= argc) {
            if (missing) *missing = true;
            return nullptr;
        }
        // The first occurrence wins, and the value may itself look like a flag.
        return argv[i + 1];
    }
    return nullptr;
}
