// The list of display modes offered by the setup dialog, gathered from the
// platform's enumeration in the display driver's shape (devices, then modes).
#include <cstring>

#include "common/memory.h"
#include "driver/setup_dialog.h"
#include "platform/platform.h"

namespace {

constexpr int32_t MIN_BITS_PER_PIXEL = 32;

bool same_mode(const DisplayMode& m, int32_t width, int32_t height, int32_t bits_per_pixel) {
    return m.width == width && m.height == height && m.bits_per_pixel == bits_per_pixel;
}

// Width first, then height; bits per pixel take no part.
bool smaller(const DisplayMode& a, const DisplayMode& b) {
    return a.width < b.width || (a.width == b.width && a.height < b.height);
}

// A selection sort that replaces the minimum only on strictly smaller entries.
// It is not stable: modes of equal size but different depth may swap places,
// and the order the user sees is the one this exact walk produces.
void sort_modes(DisplayModeList& list) {
    for (uint32_t i = 0; i < list.count; ++i) {
        uint32_t minimum = i;
        for (uint32_t j = i + 1; j < list.count; ++j)
            if (smaller(list.entries[j], list.entries[minimum])) minimum = j;
        DisplayMode t = list.entries[i];
        list.entries[i] = list.entries[minimum];
        list.entries[minimum] = t;
    }
}

}  // namespace

void add_unique(DisplayModeList& list, int32_t width, int32_t height, int32_t bits_per_pixel) {
    for (uint32_t i = 0; i < list.count; ++i)
        if (same_mode(list.entries[i], width, height, bits_per_pixel)) return;
    DisplayMode* grown = alloc_array<DisplayMode>(size_t(list.count) + 1);
    if (list.count != 0) std::memcpy(grown, list.entries, list.count * sizeof(DisplayMode));
    if (list.entries) release_array(list.entries, list.count);
    grown[list.count] = DisplayMode{width, height, bits_per_pixel};
    list.entries = grown;
    ++list.count;
}

void fill_from_driver(DisplayModeList& list) {
    for (uint32_t device = 0; platform_display_device(device); ++device) {
        DisplayMode m = {};
        for (uint32_t mode = 0; platform_display_mode(device, mode, &m); ++mode)
            if (m.bits_per_pixel >= MIN_BITS_PER_PIXEL)
                add_unique(list, m.width, m.height, m.bits_per_pixel);
    }
    sort_modes(list);
}

void clear(DisplayModeList& list) {
    if (list.entries) release_array(list.entries, list.count);
    list.entries = nullptr;
    list.count = 0;
}

DisplayModeList& display_modes(SetupContext& context) {
    if (!context.modes_created) {
        context.modes = DisplayModeList{nullptr, 0};
        context.modes_created = true;
        fill_from_driver(context.modes);
    }
    return context.modes;
}
