/*
 * Stands in for screen, sound device, clock and dialog with plain memory that the offline_*
 * functions set up and read back. The platform entries work on one OfflineState reached through
 * st(), while the values the sound position needs sit apart as atomics in clock_state. A surface
 * is a byte vector: it is opened, locked, drawn into by the caller and shown, which hands the
 * memory to the frame sink. No sound is played; the position is worked out from the virtual clock,
 * the rate and the time the buffer started.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstring>
#include <vector>

#include "platform/offline/offline.h"
#include "platform/resource_table.h"

namespace {

// Nothing in here is locked or atomic, so it stays on the main thread. The defaults are also what
// offline_reset puts back.
struct OfflineState {
    SurfaceFormat format = {32, 0xFF0000, 0xFF00, 0xFF};
    int32_t extra_pitch = 0;
    bool fail_open = false;
    bool surface_open = false;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> surface;
    OfflineFrameSink sink = nullptr;
    void* sink_user = nullptr;
    uint32_t frames_shown = 0;
    std::vector<std::pair<WindowEvent, uint32_t>> events;
    OfflinePumpHook pump_hook = nullptr;
    void* pump_user = nullptr;
    OfflineResourceSource resources = nullptr;
    std::vector<std::string> messages;
    bool quiet = false;
    std::vector<std::vector<DisplayMode>> devices;
    bool dialog_scripted = false;
    DialogResult dialog_result = DIALOG_UNAVAILABLE;
    int32_t dialog_chosen = -1;
    bool dialog_windowed = false;
    bool dialog_native = false;
    std::vector<std::string> dialog_texts;
    int32_t dialog_preselected = -1;
    bool fail_sound = false;
    bool sound_open = false;
};

// The clock and the device position are read by the mixing thread too.
struct OfflineClock {
    std::atomic<uint32_t> time_ms{0};
    std::atomic<uint32_t> sound_rate{0};
    std::atomic<uint32_t> sound_start_ms{0};
    std::atomic<bool> sound_playing{false};
    // While held the position is that of the moment of the hold; a release
    // moves the start on by the time held.
    std::atomic<bool> sound_held{false};
    std::atomic<uint32_t> sound_held_ms{0};
};
OfflineClock clock_state;

OfflineState& st() {
    static OfflineState s;
    return s;
}

// Rounds up to whole bytes: 15 bits give 22 / 8 = 2, 32 bits give 39 / 8 = 4.
int32_t bytes_per_pixel() { return static_cast<int32_t>((st().format.bit_count + 7) / 8); }
// 320 pixels of 4 bytes with 16 extra give 1296. Worked out afresh at each call, while the buffer
// is sized only in surface_open, so set format and extra pitch before opening.
int32_t pitch() { return st().width * bytes_per_pixel() + st().extra_pitch; }

ResourceStatus load_resource(int id, const char* type, ResourceBytes* out) {
    if (st().resources) return st().resources(id, type, out);
    return embedded_resource(id, type, out);
}

uint32_t tick_count() { return clock_state.time_ms.load(std::memory_order_acquire); }
// Real sleeps: the virtual clock does not move with them, but a polling thread
// must not spin.
void sleep_ms(uint32_t ms) {
    if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void message_box(const char* text) {
    st().messages.emplace_back(text);
    if (!st().quiet) std::fprintf(stderr, "Error: %s\n", text);
}

bool display_device(uint32_t device) { return device < st().devices.size(); }
bool display_mode(uint32_t device, uint32_t mode, DisplayMode* out) {
    // The device is tested first because the mode test indexes with it; on false *out is left
    // alone.
    if (device >= st().devices.size() || mode >= st().devices[device].size()) return false;
    *out = st().devices[device][mode];
    return true;
}

bool surface_open(const char*, int32_t width, int32_t height, bool, SurfaceFormat* format) {
    if (st().fail_open || width <= 0 || height <= 0) return false;
    // The size is stored before pitch() is called below, as that reads the stored width.
    st().width = width;
    st().height = height;
    st().surface.assign(static_cast<size_t>(pitch()) * static_cast<size_t>(height), 0);
    st().surface_open = true;
    *format = st().format;
    return true;
}

void surface_pump(WindowEventSink sink, void* user) {
    // The hook runs before the queue is taken, so events it queues go out in this same pump.
    if (st().pump_hook) st().pump_hook(st().pump_user);
    std::vector<std::pair<WindowEvent, uint32_t>> events;
    // With the queue swapped out, the sink may queue more events without disturbing the loop;
    // those wait for the next pump.
    events.swap(st().events);
    for (auto& e : events) sink(e.first, e.second, user);
}

bool surface_lock(SurfaceLock* lock) {
    if (!st().surface_open) return false;
    lock->memory = st().surface.data();
    lock->pitch = pitch();
    return true;
}
// Nothing to give back: surface_lock hands out the vector's own memory, which surface_show then
// reads.
void surface_unlock() {}
void surface_show() {
    ++st().frames_shown;
    if (st().sink) st().sink(st().surface.data(), pitch(), st().width, st().height, st().sink_user);
}
void surface_close() {
    st().surface_open = false;
    st().surface.clear();
    st().surface.shrink_to_fit();
}

bool sound_open(uint32_t rate) {
    if (st().fail_sound) return false;
    st().sound_open = true;
    clock_state.sound_rate.store(rate);
    clock_state.sound_playing.store(false);
    return true;
}
void sound_play_loop(uint8_t*, uint32_t) {
    // Held, the buffer starts when the hold ends.
    const bool held = clock_state.sound_held.load();
    // Hold at 3000, play at 4000, release at 5000: the start is 3000 here, and sound_pause later
    // moves it to 5000.
    clock_state.sound_start_ms.store(held ? clock_state.sound_held_ms.load() : tick_count());
    // Stored last, with release, so that a thread seeing it true in sound_position also sees the
    // start time.
    clock_state.sound_playing.store(true, std::memory_order_release);
}
// Whole frames played since play started, by the virtual clock.
uint32_t sound_position() {
    if (!clock_state.sound_playing.load(std::memory_order_acquire)) return 0;
    const uint32_t now = clock_state.sound_held.load(std::memory_order_acquire)
                             ? clock_state.sound_held_ms.load()
                             : tick_count();
    // The 32-bit difference survives a clock wrap: start 0xFFFFFF00 and now 0x100 give 512 ms.
    // Widened to 64 bits, its product with the rate cannot overflow.
    uint64_t ms = uint32_t(now - clock_state.sound_start_ms.load());
    // Dividing before the factor 4 keeps to whole frames: 3 ms at 44100 give 132 frames, 528
    // bytes, where multiplying first would give 529.
    return static_cast<uint32_t>(ms * clock_state.sound_rate.load() / 1000u * 4u);
}
void sound_pause(bool paused) {
    // A second hold must not overwrite the moment of the first, nor a second release move the
    // start again.
    if (paused == clock_state.sound_held.load()) return;
    if (paused) {
        clock_state.sound_held_ms.store(tick_count());
    } else {
        // Start 1000, hold at 3000, release at 5000: held_for is 2000 and the start becomes 3000,
        // so the position goes on from 2000 ms of sound.
        const uint32_t held_for = tick_count() - clock_state.sound_held_ms.load();
        clock_state.sound_start_ms.store(clock_state.sound_start_ms.load() + held_for);
    }
    clock_state.sound_held.store(paused, std::memory_order_release);
}
void sound_reset() { clock_state.sound_playing.store(false); }
void sound_close() {
    st().sound_open = false;
    clock_state.sound_playing.store(false);
}

DialogResult setup_dialog(const char* const* texts, uint32_t count, int32_t preselected,
                          int32_t* chosen, bool* windowed, bool* native) {
    // Recorded before the answer is looked at, so the texts can be checked even when the dialog is
    // unavailable.
    st().dialog_texts.assign(texts, texts + count);
    st().dialog_preselected = preselected;
    if (!st().dialog_scripted) return DIALOG_UNAVAILABLE;
    if (st().dialog_result == DIALOG_DEMO) {
        *chosen = st().dialog_chosen;
        *windowed = st().dialog_windowed;
        if (native) *native = st().dialog_native;
    }
    return st().dialog_result;
}

PlatformBackend make_table() {
    // Zeroed first, so an entry forgotten below stays null and platform_select reports it by name.
    PlatformBackend b = {};
    b.name = "offline";
    b.load_resource = load_resource;
    b.tick_count = tick_count;
    b.sleep = sleep_ms;
    b.message_box = message_box;
    b.display_device = display_device;
    b.display_mode = display_mode;
    b.surface_open = surface_open;
    b.surface_pump = surface_pump;
    b.surface_lock = surface_lock;
    b.surface_unlock = surface_unlock;
    b.surface_show = surface_show;
    b.surface_close = surface_close;
    b.sound_open = sound_open;
    b.sound_play_loop = sound_play_loop;
    b.sound_published = backend_no_sound_published;   // the buffer is read on the caller's thread
    b.sound_position = sound_position;
    b.sound_reset = sound_reset;
    b.sound_close = sound_close;
    b.raise_thread_priority = backend_no_raise_thread_priority;
    b.setup_dialog = setup_dialog;
    b.sound_pause = sound_pause;
    return b;
}
const PlatformBackend backend_table = make_table();

}  // namespace

const PlatformBackend* offline_backend() { return &backend_table; }

void offline_reset() {
    // Assigning in place keeps references from offline_messages and offline_dialog_texts valid;
    // they now see empty lists.
    st() = OfflineState();
    clock_state.time_ms.store(0);
    clock_state.sound_playing.store(false);
    clock_state.sound_held.store(false);
}
// Pairs with the acquire in tick_count. Going back before the start of a playing buffer would wrap
// the difference in sound_position to a huge one.
void offline_set_time(uint32_t ms) { clock_state.time_ms.store(ms, std::memory_order_release); }
uint32_t offline_time() { return tick_count(); }
void offline_set_surface_format(SurfaceFormat format, int32_t extra_pitch_bytes) {
    st().format = format;
    st().extra_pitch = extra_pitch_bytes;
}
void offline_fail_surface_open(bool fail) { st().fail_open = fail; }
void offline_set_frame_sink(OfflineFrameSink sink, void* user) {
    st().sink = sink;
    st().sink_user = user;
}
uint32_t offline_frames_shown() { return st().frames_shown; }
bool offline_surface_is_open() { return st().surface_open; }
void offline_queue_event(WindowEvent event, uint32_t param) { st().events.emplace_back(event, param); }
void offline_set_pump_hook(OfflinePumpHook hook, void* user) {
    st().pump_hook = hook;
    st().pump_user = user;
}
void offline_set_resource_source(OfflineResourceSource source) { st().resources = source; }
const std::vector<std::string>& offline_messages() { return st().messages; }
void offline_set_quiet(bool quiet) { st().quiet = quiet; }
void offline_set_display_modes(const std::vector<std::vector<DisplayMode>>& devices) {
    st().devices = devices;
}
// The answer holds for every later dialog until offline_reset or another call.
void offline_set_dialog_answer(DialogResult result, int32_t chosen, bool windowed, bool native) {
    st().dialog_native = native;
    st().dialog_scripted = true;
    st().dialog_result = result;
    st().dialog_chosen = chosen;
    st().dialog_windowed = windowed;
}
const std::vector<std::string>& offline_dialog_texts() { return st().dialog_texts; }
int32_t offline_dialog_preselected() { return st().dialog_preselected; }
void offline_fail_sound_open(bool fail) { st().fail_sound = fail; }
bool offline_sound_is_open() { return st().sound_open; }
