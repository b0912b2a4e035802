// The show itself on the SDL backend, with the play options. Each option is
// one row of PLAY_OPTIONS, read as every mode reads its table (app/linux/options.h).
#include <cstdio>
#include <cstring>

#include "app/linux/options.h"
#include "app/linux/play_loop.h"
#include "app/linux/tool_requests.h"
#include "app/linux/tools.h"
#include "common/worker_pool.h"
#include "driver/demo.h"
#include "platform/sdl/sdl.h"

namespace {

struct PlayRequest {
    Demo demo = {};
    PlayerChoice player = PlayerChoice::BY_SONG;
    PlaybackOptions playback = {};
    bool skip_dialog = false;   // the options chose the display already
};

int set_windowed(PlayRequest& r, const char*) {
    r.demo.settings.windowed = true;
    r.skip_dialog = true;
    return 0;
}

int set_mode(PlayRequest& r, const char* value) {
    if (!parse_mode(value, &r.demo.settings.width, &r.demo.settings.height))
        return tool_fail("--mode: '%s' is not a size such as 1024x768", value);
    r.skip_dialog = true;
    return 0;
}

int set_song(PlayRequest& r, const char* value) {
    r.demo.song_path = value;
    return 0;
}

int set_player(PlayRequest& r, const char* value) {
    return parse_player(value, &r.player);
}

int set_start(PlayRequest& r, const char* value) {
    if (!parse_uint(value, &r.demo.viewer.start_ms))
        return tool_fail("--start: '%s' is not a show time in milliseconds", value);
    return 0;
}

int set_loop(PlayRequest& r, const char*) {
    r.demo.viewer.loop = true;
    return 0;
}

int set_stats(PlayRequest& r, const char*) {
    r.playback.stats = true;
    return 0;
}

// --render WxH, or native: the size chosen while loading (app/linux/native_render.h).
int set_render(PlayRequest& r, const char* value) {
    DemoSettings& settings = r.demo.settings;
    if (std::strcmp(value, "native") == 0) {
        settings.native = true;
        return 0;
    }
    return parse_render(value, &settings.render_width, &settings.render_height);
}

int set_threads(PlayRequest& r, const char* value) {
    return option_number("--threads", "a number of workers", value, 1, MAX_POOL_WORKERS,
                         &r.demo.threads);
}

const Option<PlayRequest> PLAY_OPTIONS[] = {
    {"--windowed", nullptr, set_windowed},
    {"--mode", "a size such as 1024x768", set_mode},
    {"--song", "a module file", set_song},
    {"--player", "show or full", set_player},
    {"--start", "a show time in milliseconds", set_start},
    {"--loop", nullptr, set_loop},
    {"--stats", nullptr, set_stats},
    {"--render", "a size such as 1440x1080, or native", set_render},
    {"--threads", "a number of workers", set_threads},
};

// The show has no flag of its own: every argument is one of its options.
int parse_play_options(int argc, char** argv, PlayRequest& request) {
    if (int code = parse_options(argc, argv, PLAY_OPTIONS, request)) return code;
    request.demo.full_player = song_player(request.player, request.demo.song_path) == PLAYER_FULL;
    return 0;
}

}  // namespace

int play_show(int argc, char** argv) {
    PlayRequest request;
    if (int code = parse_play_options(argc, argv, request)) return code;
    sdl_catch_stop_signals();
    if (!sdl_display_available())
        return tool_error("no display available; nothing to show "
                          "(tessaryl --capture tessaryl.mp4 renders the show to a video)");
    platform_select(sdl_backend());
    Demo& demo = request.demo;
    demo.viewer.keys = true;   // the Linux program has the viewer's keys
    int code = 0;
    // A signal in the dialog answers it as "Die".
    if ((request.skip_dialog || demo_setup(demo)) && !sdl_stop_signal())
        code = play_paced(demo, request.playback);
    sdl_end();
    return play_show_exit_code(code);
}
