// The Linux program's modes. Each takes the whole command line (argv[1] is the
// tool's own flag; the show takes every argument as one of its options) and
// returns the exit code: 0 done, 1 a failure while running (a file or folder
// that cannot be read, made or written, ffmpeg failed, start-up failed), 2 a
// mistake in the command line, each after one line on stderr. The tools run
// on the offline backend; the show on SDL.
#pragma once

#include <cstdint>

struct Demo;

int play_show(int argc, char** argv);        // [--windowed] [--mode WxH] [--song FILE]
int tool_scene(int argc, char** argv);       // --scene SLOT --time MS --out FILE.png
int tool_textures(int argc, char** argv);    // --textures DIR
int tool_frame(int argc, char** argv);       // --frame MS --out FILE.png [--fps N] [--size WxH]
int tool_capture(int argc, char** argv);     // --capture OUT [--fps N] [--size WxH] [--seconds S]
                                             //   [--song FILE]
int tool_song_info(int argc, char** argv);   // --song-info FILE
int tool_song_wav(int argc, char** argv);    // --song-wav OUT.wav [--seconds S] [--song FILE]

// Selects the offline backend and runs the show's start-up without a window at
// 320x240 (a surface nobody sees). False if start-up could not run.
bool tool_startup(Demo& demo);
