// The sound device of the page: the ring given to play_loop, read in order
// from a cursor by the audio callback of Web Audio (through web_sound_pull).
// There is no thread: blocks are published as the mixing step fills them,
// and `fresh` counts the bytes ahead of the cursor that hold music not yet
// played. A pull never reads past them: where the mixing fell behind, the
// device plays silence and its position waits, so it never plays a stale lap
// of the ring and the music resumes where it stopped.
#include <cstring>

#include "platform/web/web_internal.h"
#include "platform/web/web_js.h"

namespace {

constexpr uint32_t FRAME_BYTES = 4;   // 16-bit stereo

struct Device {
    bool open = false;
    bool detached = false;     // no Web Audio: the caller pulls the samples
    uint8_t* ring = nullptr;   // null until play_loop and after reset
    uint32_t ring_bytes = 0;
    uint32_t cursor = 0;       // next byte to play, 0 .. ring_bytes - 1
    uint32_t fresh = 0;        // published bytes from the cursor on, <= ring_bytes
    uint32_t pending = 0;      // published before play_loop, counted there
    uint32_t played = 0;       // bytes played since play_loop (the position)
    int16_t out[WEB_PULL_FRAMES * 2];
};
Device device;

}  // namespace

void web_sound_detach(bool detached) { device.detached = detached; }

bool web_sound_open(uint32_t rate) {
    if (device.open) web_sound_close();
    if (!device.detached && !web_js_audio_open(rate)) return false;
    device.open = true;
    device.ring = nullptr;
    device.pending = 0;
    return true;
}

void web_sound_play_loop(uint8_t* buffer, uint32_t bytes) {
    if (!device.open) return;
    device.ring = buffer;
    device.ring_bytes = bytes - bytes % FRAME_BYTES;
    device.cursor = 0;
    device.played = 0;
    device.fresh = device.pending < device.ring_bytes ? device.pending : device.ring_bytes;
    device.pending = 0;
}

// Blocks are filled in ring order right behind the cursor, so what is
// published extends the fresh run; it can never exceed one lap.
void web_sound_published(uint32_t, uint32_t bytes) {
    if (!device.ring) {
        device.pending += bytes;
        return;
    }
    device.fresh += bytes;
    if (device.fresh > device.ring_bytes) device.fresh = device.ring_bytes;
}

const int16_t* web_sound_pull(uint32_t frames) {
    if (frames > WEB_PULL_FRAMES) frames = WEB_PULL_FRAMES;
    uint8_t* out = reinterpret_cast<uint8_t*>(device.out);
    uint32_t want = frames * FRAME_BYTES;
    uint32_t take = device.ring && want > device.fresh ? device.fresh : want;
    if (!device.ring) take = 0;
    uint32_t done = 0;
    while (done < take) {
        uint32_t n = device.ring_bytes - device.cursor;
        if (n > take - done) n = take - done;
        std::memcpy(out + done, device.ring + device.cursor, n);
        done += n;
        device.cursor += n;
        if (device.cursor == device.ring_bytes) device.cursor = 0;
    }
    std::memset(out + take, 0, want - take);
    device.fresh -= take;
    device.played += take;
    return device.out;
}

uint32_t web_sound_position() { return device.played; }
bool web_sound_playing() { return device.ring != nullptr; }

void web_sound_reset() {
    device.ring = nullptr;
    device.fresh = device.pending = 0;
}

void web_sound_close() {
    if (device.open && !device.detached) web_js_audio_close();
    device.open = false;
    web_sound_reset();
}
