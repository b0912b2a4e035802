// The option tables of the tool modes. Each row's setter checks its value's
// range here, so that a mode's body starts from a request that is whole.
#include "app/linux/tool_requests.h"

#include <cstring>

#include "app/linux/options.h"
#include "common/types.h"
#include "common/worker_pool.h"
#include "raytracer/raytracer.h"

namespace {

// Setters shared by the tables, for whichever request has the field.
template <typename Request>
int set_out(Request& r, const char* value) {
    // Keeps the pointer, not a copy: the argument string has to outlive the request.
    r.out = value;
    return 0;
}
template <typename Request>
int set_song(Request& r, const char* value) {
    r.song = value;
    return 0;
}
template <typename Request>
int set_player(Request& r, const char* value) {
    return parse_player(value, &r.player);
}
template <typename Request>
int set_fps(Request& r, const char* value) {
    return option_number("--fps", "a rate", value, 1, MAX_FPS, &r.fps);
}
template <typename Request>
int set_size(Request& r, const char* value) {
    return option_size("--size", value, &r.width, &r.height);
}
template <typename Request>
int set_render(Request& r, const char* value) {
    return parse_render(value, &r.render_width, &r.render_height);
}
template <typename Request>
int set_threads(Request& r, const char* value) {
    // The lower bound of 1 leaves 0 free to mean that the option was absent.
    return option_number("--threads", "a number of workers", value, 1, MAX_POOL_WORKERS,
                         &r.threads);
}

const Option<CaptureRequest> CAPTURE_OPTIONS[] = {
    {"--capture", "a video file or a directory", set_out<CaptureRequest>, OPTION_OUTPUT},
    {"--fps", "frames per second", set_fps<CaptureRequest>},
    {"--size", "a size such as 640x480",
     [](CaptureRequest& r, const char* v) {
         // Tells parse_capture to keep this size rather than replace it with the render size. It
         // is set before the value is checked, which does no harm since a bad value ends the parse
         // with an error code.
         r.size_given = true;
         return set_size(r, v);
     }},
    {"--render", "a size such as 1440x1080", set_render<CaptureRequest>},
    {"--threads", "a number of workers", set_threads<CaptureRequest>},
    {"--seconds", "a number of whole seconds",
     [](CaptureRequest& r, const char* v) {
         // Giving --seconds at all drops the extra frame at the show's end: at 60 frames per
         // second, --seconds 175 makes 10500 frames and no --seconds makes 10501.
         r.whole_show = false;
         return option_number("--seconds", "a number of whole seconds", v, 1,
                              DEMO_END_MS / 1000, &r.seconds);
     }},
    {"--song", "a module file", set_song<CaptureRequest>},
    {"--player", "show or full", set_player<CaptureRequest>},
};

const Option<FrameRequest> FRAME_OPTIONS[] = {
    {"--frame", "a show time in milliseconds",
     [](FrameRequest& r, const char* v) {
         // Both ends are valid: 0 has no frames before it, and DEMO_END_MS is the show's last
         // still.
         return option_number("--frame", "a show time", v, 0, DEMO_END_MS, &r.ms);
     }},
    {"--out", "a PNG file", set_out<FrameRequest>, OPTION_OUTPUT_FILE},
    {"--fps", "frames per second", set_fps<FrameRequest>},
    {"--size", "a size such as 640x480", set_size<FrameRequest>},
    {"--render", "a size such as 1440x1080", set_render<FrameRequest>},
    {"--threads", "a number of workers", set_threads<FrameRequest>},
};

// One upper bound serves times, counts and steps, so each alone fits a signed 32-bit number;
// parse_scene checks them combined. The caller picks `low`: --frames needs 1, because `frames - 1`
// would wrap at 0.
int set_scene_number(const char* flag, const char* value, uint32_t low, uint32_t* out) {
    return option_number(flag, "a number", value, low, MAX_SCENE_TIME, out);
}

const Option<SceneRequest> SCENE_OPTIONS[] = {
    {"--scene", "a scene slot",
     [](SceneRequest& r, const char* v) {
         // tool_scene indexes the scene array with this number without a further check, so the
         // range has to hold here.
         return option_number("--scene", "a scene slot", v, 0, SCENE_COUNT - 1, &r.slot);
     }},
    {"--time", "a scene time in milliseconds",
     [](SceneRequest& r, const char* v) {
         // 0 is a valid time, so a missing --time cannot be told from the value and needs its own
         // flag.
         r.time_given = true;
         return set_scene_number("--time", v, 0, &r.time);
     }},
    {"--out", "a PNG file", set_out<SceneRequest>, OPTION_OUTPUT_FILE},
    {"--frames", "a number of renders",
     [](SceneRequest& r, const char* v) { return set_scene_number("--frames", v, 1, &r.frames); }},
    {"--step", "milliseconds between renders",
     [](SceneRequest& r, const char* v) { return set_scene_number("--step", v, 0, &r.step); }},
    {"--render", "a size such as 1440x1080",
     [](SceneRequest& r, const char* v) { return parse_render(v, &r.width, &r.height); }},
    {"--threads", "a number of workers", set_threads<SceneRequest>},
};

const Option<TexturesRequest> TEXTURES_OPTIONS[] = {
    {"--textures", "a directory",
     [](TexturesRequest& r, const char* v) {
         r.dir = v;
         return 0;
     },
     OPTION_OUTPUT},
};

const Option<SongInfoRequest> SONG_INFO_OPTIONS[] = {
    {"--song-info", "a module file",
     [](SongInfoRequest& r, const char* v) {
         r.path = v;
         return 0;
     }},
    {"--player", "show or full", set_player<SongInfoRequest>},
};

const Option<SongWavRequest> SONG_WAV_OPTIONS[] = {
    {"--song-wav", "a WAV file", set_out<SongWavRequest>, OPTION_OUTPUT_FILE},
    {"--seconds", "a number of whole seconds",
     [](SongWavRequest& r, const char* v) {
         // Matters to the full player only: without --seconds, tool_song_wav has it play to the
         // song's end, while the show's player uses the default length. Unlike in --capture, 0
         // seconds is accepted and gives a WAV without any sample frames.
         r.seconds_given = true;
         return option_number("--seconds", "a number of whole seconds", v, 0, MAX_SONG_SECONDS,
                              &r.seconds);
     }},
    {"--song", "a module file", set_song<SongWavRequest>},
    {"--player", "show or full", set_player<SongWavRequest>},
};

}  // namespace

