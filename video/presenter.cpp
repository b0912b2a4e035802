// The presenter's portable half: scaling, the row-by-row conversion into the
// locked surface and the window procedure's flags. The window, the surfaces and
// the flip belong to the backend behind platform.h.
#include <cstddef>
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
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
    presenter.columns = alloc_array<uint32_t>(size_t(width > 0 ? width : 0));
    SurfaceFormat format = {};
    if (!platform_surface_open(title, width, height, windowed, &format)) return false;
    presenter.converter =
        choose_conversion(format.bit_count, format.red_mask, format.green_mask, format.blue_mask);
    return presenter.converter != nullptr;
}

bool presenter_update(Presenter& presenter, const uint32_t* frame) {
    platform_surface_pump(on_window_event, &presenter);
    if (!presenter.windowed && !presenter.app_active) {
        platform_sleep(1);
        return true;
    }
    SurfaceLock lock = {};
    if (!platform_surface_lock(&lock)) return false;
    const uint32_t width = uint32_t(presenter.width);
    for (int32_t y = 0; y < presenter.height; ++y)
        presenter.converter(frame + size_t(y) * width, lock.memory + ptrdiff_t(y) * lock.pitch, width);
    platform_surface_unlock();
    platform_surface_show();
    platform_sleep(0);
    return true;
}

// Source row and column come from running sums divided at every step, so each
// output pixel maps exactly as floor(r * 240 / height), floor(c * 320 / width).
// The column of every output pixel is the same on every row: it is worked out
// once per call into `columns` (width entries), and an output row whose source
// row equals the previous one's is a copy of it.
void scale_frame(int32_t width, int32_t height, uint32_t* output, const uint32_t* frame,
                 uint32_t* columns) {
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    uint32_t column_sum = 0;
    for (uint32_t c = 0; c < w; ++c, column_sum += FRAME_WIDTH) columns[c] = column_sum / w;
    uint32_t row_sum = 0, previous = ~0u;
    for (uint32_t r = 0; r < h; ++r, row_sum += FRAME_HEIGHT) {
        const uint32_t source_row = row_sum / h;
        uint32_t* out = output + size_t(r) * w;
        if (source_row == previous) {
            std::memcpy(out, out - w, size_t(w) * sizeof(uint32_t));
            continue;
        }
        previous = source_row;
        const uint32_t* source = frame + source_row * FRAME_WIDTH;
        for (uint32_t c = 0; c < w; ++c) out[c] = source[columns[c]];
    }
}

bool present_scaled(Presenter& presenter, uint32_t* output, const uint32_t* frame) {
    scale_frame(presenter.width, presenter.height, output, frame, presenter.columns);
    return presenter_update(presenter, output);
}

void presenter_close(Presenter& presenter) {
    release_array(presenter.columns, size_t(presenter.width > 0 ? presenter.width : 0));
    presenter.columns = nullptr;
    platform_surface_close();
}
