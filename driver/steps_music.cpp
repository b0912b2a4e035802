// Music steps: the music starts right before the show clock (step 25) and is
// freed, then the device closed, at shut-down (step 7). The tools render the
// music apart and skip both.
#include "driver/steps.h"
#include "music/audio_output.h"

namespace {
constexpr int32_t SONG_RESOURCE = 120;
}

void start_music(Demo& demo) {
    demo.music = nullptr;
    if (demo.without_music) return;
    demo.audio = new AudioOutput();
    audio_init(*demo.audio);
    demo.audio->use_thread = !demo.mix_without_thread;
    const ModuleName name = demo.song_path ? song_file(demo.song_path) : song_resource(SONG_RESOURCE);
    demo.music = music_start(*demo.audio, name);
}

void stop_music(Demo& demo) {
    if (!demo.audio) return;
    music_free(*demo.audio, demo.music);
    music_stop(*demo.audio);
    demo.music = nullptr;
    delete demo.audio;
    demo.audio = nullptr;
}
