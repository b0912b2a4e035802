// Reading the command line and reporting. Every failure is one line
// "tessaryl: <message>" on stderr; a mistake in the command line exits 2, a
// failure while running (cannot write, ffmpeg failed, the song cannot be used,
// start-up failed) exits 1.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int EXIT_RUNTIME = 1;
constexpr int EXIT_USAGE = 2;

// A usage error: the line on stderr; returns EXIT_USAGE.
int tool_fail(const char* format, ...);
// A runtime failure: the line on stderr; returns EXIT_RUNTIME.
int tool_error(const char* format, ...);
// Whether `arg` is `flag`, alone or as "--flag=VALUE".
bool names_flag(const char* arg, const char* flag);
// A decimal number from 0 to 2^32 - 1, digits only.
bool parse_uint(const char* text, uint32_t* out);
bool parse_mode(const char* text, int32_t* width, int32_t* height);   // "WxH", 1 to 16384 each

// ---- Option tables -----------------------------------------------------------
// Each mode reads its command line against one table: a row per option, with
// its flag, what its value is (null for a switch) and what it sets. The mode's
// own flag is the table's first row and argv[1]; the other options follow in
// any order, each as "--flag VALUE" or "--flag=VALUE". Refused, with exit code
// 2 and one line: an unknown option or a stray argument, an option given
// twice, an option without its value (named: "--seconds needs a value (...)";
// a value that is one of the table's flags is missing, not taken), a value
// given to a switch, an output name that is empty or starts with '-' (a
// mistyped option would become a file), and a file's name ending in '/'.

enum OptionUse {
    OPTION_VALUE,
    OPTION_OUTPUT,        // names a file or a folder to write
    OPTION_OUTPUT_FILE,   // names a file to write
};

template <typename Request>
struct Option {
    const char* flag;
    const char* value;   // what the value is, for the missing-value line; null: a switch
    // Applies the value (null for a switch): 0, or the exit code after one line.
    int (*apply)(Request& request, const char* value);
    OptionUse use = OPTION_VALUE;
};

// The checks of one argument against a table's flags, shared by every table:
// 0 when argv[at] is row `row`'s flag and is taken, else the exit code after
// one line. `seen` records the rows met so far; *value is set for an option
// with a value (and `at` moves past it).
struct OptionRow {
    const char* flag;
    const char* value;
    OptionUse use;
};
int take_option(int argc, char** argv, int* at, const OptionRow* rows, size_t count, bool* seen,
                size_t* row, const char** value);

template <typename Request, size_t N>
int parse_options(int argc, char** argv, const Option<Request> (&table)[N], Request& request) {
    OptionRow rows[N];
    for (size_t i = 0; i < N; ++i) rows[i] = {table[i].flag, table[i].value, table[i].use};
    bool seen[N] = {};
    for (int at = 1; at < argc; ++at) {
        size_t row = 0;
        const char* value = nullptr;
        if (int code = take_option(argc, argv, &at, rows, N, seen, &row, &value)) return code;
        if (int code = table[row].apply(request, value)) return code;
    }
    return 0;
}

// Value readers for the tables' setters: 0, or EXIT_USAGE after the line
// "<flag>: '<text>' is not <what> from <low> to <high>" (or "... a size such
// as 640x480").
int option_number(const char* flag, const char* what, const char* text, uint32_t low,
                  uint32_t high, uint32_t* out);
int option_size(const char* flag, const char* text, int32_t* width, int32_t* height);
