/*
 * Turns a URL query into one PageQuery, starting from the defaults and taking the items from left
 * to right. Each item is cut at its separators first and decoded after, then its value goes
 * through a strict parser. The first bad item ends the work: the result is then a fresh record
 * holding just the error line. Rules that span several keys rest on what earlier items left
 * behind, or wait until the whole query is read.
 */
#include "app/web/page_query.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/demo.h"
#include "raytracer/raytracer.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A key or value as the browser sent it: "%XX" is the byte XX and "+" a
// space, as in a form's query. A "%" without two hex digits stays itself.
std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The bound is tested before either digit is read, so a "%" or "%4" at the end is copied
        // as it stands. For "%41" the digits 4 and 1 give 4 * 16 + 1 = 65, the letter A.
        const int high = c == '%' && i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            // Only a literal "+" becomes a space; "%2B" took the branch above and stays a plus.
            out += c == '+' ? ' ' : c;
        }
    }
    return out;
}

// Decimal digits only, no sign, no spaces, at most `max`.
bool parse_number(const std::string& text, uint32_t max, uint32_t* out) {
    // Ten digits are enough for 4294967295 and keep `v` far from overflowing 64 bits. Leading
    // zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    // Compared while still 64 bits wide, since narrowing first could wrap a large number into
    // range. On failure `*out` is left unwritten.
    if (v > max) return false;
    *out = uint32_t(v);
    return true;
}

// "WxH" as tessaryl reads a size: decimal digits, a lowercase 'x', digits.
bool parse_size(const std::string& text, int32_t* width, int32_t* height) {
    // The split is at the first 'x'; in "640x480x2" the second part is "480x2", which parse_number
    // refuses.
    const size_t x = text.find('x');
    uint32_t w = 0, h = 0;
    if (x == std::string::npos || !parse_number(text.substr(0, x), 16384, &w) ||
        !parse_number(text.substr(x + 1), 16384, &h) || w == 0 || h == 0)
        return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

// Options read before the error are dropped with the old record. A format with a single %s leaves
// `b` unused, and a long value is cut to fit the error field.
PageQuery invalid(const char* format, const std::string& a, const std::string& b = "") {
    PageQuery q = {};
    q.mode = PAGE_INVALID;
    std::snprintf(q.error, sizeof q.error, format, a.c_str(), b.c_str());
    return q;
}

}  // namespace

PageQuery parse_page_query(const char* search) {
    PageQuery q = {};
    q.mode = PAGE_SHOW;
    q.fps = PAGE_DEFAULT_FPS;
    q.render = PAGE_RENDER_AS_MADE;
    std::string rest = search ? search : "";
    if (!rest.empty() && rest[0] == '?') rest.erase(0, 1);
    // Needed because both fields start with defaults, so their values cannot show whether a key
    // was given.
    bool seen_fps = false, seen_render = false;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        // Without a "&" the count is npos and the item is all that remains. An empty item, as in
        // "a&&b", yields an empty key and is ignored.
        const std::string item = rest.substr(0, amp);
        rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
        const size_t eq = item.find('=');
        const std::string key = decode(item.substr(0, eq));
        const std::string value = eq != std::string::npos ? decode(item.substr(eq + 1)) : "";
        PageMode mode = PAGE_INVALID;
        if (key == "frame") {
            // The range and the words of tessaryl --frame.
            if (!parse_number(value, DEMO_END_MS, &q.frame_ms))
                return invalid("?frame: '%s' is not a show time from 0 to %s", value,
                               std::to_string(DEMO_END_MS));
            mode = PAGE_FRAME;
        } else if (key == "song") {
            if (!parse_number(value, PAGE_MAX_SONG_SECONDS, &q.song_seconds))
                return invalid("?song: '%s' is not a number of seconds from 0 to %s", value,
                               std::to_string(PAGE_MAX_SONG_SECONDS));
            mode = PAGE_SONG;
        } else if (key == "bench") {
            if (!value.empty()) return invalid("?bench=%s: bench takes no value", value);
            mode = PAGE_BENCH;
        } else if (key == "start") {
            if (!parse_number(value, 0xFFFFFFFFu, &q.start_ms))
                return invalid("?start: '%s' is not a show time in milliseconds", value);
            continue;
        } else if (key == "loop") {
            if (!value.empty()) return invalid("?loop=%s: loop takes no value", value);
            q.loop = true;
            continue;
        } else if (key == "fps") {
            if (seen_fps) return invalid("?fps is given twice", "");
            if (!parse_number(value, 1000, &q.fps) || q.fps == 0)
                return invalid("?fps: '%s' is not a rate from 1 to 1000", value);
            seen_fps = true;
            continue;
        } else if (key == "render") {
            // The words of tessaryl --render.
            if (seen_render) return invalid("?render is given twice", "");
            seen_render = true;
            if (value == "native") {
                q.render = PageRender{true, 0, 0};
                continue;
            }
            if (!parse_size(value, &q.render.width, &q.render.height))
                return invalid("?render: '%s' is not native or a size such as 640x480", value);
            if (!render_size_supported(q.render.width, q.render.height))
                return invalid("?render: %s is not 4:3 with a width a multiple of 160 from 320 "
                               "to 3840", value);
            continue;
        } else {
            continue;   // not ours: other keys are for other uses of the page
        }
        // Only the mode keys get here, the others having continued. The same mode given twice is
        // refused too.
        if (q.mode != PAGE_SHOW)
            return invalid("?%s: only one of frame, song and bench at a time", key);
        q.mode = mode;
    }
    // Checked after the loop because render may come before or after the mode key.
    if (q.render.native && (q.mode == PAGE_FRAME || q.mode == PAGE_BENCH))
        return invalid("?render=native: %s takes a size such as 640x480",
                       q.mode == PAGE_FRAME ? "frame" : "bench");
    return q;
}
