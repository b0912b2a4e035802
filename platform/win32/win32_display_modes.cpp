// The display driver's devices and modes, in the shape the mode list walks
// them: devices 0, 1, 2, ... and for each its modes until the first failure.
#include <windows.h>

#include "platform/win32/win32_internal.h"

namespace {

// The record sizes the enumeration was written against (the 424-byte device
// record and the 156-byte mode record without driver-specific data).
static_assert(sizeof(DISPLAY_DEVICEA) == 424, "DISPLAY_DEVICEA has an unexpected size");
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA has an unexpected size");

bool device_record(uint32_t device, DISPLAY_DEVICEA* record) {
    ZeroMemory(record, sizeof *record);
    record->cb = sizeof *record;
    return EnumDisplayDevicesA(nullptr, device, record, 0) != 0;
}

}  // namespace

// Every device counts, whatever its state flags.
bool win32_display_device(uint32_t device) {
    DISPLAY_DEVICEA record;
    return device_record(device, &record);
}

bool win32_display_mode(uint32_t device, uint32_t mode, DisplayMode* out) {
    DISPLAY_DEVICEA record;
    if (!device_record(device, &record)) return false;
    DEVMODEA settings;
    ZeroMemory(&settings, sizeof settings);
    settings.dmSize = sizeof settings;
    settings.dmDriverExtra = 0;
    if (!EnumDisplaySettingsA(record.DeviceName, mode, &settings)) return false;
    out->width = int32_t(settings.dmPelsWidth);
    out->height = int32_t(settings.dmPelsHeight);
    out->bits_per_pixel = int32_t(settings.dmBitsPerPel);
    return true;
}
