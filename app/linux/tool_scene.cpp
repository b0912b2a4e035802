// --scene SLOT --time MS --out FILE.png [--frames N --step MS2]: the show's
// start-up without a window (textures generated and bound), then scene SLOT
// rendered as constructed, without the timeline's direct changes, into a black
// 320x240 frame with a fresh tracer context. With --frames the scene is
// rendered N times, at MS, MS + MS2, ..., into the same frame, and the last
// result is written.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/linux/interrupts.h"
#include "app/linux/options.h"
#include "app/linux/output_files.h"
#include "app/linux/pending_output.h"
#include "app/linux/progress.h"
#include "app/linux/tool_requests.h"
#include "app/linux/tools.h"
#include "common/types.h"
#include "driver/demo.h"
#include "raytracer/raytracer.h"

int tool_scene(int argc, char** argv) {
    SceneRequest request;
    if (int code = parse_scene(argc, argv, request)) return code;
    const uint32_t slot = request.slot, time = request.time, frames = request.frames,
                   step = request.step;
    const char* out = request.out;
    catch_interrupts();
    PendingOutput output;
    if (!pending_file(output, out)) return EXIT_RUNTIME;

    Demo demo = {};
    if (!tool_startup(demo)) return tool_error("the show's start-up failed");
    std::vector<uint32_t> frame(FRAME_PIXELS, 0);
    TracerContext tracer;
    reset_tracer_context(tracer);
    Scene& scene = *demo.state.scenes[slot];
    Progress progress(frames);
    for (uint32_t i = 0; i < frames && !interrupt_signal(); ++i) {
        render_scene(tracer, frame.data(), scene, int32_t(time + i * step));
        progress.update(uint64_t(i) + 1);
    }
    demo_shutdown(demo);
    progress.end();
    const bool ok = interrupt_signal() ||
                    (write_png(output.temporary, frame.data(), FRAME_WIDTH, FRAME_HEIGHT) &&
                     pending_commit(output));
    const int error = errno;
    if (interrupt_signal()) return report_interrupted(out);
    if (!ok) return tool_error("cannot write %s: %s", out, std::strerror(error));
    return 0;
}
