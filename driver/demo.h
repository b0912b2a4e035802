// The demo driver: start-up with the loading bar, the frame loop, shut-down.
// Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/types.h"
#include "driver/settings.h"
#include "fx2d/fx2d.h"
#include "fx2d/sized_layer.h"
#include "raytracer/scene_slots.h"
#include "texgen/texture_library.h"
#include "video/video.h"

struct Scene;
struct TextParticles;
struct Module;
struct TracerContext;
struct GeneratorContext;
struct AudioOutput;
struct DemoControls;
struct ModuleName;
struct WorkerPool;
struct OutlineArt;

constexpr uint32_t DEMO_END_MS = 175000;

// The show time of frame `index` of a run at `fps` frames per second, the grid
// every offline run and every seek replays on: floor(index * 1000 / fps) ms.
inline uint32_t frame_time(uint64_t index, uint32_t fps) { return uint32_t(index * 1000u / fps); }
constexpr int32_t LOADING_BAR_Y = 120;
constexpr int PICTURE_COUNT = 5;

// Everything the picture side owns from start-up to shut-down. Frames are
// render_width x render_height pixels 0x00RRGGBB (320x240 for the show as
// made), pages 512x512, the font 512x256. The pictures are frames at 320x240;
// above it they are kept one byte a pixel (they are grey: every channel the
// same), which is all a frame reads of them.
struct DemoState {
    Scene* scenes[SCENE_COUNT];
    TextParticles* text_particles;
    uint32_t* screen;              // the frame that is presented
    uint32_t* work;                // render target and scratch frame of the timeline
    uint32_t* pictures[PICTURE_COUNT];   // credit pictures: IMAGE 151, 150, 152, 154, 153
    uint32_t* greeting_pages[GREETING_PAGE_COUNT];
    uint32_t* font;
    TextureLibrary textures;
    uint32_t* greeting_scratch;
    PageTiles greeting_tiles[GREETING_PAGE_COUNT];   // marked from greeting_pages
    uint32_t time_ms;              // show time of the frame being rendered
    uint32_t* final_picture;       // IMAGE 188
    uint32_t clock_start;
    uint32_t* scaled;              // width x height: the frame in display size
    // The render size of screen, work and the pictures, and what draws at it.
    int32_t render_width;
    int32_t render_height;
    SizedLayer* layer;             // the Demo's; its pool traces the frames above 320x240
    // Above 320x240 only (null at 320x240, where the frames above serve):
    uint8_t* grey_pictures[PICTURE_COUNT];   // the credit pictures at the render size
    uint8_t* final_grey;                     // the closing picture at the render size
    uint32_t* greeting_window;               // what the greeting pages add up to, a frame
    // The outlines the pictures and greetings are drawn from above 320x240
    // (OUTLINE 160); null where the program does not carry them: the 1-bit
    // pictures are enlarged then, and the greeting pages turned as at 320x240.
    const OutlineArt* outlines;
};

// The pixels of a frame at the state's render size, and whether that is the
// show as made (320x240), where the pictures are frames and the greetings add
// up in the scratch page.
inline size_t render_pixels(const DemoState& s) {
    return size_t(s.render_width) * size_t(s.render_height);
}
inline bool exact_size(const DemoState& s) { return s.render_width == FRAME_WIDTH; }

// What a viewer may do besides Escape: keys to pause, seek and show the time
// overlay, the show again from its start when it ends, a start elsewhere than
// at 0. Each entry point chooses; all off (the Windows program) leaves Escape
// the only key, the show ending at its end and starting at 0.
struct ViewerOptions {
    bool keys;            // Space, Left, Right, Page Up, Page Down, Home, Tab
    bool loop;            // past the end, the show starts again as at its first start
    uint32_t start_ms;    // a seek from 0 before the first frame
};

// The driver's whole world: the state of the show and the contexts of the
// subsystems (each made fresh here, so a test can run a second show).
struct Demo {
    DemoSettings settings;
    DemoState state;
    Presenter presenter;
    TracerContext* tracer;         // what the show's tracing carries from ray to ray (last occluder)
    GeneratorContext* generator;   // texture generator layers and seed
    Module* music;                 // null when the music did not start
    AudioOutput* audio;            // the mixing thread's world
    const char* song_path;         // a module file to play instead of SONG 120, or null
    bool full_player;              // the song plays with the full player, else the show's own
    bool without_music;            // tools that render the music apart skip the device
    bool mix_without_thread;       // no mixing thread: the front end calls mix_due_blocks
    // Music that cannot play, told the front end's way (a MusicFailureReport,
    // music/audio_output.h); null: the message boxes.
    void (*music_failure)(const ModuleName* song, const char* reason);
    ViewerOptions viewer;
    DemoControls* controls;        // start-up to shut-down when a viewer option is on, else null
    // The workers that trace (and filter) frames above 320x240: `threads` of
    // them when not 0 (--threads), else TESSARYL_THREADS, else one per
    // hardware thread but one; one on the backends without threads. Made at
    // start-up, joined at shut-down.
    uint32_t threads;
    WorkerPool* pool;
    SizedLayer layer;              // the 2D layer's scratch for the render size
    OutlineArt* outline_art;       // loaded with the first size above 320x240, else null
};

// SONG resource `id` as the music opens it: its bytes looked up here, for the
// music asks the platform for nothing. A resource that is not there gives no
// message of its own: it opens as an empty stream, which the loader refuses,
// and the user is told "Failed to load song" as ever.
ModuleName find_song_resource(int32_t id);

// Clears the frame and draws the loading bar filled to `fill` (0 .. 15, 20
// pixels each) around row y; a fill above 15 does nothing at all.
void draw_loading_bar(uint32_t* frame, uint32_t fill, int32_t y);

// The whole start-up with the settings in demo.settings. False when the
// presenter cannot open: the caller then ends with exit code 1 at once.
bool demo_startup(Demo& demo);
// The same start-up in DEMO_STARTUP_STEPS steps, to be run in order from 0,
// each at most once; a front end may return to its event loop between them
// (every loading bar presents). Only step 0 (buffers and the presenter) can
// fail, like demo_startup, and then nothing is left to release.
constexpr uint32_t DEMO_STARTUP_STEPS = 27;
bool demo_startup_step(Demo& demo, uint32_t step);
// One pass of the frame loop; false when the loop ends (quit or past the end).
bool demo_frame(Demo& demo);
// Whether the viewer paused the show: a pass then shows the held frame again
// and computes none.
bool demo_paused(const Demo& demo);
void demo_shutdown(Demo& demo);

// Between two frames: the show drawn from now on at width x height (a size
// render_size_supported accepts). Every buffer of the render size is made
// anew, the pictures and the particle sprite prepared for it as start-up
// does, and the show is rebuilt at the current time as a seek does. Needs the
// viewer's controls (a viewer option); false, and nothing changed, without
// them or for a size the tracer does not draw.
bool demo_set_render_size(Demo& demo, int32_t width, int32_t height);

// The whole program after the setup dialog: exit code 0, or 1 when the display
// cannot be opened.
int run_demo(Demo& demo);
// Runs the setup dialog into demo.settings; false when the user cancelled.
bool demo_setup(Demo& demo);
