// Both XM loaders (the show's and the full player's lenient one) on any bytes,
// read as SONG 120 through the song stream and the ModuleFile callbacks, the
// music alone (no platform); a module that loads is then played and mixed for
// a few seconds by its own player, so that whatever a loader let through meets
// the player and the mixer.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "common/memory.h"
#include "music/audio_output.h"
#include "music/music.h"

namespace {

constexpr int32_t BLOCK_FRAMES = int32_t(audio_block_frames(OUTPUT_RATE));   // the audio output's
constexpr int32_t PLAYED_SECONDS = 3;

struct Buffers {
    MusicContext* music;
    float* mix;
    int16_t* pcm;
};

Buffers& buffers() {
    static Buffers b = {alloc_array<MusicContext>(1), alloc_array<float>(2 * BLOCK_FRAMES),
                        alloc_array<int16_t>(2 * BLOCK_FRAMES)};
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    // Both loaders, each with its player: the show's refuses what does not
    // fit, the lenient one takes it, so the full player meets whatever it let
    // through.
    for (SongPlayer player : {PLAYER_SHOW, PLAYER_FULL}) {
        SongFailure failure;
        const ModuleName name = song_resource(SONG_RESOURCE, data, uint32_t(size));
        Module* module = load_song_for(callbacks, name, player, &failure);
        if (!module) continue;
        Buffers& b = buffers();
        *b.music = MusicContext();
        mixer_init(b.music->mixer, OUTPUT_RATE);
        start_song(*b.music, *module);
        const int32_t blocks = PLAYED_SECONDS * OUTPUT_RATE / BLOCK_FRAMES;
        for (int32_t k = 0; k < blocks; ++k) {
            render_frames(*b.music, *module, b.mix, BLOCK_FRAMES);
            convert_to_pcm16(b.pcm, b.mix, BLOCK_FRAMES);
        }
        if (player == PLAYER_FULL) song_duration(*module, uint64_t(PLAYED_SECONDS) * OUTPUT_RATE);
        release_module(module);
    }
    return 0;
}
