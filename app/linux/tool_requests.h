// What each tool mode is asked to do: its command line read against its
// option table (app/linux/options.h) into one plain struct. parse_* gives 0, or
// EXIT_USAGE after one line on stderr; nothing is opened or written before
// the whole command line has been read.
#pragma once

#include <cstdint>

#include "driver/demo.h"
#include "music/music.h"

constexpr uint32_t DEFAULT_FPS = 60;

// --player show|full: which player plays the music. By default the show's
// own plays SONG 120 and the full player a module given with --song.
enum class PlayerChoice { BY_SONG, SHOW, FULL };
// The player for `choice` and the song (null: SONG 120).
SongPlayer song_player(PlayerChoice choice, const char* song);
// The --player row's setter: 0, or EXIT_USAGE after one line.
int parse_player(const char* value, PlayerChoice* choice);
constexpr uint32_t MAX_FPS = 1000;

// --render WxH: a size render_size_supported accepts, else EXIT_USAGE after
// one line that says which sizes are.
int parse_render(const char* value, int32_t* width, int32_t* height);

// --capture OUT [--fps N] [--size WxH] [--seconds S] [--song FILE] [--player show|full]
// [--render WxH] [--threads N]
struct CaptureRequest {
    const char* out = nullptr;   // a video file (.mp4, .mkv, .webm, ...) or a folder
    uint32_t fps = DEFAULT_FPS;
    // --size; without it 640x480, or the render size when --render is given.
    int32_t width = 640, height = 480;
    bool size_given = false;
    int32_t render_width = 320, render_height = 240;   // --render
    uint32_t threads = 0;                              // --threads; 0 when absent
    uint32_t seconds = DEMO_END_MS / 1000;   // 1 to 175, whole seconds
    bool whole_show = true;                  // no --seconds: up to DEMO_END_MS inclusive
    const char* song = nullptr;              // null: the show's own music
    PlayerChoice player = PlayerChoice::BY_SONG;
};
int parse_capture(int argc, char** argv, CaptureRequest& request);

// --frame MS --out FILE.png [--fps N] [--size WxH] [--render WxH] [--threads N]
struct FrameRequest {
    uint32_t ms = 0;   // 0 to DEMO_END_MS, the show's last frame
    const char* out = nullptr;
    uint32_t fps = DEFAULT_FPS;
    // --size: the presented image, as --capture writes it; 0 x 0 when absent
    // (the frame itself, at the render size).
    int32_t width = 0, height = 0;
    int32_t render_width = 320, render_height = 240;   // --render
    uint32_t threads = 0;                              // --threads; 0 when absent
};
int parse_frame(int argc, char** argv, FrameRequest& request);

// --scene SLOT --time MS --out FILE.png [--frames N] [--step MS] [--render WxH]
// [--threads N]
constexpr uint32_t MAX_SCENE_TIME = 0x7FFFFFFFu;   // the renderer takes signed milliseconds
struct SceneRequest {
    uint32_t slot = 0;   // 0 to SCENE_COUNT - 1
    uint32_t time = 0;   // with (frames - 1) * step, at most MAX_SCENE_TIME
    bool time_given = false;
    const char* out = nullptr;
    uint32_t frames = 1, step = 0;
    int32_t width = 320, height = 240;   // --render: a size render_size_supported accepts
    uint32_t threads = 0;                // --threads: 1 to MAX_POOL_WORKERS; 0 when absent
};
int parse_scene(int argc, char** argv, SceneRequest& request);

// --textures DIR
struct TexturesRequest {
    const char* dir = nullptr;
};
int parse_textures(int argc, char** argv, TexturesRequest& request);

// --song-info FILE [--player show|full]
struct SongInfoRequest {
    const char* path = nullptr;
    PlayerChoice player = PlayerChoice::BY_SONG;
};
int parse_song_info(int argc, char** argv, SongInfoRequest& request);

// --song-wav OUT.wav [--seconds S] [--song FILE] [--player show|full]
constexpr uint32_t MAX_SONG_SECONDS = 24000;   // keeps the WAV's byte counts in 32 bits
struct SongWavRequest {
    const char* out = nullptr;
    uint32_t seconds = DEMO_END_MS / 1000;
    bool seconds_given = false;   // without: the full player writes the song to its end
    const char* song = nullptr;   // null: the show's own music
    PlayerChoice player = PlayerChoice::BY_SONG;
};
int parse_song_wav(int argc, char** argv, SongWavRequest& request);
