// The sound device on SDL in the shape of a looping wave device: SDL's audio
// callback plays the ring from its own cursor, round and round, and counts the
// bytes it played. The mixing thread writes blocks behind that cursor; each
// filled block is published with a release store, and the callback acquires it
// before reading, so every byte it reads was written before it was handed over.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

#include "platform/sdl/sdl_internal.h"

namespace {

struct Device {
    SDL_AudioDeviceID id = 0;
    uint8_t* ring = nullptr;          // set while paused, read by the callback
    uint32_t ring_bytes = 0;
    uint32_t cursor = 0;              // callback thread only
    std::atomic<uint32_t> played{0};  // bytes played since play
    std::atomic<uint32_t> published{0};
    std::atomic<bool> playing{false};
    bool held = false;                // main thread: paused by sdl_sound_pause
};
Device device;
char open_error[256] = "";   // SDL_GetError() of the last failed open

// libasound writes its own lines on stderr when it finds no device (eight
// "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" and the like
// for a machine without a sound card), before SDL fails and the show says so
// in its one line. Its error handler is process-wide: set here to one that
// says nothing, on the library SDL itself uses (the same soname, already
// loaded or loaded now, and left loaded). Without libasound there is nothing
// to quieten.
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int err,
                                 const char* format, ...);
void say_nothing(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    typedef int (*SetHandler)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(say_nothing);
}

bool open_failed() {
    SDL_strlcpy(open_error, SDL_GetError(), sizeof open_error);
    return false;
}

void SDLCALL play(void*, Uint8* stream, int length) {
    device.published.load(std::memory_order_acquire);
    if (!device.playing.load(std::memory_order_acquire) || !device.ring) {
        std::memset(stream, 0, size_t(length));
        return;
    }
    uint32_t left = uint32_t(length);
    while (left > 0) {
        uint32_t n = device.ring_bytes - device.cursor;
        if (n > left) n = left;
        std::memcpy(stream, device.ring + device.cursor, n);
        stream += n;
        left -= n;
        device.cursor += n;
        if (device.cursor == device.ring_bytes) device.cursor = 0;
    }
    device.played.fetch_add(uint32_t(length), std::memory_order_release);
}

}  // namespace

bool sdl_sound_open(uint32_t rate) {
    quieten_alsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return open_failed();
    SDL_AudioSpec want = {};
    want.freq = int(rate);
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = play;
    SDL_AudioSpec have = {};
    device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device.id != 0 || open_failed();
}

const char* sdl_sound_error() { return open_error; }

void sdl_sound_play_loop(uint8_t* buffer, uint32_t bytes) {
    if (!device.id) return;
    SDL_LockAudioDevice(device.id);
    device.ring = buffer;
    device.ring_bytes = bytes;
    device.cursor = 0;
    device.played.store(0);
    device.playing.store(true, std::memory_order_release);
    SDL_UnlockAudioDevice(device.id);
    if (!device.held) SDL_PauseAudioDevice(device.id, 0);
}

// A paused SDL device does not call back: nothing plays and `played` stands.
void sdl_sound_pause(bool paused) {
    device.held = paused;
    if (device.id && device.playing.load(std::memory_order_acquire))
        SDL_PauseAudioDevice(device.id, paused ? 1 : 0);
}

void sdl_sound_published(uint32_t, uint32_t) {
    device.published.fetch_add(1, std::memory_order_release);
}

uint32_t sdl_sound_position() { return device.played.load(std::memory_order_acquire); }

void sdl_sound_reset() {
    if (!device.id) return;
    SDL_PauseAudioDevice(device.id, 1);
    SDL_LockAudioDevice(device.id);
    device.playing.store(false);
    device.ring = nullptr;
    SDL_UnlockAudioDevice(device.id);
}

void sdl_sound_close() {
    if (device.id) SDL_CloseAudioDevice(device.id);
    device.id = 0;
    device.ring = nullptr;
    device.playing.store(false);
    device.held = false;
}

// SDL asks the system for more; without privileges Linux usually grants no
// more than the normal class, which is what the mixing thread then keeps.
void sdl_raise_thread_priority() {
    if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) != 0)
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
}
