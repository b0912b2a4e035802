// --scene SLOT --time MS --out FILE.png [--frames N --step MS2]: the show's
// start-up without a window (textures generated and bound), then scene SLOT
// rendered as constructed, without the timeline's direct changes, into a black
// 320x240 frame with a fresh tracer context. With --frames the scene is
// rendered N times, at MS, MS + MS2, ..., into the same frame, and the last
// result is written.
#include <cstdint>
#include <vector>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/progress.h"
#include "cli/tool_requests.h"
#include "cli/tools.h"
#include "common/types.h"
#include "driver/demo.h"
#include "raytracer/raytracer.h"

int tool_scene(int argc, char** argv) {
    SceneRequest request;
    if (int code = parse_scene(argc, argv, request)) return code;
    const uint32_t slot = request.slot, time = request.time, frames = request.frames,
                   step = request.step;
    const char* out = request.out;
    if (!prepare_output_file(out)) return EXIT_RUNTIME;

    Demo demo = {};
    if (!tool_startup(demo)) return tool_error("the show's start-up failed");
    std::vector<uint32_t> frame(FRAME_PIXELS, 0);
    TracerContext tracer;
    reset_tracer_context(tracer);
    Scene& scene = *demo.state.scenes[slot];
    Progress progress(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        render_scene(tracer, frame.data(), scene, int32_t(time + i * step));
        progress.update(uint64_t(i) + 1);
    }
    demo_shutdown(demo);
    if (!write_png(out, frame.data(), FRAME_WIDTH, FRAME_HEIGHT))
        return tool_error("cannot write '%s'", out);
    return 0;
}