// The pair is judged only after both numbers are stored, so on failure the outputs may already
// hold the refused size. 1440x1080 passes (1440 is 9 * 160), while 1000x750 is 4:3 but fails
// because 1000 is not a multiple of 160.
int parse_render(const char* value, int32_t* width, int32_t* height) {
    if (int code = option_size("--render", value, width, height)) return code;
    if (!render_size_supported(*width, *height))
        return tool_fail("--render: %s is not 4:3 with a width a multiple of 160 from "
                         "320 to 3840", value);
    return 0;
}

// An explicit choice wins whatever the song is; only BY_SONG reaches the last line, where a null
// song selects the show's player.
SongPlayer song_player(PlayerChoice choice, const char* song) {
    if (choice == PlayerChoice::SHOW) return PLAYER_SHOW;
    if (choice == PlayerChoice::FULL) return PLAYER_FULL;
    return song ? PLAYER_FULL : PLAYER_SHOW;
}

// The match is exact and case-sensitive, and `choice` is left as it was when the word is refused.
int parse_player(const char* value, PlayerChoice* choice) {
    if (std::strcmp(value, "show") == 0) *choice = PlayerChoice::SHOW;
    else if (std::strcmp(value, "full") == 0) *choice = PlayerChoice::FULL;
    else return tool_fail("--player: '%s' is not show or full", value);
    return 0;
}

int parse_capture(int argc, char** argv, CaptureRequest& r) {
    if (int code = parse_options(argc, argv, CAPTURE_OPTIONS, r)) return code;
    // Runs after all options are read, so their order on the command line does not matter.
    // --render 1440x1080 alone writes 1440x1080 images; --render 320x240 equals the default and
    // leaves the output at 640x480.
    if (!r.size_given && r.render_width != FRAME_WIDTH) {
        r.width = r.render_width;
        r.height = r.render_height;
    }
    return 0;
}

int parse_frame(int argc, char** argv, FrameRequest& r) {
    if (int code = parse_options(argc, argv, FRAME_OPTIONS, r)) return code;
    // The mode flag's own value is the time here, so the output name comes from a second option
    // and has to be checked for.
    if (!r.out) return tool_fail("--frame needs --out FILE.png");
    return 0;
}

// Adds the checks that no single row can make: required options, and the time of the last render.
// The sum is taken in 64 bits because tool_scene later computes `time + i * step` in 32 bits and
// casts it to signed. With --time 2147483000 --frames 3 --step 500 the last render would be at
// 2147484000, past 2147483647, and the request is refused.
int parse_scene(int argc, char** argv, SceneRequest& r) {
    if (int code = parse_options(argc, argv, SCENE_OPTIONS, r)) return code;
    if (!r.time_given) return tool_fail("--scene needs --time MS");
    if (!r.out) return tool_fail("--scene needs --out FILE.png");
    // The last render's time must stay a signed millisecond count.
    if (uint64_t(r.time) + uint64_t(r.frames - 1) * r.step > MAX_SCENE_TIME)
        return tool_fail("--scene: --time, --frames and --step reach past %u ms", MAX_SCENE_TIME);
    return 0;
}

int parse_textures(int argc, char** argv, TexturesRequest& r) {
    return parse_options(argc, argv, TEXTURES_OPTIONS, r);
}

int parse_song_info(int argc, char** argv, SongInfoRequest& r) {
    return parse_options(argc, argv, SONG_INFO_OPTIONS, r);
}

// No check follows the table: the output name is the mode flag's own value, and the other fields
// have usable defaults.
int parse_song_wav(int argc, char** argv, SongWavRequest& r) {
    return parse_options(argc, argv, SONG_WAV_OPTIONS, r);
}
