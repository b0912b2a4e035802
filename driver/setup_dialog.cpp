// The setup dialog's answer: the mode texts and the preselection it is shown
// with, and what "Demo" and "Die" do to the settings.
#include "driver/setup_dialog.h"

#include <cstdio>

#include "common/memory.h"
#include "driver/demo.h"
#include "platform/platform.h"

namespace {

// One text per mode, "  %dx%d" (two leading spaces), in a 32-character buffer:
// the longest possible text, "  -2147483648x-2147483648", needs 26.
constexpr uint32_t MODE_TEXT_SIZE = 32;

struct ModeTexts {
    char* storage;         // count * MODE_TEXT_SIZE characters
    const char** texts;    // count pointers into storage
    uint32_t count;
};

ModeTexts make_mode_texts(const DisplayModeList& modes) {
    ModeTexts t = {alloc_array<char>(size_t(modes.count) * MODE_TEXT_SIZE),
                   alloc_array<const char*>(modes.count), modes.count};
    for (uint32_t i = 0; i < modes.count; ++i) {
        char* text = t.storage + size_t(i) * MODE_TEXT_SIZE;
        std::snprintf(text, MODE_TEXT_SIZE, "  %dx%d", int(modes.entries[i].width),
                      int(modes.entries[i].height));
        t.texts[i] = text;
    }
    return t;
}

void release_mode_texts(ModeTexts& t) {
    release_array(t.storage, size_t(t.count) * MODE_TEXT_SIZE);
    release_array(t.texts, t.count);
    t = ModeTexts{nullptr, nullptr, 0};
}

// The last 1024x768 entry; entry 0 when there is none (also for an empty list,
// whose combo box then simply has nothing to select).
int32_t preselected_mode(const DisplayModeList& modes) {
    int32_t chosen = 0;
    for (uint32_t i = 0; i < modes.count; ++i)
        if (modes.entries[i].width == 1024 && modes.entries[i].height == 768)
            chosen = int32_t(i);
    return chosen;
}

}  // namespace

void run_setup_dialog(SetupContext& context, DemoSettings& settings) {
    const DisplayModeList& modes = display_modes(context);
    ModeTexts texts = make_mode_texts(modes);
    int32_t chosen = -1;
    bool windowed = false;
    bool native = settings.native;   // only the backends that draw at other sizes ask
    context.setup_done = false;
    switch (platform_setup_dialog(texts.texts, texts.count, preselected_mode(modes), &chosen,
                                  &windowed, &native)) {
    case DIALOG_DEMO:
        // No selection is only possible with an empty list: the size then
        // stays as it was, the check box still counts.
        if (chosen >= 0 && uint32_t(chosen) < modes.count) {
            settings.width = modes.entries[chosen].width;
            settings.height = modes.entries[chosen].height;
        }
        settings.windowed = windowed;
        settings.native = native;
        context.setup_done = true;
        break;
    case DIALOG_DIE:
        settings.cancelled = true;
        context.setup_done = true;
        break;
    case DIALOG_UNAVAILABLE:
        break;
    }
    release_mode_texts(texts);
}

bool demo_setup(Demo& demo) {
    SetupContext context = {};
    run_setup_dialog(context, demo.settings);
    // The list is not needed once the dialog has answered.
    clear(context.modes);
    return !demo.settings.cancelled;
}
