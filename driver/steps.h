// The driver's start-up and shut-down steps, grouped by the subsystem they
// drive; demo.cpp calls them in the show's order. Each group lives in its own
// steps_<subsystem>.cpp. Internal to the driver.
#pragma once

#include "driver/demo.h"
#include "platform/platform.h"

struct SceneObject;

// Resources: the bytes of resource (id, type) for the cores to work on. A
// missing or unloadable one shows "Resource Not Found" or "Resource Not
// Loaded" and gives false with no bytes; the step then goes on without it.
bool load_resource_bytes(int id, const char* type, ResourceBytes& bytes);

// Ray tracer: the nine scene records with their grids and direction tables
// (step 3), the scene constructors (step 12), release (shut-down 3).
void allocate_scenes(Demo& demo);
void build_scenes(Demo& demo);
void release_scenes(Demo& demo);

// Textures: the entry table and generator context (steps 4, 5), the twelve
// generations with their bar steps (15), the two binding groups (16, 21), the
// work layers (29), the library (shut-down 1 and 5). bind_texture points the
// object at the first library entry called exactly `name`; without one the
// object is left untextured and its texture pointer as it was.
void allocate_texture_library(Demo& demo);
// Row `row` of the generation table (0 .. 11), each with its bar step first;
// row 12 is the last bar alone.
constexpr uint32_t TEXTURE_GENERATION_STEPS = 13;
void generate_texture_step(Demo& demo, uint32_t row);
void bind_textures_first_group(Demo& demo);
void bind_textures_second_group(Demo& demo);
void bind_texture(SceneObject& object, const char* name, const TextureLibrary& library);
void free_generator(Demo& demo);
void release_texture_library(Demo& demo);

// 2D layer: particles (step 4), font (7), title text and its particles
// (8-11), greeting pages (13), closing picture (14), the title drawn into
// "final.ctx" (17), the particle sprite (18), credit pictures (20, 22), release
// (shut-down 2, 4).
void allocate_particles(Demo& demo);
void load_font(Demo& demo);
void prepare_title_particles(Demo& demo);
void prepare_greetings(Demo& demo);
void load_final_picture(Demo& demo);
void draw_title_texture(Demo& demo);
void prepare_particle_sprite(Demo& demo);
void load_pictures(Demo& demo);
void soften_pictures(Demo& demo);
void release_greetings(Demo& demo);
void release_particles(Demo& demo);

// Music: start (step 25), free and stop (shut-down 7).
void start_music(Demo& demo);
void stop_music(Demo& demo);

// The timeline: renders the frame for state.time_ms into screen. Segment k
// draws at the times strictly between TIMELINE_BOUNDS[k] and
// TIMELINE_BOUNDS[k + 1]; the bounds themselves, and times past the last,
// touch nothing.
constexpr uint32_t SEGMENT_COUNT = 10;
constexpr uint32_t TIMELINE_BOUNDS[SEGMENT_COUNT + 1] = {0,     8000,  29000, 34000,  39000, 44000,
                                                         49000, 54000, 79000, 124000, 180000};
void run_timeline(DemoState& state, const uint32_t* final_picture, TracerContext& tracer);
// What run_timeline sets for state.time_ms without drawing: the rotations, the
// radius and the camera values it writes, the scene's tracks at the render
// time and the particles' moved points. Touches no frame and no tracer.
void pose_timeline(DemoState& state);

// Bar step n and a present, or a bare present without a new bar (step 0).
void loading_step(Demo& demo, uint32_t step);
