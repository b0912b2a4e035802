/*
 * Forwards each platform_* call to the table that current points at, looked up anew on every call.
 * An entry left null is answered here: actions do nothing, questions get false, 0,
 * RESOURCE_NOT_FOUND or DIALOG_UNAVAILABLE, and output arguments stay unwritten. The pointer is a
 * plain variable without locking, so platform_select has to run before another thread makes
 * platform calls.
 */
#include "platform/backend.h"

namespace {

// Before a backend is selected nothing is there: no resources, a clock at 0,
// no surface, no device. The entry points select theirs first thing; naming no
// backend here keeps the others (and the offline one's copy of the resources)
// out of a program that does not use them.
uint32_t no_ticks() { return 0; }
// Starts from all nulls and fills in the clock, the one function that platform.cpp calls without a
// null test.
PlatformBackend unselected_backend() {
    PlatformBackend b = {};
    b.name = "none";
    b.tick_count = no_ticks;
    return b;
}
const PlatformBackend UNSELECTED = unselected_backend();

// Never null, so backend() can dereference it unchecked; platform_select keeps that true by
// turning null into UNSELECTED.
const PlatformBackend* current = &UNSELECTED;

const PlatformBackend& backend() { return *current; }

}  // namespace

void platform_select(const PlatformBackend* b) { current = b ? b : &UNSELECTED; }
const PlatformBackend* platform_selected() { return &backend(); }

ResourceStatus platform_load_resource(int id, const char* type, ResourceBytes* out) {
    if (!backend().load_resource) return RESOURCE_NOT_FOUND;
    return backend().load_resource(id, type, out);
}
// Has no fallback, so a backend table must supply tick_count.
uint32_t platform_tick_count() { return backend().tick_count(); }
void platform_sleep(uint32_t ms) {
    if (backend().sleep) backend().sleep(ms);
}
void platform_message_box(const char* text) {
    if (backend().message_box) backend().message_box(text);
}
bool platform_display_device(uint32_t device) {
    // Without an entry the answer is false for device 0 already, which an enumerating caller reads
    // as no devices at all.
    return backend().display_device && backend().display_device(device);
}
bool platform_display_mode(uint32_t device, uint32_t mode, PlatformDisplayMode* out) {
    return backend().display_mode && backend().display_mode(device, mode, out);
}
bool platform_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                           SurfaceFormat* format) {
    return backend().surface_open && backend().surface_open(title, width, height, windowed, format);
}
void platform_surface_pump(WindowEventSink sink, void* user) {
    if (backend().surface_pump) backend().surface_pump(sink, user);
}
bool platform_surface_lock(SurfaceLock* lock) {
    // After false *lock may hold nothing usable, so the caller must test the result before
    // touching the memory.
    return backend().surface_lock && backend().surface_lock(lock);
}
void platform_surface_unlock() {
    if (backend().surface_unlock) backend().surface_unlock();
}
void platform_surface_show() {
    if (backend().surface_show) backend().surface_show();
}
void platform_surface_close() {
    if (backend().surface_close) backend().surface_close();
}
bool platform_sound_open(uint32_t rate) {
    return backend().sound_open && backend().sound_open(rate);
}
void platform_sound_play_loop(uint8_t* buffer, uint32_t bytes) {
    if (backend().sound_play_loop) backend().sound_play_loop(buffer, bytes);
}
void platform_sound_published(uint32_t offset, uint32_t bytes) {
    // The offline table leaves this null: it never reads the looping buffer, so it has no use for
    // the notice.
    if (backend().sound_published) backend().sound_published(offset, bytes);
}
uint32_t platform_sound_position() {
    // A table without this entry reports a position that stands still at 0.
    return backend().sound_position ? backend().sound_position() : 0;
}
void platform_sound_pause(bool paused) {
    if (backend().sound_pause) backend().sound_pause(paused);
}
void platform_sound_reset() {
    if (backend().sound_reset) backend().sound_reset();
}
void platform_sound_close() {
    if (backend().sound_close) backend().sound_close();
}
void platform_raise_thread_priority() {
    if (backend().raise_thread_priority) backend().raise_thread_priority();
}
DialogResult platform_setup_dialog(const char* const* mode_texts, uint32_t count,
                                   int32_t preselected, int32_t* chosen, bool* windowed) {
    // The caller must look at the result first, since *chosen and *windowed are not set on this
    // path.
    if (!backend().setup_dialog) return DIALOG_UNAVAILABLE;
    return backend().setup_dialog(mode_texts, count, preselected, chosen, windowed);
}
