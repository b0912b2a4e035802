// Nearest-neighbour scaling of a frame (320x240, or any render size up to
// MAX_SCALED_SOURCE_WIDTH wide), one output row at a time, for the presenter.
// Internal to video/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/types.h"
#include "video/streaming.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr uint32_t MAX_SCALED_SOURCE_WIDTH = 3840;

// Source row and column come from running sums divided at every step, so each
// output pixel maps exactly as floor(r * source_height / height), floor(c *
// source_width / width): for the 320x240 frame floor(r * 240 / height),
// floor(c * 320 / width).
// The column of every output pixel is the same on every row: it is worked out
// once per frame into `columns` (width entries). With a `row` scratch (width
// entries) a source row is scaled once into it, where it stays in the cache
// for the conversion, and streamed to each output row that shows it; without
// one, rows are scaled in place and repeated rows copied from the one above.
struct RowScaler {
    uint32_t width, height;
    uint32_t source_width, source_height;
    const uint32_t* frame;
    const uint32_t* columns;
    uint32_t* row;
    uint64_t row_sum = 0;
    uint32_t previous = ~0u;

    // Output columns per source column, in order: the map is monotonic, so a
    // row is source_width runs of one pixel each (some empty when the width
    // is smaller).
    uint32_t runs[MAX_SCALED_SOURCE_WIDTH];
    uint32_t short_runs = 0;   // leading runs of at most 8 that start 8 or more before the end
    bool upscaled;

    // The source is sw x sh pixels, sw at most MAX_SCALED_SOURCE_WIDTH.
    RowScaler(uint32_t w, uint32_t h, const uint32_t* f, uint32_t* map, uint32_t* scratch,
              uint32_t sw = FRAME_WIDTH, uint32_t sh = FRAME_HEIGHT)
        : width(w), height(h), source_width(sw), source_height(sh), frame(f), columns(map),
          row(scratch), upscaled(w >= sw) {
        std::memset(runs, 0, sw * sizeof(uint32_t));
        uint64_t column_sum = 0;
        for (uint32_t c = 0; c < w; ++c, column_sum += sw) {
            map[c] = uint32_t(column_sum / w);
            ++runs[map[c]];
        }
        uint32_t start = 0;
        while (short_runs < sw && runs[short_runs] <= 8 && start + 8 <= w)
            start += runs[short_runs++];
    }

    // Writes the next output row `out`, which directly follows the previous
    // one, and returns where its pixels can be read while they are cached.
    const uint32_t* next(uint32_t* out) {
        const uint32_t source_row = uint32_t(row_sum / height);
        row_sum += source_height;
        if (source_row != previous) {
            previous = source_row;
            scale(frame + size_t(source_row) * source_width, row ? row : out);
            if (!row) return out;
        } else if (!row) {
            const uint32_t* above = out - width;
            uint32_t c = 0;
            for (; c + 16 <= width; c += 16) std::memcpy(out + c, above + c, 64);
            for (; c < width; ++c) out[c] = above[c];
            return out;
        }
        copy_streaming(reinterpret_cast<uint8_t*>(out), reinterpret_cast<const uint8_t*>(row),
                       size_t(width) * 4);
        return row;
    }

    void scale(const uint32_t* source, uint32_t* out) const {
        if (!upscaled) {
            for (uint32_t c = 0; c < width; ++c) out[c] = source[columns[c]];
            return;
        }
        if (width == source_width) {
            // 64-byte copies: plain vector moves, never a slow string move.
            // Every source width is a multiple of 160, so of 16.
            for (uint32_t c = 0; c < width; c += 16) std::memcpy(out + c, source + c, 64);
            return;
        }
#if defined(__SSE2__)
        if (width == 2 * source_width) {
            // Every run is two pixels: four source pixels make two stores.
            for (uint32_t sc = 0; sc < source_width; sc += 4, out += 8) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + sc));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(p, p));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(p, p));
            }
            return;
        }
#endif
        // Runs of up to eight pixels (every width up to 2560) are written as
        // two stores of four; a store may reach into the next run, which is
        // written after it. The first `short_runs` runs end at least eight
        // pixels before the row does; the rest go through the checked loop.
        const uint32_t* const row_end = out + width;
        uint32_t sc = 0;
        for (; sc < short_runs; ++sc) {
            const uint32_t pixel = source[sc];
            const uint32_t quad[4] = {pixel, pixel, pixel, pixel};
            std::memcpy(out, quad, sizeof quad);
            std::memcpy(out + 4, quad, sizeof quad);
            out += runs[sc];
        }
        for (; sc < source_width; ++sc) {
            const uint32_t pixel = source[sc];
            const uint32_t run = runs[sc];
            const uint32_t quad[4] = {pixel, pixel, pixel, pixel};
            if (out + ((run + 3) & ~3u) <= row_end) {
                for (uint32_t k = 0; k < run; k += 4) std::memcpy(out + k, quad, sizeof quad);
                out += run;
            } else {
                for (uint32_t k = run; k > 0; --k) *out++ = pixel;
            }
        }
    }
};
