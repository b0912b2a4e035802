// 2D layer steps of start-up and shut-down: the text particles, the font, the
// intro text that becomes the particles, the greeting pages and the title
// drawn into "final.ctx". What depends on the render size (the pictures, the
// particle sprite) is in render_buffers.cpp.
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "driver/steps.h"
#include "fx2d/fx2d.h"
#include "raytracer/raytracer.h"

namespace {

constexpr int FONT_IMAGE = 158;

// The texels of the texture bound to object 0 of the title scene, found in the
// library that owns them (objects only borrow their textures); null while no
// such binding exists.
uint32_t* title_texels(Demo& demo) {
    const Scene* scene = demo.state.scenes[SLOT_TITLE];
    if (scene == nullptr || scene->object_count == 0 || scene->objects[0] == nullptr)
        return nullptr;
    const uint32_t* bound = scene->objects[0]->texture;
    const TextureLibrary& library = demo.state.textures;
    if (bound == nullptr || library.entries == nullptr) return nullptr;
    for (uint32_t k = 0; k < library.count; ++k)
        if (library.entries[k].texels == bound) return library.entries[k].texels;
    return nullptr;
}

// IMAGE `id` expanded into destination; a missing one is reported and leaves
// the destination as it was.
void load_picture(uint32_t* destination, int id, uint32_t pixel_count) {
    ResourceBytes bits;
    if (load_resource_bytes(id, "IMAGE", bits))
        load_image(destination, bits.data, bits.size, pixel_count);
}

}  // namespace

void allocate_particles(Demo& demo) {
    TextParticles* particles = alloc_array<TextParticles>(1);
    // The sprite is the render size's (render_buffers.cpp).
    particles->home = alloc_array<ParticlePoint>(PARTICLE_CAPACITY);
    particles->moved = alloc_array<ParticlePoint>(PARTICLE_CAPACITY);
    particles->count = 0;
    demo.state.text_particles = particles;
}

void load_font(Demo& demo) { load_picture(demo.state.font, FONT_IMAGE, FONT_PIXELS); }

void prepare_title_particles(Demo& demo) {
    DemoState& s = demo.state;
    std::memset(s.screen, 0, FRAME_PIXELS * sizeof(uint32_t));
    // The second pass one pixel to the right thickens the strokes. The text is
    // never presented: it only becomes the particles' home points.
    draw_text(s.screen, s.font, 64, 96, 24, "Tessaryl@", FRAME_WIDTH);
    draw_text(s.screen, s.font, 65, 96, 24, "Tessaryl@", FRAME_WIDTH);
    capture_text_particles(*s.text_particles, s.work, s.screen);
    std::memset(s.work, 0, render_pixels(s) * sizeof(uint32_t));
    // Every text from here on is drawn with the softened font.
    blur_font(s.font);
}

void prepare_greetings(Demo& demo) {
    DemoState& s = demo.state;
    build_greeting_pages(s.greeting_pages, s.greeting_scratch, s.font);
    for (int k = 0; k < GREETING_PAGE_COUNT; ++k)
        mark_page_tiles(s.greeting_tiles[k], s.greeting_pages[k]);
}

void draw_title_texture(Demo& demo) {
    uint32_t* texels = title_texels(demo);
    if (texels == nullptr) return;
    draw_text(texels, demo.state.font, 36, 112, 20, "TESSARYL!@", TEXTURE_SIZE);
}

void release_greetings(Demo& demo) {
    release_greeting_pages(demo.state.greeting_pages, demo.state.greeting_scratch);
}

void release_particles(Demo& demo) {
    TextParticles* particles = demo.state.text_particles;
    if (particles == nullptr) return;
    release_array(particles->home, PARTICLE_CAPACITY);
    release_array(particles->moved, PARTICLE_CAPACITY);
    release_array(particles, 1);
    demo.state.text_particles = nullptr;
}
