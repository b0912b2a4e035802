// The setup dialog on SDL. Not built yet: the defaults stand.
#include "platform/sdl/sdl_internal.h"

DialogResult sdl_setup_dialog(const char* const*, uint32_t, int32_t, int32_t*, bool*) {
    return DIALOG_UNAVAILABLE;
}
