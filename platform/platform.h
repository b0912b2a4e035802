// The show's only door to the machine. The portable program calls these free
// functions and nothing else of the operating system; one backend implements
// them, chosen once at start-up with platform_select (platform/backend.h).
// There are four, one folder each:
// - win32/: the Windows program: DirectDraw, waveOut, the dialog resource;
// - sdl/: the Linux program's live show: an SDL window, SDL audio, a dialog
//   of its own;
// - web/: the page: a canvas, Web Audio, no dialog and no display modes;
// - offline/: no window and a virtual clock, for the tests and the tool modes.
// Every backend fills every entry of its table, if only with a function that
// does nothing; where one does less than the show asks, its table says so.
//
// All functions are for the main thread, except the sound device's position
// and platform_raise_thread_priority, which the mixing thread calls.
#pragma once

#include <cstdint>

// ---- Resources -------------------------------------------------------------
// Resources are the executable's own: addressed by integer id and type name
// ("BIN", "IMAGE", "SONG"). The bytes stay valid for the life of the process.
enum ResourceStatus { RESOURCE_OK, RESOURCE_NOT_FOUND, RESOURCE_NOT_LOADED };
struct ResourceBytes {
    const uint8_t* data;
    uint32_t size;
};
ResourceStatus platform_load_resource(int id, const char* type, ResourceBytes* out);

// ---- Clock and messages ----------------------------------------------------
uint32_t platform_tick_count();   // milliseconds, wraps at 2^32
void platform_sleep(uint32_t ms);
// Modal, no owner window, one OK button, caption "Error".
void platform_message_box(const char* text);

// ---- Display modes ---------------------------------------------------------
// Enumeration in the shape of the display driver: devices 0, 1, 2, ... until the
// first false; for each, modes 0, 1, 2, ... until the first false. Two modes
// are equal when all three fields are equal; bits_per_pixel is the storage
// size of a pixel in bits, not its colour depth.
struct DisplayMode {
    int32_t width;
    int32_t height;
    int32_t bits_per_pixel;
};
bool platform_display_device(uint32_t device);
bool platform_display_mode(uint32_t device, uint32_t mode, DisplayMode* out);

// ---- Presenter surface -----------------------------------------------------
struct SurfaceFormat {
    uint32_t bit_count;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
};
struct SurfaceLock {
    uint8_t* memory;
    int32_t pitch;    // bytes from one row to the next
};
// The keys the show tells apart: Escape ends it, the others are the viewer's
// (driver/controls.h). Each backend translates its own key codes into these
// and hands on no other key.
enum Key : uint32_t {
    KEY_NONE,   // no key the show knows; never delivered
    KEY_ESCAPE,
    KEY_TAB,
    KEY_SPACE,
    KEY_PAGE_UP,
    KEY_PAGE_DOWN,
    KEY_HOME,
    KEY_LEFT,
    KEY_RIGHT,
};
// What the window system tells the presenter; see presenter_window_event.
enum WindowEvent {
    WINDOW_CLOSE,       // the user asked to close the window
    WINDOW_KEY_DOWN,    // param: the Key, never KEY_NONE
    WINDOW_ACTIVATE,    // param: 1 activated, 0 deactivated
};
typedef void (*WindowEventSink)(WindowEvent event, uint32_t param, void* user);

// Opens the window (title as class name and caption) or takes the full screen at
// width x height; on success fills the surface's pixel format.
bool platform_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                           SurfaceFormat* format);
// Delivers every pending window event to the sink.
void platform_surface_pump(WindowEventSink sink, void* user);
bool platform_surface_lock(SurfaceLock* lock);
void platform_surface_unlock();
void platform_surface_show();    // blit to the window or flip
void platform_surface_close();

// ---- Sound device ----------------------------------------------------------
// 16-bit stereo PCM at `rate` frames per second. The device plays one buffer in
// a loop by itself until reset; the position counts bytes played since play.
bool platform_sound_open(uint32_t rate);
void platform_sound_play_loop(uint8_t* buffer, uint32_t bytes);
// Called by the mixing thread to say that bytes [offset, offset + bytes) of the
// looping buffer now hold new music (release); a device that reads the buffer
// on a thread of its own must not read them before.
void platform_sound_published(uint32_t offset, uint32_t bytes);
uint32_t platform_sound_position();    // any thread
// Holds the device where it is (true) or lets it go on (false): while held it
// plays nothing and its position stands still, so a mixer that follows the
// position mixes nothing either. The hold outlasts platform_sound_play_loop,
// which starts the buffer from its beginning, held or not.
void platform_sound_pause(bool paused);
void platform_sound_reset();
void platform_sound_close();
// The calling thread asks for the highest priority granted without privileges.
void platform_raise_thread_priority();

// ---- Setup dialog ----------------------------------------------------------
enum DialogResult {
    DIALOG_UNAVAILABLE,   // could not be created: the caller keeps its defaults
    DIALOG_DEMO,          // *chosen is the picked entry, -1 when none; *windowed set
    DIALOG_DIE,           // "Die" or Escape
};
// `native`: the "native resolution" check box, shown by the backends that
// draw the show at other sizes (the Linux program's), checked at first when
// *native is true, and its answer with DIALOG_DEMO; the others show no such
// box and leave *native as it was. Null: no such box.
DialogResult platform_setup_dialog(const char* const* mode_texts, uint32_t count,
                                   int32_t preselected, int32_t* chosen, bool* windowed,
                                   bool* native);
