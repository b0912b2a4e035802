/*
 * Checks command-line arguments one at a time against a mode's option table and reads values as
 * numbers or sizes. parse_options in the header flattens its typed table into OptionRow entries,
 * has take_option match a flag and find its value, then passes that value to the row's setter.
 * Results travel as exit codes: 0 means go on, and a nonzero code already has its line on stderr,
 * so callers just return it. Between arguments only the caller's index and its `seen` array carry
 * state.
 */
#include "app/linux/options.h"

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
    // strtoull itself skips leading blanks and takes a sign, so without this test " 5" and "+5"
    // would pass.
    if (!text || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // A number too long for 64 bits comes back as ULLONG_MAX, so the range test refuses it too,
    // without a look at errno.
    if (*end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = uint32_t(v);
    return true;
}

bool parse_mode(const char* text, int32_t* width, int32_t* height) {
    if (!text) return false;
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    std::string w(text, x);
    uint32_t wv = 0, hv = 0;
    // "1024x768" splits into "1024" and "768"; a second 'x' stays in the height's part and fails
    // there. The outputs are set only once both numbers pass.
    if (!parse_uint(w.c_str(), &wv) || !parse_uint(x + 1, &hv)) return false;
    if (wv == 0 || hv == 0 || wv > 16384 || hv > 16384) return false;
    *width = int32_t(wv);
    *height = int32_t(hv);
    return true;
}

bool names_flag(const char* arg, const char* flag) {
    const size_t n = std::strlen(flag);
    // Equal first n characters mean arg[n] is at most the terminator, so it can be read.
    // "--frames" is not "--frame": an 's' follows.
    return std::strncmp(arg, flag, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

int take_option(int argc, char** argv, int* at, const OptionRow* rows, size_t count, bool* seen,
                size_t* row, const char** value) {
    const char* arg = argv[*at];
    size_t found = count;
    for (size_t i = 0; i < count; ++i)
        if (names_flag(arg, rows[i].flag)) found = i;
    if (found == count) {
        if (arg[0] == '-') {
            // "--bogus=3" is named without its value.
            const size_t name = std::strcspn(arg, "=");
            return tool_fail("unknown option '%.*s' (try --help)", int(name), arg);
        }
        return tool_fail("unexpected argument '%s' (try --help)", arg);
    }
    const OptionRow& option = rows[found];
    // Also catches a mode's own flag given twice, which main lets through to here.
    if (seen[found]) return tool_fail("%s is given twice", option.flag);
    seen[found] = true;
    *row = found;
    *value = nullptr;
    // "--flag=VALUE", as GNU tools take it: the value is what follows '='.
    const char* attached = arg[std::strlen(option.flag)] == '=' ? arg + std::strlen(option.flag) + 1
                                                                 : nullptr;
    if (!option.value) {
        if (attached) return tool_fail("%s takes no value", option.flag);
        return 0;
    }
    if (attached) {
        if (!*attached) return tool_fail("%s needs a value (%s)", option.flag, option.value);
        *value = attached;
    } else {
        // A value that is one of the table's flags is a value left out before
        // it ("--seconds --song x.xm"), not a value.
        bool missing = *at + 1 >= argc;
        // Skipped when nothing follows, so argv is not read past its end.
        for (size_t i = 0; i < count && !missing; ++i)
            missing = names_flag(argv[*at + 1], rows[i].flag);
        if (missing) return tool_fail("%s needs a value (%s)", option.flag, option.value);
        *value = argv[++*at];
    }
    if (option.use == OPTION_VALUE) return 0;
    // Reached by a separate empty argument. It must precede the '/' check, whose index strlen - 1
    // would wrap.
    if (!**value) return tool_fail("%s: the output name is empty", option.flag);
    if ((*value)[0] == '-')
        return tool_fail("%s: the output name '%s' starts with '-' (write ./%s for a file of "
                         "that name)", option.flag, *value, *value);
    if (option.use == OPTION_OUTPUT_FILE && (*value)[std::strlen(*value) - 1] == '/')
        return tool_fail("%s: '%s' names a directory; give a file name", option.flag, *value);
    return 0;
}

int option_number(const char* flag, const char* what, const char* text, uint32_t low,
                  uint32_t high, uint32_t* out) {
    uint32_t v = 0;
    if (!parse_uint(text, &v) || v < low || v > high)
        return tool_fail("%s: '%s' is not %s from %u to %u", flag, text, what, low, high);
    *out = v;
    return 0;
}

int option_size(const char* flag, const char* text, int32_t* width, int32_t* height) {
    if (!parse_mode(text, width, height))
        return tool_fail("%s: '%s' is not a size such as 640x480", flag, text);
    return 0;
}
