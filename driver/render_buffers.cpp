// The buffers of the render size and what start-up prepares in them: the
// frames, the pictures (frames at 320x240, one byte a pixel above), the
// greetings' window and the particle sprite. Made before the frame loop and
// made again only by a change of the render size, between two frames.
#include <cstdlib>
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "common/worker_pool.h"
#include "driver/steps.h"
#include "fx2d/fx2d.h"
#include "fx2d/outlines.h"
#include "raytracer/raytracer.h"

namespace {

constexpr int FINAL_IMAGE = 188;
// pictures[k] comes from IMAGE PICTURE_IMAGES[k]: the order the credits run in.
constexpr int PICTURE_IMAGES[PICTURE_COUNT] = {151, 150, 152, 154, 153};


// The sprite at the render size (sized_sprite_side: SPRITE_SIZE pixels of
// 320x240), which the layer knows once it is open.
size_t sprite_pixels(const SizedLayer& layer) {
    const size_t side = size_t(sized_sprite_side(layer));
    return side * side;
}

// IMAGE `id` expanded into the 320x240 frame `destination`; a missing one is
// reported and leaves the destination as it was.
void load_picture(uint32_t* destination, int id) {
    ResourceBytes bits;
    if (load_resource_bytes(id, "IMAGE", bits))
        load_image(destination, bits.data, bits.size, FRAME_PIXELS);
}

// The 320x240 picture `frame` at the render size, nearest neighbour, one
// byte a pixel (its blue channel: the pictures are grey).
void enlarge_grey(const DemoState& s, uint8_t* grey, const uint32_t* frame) {
    const int32_t w = s.render_width, h = s.render_height;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = frame + size_t(y) * FRAME_HEIGHT / size_t(h) * FRAME_WIDTH;
        uint8_t* out = grey + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) out[x] = uint8_t(row[size_t(x) * FRAME_WIDTH / size_t(w)]);
    }
}

// IMAGE `id` at the render size into `grey`, through `scratch` (a 320x240
// frame's worth of pixels, left black).
void load_grey_picture(const DemoState& s, uint8_t* grey, int id, uint32_t* scratch) {
    std::memset(scratch, 0, FRAME_PIXELS * sizeof(uint32_t));
    load_picture(scratch, id);
    enlarge_grey(s, grey, scratch);
    std::memset(scratch, 0, FRAME_PIXELS * sizeof(uint32_t));
}

// The OUTLINE resource, parsed once, with scratch for the pool's workers; a
// program without it (the Windows program) or a resource that does not parse
// leaves it null, silently: the enlarged 1-bit pictures stand in.
void load_outlines(Demo& demo) {
    if (demo.outline_art) return;
    ResourceBytes bytes = {nullptr, 0};
    if (platform_load_resource(OUTLINE_RESOURCE, OUTLINE_RESOURCE_TYPE, &bytes) != RESOURCE_OK)
        return;
    OutlineArt* art = alloc_array<OutlineArt>(1);
    if (!outline_art_load(*art, bytes.data, bytes.size)) {
        release_array(art, 1);
        return;
    }
    outline_art_prepare_workers(*art, worker_pool_size(demo.pool));
    demo.outline_art = art;
}

}  // namespace

void release_outlines(Demo& demo) {
    if (!demo.outline_art) return;
    outline_art_release(*demo.outline_art);
    release_array(demo.outline_art, 1);
    demo.outline_art = nullptr;
    demo.state.outlines = nullptr;
}

void allocate_render_buffers(Demo& demo) {
    DemoState& s = demo.state;
    s.render_width = demo.settings.render_width;
    s.render_height = demo.settings.render_height;
    // The show as made runs on the main thread alone: the workers start with
    // the first size above it, and stay until shut-down.
    if (!exact_size(s) && !demo.pool)
        demo.pool = worker_pool_create(chosen_worker_count(demo.threads, std::getenv("TESSARYL_THREADS")));
    if (!exact_size(s)) load_outlines(demo);
    s.outlines = exact_size(s) ? nullptr : demo.outline_art;
    const size_t pixels = render_pixels(s);
    s.screen = alloc_array<uint32_t>(pixels);
    s.work = alloc_array<uint32_t>(pixels);
    if (exact_size(s)) {
        for (int k = 0; k < PICTURE_COUNT; ++k) s.pictures[k] = alloc_array<uint32_t>(FRAME_PIXELS);
        s.final_picture = alloc_array<uint32_t>(FRAME_PIXELS);
    } else {
        for (int k = 0; k < PICTURE_COUNT; ++k) s.grey_pictures[k] = alloc_array<uint8_t>(pixels);
        s.final_grey = alloc_array<uint8_t>(pixels);
    }
    sized_layer_open(demo.layer, s.render_width, s.render_height, demo.pool);
    s.layer = &demo.layer;
    // At 320x240 the greetings add up in the scratch page the pages come with.
    if (!exact_size(s)) s.greeting_window = alloc_array<uint32_t>(size_t(sized_window_pixels(demo.layer)));
    if (s.text_particles) s.text_particles->sprite = alloc_array<uint32_t>(sprite_pixels(demo.layer));
}

