// The driver's start-up and shut-down steps, grouped by the subsystem they
// drive; demo.cpp calls them in the show's order. Each group lives in its own
// steps_<subsystem>.cpp. Internal to the driver.
#pragma once

#include "driver/demo.h"
#include "platform/platform.h"

struct SceneObject;

// Resources: the bytes of resource (id, type) for the cores to work on. A
// missing or unloadable one shows "Resource Not Found" or "Resource Not
// Loaded" and gives false with no bytes; start-up then goes on without it.
bool load_resource_bytes(int id, const char* type, ResourceBytes& bytes);

// Ray tracer: the nine scene records with their grids and direction tables
// and the tracer context, the scene constructors, and their release.
void allocate_scenes(Demo& demo);
void build_scenes(Demo& demo);
void release_scenes(Demo& demo);

// Textures: the entry table and the generator context, the twelve generations
// behind the loading bar, the two binding groups, the generator's release and
// the library's. bind_texture points the object at the first library entry
// called exactly `name`; without one the object is left untextured and its
// texture pointer as it was.
void allocate_texture_library(Demo& demo);
// Row `row` of the generation table (0 .. 11), each with its loading bar
// first; row 12 is the last bar alone. One start-up step each.
constexpr uint32_t TEXTURE_GENERATION_ROWS = 13;
void generate_library_texture(Demo& demo, uint32_t row);
void bind_textures_first_group(Demo& demo);
void bind_textures_second_group(Demo& demo);
void bind_texture(SceneObject& object, const char* name, const TextureLibrary& library);
void free_generator(Demo& demo);
void release_texture_library(Demo& demo);

// 2D layer: the particles, the font, the title text and its particles, the
// greeting pages, the title drawn into "final.ctx", and the release.
void allocate_particles(Demo& demo);
void load_font(Demo& demo);
void prepare_title_particles(Demo& demo);
void prepare_greetings(Demo& demo);
void draw_title_texture(Demo& demo);
void release_greetings(Demo& demo);
void release_particles(Demo& demo);

// The render size (render_buffers.cpp): its buffers, made for
// demo.settings.render_width x render_height after the particles and
// released before them (the worker pool and the outlines made with the first
// size above 320x240, released at shut-down); and what start-up prepares at
// the size: the closing picture, the particle sprite, the credit pictures and
// their softening.
void allocate_render_buffers(Demo& demo);
void release_render_buffers(Demo& demo);
void release_outlines(Demo& demo);
void close_worker_pool(Demo& demo);
void load_final_picture(Demo& demo);
void prepare_particle_sprite(Demo& demo);
void load_pictures(Demo& demo);
void soften_pictures(Demo& demo);

// Music: the start, and the stop with the module's release.
void start_music(Demo& demo);
void stop_music(Demo& demo);

// The loading bar filled to `fill` and a present, or a bare present without a
// bar (fill 0).
void show_loading_bar(Demo& demo, uint32_t fill);
// present_scaled of the frame in `screen`, at the render size.
void present_frame(Demo& demo);
