// Texture steps of start-up and shut-down: the entry table and the generator
// with its work layers, the twelve generations behind the loading bar, the
// binding of scene objects to library textures by name in two groups, the
// work layers' release at the end of start-up and the library's at shut-down.
#include "common/memory.h"
#include "driver/steps.h"
#include "raytracer/raytracer.h"
#include "texgen/texgen.h"

namespace {

struct Generation {
    uint32_t bar;   // loading bar fill shown before the texture; 0 is a bare present
    int resource;
    const char* name;
};

// In library index order.
const Generation GENERATIONS[] = {
    {1, 162, "bluewaves4.ctx"}, {2, 160, "bluewaves2.ctx"}, {3, 172, "new_hojas.ctx"},
    {4, 159, "piedras.ctx"},    {5, 173, "pared.ctx"},      {6, 170, "fire2.ctx"},
    {7, 167, "final.ctx"},      {0, 181, "bluewaves1.ctx"}, {8, 179, "sky.ctx"},
    {9, 180, "azul03.ctx"},     {10, 182, "azul02.ctx"},    {11, 175, "ondas1.ctx"},
};

struct Binding {
    SceneSlot slot;
    uint8_t first_object;
    uint8_t last_object;
    const char* name;
};

const Binding FIRST_GROUP[] = {
    {SLOT_GREETINGS, 0, 3, "bluewaves2.ctx"}, {SLOT_GREETINGS, 4, 4, "bluewaves4.ctx"},
    {SLOT_TITLE, 0, 0, "final.ctx"},          {SLOT_FLOOR, 0, 0, "sky.ctx"},
    {SLOT_FLOOR, 1, 2, "bluewaves2.ctx"},     {SLOT_FLOOR, 3, 4, "azul03.ctx"},
    {SLOT_FLOOR, 5, 5, "ondas1.ctx"},         {SLOT_FLOOR, 6, 6, "bluewaves2.ctx"},
    {SLOT_SLAB, 0, 0, "bluewaves1.ctx"},      {SLOT_SLAB, 1, 2, "ondas1.ctx"},
    {SLOT_SLAB, 3, 4, "azul03.ctx"},          {SLOT_SLAB, 5, 5, "ondas1.ctx"},
    {SLOT_SLAB, 6, 6, "bluewaves2.ctx"},
};

const Binding SECOND_GROUP[] = {
    {SLOT_CREDIT_0, 0, 1, "pared.ctx"}, {SLOT_CREDIT_1, 0, 0, "new_hojas.ctx"},
    {SLOT_CREDIT_2, 0, 0, "piedras.ctx"}, {SLOT_CREDIT_3, 0, 1, "fire2.ctx"},
    {SLOT_CREDIT_4, 0, 1, "new_hojas.ctx"},
};

// Objects that a scene does not have (a scene not built, an object slot above
// its count) are skipped rather than bound.
template <size_t N>
void bind_group(Demo& demo, const Binding (&group)[N]) {
    for (const Binding& b : group) {
        Scene* scene = demo.state.scenes[b.slot];
        if (!scene) continue;
        for (uint32_t k = b.first_object; k <= b.last_object; ++k) {
            if (k >= scene->object_count || !scene->objects[k]) continue;
            bind_texture(*scene->objects[k], b.name, demo.state.textures);
        }
    }
}

}  // namespace

void allocate_texture_library(Demo& demo) {
    demo.state.textures.entries = alloc_array<TextureLibraryEntry>(TEXTURE_LIBRARY_CAPACITY);
    demo.state.textures.count = 0;
    demo.generator = alloc_array<GeneratorContext>(1);
    alloc_work_layers(*demo.generator);
}

void generate_library_texture(Demo& demo, uint32_t row) {
    if (row >= sizeof GENERATIONS / sizeof GENERATIONS[0]) return show_loading_bar(demo, 12);
    const Generation& g = GENERATIONS[row];
    show_loading_bar(demo, g.bar);
    // A missing program is reported and gives an all-zero texture.
    ResourceBytes program;
    load_resource_bytes(g.resource, "BIN", program);
    generate_texture(*demo.generator, demo.state.textures, program.data, program.size, g.name, row);
}

void bind_texture(SceneObject& object, const char* name, const TextureLibrary& library) {
    object.has_texture = 1;
    // Names are compared whole and byte for byte; the lowest index wins.
    const uint32_t* texels = find_texture(library, name);
    if (texels)
        object.texture = texels;
    else
        object.has_texture = 0;
}

void bind_textures_first_group(Demo& demo) { bind_group(demo, FIRST_GROUP); }
void bind_textures_second_group(Demo& demo) { bind_group(demo, SECOND_GROUP); }

void free_generator(Demo& demo) {
    if (!demo.generator) return;
    free_work_layers(*demo.generator);
    release_array(demo.generator, 1);
    demo.generator = nullptr;
}

void release_texture_library(Demo& demo) {
    free_texture_library(demo.state.textures);
    free_generator(demo);   // only when start-up stopped before its end
    release_array(demo.state.textures.entries, TEXTURE_LIBRARY_CAPACITY);
    demo.state.textures.entries = nullptr;
    demo.state.textures.count = 0;
}