void release_render_buffers(Demo& demo) {
    DemoState& s = demo.state;
    const size_t pixels = render_pixels(s);
    if (s.greeting_window) release_array(s.greeting_window, size_t(sized_window_pixels(demo.layer)));
    if (s.text_particles) {
        release_array(s.text_particles->sprite, sprite_pixels(demo.layer));
        s.text_particles->sprite = nullptr;
    }
    sized_layer_close(demo.layer);
    s.layer = nullptr;
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        release_array(s.pictures[k], FRAME_PIXELS);
        release_array(s.grey_pictures[k], pixels);
        s.pictures[k] = nullptr;
        s.grey_pictures[k] = nullptr;
    }
    release_array(s.final_picture, FRAME_PIXELS);
    release_array(s.final_grey, pixels);
    release_array(s.screen, pixels);
    release_array(s.work, pixels);
    s.final_picture = s.greeting_window = s.screen = s.work = nullptr;
    s.final_grey = nullptr;
}

void close_worker_pool(Demo& demo) {
    worker_pool_destroy(demo.pool);
    demo.pool = nullptr;
}

// Above 320x240 the pictures are drawn from their outlines at the render
// size; only without them is the 1-bit image enlarged.
void load_final_picture(Demo& demo) {
    DemoState& s = demo.state;
    if (exact_size(s)) load_picture(s.final_picture, FINAL_IMAGE);
    else if (s.outlines) draw_closing_picture_sized(*s.outlines, s.final_grey, s.render_width, s.render_height);
    else load_grey_picture(s, s.final_grey, FINAL_IMAGE, s.work);
}

void load_pictures(Demo& demo) {
    DemoState& s = demo.state;
    static_assert(OUTLINE_CREDIT_PICTURES == PICTURE_COUNT, "the outlines' pictures in `pictures` order");
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        if (exact_size(s)) load_picture(s.pictures[k], PICTURE_IMAGES[k]);
        else if (s.outlines)
            draw_credit_picture_sized(*s.outlines, s.grey_pictures[k], s.render_width, s.render_height, k);
        else load_grey_picture(s, s.grey_pictures[k], PICTURE_IMAGES[k], s.work);
    }
}

void soften_pictures(Demo& demo) {
    DemoState& s = demo.state;
    if (exact_size(s)) {
        for (int k = 0; k < PICTURE_COUNT; ++k) blur_decay(s.pictures[k], FRAME_WIDTH, FRAME_HEIGHT);
        return;
    }
    // The blur works on frames: each picture goes through `work` and back.
    const size_t pixels = render_pixels(s);
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        uint8_t* grey = s.grey_pictures[k];
        for (size_t i = 0; i < pixels; ++i) s.work[i] = uint32_t(grey[i]) * 0x010101u;
        blur_decay_sized(*s.layer, s.work);
        for (size_t i = 0; i < pixels; ++i) grey[i] = uint8_t(s.work[i]);
    }
    std::memset(s.work, 0, pixels * sizeof(uint32_t));
}

void prepare_particle_sprite(Demo& demo) {
    // Needs the title scene and the tracer's scratch; without them the sprite
    // stays black.
    if (demo.tracer == nullptr || demo.state.scenes[SLOT_TITLE] == nullptr) return;
    DemoState& s = demo.state;
    const size_t pixels = render_pixels(s);
    Scene& title = *s.scenes[SLOT_TITLE];
    std::memset(s.screen, 0, pixels * sizeof(uint32_t));
    if (!exact_size(s)) {
        // The title scene has no keyframe tracks, so the time does not matter.
        const RenderTarget target = {s.work, s.render_width, s.render_height};
        render_scene(*demo.tracer, target, title, 0, demo.pool);
        build_particle_sprite_sized(*s.layer, s.text_particles->sprite, s.work);
        std::memset(s.work, 0, pixels * sizeof(uint32_t));
    }
    // The show's own tracer context renders at 320x240 at every size: the
    // occluder this render leaves is the one the first frame starts from, so
    // the show at 320x240 is the same whatever size it was started at.
    render_scene(*demo.tracer, s.work, title, 0);
    if (exact_size(s)) build_particle_sprite(s.text_particles->sprite, s.work);
}
