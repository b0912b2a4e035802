// --scene SLOT --time MS --out FILE.png [--frames N --step MS2] [--render WxH]
// [--threads N]: the show's start-up without a window (textures generated and
// bound), then scene SLOT rendered as constructed, without the timeline's
// direct changes, into a black 320x240 frame (or one of WxH) with a fresh
// tracer context. With --frames the scene is rendered N times, at MS, MS +
// MS2, ..., into the same frame, and the last result is written. Frames above
// 320x240 are traced by a pool of --threads workers (else TESSARYL_THREADS,
// else one per hardware thread but one); the bytes are the same for any.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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
#include "common/worker_pool.h"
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
    std::vector<uint32_t> frame(size_t(request.width) * size_t(request.height), 0);
    const RenderTarget target = {frame.data(), request.width, request.height};
    WorkerPool* pool = nullptr;
    if (request.width != FRAME_WIDTH) {
        pool = worker_pool_create(
            chosen_worker_count(request.threads, std::getenv("TESSARYL_THREADS")));
        if (!pool) {
            demo_shutdown(demo);
            return tool_error("cannot start the render workers");
        }
    }
    TracerContext tracer;
    reset_tracer_context(tracer);
    Scene& scene = *demo.state.scenes[slot];
    Progress progress(frames);
    for (uint32_t i = 0; i < frames && !interrupt_signal(); ++i) {
        render_scene(tracer, target, scene, int32_t(time + i * step), pool);
        progress.update(uint64_t(i) + 1);
    }
    worker_pool_destroy(pool);
    demo_shutdown(demo);
    progress.end();
    const bool ok = interrupt_signal() ||
                    (write_png(output.temporary, frame.data(), request.width, request.height) &&
                     pending_commit(output));
    const int error = errno;
    if (interrupt_signal()) return report_interrupted(out);
    if (!ok) return tool_error("cannot write %s: %s", out, std::strerror(error));
    return 0;
}
