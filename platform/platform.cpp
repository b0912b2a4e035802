/*
 * Passes each platform_* call on to the matching entry of one table, the one `current` points to.
 * platform_select checks a table for empty entries before making it current, so the forwarders
 * call through it without testing. Until then, and again after a null selection, a built-in table
 * named "none" answers: its functions report failure, give 0 or do nothing. The backend_no_*
 * functions serve that table as well as backends that lack a piece.
 */
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

void backend_no_sleep(uint32_t) {}
// False for device 0 already ends the enumeration, so a caller finds no modes.
bool backend_no_display_device(uint32_t) { return false; }
bool backend_no_display_mode(uint32_t, uint32_t, DisplayMode*) { return false; }
void backend_no_sound_published(uint32_t, uint32_t) {}
void backend_no_raise_thread_priority() {}
// Leaves chosen, windowed and native untouched, so the caller's defaults stand.
DialogResult backend_no_setup_dialog(const char* const*, uint32_t, int32_t, int32_t*, bool*, bool*) {
    return DIALOG_UNAVAILABLE;
}
void backend_no_sound_pause(bool) {}

namespace {

// Before a backend is selected nothing is there: no resources, a clock at 0,
// no surface, no device. The entry points select theirs first thing; naming no
// backend here keeps the others (and the offline one's copy of the resources)
// out of a program that does not use them.
ResourceStatus no_resource(int, const char*, ResourceBytes*) { return RESOURCE_NOT_FOUND; }
uint32_t no_ticks() { return 0; }
void no_message(const char*) {}
// The format is left unfilled, so a caller may rely on it only after true.
bool no_surface(const char*, int32_t, int32_t, bool, SurfaceFormat*) { return false; }
void no_events(WindowEventSink, void*) {}
bool no_lock(SurfaceLock*) { return false; }
void nothing() {}
bool no_device(uint32_t) { return false; }
void no_loop(uint8_t*, uint32_t) {}
uint32_t no_position() { return 0; }

// Fills every entry like a real backend, as the forwarders make no exception for the unselected
// state. A new entry in PlatformBackend needs a line here too, since this table does not go
// through check_complete.
PlatformBackend unselected_backend() {
    PlatformBackend b = {};
    b.name = "none";
    b.load_resource = no_resource;
    b.tick_count = no_ticks;
    b.sleep = backend_no_sleep;
    b.message_box = no_message;
    b.display_device = backend_no_display_device;
    b.display_mode = backend_no_display_mode;
    b.surface_open = no_surface;
    b.surface_pump = no_events;
    b.surface_lock = no_lock;
    b.surface_unlock = nothing;
    b.surface_show = nothing;
    b.surface_close = nothing;
    b.sound_open = no_device;
    b.sound_play_loop = no_loop;
    b.sound_published = backend_no_sound_published;
    b.sound_position = no_position;
    b.sound_reset = nothing;
    b.sound_close = nothing;
    b.raise_thread_priority = backend_no_raise_thread_priority;
    b.setup_dialog = backend_no_setup_dialog;
    b.sound_pause = backend_no_sound_pause;
    return b;
}
const PlatformBackend UNSELECTED = unselected_backend();

// Never null, and not atomic: it has to be set before the mixing thread starts calling in.
const PlatformBackend* current = &UNSELECTED;

const PlatformBackend& backend() { return *current; }

[[noreturn]] void missing(const PlatformBackend& b, const char* entry) {
    // The name is itself a checked entry and may be the empty one; printing a null with %s is
    // undefined.
    std::fprintf(stderr, "platform backend %s has no %s\n", b.name ? b.name : "(unnamed)", entry);
    // abort need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// Stops at the first empty entry. An entry added to PlatformBackend but not listed here would be
// called unchecked.
void check_complete(const PlatformBackend& b) {
// #entry turns the field's name into the text that missing prints, so the test and the message
// cannot name different entries.
#define TESSARYL_REQUIRE(entry) \
    if (!b.entry) missing(b, #entry)
    TESSARYL_REQUIRE(name);
    TESSARYL_REQUIRE(load_resource);
    TESSARYL_REQUIRE(tick_count);
    TESSARYL_REQUIRE(sleep);
    TESSARYL_REQUIRE(message_box);
    TESSARYL_REQUIRE(display_device);
    TESSARYL_REQUIRE(display_mode);
    TESSARYL_REQUIRE(surface_open);
    TESSARYL_REQUIRE(surface_pump);
    TESSARYL_REQUIRE(surface_lock);
    TESSARYL_REQUIRE(surface_unlock);
    TESSARYL_REQUIRE(surface_show);
    TESSARYL_REQUIRE(surface_close);
    TESSARYL_REQUIRE(sound_open);
    TESSARYL_REQUIRE(sound_play_loop);
    TESSARYL_REQUIRE(sound_published);
    TESSARYL_REQUIRE(sound_position);
    TESSARYL_REQUIRE(sound_reset);
    TESSARYL_REQUIRE(sound_close);
    TESSARYL_REQUIRE(raise_thread_priority);
    TESSARYL_REQUIRE(setup_dialog);
    TESSARYL_REQUIRE(sound_pause);
#undef TESSARYL_REQUIRE
}

}  // namespace

void platform_select(const PlatformBackend* b) {
    if (b) check_complete(*b);
    current = b ? b : &UNSELECTED;
}
// With nothing selected this is the "none" table, not null.
const PlatformBackend* platform_selected() { return &backend(); }

// Here and in the forwarders below the table is looked up at each call, so a new selection counts
// from the next call on.
ResourceStatus platform_load_resource(int id, const char* type, ResourceBytes* out) {
    return backend().load_resource(id, type, out);
}
uint32_t platform_tick_count() { return backend().tick_count(); }
void platform_sleep(uint32_t ms) { backend().sleep(ms); }
void platform_message_box(const char* text) { backend().message_box(text); }
bool platform_display_device(uint32_t device) { return backend().display_device(device); }
bool platform_display_mode(uint32_t device, uint32_t mode, DisplayMode* out) {
    return backend().display_mode(device, mode, out);
}
bool platform_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                           SurfaceFormat* format) {
    return backend().surface_open(title, width, height, windowed, format);
}
void platform_surface_pump(WindowEventSink sink, void* user) { backend().surface_pump(sink, user); }
bool platform_surface_lock(SurfaceLock* lock) { return backend().surface_lock(lock); }
void platform_surface_unlock() { backend().surface_unlock(); }
void platform_surface_show() { backend().surface_show(); }
void platform_surface_close() { backend().surface_close(); }
bool platform_sound_open(uint32_t rate) { return backend().sound_open(rate); }
void platform_sound_play_loop(uint8_t* buffer, uint32_t bytes) {
    backend().sound_play_loop(buffer, bytes);
}
void platform_sound_published(uint32_t offset, uint32_t bytes) {
    backend().sound_published(offset, bytes);
}
uint32_t platform_sound_position() { return backend().sound_position(); }
void platform_sound_pause(bool paused) { backend().sound_pause(paused); }
void platform_sound_reset() { backend().sound_reset(); }
void platform_sound_close() { backend().sound_close(); }
void platform_raise_thread_priority() { backend().raise_thread_priority(); }
DialogResult platform_setup_dialog(const char* const* mode_texts, uint32_t count,
                                   int32_t preselected, int32_t* chosen, bool* windowed,
                                   bool* native) {
    // native may be null and is handed on as it is, so the backend has to test it before writing.
    return backend().setup_dialog(mode_texts, count, preselected, chosen, windowed, native);
}
