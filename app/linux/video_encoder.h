// --capture into a video: ffmpeg started without a shell, fed raw frames
// (bgr0) on its standard input and the music from a WAV file in a work
// folder, writing the capture's temporary. Main thread only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

struct PendingOutput;

// The containers a capture writes as a video, by the name's extension in any
// case: ffmpeg's muxer and the usual codecs for it. Any other name is a folder
// of PNG frames. GIF has no sound and takes its palette from the RGB frames.
struct VideoFormat {
    const char* extension;       // ".mp4", lower case
    const char* muxer;
    const char* const* codecs;   // ffmpeg's arguments, null-terminated
    bool yuv420;                 // the frames as yuv420p: even sizes only
};
// The format for a capture named `out`, or null (a folder of frames).
const VideoFormat* video_format(const std::string& out);
bool ffmpeg_installed();

// Stops ffmpeg (killed: its file is discarded) and removes the work folder
// when it goes out of scope.
struct VideoEncoder {
    std::string work;        // show.wav and ffmpeg's messages, in TMPDIR; empty until made
    FILE* input = nullptr;   // ffmpeg's standard input
    pid_t pid = -1;

    VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder();
};

// Makes the work folder "tessaryl-capture-PID-XXXXXX" in TMPDIR (or /tmp),
// first removing those of processes that are gone (killed with SIGKILL).
// False after one line on stderr.
bool make_work_folder(VideoEncoder& encoder);
// Starts ffmpeg on `wav` and the frames to come, width x height at `fps`,
// into output.temporary. It runs in a process group of its own: a Ctrl-C in
// the terminal reaches only us, and we decide whether its file is kept. False
// with errno set.
bool start_encoder(VideoEncoder& encoder, const VideoFormat& format, const PendingOutput& output,
                   int32_t width, int32_t height, uint32_t fps, const std::string& wav);
// Ends ffmpeg and waits for it: told to finish (end of input) after a
// complete run, killed otherwise. Empty when its file is whole, else why not,
// in the user's names.
std::string finish_encoder(VideoEncoder& encoder, const PendingOutput& output, bool complete);
