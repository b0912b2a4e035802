// The waveOut device: 16-bit stereo PCM on the wave mapper, no callback, and
// one header over the whole ring that the device loops by itself.
#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/win32_internal.h"

namespace {

struct Win32Sound {
    HWAVEOUT device;
    WAVEHDR header;
};
Win32Sound sound;

}  // namespace

bool win32_sound_open(uint32_t rate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.nAvgBytesPerSec = rate * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return false;
    sound.device = device;
    return true;
}

// Played until reset: the loop count is the largest there is.
void win32_sound_play_loop(uint8_t* buffer, uint32_t bytes) {
    WAVEHDR& h = sound.header;
    ZeroMemory(&h, sizeof h);
    h.lpData = reinterpret_cast<LPSTR>(buffer);
    h.dwBufferLength = bytes;
    h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    h.dwLoops = 0xFFFFFFFFu;
    waveOutPrepareHeader(sound.device, &h, sizeof h);
    waveOutWrite(sound.device, &h, sizeof h);
}

// The device copies from the ring on its own schedule with no hand-over, as
// the ring was designed for: the mixer keeps the block being played untouched.
void win32_sound_published(uint32_t, uint32_t) {}

uint32_t win32_sound_position() {
    MMTIME time = {};
    time.wType = TIME_BYTES;
    waveOutGetPosition(sound.device, &time, sizeof time);
    return time.u.cb;
}

// After the reset the header is back with the caller and can be unprepared;
// unpreparing a header that still plays would only be refused.
void win32_sound_reset() {
    waveOutReset(sound.device);
    if (sound.header.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(sound.device, &sound.header, sizeof sound.header);
}

void win32_sound_close() {
    waveOutClose(sound.device);
    sound.device = nullptr;
}

void win32_raise_thread_priority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}
