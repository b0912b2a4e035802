// The presenter's portable half: scaling, the row-by-row conversion into the
// locked surface and the window procedure's flags. The window, the surfaces and
// the flip belong to the backend behind platform.h.
#include <cstddef>
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "video/streaming.h"
#include "video/video.h"

namespace {

constexpr uint32_t KEY_ESCAPE = 27;

void on_window_event(WindowEvent event, uint32_t param, void* user) {
    presenter_window_event(*static_cast<Presenter*>(user), event, param);
}

}  // namespace

void presenter_window_event(Presenter& presenter, WindowEvent event, uint32_t param) {
    switch (event) {
    case WINDOW_CLOSE:
        presenter.quit_requested = true;
        break;
    case WINDOW_KEY_DOWN:
        if ((param & 0xFF) == KEY_ESCAPE) presenter.quit_requested = true;
        break;
    case WINDOW_ACTIVATE:
        if (!presenter.windowed) presenter.app_active = param != 0;
        break;
    }
}

bool presenter_open(Presenter& presenter, const char* title, int32_t width, int32_t height,
                    bool windowed) {
    presenter.width = width;
    presenter.height = height;
    presenter.windowed = windowed;
    presenter.columns = alloc_array<uint32_t>(2 * size_t(width > 0 ? width : 0));
    SurfaceFormat format = {};
    if (!platform_surface_open(title, width, height, windowed, &format)) return false;
    presenter.converter =
        choose_conversion(format.bit_count, format.red_mask, format.green_mask, format.blue_mask);
    return presenter.converter != nullptr;
}

namespace {

// Source row and column come from running sums divided at every step, so each
// output pixel maps exactly as floor(r * 240 / height), floor(c * 320 / width).
// The column of every output pixel is the same on every row: it is worked out
// once per frame into `columns` (width entries). With a `row` scratch (width
// entries) a source row is scaled once into it, where it stays in the cache
// for the conversion, and streamed to each output row that shows it; without
// one, rows are scaled in place and repeated rows copied from the one above.
struct RowScaler {
    uint32_t width, height;
    const uint32_t* frame;
    const uint32_t* columns;
    uint32_t* row;
    uint32_t row_sum = 0;
    uint32_t previous = ~0u;

    // Output columns per source column, in order: the map is monotonic, so a
    // row is 320 runs of one pixel each (some empty when the width is smaller).
    uint32_t runs[FRAME_WIDTH] = {};
    bool upscaled;

    RowScaler(uint32_t w, uint32_t h, const uint32_t* f, uint32_t* map, uint32_t* scratch)
        : width(w), height(h), frame(f), columns(map), row(scratch), upscaled(w >= FRAME_WIDTH) {
        uint32_t column_sum = 0;
        for (uint32_t c = 0; c < w; ++c, column_sum += FRAME_WIDTH) {
            map[c] = column_sum / w;
            ++runs[map[c]];
        }
    }

    // Writes the next output row `out`, which directly follows the previous
    // one, and returns where its pixels can be read while they are cached.
    const uint32_t* next(uint32_t* out) {
        const uint32_t source_row = row_sum / height;
        row_sum += FRAME_HEIGHT;
        if (source_row != previous) {
            previous = source_row;
            scale(frame + source_row * FRAME_WIDTH, row ? row : out);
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
        // Runs are written four pixels a store, runs of up to eight (every
        // width up to 2560) as two stores without a loop; a store may reach
        // into the next run, which is written after it, but never past the
        // row: near its end the pixels go one by one.
        const uint32_t* const row_end = out + width;
        for (uint32_t sc = 0; sc < FRAME_WIDTH; ++sc) {
            const uint32_t pixel = source[sc];
            const uint32_t run = runs[sc];
            const uint32_t quad[4] = {pixel, pixel, pixel, pixel};
            if (run <= 8 && out + 8 <= row_end) {
                std::memcpy(out, quad, sizeof quad);
                std::memcpy(out + 4, quad, sizeof quad);
                out += run;
            } else if (out + ((run + 3) & ~3u) <= row_end) {
                for (uint32_t k = 0; k < run; k += 4) std::memcpy(out + k, quad, sizeof quad);
                out += run;
            } else {
                for (uint32_t k = run; k > 0; --k) *out++ = pixel;
            }
        }
    }
};

// The steps of presenter_update for `image` (width x height pixels). With a
// scaler, each row of `image` is scaled just before it is converted, while it
// is still in the cache; every row is written whether or not the frame is
// shown, so the results are those of scaling first and presenting after.
bool update(Presenter& presenter, uint32_t* image, RowScaler* scaler) {
    const uint32_t width = uint32_t(presenter.width);
    const int32_t height = presenter.height;
    auto scale_all = [&] {
        if (scaler)
            for (int32_t y = 0; y < height; ++y) scaler->next(image + size_t(y) * width);
        finish_streaming();
    };
    platform_surface_pump(on_window_event, &presenter);
    if (!presenter.windowed && !presenter.app_active) {
        scale_all();
        platform_sleep(1);
        return true;
    }
    SurfaceLock lock = {};
    if (!platform_surface_lock(&lock)) {
        scale_all();
        return false;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = image + size_t(y) * width;
        const uint32_t* pixels = scaler ? scaler->next(row) : row;
        presenter.converter(pixels, lock.memory + ptrdiff_t(y) * lock.pitch, width);
    }
    finish_streaming();
    platform_surface_unlock();
    platform_surface_show();
    platform_sleep(0);
    return true;
}

}  // namespace

bool presenter_update(Presenter& presenter, const uint32_t* frame) {
    // Read only: without a scaler the rows are just converted.
    return update(presenter, const_cast<uint32_t*>(frame), nullptr);
}

void scale_frame(int32_t width, int32_t height, uint32_t* output, const uint32_t* frame,
                 uint32_t* columns) {
    RowScaler scaler(uint32_t(width), uint32_t(height), frame, columns, nullptr);
    for (int32_t y = 0; y < height; ++y) scaler.next(output + size_t(y) * size_t(width));
}

bool present_scaled(Presenter& presenter, uint32_t* output, const uint32_t* frame) {
    const uint32_t width = uint32_t(presenter.width);
    RowScaler scaler(width, uint32_t(presenter.height), frame, presenter.columns,
                     presenter.columns + width);
    return update(presenter, output, &scaler);
}

void presenter_close(Presenter& presenter) {
    release_array(presenter.columns, 2 * size_t(presenter.width > 0 ? presenter.width : 0));
    presenter.columns = nullptr;
    platform_surface_close();
}
