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

#include "cli/interrupts.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/pending_output.h"
#include "cli/tools.h"
#include "common/types.h"
#include "driver/demo.h"
#include "raytracer/raytracer.h"

namespace {

constexpr uint32_t MAX_SCENE_TIME = 0x7FFFFFFFu;   // the renderer takes signed milliseconds

// Reads an optional numeric option into *value; false after reporting a bad one.
bool numeric_option(int argc, char** argv, const char* flag, uint32_t* value, int* code) {
    bool missing = false;
    const char* text = option_value(argc, argv, flag, &missing);
    if (missing) {
        *code = tool_fail("%s needs a value", flag);
        return false;
    }
    if (text && (!parse_uint(text, value) || *value > MAX_SCENE_TIME)) {
        *code = tool_fail("%s: '%s' is not a number from 0 to %u", flag, text, MAX_SCENE_TIME);
        return false;
    }
    return true;
}

}  // namespace

int tool_scene(int argc, char** argv) {
    int code = 0;
    uint32_t slot = SCENE_COUNT, time = 0, frames = 1, step = 0;
    bool slot_missing = false;
    const char* slot_text = option_value(argc, argv, "--scene", &slot_missing);
    if (!slot_text || !parse_uint(slot_text, &slot) || slot >= uint32_t(SCENE_COUNT))
        return tool_fail("--scene: '%s' is not a scene slot from 0 to 8",
                         slot_text ? slot_text : "");
    bool time_missing = false;
    if (!option_value(argc, argv, "--time", &time_missing) && !time_missing)
        return tool_fail("--scene needs --time MS");
    if (!numeric_option(argc, argv, "--time", &time, &code) ||
        !numeric_option(argc, argv, "--frames", &frames, &code) ||
        !numeric_option(argc, argv, "--step", &step, &code))
        return code;
    if (frames == 0) return tool_fail("--frames: at least one frame is needed");
    bool out_missing = false;
    const char* out = option_value(argc, argv, "--out", &out_missing);
    if (!out) return tool_fail("--scene needs --out FILE.png");
    catch_interrupts();
    PendingOutput output;
    if (!pending_file(output, out)) return 2;

    Demo demo = {};
    if (!tool_startup(demo)) return pending_discard(output), tool_error("the show's start-up failed");
    std::vector<uint32_t> frame(FRAME_PIXELS, 0);
    TracerContext tracer;
    reset_tracer_context(tracer);
    Scene& scene = *demo.state.scenes[slot];
    for (uint32_t i = 0; i < frames && !interrupt_signal(); ++i)
        render_scene(tracer, frame.data(), scene, int32_t(time + i * step));
    demo_shutdown(demo);
    const bool ok = interrupt_signal() ||
                    (write_png(output.temporary, frame.data(), FRAME_WIDTH, FRAME_HEIGHT) &&
                     pending_commit(output));
    const int error = errno;
    pending_discard(output);
    if (!ok) return tool_error("cannot write %s: %s", out, std::strerror(error));
    if (interrupt_signal()) return report_interrupted(out);
    return 0;
}
