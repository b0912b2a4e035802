// The timeline (timeline.h): each segment renders one scene and lays the 2D
// layer over it. Derived values use the
// single-precision constants in double arithmetic and are rounded to float where
// they are handed on; times between segments touch nothing.
//
// Without a tracer the timeline only poses the show for the time: it sets what
// it sets on the scenes and the particles and applies the scene's tracks, and
// draws nothing. A replay of the show up to a time runs it so for the frames
// whose pictures it does not need.
//
// Every frame is drawn at the state's render size with the 2D layer's sized
// operations (fx2d/sized_layer.h), which at 320x240 are the show's own: the
// show as made is this same path at its smallest size. Only the pictures
// differ in kind: frames at 320x240, one byte a pixel above.
#include <cmath>
#include <cstring>

#include "common/types.h"
#include "driver/demo.h"
#include "driver/timeline.h"
#include "fx2d/fx2d.h"
#include "fx2d/outlines.h"
#include "fx2d/sized_layer.h"
#include "raytracer/raytracer.h"
#include "raytracer/scene_slots.h"

namespace {

// The single-precision constants, widened exactly.
constexpr double MS = double(0.001f);
constexpr double QUARTER = double(0.25f);
constexpr double BASE_OFFSET = double(0.785398f);
constexpr double ROLL_RATE = double(-0.175f);
constexpr double FADE_STEP = double(0.09090909f);
constexpr double PARTICLE_GROWTH = double(7.5000005f);   // bit pattern 0x40F00001
constexpr double PARTICLE_SWING = double(0.75f);

static_assert(CREDIT_COUNT == PICTURE_COUNT, "credit k shows picture k");

void clear(uint32_t* pixels, size_t count) { std::memset(pixels, 0, count * sizeof(uint32_t)); }

// Above 320x240 the frame is cleared in bands on the pool (one thread takes
// milliseconds over a large frame); 320x240 keeps its single clear.
void clear_screen(DemoState& s) {
    if (exact_size(s)) clear(s.screen, render_pixels(s));
    else clear_sized(*s.layer, s.screen);
}

// screen = a cleared screen with `frame` added: above 320x240 the copy that
// is (a saturating add onto 0), in bands on the pool, instead of two passes.
void screen_from(DemoState& s, const uint32_t* frame) {
    if (!exact_size(s)) return copy_frame_sized(*s.layer, s.screen, frame);
    clear_screen(s);
    add_frame_sized(*s.layer, s.screen, frame);
}

// The frame's show time and what every segment derives from it.
struct FrameTime {
    uint32_t ms;
    double base_angle;   // radians: ms * 0.001 * 0.25 - 0.785398, unrounded
};

// Renders the scene into the target frame at `time` at the render size;
// without a tracer applies its tracks alone (what the render would have
// applied) and returns false.
bool render(const DemoState& s, TracerContext* tracer, uint32_t* target, Scene& scene,
            uint32_t time) {
    if (!tracer) {
        animate_objects(scene, time);
        animate_camera(scene, time);
        return false;
    }
    const RenderTarget frame = {target, s.render_width, s.render_height};
    render_scene(*tracer, frame, scene, int32_t(time), s.layer->pool);
    return true;
}

void title_sphere(DemoState& s, TracerContext* tracer, const FrameTime& now) {
    set_rotation(*s.scenes[SLOT_TITLE]->objects[0], 0.0f, float(now.base_angle), 0.0f);
    if (!render(s, tracer, s.work, *s.scenes[SLOT_TITLE], now.ms)) return;
    // Blur, three smears and a blur of work, then screen = work.
    title_layers_sized(*s.layer, s.screen, s.work);
}

// The clear stays at every size: the tracer does not write every pixel of
// these scenes (a capture at 640x480 without it differs in both segments).
void straight_render(DemoState& s, TracerContext* tracer, SceneSlot slot, uint32_t time) {
    if (tracer) clear_screen(s);
    render(s, tracer, s.screen, *s.scenes[slot], time);
}

// Segments CREDIT_0 to CREDIT_4: credit k draws scene slot k, blurred, with
// credit picture k over it.
void credit(DemoState& s, TracerContext* tracer, const FrameTime& now, int credit) {
    const float a = float(now.base_angle);
    const float a2 = float(2.0 * now.base_angle);   // doubled before the rounding
    Scene& scene = *s.scenes[credit_slot(credit)];
    switch (credit_slot(credit)) {
    case SLOT_CREDIT_0:
        set_rotation(*scene.objects[0], a, a2, a);
        set_rotation(*scene.objects[1], a, a2, a);
        break;
    case SLOT_CREDIT_1:
        set_rotation(*scene.objects[0], a2, a2, a2);
        break;
    case SLOT_CREDIT_2: {
        set_rotation(*scene.objects[0], a, a, a);
        SceneObject& hole = *scene.objects[0]->sub_object;
        set_rotation(hole, a, a, a);
        hole.radius = 35.0f + 12.0f * std::sin(a);
        hole.radius_sq = hole.radius * hole.radius;
        hole.inv_radius = 1.0f / hole.radius;
        break;
    }
    case SLOT_CREDIT_3:
        set_rotation(*scene.objects[0], 0.0f, a2, 0.0f);
        set_rotation(*scene.objects[1], a, a, a);
        break;
    case SLOT_CREDIT_4:
        set_rotation(*scene.objects[0], a2, a2, 0.0f);
        break;
    default:
        break;
    }
    if (!render(s, tracer, s.work, scene, now.ms)) return;
    SizedLayer& layer = *s.layer;
    blur_decay_sized(layer, s.work);
    screen_from(s, s.work);
    if (exact_size(s)) add_picture(s.screen, s.pictures[credit]);
    else add_grey_sized(layer, s.screen, s.grey_pictures[credit]);
}

// Where the greeting pages add up (fx2d/sized_layer.h): at 320x240 the
// scratch page, of which only its central window is used; above it a frame.
uint32_t* greeting_window(DemoState& s) {
    return exact_size(s) ? s.greeting_scratch : s.greeting_window;
}

// Segment GREETINGS: the camera flies and rolls while the greeting pages zoom
// past.
void greetings(DemoState& s, TracerContext* tracer, const FrameTime& now) {
    const double sec = double(now.ms - opening_bound(Segment::GREETINGS)) * MS;
    const double q = sec * QUARTER;
    Camera& camera = *s.scenes[SLOT_GREETINGS]->camera;
    camera.angles[2] = float(sec * ROLL_RATE);
    camera.position.z = float(-75.0 - sec * QUARTER);
    if (!render(s, tracer, s.work, *s.scenes[SLOT_GREETINGS], now.ms)) return;
    SizedLayer& layer = *s.layer;
    // Only the scratch page's central window reaches the screen, and every
    // operation below works pixel by pixel: they run over that window alone.
    uint32_t* const window = greeting_window(s);
    clear_window_sized(layer, window);
    blur_decay_sized(layer, s.work);
    screen_from(s, s.work);
    // Until the first page is drawn the scratch page is black, and fading black
    // leaves it black: those fades are skipped.
    bool drawn = false;
    for (int k = 4; k >= 0; --k) {
        const double angle = sec * (0.5 + 0.125 * k);
        double zoom = 3.0 + 2.0 * k - q;
        if (!(zoom > 0.0)) zoom = 0.0;
        const float page_zoom = float(zoom);
        // Above 320x240 the names are drawn from their outlines at this zoom,
        // sharp however far the page is magnified.
        if (s.outlines)
            add_greeting_page_sized(*s.outlines, layer, window, k, float(angle), page_zoom);
        else
            rotate_add_window_sized(layer, window, s.greeting_pages[k], s.greeting_tiles[k],
                                    float(angle), page_zoom);
        drawn = drawn || (page_zoom > 0.0f && page_zoom < 5.0f);
        const uint32_t fade = uint32_t(std::lrint(zoom * FADE_STEP * 255.0));
        if (drawn) fade_window_sized(layer, window, fade * 0x010101u);
    }
    add_window_sized(layer, s.screen, window);
}

// Segment FINALE: the intro text as particles, then the closing picture.
// Posing only (draw false), the particles move and nothing is drawn.
void finale(DemoState& s, bool draw, const FrameTime& now) {
    const double sec = double(now.ms - opening_bound(Segment::FINALE)) * MS;
    SizedLayer& layer = *s.layer;
    if (draw) clear_screen(s);
    const float r = float(sec * PARTICLE_GROWTH + 10.0);
    if (r < 179.0f) {
        const float amount = r * std::sin(float(PARTICLE_SWING * sec));
        move_particles_sized(layer, *s.text_particles, amount);
        if (draw)
            draw_particles_sized(layer, s.screen, s.text_particles->sprite, *s.text_particles);
    } else if (draw) {
        if (exact_size(s)) std::memcpy(s.screen, s.final_picture, FRAME_PIXELS * sizeof(uint32_t));
        else add_grey_sized(layer, s.screen, s.final_grey);
    }
}

// The frame for s.time_ms; with no tracer the pose alone.
void timeline(DemoState& s, TracerContext* tracer) {
    const uint32_t t = s.time_ms;
    Segment segment;
    if (!drawing_segment(t, &segment)) return;
    const FrameTime now = {t, double(t) * MS * QUARTER - BASE_OFFSET};
    switch (segment) {
    case Segment::TITLE: title_sphere(s, tracer, now); break;
    case Segment::FLOOR: straight_render(s, tracer, SLOT_FLOOR, t - opening_bound(segment)); break;
    case Segment::CREDIT_0:
    case Segment::CREDIT_1:
    case Segment::CREDIT_2:
    case Segment::CREDIT_3:
    case Segment::CREDIT_4:
        credit(s, tracer, now, int(uint32_t(segment) - uint32_t(Segment::CREDIT_0)));
        break;
    case Segment::SLAB: straight_render(s, tracer, SLOT_SLAB, t - opening_bound(segment)); break;
    case Segment::GREETINGS: greetings(s, tracer, now); break;
    case Segment::FINALE: finale(s, tracer != nullptr, now); break;
    }
}

}  // namespace

bool drawing_segment(uint32_t t, Segment* segment) {
    for (uint32_t k = 0; k < SEGMENT_COUNT; ++k)
        if (TIMELINE_BOUNDS[k] < t && t < TIMELINE_BOUNDS[k + 1]) {
            *segment = Segment(k);
            return true;
        }
    return false;
}

void run_timeline(DemoState& s, TracerContext& tracer) { timeline(s, &tracer); }

void pose_timeline(DemoState& s) { timeline(s, nullptr); }
