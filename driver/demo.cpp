// Start-up, frame loop and shut-down of the show, in the order the show needs:
// every buffer is obtained before the frame loop and released after it.
#include "driver/demo.h"

#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "driver/clock.h"
#include "driver/controls.h"
#include "driver/steps.h"

namespace {

const char* const TITLE = " Quorvane  /  Tessaryl ";

void clear_frame(uint32_t* frame) { std::memset(frame, 0, FRAME_PIXELS * sizeof(uint32_t)); }

void clear_render_frame(const DemoState& s, uint32_t* frame) {
    std::memset(frame, 0, render_pixels(s) * sizeof(uint32_t));
}

// The width is widened to size_t before the multiplication, so the product is not formed in 32
// bits; 640 by 480 gives 307200. Start-up allocates `scaled` with this count and shut-down
// releases it with the same call, so the width and height in the settings must not change between
// the two.
size_t scaled_pixels(const Demo& demo) {
    return size_t(demo.settings.width) * size_t(demo.settings.height);
}

}  // namespace

void draw_loading_bar(uint32_t* frame, uint32_t fill, int32_t y) {
    if (fill > 15) return;
    clear_frame(frame);
    const int32_t right = 10 + 20 * int32_t(fill);   // one past the last column
    for (int32_t row = y - 4; row <= y + 3; ++row)
        for (int32_t x = 10; x < right; ++x) frame[row * FRAME_WIDTH + x] = 0xFFFFFF;
}

// The loading screen is 320x240 at every render size: the bar is drawn into
// the first 320x240 pixels of `screen` and presented as such a frame.
void show_loading_bar(Demo& demo, uint32_t fill) {
    if (fill != 0) draw_loading_bar(demo.state.screen, fill, LOADING_BAR_Y);
    present_scaled(demo.presenter, demo.state.scaled, demo.state.screen);
}

// Above 320x240 a frame of the surface's own size is converted as it is:
// scaling it would be a copy of every row into `scaled` first.
void present_frame(Demo& demo) {
    DemoState& s = demo.state;
    if (!exact_size(s) && s.render_width == demo.presenter.width &&
        s.render_height == demo.presenter.height) {
        presenter_update(demo.presenter, s.screen);
        return;
    }
    present_scaled(demo.presenter, s.scaled, s.screen, s.render_width, s.render_height);
}

namespace {

// The start-up steps in the show's order, one entry each, so that a front end
// that must give control back between them (a browser page, which shows
// nothing until it does) can run them one at a time. Only opening the
// presenter can fail.
void begin_startup(Demo& demo) {
    DemoState& s = demo.state;
    s = DemoState();
    demo.presenter = Presenter();
    demo.music = nullptr;

    demo.layer = SizedLayer();
    demo.pool = nullptr;
    demo.outline_art = nullptr;
    allocate_scenes(demo);
    s.scaled = alloc_array<uint32_t>(scaled_pixels(demo));
    s.font = alloc_array<uint32_t>(FONT_PIXELS);
    allocate_texture_library(demo);
    allocate_particles(demo);
    allocate_render_buffers(demo);
}

bool open_presenter(Demo& demo) {
    if (presenter_open(demo.presenter, TITLE, demo.settings.width, demo.settings.height,
                       demo.settings.windowed))
        return true;
    // The program ends at once with exit code 1; what was obtained goes back
    // first, so that a caller that carries on (a test) loses nothing.
    free_generator(demo);
    demo_shutdown(demo);
    return false;
}

template <uint32_t ROW>
void generate_texture_row(Demo& demo) { generate_library_texture(demo, ROW); }

void finish_loading(Demo& demo) {
    DemoState& s = demo.state;
    show_loading_bar(demo, 14);
    clear_render_frame(s, s.screen);
    open_controls(demo);
    start_music(demo);
    s.clock_start = clock_mark();
    clear_render_frame(s, s.work);
    demo.presenter.quit_requested = false;
    free_generator(demo);
    start_controls(demo);
}

typedef void (*StartupStep)(Demo& demo);
const StartupStep STARTUP_STEPS[] = {
    load_font,
    prepare_title_particles,
    build_scenes,
    prepare_greetings,
    load_final_picture,
    generate_texture_row<0>, generate_texture_row<1>, generate_texture_row<2>,
    generate_texture_row<3>, generate_texture_row<4>, generate_texture_row<5>,
    generate_texture_row<6>, generate_texture_row<7>, generate_texture_row<8>,
    generate_texture_row<9>, generate_texture_row<10>, generate_texture_row<11>,
    generate_texture_row<12>,
    bind_textures_first_group,
    draw_title_texture,
    prepare_particle_sprite,
    [](Demo& demo) { show_loading_bar(demo, 13); },
    load_pictures,
    bind_textures_second_group,
    soften_pictures,
    finish_loading,
};
static_assert(sizeof STARTUP_STEPS / sizeof STARTUP_STEPS[0] + 1 == DEMO_STARTUP_STEPS,
              "the allocation and presenter step comes first");
static_assert(TEXTURE_GENERATION_ROWS == 13, "twelve textures and the last bar");

}  // namespace

bool demo_startup_step(Demo& demo, uint32_t step) {
    if (step == 0) {
        begin_startup(demo);
        return open_presenter(demo);
    }
    // The index is not checked: step must be below DEMO_STARTUP_STEPS.
    STARTUP_STEPS[step - 1](demo);
    return true;
}

bool demo_startup(Demo& demo) {
    for (uint32_t step = 0; step < DEMO_STARTUP_STEPS; ++step)
        if (!demo_startup_step(demo, step)) return false;
    return true;
}

bool demo_frame(Demo& demo) {
    DemoState& s = demo.state;
    if (demo.presenter.quit_requested) return false;
    if (demo.controls) return controlled_frame(demo);
    s.time_ms = clock_elapsed(s.clock_start);
    run_timeline(s, *demo.tracer);
    if (s.time_ms > DEMO_END_MS) return false;
    present_frame(demo);
    return true;
}

void demo_shutdown(Demo& demo) {
    DemoState& s = demo.state;
    release_controls(demo);
    release_texture_library(demo);
    release_greetings(demo);
    release_scenes(demo);
    release_render_buffers(demo);
    release_outlines(demo);
    release_particles(demo);
    release_array(s.font, FONT_PIXELS);
    release_array(s.scaled, scaled_pixels(demo));
    s.font = s.scaled = nullptr;
    presenter_close(demo.presenter);
    stop_music(demo);
    close_worker_pool(demo);
}

int run_demo(Demo& demo) {
    // No shut-down on this path: open_presenter has already released everything.
    if (!demo_startup(demo)) return 1;
    while (demo_frame(demo)) {
    }
    demo_shutdown(demo);
    return 0;
}
