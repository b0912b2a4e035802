// Seeks against the show played from its start: a show seeked to T (from
// wherever it was, forwards and backwards) and then drawing the frame of T,
// next to the same show run over every 60 fps grid frame up to T (what
// `tessaryl --frame T --fps 60` does). The scenes and the tracer context must
// agree exactly; the picture may keep a small residue of the trails older than
// the replayed frames, bounded per target by the table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/controls.h"
#include "driver/timeline.h"
#include "offline_demo.h"
#include "raytracer/raytracer.h"

namespace {

struct Residue {
    uint32_t ms;           // on the 60 fps grid (a multiple of 50)
    uint32_t pixels;       // pixels allowed to differ
    uint32_t difference;   // largest channel difference allowed
};

// Measured with the replay of controls.h (SEEK_REPLAY_FRAMES frames drawn into
// `work`). The residue is the trails older than the replay: a pixel lit 60
// frames before T and not drawn since has lost only 60 steps of its decay.
// FLOOR, SLAB and FINALE redraw the whole screen and are exact; so is a seek
// where the frames before T are redrawn ones (8050, 79050: SLAB leaves `work`
// as CREDIT_4 left it, and the replay reaches back into CREDIT_4).
const Residue TABLE[] = {
    {500, 0, 0},         {6000, 11892, 10},  {8000, 6563, 6},     {8050, 0, 0},
    {20000, 0, 0},       {29050, 6215, 6},   {31000, 103, 2},     {34500, 749, 4},
    {37000, 3018, 41},   {39050, 2549, 24},  {42000, 465, 2},     {44500, 1160, 10},
    {47000, 3557, 23},   {49050, 538, 11},   {53950, 5, 1},       {54050, 0, 0},
    {70000, 0, 0},       {79000, 0, 0},      {79050, 0, 0},       {100000, 2817, 5},
    {123000, 2753, 5},   {124050, 0, 0},     {140000, 0, 0},      {160000, 0, 0},
};
constexpr size_t TARGETS = sizeof TABLE / sizeof TABLE[0];

struct Kept {
    std::vector<uint32_t> screen;
    std::vector<float> scene_values;
    int32_t occluder;
};

// What the frames set on the scenes and never recompute from anything else.
std::vector<float> scene_values(const Demo& demo) {
    std::vector<float> v;
    auto add = [&v](const float* f, int n) { v.insert(v.end(), f, f + n); };
    for (const Scene* scene : demo.state.scenes) {
        for (int i = 0; i < scene->object_count; ++i) {
            const SceneObject* parts[2] = {scene->objects[i], scene->objects[i]->sub_object};
            for (const SceneObject* o : parts) {
                if (!o) continue;
                add(&o->position.x, 3);
                add(o->angles, 3);
                add(o->sin_angles, 3);
                add(o->cos_angles, 3);
                add(&o->radius, 1);
                add(&o->radius_sq, 1);
                add(&o->inv_radius, 1);
            }
        }
        add(scene->camera->angles, 3);
        add(&scene->camera->position.x, 3);
        add(&scene->ray_origin.x, 3);
    }
    return v;
}

void frame_at(Demo& demo, uint32_t ms) {
    demo.state.time_ms = ms;
    run_timeline(demo.state, *demo.tracer);
}

TEST(Seek, RebuildsTheShowOfEverySegment) {
    // The reference: every grid frame up to the last target, the frame of
    // each target kept on the way.
    std::vector<Kept> kept(TARGETS);
    {
        Demo demo;
        ASSERT_TRUE(start_offline_demo(demo, false));
        size_t next = 0;
        for (uint32_t i = 0; next < TARGETS; ++i) {
            const uint32_t t = uint32_t(uint64_t(i) * 1000 / 60);
            frame_at(demo, t);
            if (t == TABLE[next].ms) {
                kept[next] = {std::vector<uint32_t>(demo.state.screen, demo.state.screen + FRAME_PIXELS),
                              scene_values(demo), demo.tracer->last_occluder};
                ++next;
            }
            // Past the last target there is no next one to look at.
            if (next < TARGETS) {
                ASSERT_LE(t, TABLE[next].ms) << "target " << TABLE[next].ms << " is off the grid";
            }
        }
        demo_shutdown(demo);
    }

    Demo demo;
    ViewerOptions viewer = {};
    viewer.keys = true;
    ASSERT_TRUE(start_offline_demo(demo, false, viewer));
    // Far jumps both ways: first, last, second, second last...
    for (size_t n = 0; n < TARGETS; ++n) {
        const size_t k = n % 2 == 0 ? n / 2 : TARGETS - 1 - n / 2;
        const Residue& r = TABLE[k];
        const auto began = std::chrono::steady_clock::now();
        seek_demo(demo, r.ms);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (std::getenv("SEEK_REPORT")) std::printf("seek %u: %.1f ms\n", r.ms, took * 1000);
        frame_at(demo, r.ms);
        EXPECT_EQ(scene_values(demo), kept[k].scene_values) << "at " << r.ms;
        EXPECT_EQ(demo.tracer->last_occluder, kept[k].occluder) << "at " << r.ms;
        uint32_t pixels = 0, largest = 0;
        for (size_t p = 0; p < FRAME_PIXELS; ++p) {
            const uint32_t a = demo.state.screen[p], b = kept[k].screen[p];
            if (a == b) continue;
            ++pixels;
            for (int c = 0; c < 24; c += 8) {
                const uint32_t d = uint32_t(std::abs(int((a >> c) & 0xFF) - int((b >> c) & 0xFF)));
                if (d > largest) largest = d;
            }
        }
        if (std::getenv("SEEK_REPORT"))
            std::printf("%u: %u pixels, largest %u\n", r.ms, pixels, largest);
        EXPECT_LE(pixels, r.pixels) << "at " << r.ms;
        EXPECT_LE(largest, r.difference) << "at " << r.ms;
    }
    demo_shutdown(demo);
    offline_reset();
}

}  // namespace
