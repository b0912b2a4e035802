// The Linux program's modes. Each takes the whole command line (argv[1] is the
// tool's own flag; the show takes every argument as one of its options) and
// returns the exit code: 0 done, 1 a failure while running (a file or folder
// that cannot be read, made or written, ffmpeg failed, start-up failed), 2 a
// mistake in the command line, each after one line on stderr. The tools run
// on the offline backend; the show on SDL.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "music/music.h"

struct Demo;

int play_show(int argc, char** argv);        // [--windowed] [--mode WxH] [--song FILE]
int tool_scene(int argc, char** argv);       // --scene SLOT --time MS --out FILE.png
int tool_textures(int argc, char** argv);    // --textures DIR
int tool_frame(int argc, char** argv);       // --frame MS --out FILE.png [--fps N] [--size WxH]
int tool_capture(int argc, char** argv);     // --capture OUT [--fps N] [--size WxH] [--seconds S]
                                             //   [--song FILE]
int tool_song_info(int argc, char** argv);   // --song-info FILE [--player P]
int tool_song_wav(int argc, char** argv);    // --song-wav OUT.wav [--seconds S] [--song FILE]
                                             //   [--player P]

// Whether the module file at `path` loads; false after the one line "cannot use
// song PATH: REASON" on stderr (a runtime failure for the caller).
bool song_usable(const char* path, SongPlayer player);
// The lenient loader's lines (Module::load_notes), each after `prefix`.
void print_load_notes(FILE* to, const Module& m, const char* prefix);

// The size a tool draws the show at (--render) and its workers (--threads; 0:
// TESSARYL_THREADS, else the default).
struct ToolRender {
    int32_t width = 320, height = 240;
    uint32_t threads = 0;
};

// Selects the offline backend and runs the show's start-up without a window
// and without music (demo_startup_offline) at width x height, a surface nobody
// sees, drawing at `render`. False if start-up could not run.
bool tool_startup(Demo& demo, int32_t width = 320, int32_t height = 240,
                  const ToolRender& render = ToolRender());

// The music as --song-wav writes it, into `out` (the show's own song unless
// `song` names a module): 0 when written, INTERRUPTED, or an exit code after
// one line on stderr, which names the file `shown`. Complete or absent either
// way.
// `player` plays it; with to_song_end the WAV holds the song up to its end
// (song_duration) instead of `seconds`.
int write_song_wav(const std::string& out, uint32_t seconds, const char* song,
                   const std::string& shown, SongPlayer player, bool to_song_end = false);
