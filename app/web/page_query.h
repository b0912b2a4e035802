// The page's modes, read from the URL query ("?frame=MS&fps=N", "?song=S",
// "?bench"; nothing for the show itself), the show's own options
// ("?start=MS", "?loop") and the render size ("?render=WxH" or
// "?render=native"). Keys and values are percent-decoded. Keys the page
// does not know are ignored; a known key with a malformed value is an error
// with one line that says what is wrong, in the words of the native option.
#pragma once

#include <cstdint>

enum PageMode { PAGE_SHOW, PAGE_FRAME, PAGE_SONG, PAGE_BENCH, PAGE_INVALID };

// The size the show is drawn at: the show as made (320x240) unless the query
// names one; "native" lets the page choose during loading (the show only:
// ?frame and ?bench need a size given, since what they compute must not
// depend on the browser).
struct PageRender {
    bool native;
    int32_t width, height;   // a size render_size_supported accepts; 0 x 0 when native
};
constexpr PageRender PAGE_RENDER_AS_MADE = {false, 320, 240};

constexpr uint32_t PAGE_DEFAULT_FPS = 60;
constexpr uint32_t PAGE_MAX_SONG_SECONDS = 24000;

struct PageQuery {
    PageMode mode;
    uint32_t frame_ms;      // PAGE_FRAME: show time, 0 .. DEMO_END_MS as tessaryl --frame
    uint32_t fps;           // PAGE_FRAME: 1 .. 1000
    uint32_t song_seconds;  // PAGE_SONG: 0 .. PAGE_MAX_SONG_SECONDS
    uint32_t start_ms;      // PAGE_SHOW: the show begins as a seek to this time
    bool loop;              // PAGE_SHOW: the show starts again when it ends
    PageRender render;      // PAGE_SHOW (the gate's choice at first), PAGE_FRAME, PAGE_BENCH
    char error[160];        // PAGE_INVALID: the line to show
};

// `search` is location.search: empty, or "?" and key[=value] items joined
// by "&".
PageQuery parse_page_query(const char* search);
