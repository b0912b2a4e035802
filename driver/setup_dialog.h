// The setup dialog's portable side: the display modes the driver reports and
// what the user's answer does to DemoSettings. The window itself belongs to the
// platform (platform_setup_dialog). Main thread only.
#pragma once

#include <cstdint>

#include "driver/settings.h"
#include "platform/platform.h"   // DisplayMode

// Owns `entries` (obtained with alloc_array, exactly `count` long).
struct DisplayModeList {
    DisplayMode* entries;
    uint32_t count;
};

// What lives for one run of the program: the one mode list, created and filled
// on first use and never rebuilt, and the flag that lets the dialog close. The
// caller owns it, so every test starts from a fresh one.
struct SetupContext {
    DisplayModeList modes;
    bool modes_created;
    bool setup_done;
};

// Appends the mode unless an equal one is present; the array grows by exactly
// one entry per added mode.
void add_unique(DisplayModeList& list, int32_t width, int32_t height, int32_t bits_per_pixel);
// Every mode of 32 or more bits of every display device, each once, sorted by
// width, then height (refresh rates merge: they are not kept).
void fill_from_driver(DisplayModeList& list);
// Releases the entries; the list is empty afterwards.
void clear(DisplayModeList& list);
// The context's list, filled from the driver on the first call only.
DisplayModeList& display_modes(SetupContext& context);

// Shows the dialog with the modes of display_modes (1024x768 preselected when
// present) and stores the answer in `settings` (`native` only where the
// backend shows its box). A dialog that cannot be created leaves `settings`
// as it was; "Die" or Escape sets only `cancelled`.
void run_setup_dialog(SetupContext& context, DemoSettings& settings);
