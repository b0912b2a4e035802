// The one renderer of the music: player ticks interleaved with mixing, as the
// audio output fills its ring and as the WAV tool writes its file.
#include <cstring>

#include "music/music.h"

void render_frames(MusicContext& music, Module& module, float* out, int32_t n) {
    if (n <= 0) return;
    std::memset(out, 0, size_t(n) * 2 * sizeof(float));
    while (n > 0) {
        if (module.tick_samples_left == 0) {
            module.tick_handler(music, module);
            module.tick_samples_left = module.samples_per_tick;
        }
        int32_t frames = module.tick_samples_left < n ? module.tick_samples_left : n;
        mix_voices(music.mixer, out, frames);
        module.tick_samples_left -= frames;
        out += 2 * size_t(frames);
        n -= frames;
    }
}
