// The timeline: ten segments of open intervals in milliseconds, each rendering
// one scene and laying the 2D layer over it. Derived values use the
// single-precision constants in double arithmetic and are rounded to float where
// they are handed on; times between segments touch nothing.
//
// Without a tracer the timeline only poses the show for the time: it sets what
// it sets on the scenes and the particles and applies the scene's tracks, and
// draws nothing. A replay of the show up to a time runs it so for the frames
// whose pictures it does not need.
#include <cmath>
#include <cstring>

#include "common/types.h"
#include "driver/steps.h"
#include "fx2d/fx2d.h"
#include "raytracer/raytracer.h"

namespace {

// The single-precision constants, widened exactly.
constexpr double MS = double(0.001f);
constexpr double QUARTER = double(0.25f);
constexpr double BASE_OFFSET = double(0.785398f);
constexpr double ROLL_RATE = double(-0.175f);
constexpr double FADE_STEP = double(0.09090909f);
constexpr double PARTICLE_GROWTH = double(7.5000005f);   // bit pattern 0x40F00001
constexpr double PARTICLE_SWING = double(0.75f);

void clear(uint32_t* pixels, size_t count) { std::memset(pixels, 0, count * sizeof(uint32_t)); }

struct Times {
    uint32_t t;
    double a;     // base angle in radians
};

// Renders the scene into the target at `time`; without a tracer applies its
// tracks alone (what the render would have applied) and returns false.
bool render(TracerContext* tracer, uint32_t* target, Scene& scene, uint32_t time) {
    if (!tracer) {
        animate_objects(scene, time);
        animate_camera(scene, time);
        return false;
    }
    render_scene(*tracer, target, scene, int32_t(time));
    return true;
}

void title_sphere(DemoState& s, TracerContext* tracer, const Times& now) {
    set_rotation(*s.scenes[6]->objects[0], 0.0f, float(now.a), 0.0f);
    if (!render(tracer, s.work, *s.scenes[6], now.t)) return;
    clear(s.screen, FRAME_PIXELS);
    blur_decay(s.work, FRAME_WIDTH, FRAME_HEIGHT);
    for (int i = 0; i < 3; ++i) radial_smear(s.work, 160, 120, 5);
    blur_decay(s.work, FRAME_WIDTH, FRAME_HEIGHT);
    add_frame(s.screen, s.work);
}

void straight_render(DemoState& s, TracerContext* tracer, int slot, uint32_t time) {
    if (tracer) clear(s.screen, FRAME_PIXELS);
    render(tracer, s.screen, *s.scenes[slot], time);
}

// Segments 3 to 7: one credit picture over its blurred scene.
void credit(DemoState& s, TracerContext* tracer, const Times& now, int slot) {
    const float a = float(now.a);
    const float a2 = float(2.0 * now.a);   // doubled before the rounding
    Scene& scene = *s.scenes[slot];
    switch (slot) {
    case 0:
        set_rotation(*scene.objects[0], a, a2, a);
        set_rotation(*scene.objects[1], a, a2, a);
        break;
    case 1:
        set_rotation(*scene.objects[0], a2, a2, a2);
        break;
    case 2: {
        set_rotation(*scene.objects[0], a, a, a);
        SceneObject& hole = *scene.objects[0]->sub_object;
        set_rotation(hole, a, a, a);
        hole.radius = 35.0f + 12.0f * std::sin(a);
        hole.radius_sq = hole.radius * hole.radius;
        hole.inv_radius = 1.0f / hole.radius;
        break;
    }
    case 3:
        set_rotation(*scene.objects[0], 0.0f, a2, 0.0f);
        set_rotation(*scene.objects[1], a, a, a);
        break;
    case 4:
        set_rotation(*scene.objects[0], a2, a2, 0.0f);
        break;
    }
    if (!render(tracer, s.work, scene, now.t)) return;
    clear(s.screen, FRAME_PIXELS);
    blur_decay(s.work, FRAME_WIDTH, FRAME_HEIGHT);
    add_frame(s.screen, s.work);
    add_picture(s.screen, s.pictures[slot]);
}

// Segment 9: the camera flies and rolls while the greeting pages zoom past.
void greetings(DemoState& s, TracerContext* tracer, const Times& now) {
    const double sec = double(now.t - 79000u) * MS;
    const double q = sec * QUARTER;
    Camera& camera = *s.scenes[5]->camera;
    camera.angles[2] = float(sec * ROLL_RATE);
    camera.position.z = float(-75.0 - sec * QUARTER);
    if (!render(tracer, s.work, *s.scenes[5], now.t)) return;
    // Only the scratch page's central window reaches the screen, and every
    // step below works pixel by pixel: the steps run over that window alone.
    clear_page_window(s.greeting_scratch);
    clear(s.screen, FRAME_PIXELS);
    blur_decay(s.work, FRAME_WIDTH, FRAME_HEIGHT);
    add_frame(s.screen, s.work);
    // Until the first page is drawn the scratch page is black, and fading black
    // leaves it black: those fades are skipped.
    bool drawn = false;
    for (int k = 4; k >= 0; --k) {
        const double angle = sec * (0.5 + 0.125 * k);
        double zoom = 3.0 + 2.0 * k - q;
        if (!(zoom > 0.0)) zoom = 0.0;
        const float page_zoom = float(zoom);
        rotate_add_window_lit(s.greeting_scratch, s.greeting_pages[k], s.greeting_tiles[k],
                              float(angle), page_zoom);
        drawn = drawn || (page_zoom > 0.0f && page_zoom < 5.0f);
        const uint32_t fade = uint32_t(std::lrint(zoom * FADE_STEP * 255.0));
        if (drawn) fade_page_window(s.greeting_scratch, fade * 0x010101u);
    }
    add_page_window(s.screen, s.greeting_scratch);
}

// Segment 10: the intro text as particles, then the closing picture.
// Posing only (draw false), the particles move and nothing is drawn.
void finale(DemoState& s, const uint32_t* final_picture, bool draw, const Times& now) {
    const double sec = double(now.t - 124000u) * MS;
    if (draw) clear(s.screen, FRAME_PIXELS);
    const float r = float(sec * PARTICLE_GROWTH + 10.0);
    if (r < 179.0f) {
        const float amount = r * std::sin(float(PARTICLE_SWING * sec));
        move_particles(*s.text_particles, amount);
        if (draw) draw_particles(s.screen, s.text_particles->sprite, *s.text_particles);
    } else if (draw) {
        std::memcpy(s.screen, final_picture, FRAME_PIXELS * sizeof(uint32_t));
    }
}

}  // namespace

