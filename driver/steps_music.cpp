// Music steps: the music starts right before the show clock is taken and is
// freed, then the device closed, last at shut-down. The tools render the
// music apart and skip both.
#include "driver/controls.h"
#include "driver/steps.h"
#include "music/audio_output.h"

void start_music(Demo& demo) {
    demo.music = nullptr;
    if (demo.without_music) return;
    demo.audio = new AudioOutput();
    audio_init(*demo.audio);
    demo.audio->use_thread = !demo.mix_without_thread;
    demo.audio->report_failure = demo.music_failure;
    const ModuleName name =
        demo.song_path ? song_file(demo.song_path) : find_song_resource(SONG_RESOURCE);
    demo.music = music_load(*demo.audio, name, demo.full_player ? PLAYER_FULL : PLAYER_SHOW);
    if (!demo.music) return;
    // Before the device plays: the snapshots take a moment, and the music
    // starts right before the show clock.
    keep_song_snapshots(demo);
    start_playback(*demo.audio, demo.music);
}

void stop_music(Demo& demo) {
    if (!demo.audio) return;
    music_free(*demo.audio, demo.music);
    music_stop(*demo.audio);
    demo.music = nullptr;
    delete demo.audio;
    demo.audio = nullptr;
}
