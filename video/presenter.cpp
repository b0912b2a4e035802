// The presenter's portable half: scaling, the row-by-row conversion into the
// locked surface and the window procedure's flags. The window, the surfaces and
// the flip belong to the backend behind platform.h.
#include <cstddef>
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "video/overlay.h"
#include "video/row_scaler.h"
#include "video/streaming.h"
#include "video/video.h"

namespace {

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
        if (param == KEY_ESCAPE) presenter.quit_requested = true;
        else if (presenter.key_count < PRESENTER_KEYS)
            presenter.keys[presenter.key_count++] = Key(param);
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
        if (presenter.overlay) pixels = overlay_row(*presenter.overlay, y, pixels);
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
                 uint32_t* columns, int32_t frame_width, int32_t frame_height) {
    RowScaler scaler(uint32_t(width), uint32_t(height), frame, columns, nullptr,
                     uint32_t(frame_width), uint32_t(frame_height));
    for (int32_t y = 0; y < height; ++y) scaler.next(output + size_t(y) * size_t(width));
}

bool present_scaled(Presenter& presenter, uint32_t* output, const uint32_t* frame) {
    return present_scaled(presenter, output, frame, FRAME_WIDTH, FRAME_HEIGHT);
}

bool present_scaled(Presenter& presenter, uint32_t* output, const uint32_t* frame,
                    int32_t frame_width, int32_t frame_height) {
    const uint32_t width = uint32_t(presenter.width);
    RowScaler scaler(width, uint32_t(presenter.height), frame, presenter.columns,
                     presenter.columns + width, uint32_t(frame_width), uint32_t(frame_height));
    return update(presenter, output, &scaler);
}

void presenter_close(Presenter& presenter) {
    release_array(presenter.columns, 2 * size_t(presenter.width > 0 ? presenter.width : 0));
    presenter.columns = nullptr;
    platform_surface_close();
}