namespace {

// The frame for s.time_ms; with no tracer the pose alone.
void timeline(DemoState& s, const uint32_t* final_picture, TracerContext* tracer) {
    const uint32_t t = s.time_ms;
    const Times now = {t, double(t) * MS * QUARTER - BASE_OFFSET};
    auto inside = [t](uint32_t k) { return TIMELINE_BOUNDS[k] < t && t < TIMELINE_BOUNDS[k + 1]; };
    if (inside(0)) title_sphere(s, tracer, now);
    else if (inside(1)) straight_render(s, tracer, 7, t - TIMELINE_BOUNDS[1]);
    else if (inside(2)) credit(s, tracer, now, 0);
    else if (inside(3)) credit(s, tracer, now, 1);
    else if (inside(4)) credit(s, tracer, now, 2);
    else if (inside(5)) credit(s, tracer, now, 3);
    else if (inside(6)) credit(s, tracer, now, 4);
    else if (inside(7)) straight_render(s, tracer, 8, t - TIMELINE_BOUNDS[7]);
    else if (inside(8)) greetings(s, tracer, now);
    else if (inside(9)) finale(s, final_picture, tracer != nullptr, now);
}

}  // namespace

void run_timeline(DemoState& s, const uint32_t* final_picture, TracerContext& tracer) {
    timeline(s, final_picture, &tracer);
}

void pose_timeline(DemoState& s) { timeline(s, nullptr, nullptr); }
