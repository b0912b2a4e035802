// The renderer's fast paths against their plain forms, over every scene slot
// at several times: trace_sample's inline lighting against the public steps
// (add_diffuse, shadow_test, ...), and the block pass that reuses edge samples
// against the same pass tracing every one of them again. Each pair must leave
// the same frame, samples and tracer context, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/types.h"
#include "raytracer/internal.h"
#include "tests/scene_fixture.h"

namespace {

// Slots 7 and 8 move through their tracks; the others are still but get
// the same times.
const int32_t TIMES[] = {0, 2500, 5000, 8500, 10000, 13500, 20000};

std::string where(int slot, int32_t time) {
    return "slot " + std::to_string(slot) + " at " + std::to_string(time) + " ms";
}

// Field by field: the record has padding.
bool same_sample(const GridSample& a, const GridSample& b) {
    return a.object_code == b.object_code && a.pixel_x == b.pixel_x &&
           a.row_offset == b.row_offset && a.tex_u == b.tex_u && a.tex_v == b.tex_v &&
           a.colour == b.colour && a.shadow_code == b.shadow_code && a.textured == b.textured &&
           a.highlight == b.highlight && a.box_face == b.box_face &&
           a.composite_part == b.composite_part;
}

bool same_context(const TracerContext& a, const TracerContext& b) {
    return a.last_occluder == b.last_occluder;
}

TEST(PlainForms, InlineLightingEqualsThePublicSteps) {
    for (int slot = 0; slot < SCENE_COUNT; ++slot) {
        OwnedScene fixture(slot);
        Scene& scene = fixture.scene;
        for (int32_t time : TIMES) {
            SCOPED_TRACE(where(slot, time));
            TracerContext fast;
            reset_tracer_context(fast);
            trace_scene_grid(fast, scene, time);
            TracerContext plain = fast;
            // Every third pixel each way, in the order of rows: the occluder
            // each trace leaves is the next one's start, in both forms.
            uint32_t differing = 0, hits = 0;
            for (int32_t y = 0; y < FRAME_HEIGHT; y += 3) {
                for (int32_t x = 0; x < FRAME_WIDTH; x += 3) {
                    const Vector3 d = camera_rotation(
                        *scene.camera, scene.direction_table->directions[y * FRAME_WIDTH + x]);
                    GridSample a = {}, b = {};
                    trace_sample(fast, scene, d, a);
                    trace_sample_plain(plain, scene, d, b);
                    hits += a.object_code != 0;
                    if (!same_sample(a, b) || !same_context(fast, plain)) {
                        if (differing++ == 0)
                            ADD_FAILURE() << "first difference at pixel " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(differing, 0u);
            EXPECT_GT(hits, 0u);
        }
    }
}

TEST(PlainForms, EdgeSampleReuseEqualsTracingAgain) {
    for (int slot = 0; slot < SCENE_COUNT; ++slot) {
        OwnedScene fixture(slot);
        Scene& scene = fixture.scene;
        for (int32_t time : TIMES) {
            SCOPED_TRACE(where(slot, time));
            TracerContext reusing;
            reset_tracer_context(reusing);
            trace_scene_grid(reusing, scene, time);
            TracerContext tracing = reusing;
            // Both passes read the same grid; what they write goes to frames
            // that start alike but not black, so that a pixel one of them
            // skips shows too.
            std::vector<uint32_t> with_reuse(FRAME_PIXELS, 0x010203u);
            std::vector<uint32_t> without(FRAME_PIXELS, 0x010203u);
            const uint32_t traced_reusing = render_grid_blocks(reusing, with_reuse.data(), scene);
            const uint32_t traced = render_grid_blocks_plain(tracing, without.data(), scene);
            EXPECT_EQ(traced_reusing, traced);
            // The occluder is what carries from one trace into the next. The
            // intersection report holds side results of the latest test, which
            // every trace writes before it reads them; after a reuse they are
            // those of the first trace, and a field that no test of that ray
            // wrote (the face axis after no box) may differ from a new trace's.
            EXPECT_EQ(reusing.last_occluder, tracing.last_occluder);
            size_t differing = 0, first = 0;
            for (size_t i = 0; i < with_reuse.size(); ++i)
                if (with_reuse[i] != without[i] && differing++ == 0) first = i;
            EXPECT_EQ(differing, 0u) << "first at pixel " << first % FRAME_WIDTH << ","
                                     << first / FRAME_WIDTH;
            // The refinements reach the edges that reuse is about.
            EXPECT_GT(traced, 0u);
        }
    }
}

}  // namespace
