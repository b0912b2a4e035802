// Texture steps of start-up and shut-down. Not built yet: the bar still
// advances through the twelve generations so loading looks as it will.
#include "common/memory.h"
#include "driver/steps.h"

void allocate_texture_library(Demo& demo) {
    demo.state.textures.entries = alloc_array<TextureLibraryEntry>(TEXTURE_LIBRARY_CAPACITY);
    demo.state.textures.count = 0;
}

void generate_textures(Demo& demo) {
    // Bar steps 1..7, a bare present for "bluewaves1.ctx", then 8..12.
    static const uint32_t bars[] = {1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11};
    for (uint32_t bar : bars) loading_step(demo, bar);
    loading_step(demo, 12);
}

void bind_textures_first_group(Demo&) {}
void bind_textures_second_group(Demo&) {}
void free_generator(Demo&) {}

void release_texture_library(Demo& demo) {
    release_array(demo.state.textures.entries, TEXTURE_LIBRARY_CAPACITY);
    demo.state.textures.entries = nullptr;
}
