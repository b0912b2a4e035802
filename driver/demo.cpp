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

// The width is widened to size_t before the multiplication, so the product is not formed in 32
// bits; 640 by 480 gives 307200. Start-up allocates `scaled` with this count and shut-down
// releases it with the same call, so the width and height in the settings must not change between
// the two.
size_t scaled_pixels(const Demo& demo) {
    return size_t(demo.settings.width) * size_t(demo.settings.height);
}

}  // namespace

void draw_loading_bar(uint32_t* frame, uint32_t step, int32_t y) {
    // Step 15 ends at column 309, still inside the 320-pixel row; step 16 would reach 329 and
    // spill into the start of the next row.
    if (step > 15) return;
    clear_frame(frame);
    // Step 13 gives 270, so columns 10 to 269 are lit. Step 0 gives 10, which leaves the cleared
    // frame without a bar.
    const int32_t right = 10 + 20 * int32_t(step);   // one past the last column
    // Eight rows: for y = 120 they are 116 to 123. The row is not clipped, so y must lie between 4
    // and 236.
    for (int32_t row = y - 4; row <= y + 3; ++row)
        for (int32_t x = 10; x < right; ++x) frame[row * FRAME_WIDTH + x] = 0xFFFFFF;
}

void loading_step(Demo& demo, uint32_t step) {
    if (step != 0) draw_loading_bar(demo.state.screen, step, LOADING_BAR_Y);
    present_scaled(demo.presenter, demo.state.scaled, demo.state.screen);
}

namespace {

// Start-up steps 2 to 29 in the show's order, one entry each, so that a front
// end that must give control back between them (a browser page, which shows
// nothing until it does) can run them one at a time. Only opening the
// presenter can fail.
void begin_startup(Demo& demo) {
    DemoState& s = demo.state;
    // Overwrites the old pointers without releasing them, so an earlier show must have gone
    // through demo_shutdown first.
    s = DemoState();
    demo.presenter = Presenter();
    demo.music = nullptr;

    for (int k = 0; k < PICTURE_COUNT; ++k) s.pictures[k] = alloc_array<uint32_t>(FRAME_PIXELS);
    allocate_scenes(demo);                                             // 3
    s.scaled = alloc_array<uint32_t>(scaled_pixels(demo));            // 4
    s.screen = alloc_array<uint32_t>(FRAME_PIXELS);
    s.final_picture = alloc_array<uint32_t>(FRAME_PIXELS);
    s.work = alloc_array<uint32_t>(FRAME_PIXELS);
    s.font = alloc_array<uint32_t>(FONT_PIXELS);
    allocate_texture_library(demo);                                    // 4, 5
    allocate_particles(demo);
}

bool open_presenter(Demo& demo) {
    if (presenter_open(demo.presenter, TITLE, demo.settings.width, demo.settings.height,
                       demo.settings.windowed))                        // 6
        return true;
    // The program ends at once with exit code 1; what was obtained goes back
    // first, so that a caller that carries on (a test) loses nothing.
    free_generator(demo);
    // Runs here with only the buffers of begin_startup in place, so each release step it calls
    // must cope with start-up steps that never ran. It does not free the generator, which
    // finish_loading normally does; hence the separate call before it.
    demo_shutdown(demo);
    return false;
}

// Fixes the row at compile time, so that each row has the plain StartupStep signature and fits in
// the table.
template <uint32_t ROW>
void generate_texture_row(Demo& demo) { generate_texture_step(demo, ROW); }

void finish_loading(Demo& demo) {
    DemoState& s = demo.state;
    loading_step(demo, 14);                                            // 23
    // The timeline draws nothing at exactly 0 ms, so a first frame at that time would otherwise
    // present the last loading bar again.
    clear_frame(s.screen);                                             // 24
    open_controls(demo);
    start_music(demo);                                                 // 25
    // Taken right after the music starts, so that show time 0 and the start of the song coincide.
    s.clock_start = clock_mark();                                      // 26
    // Several segments carry `work` over from frame to frame, so its starting content would show
    // in later frames.
    clear_frame(s.work);                                               // 27
    // A quit request raised during loading is dropped; left set, it would make the first
    // demo_frame end the loop.
    demo.presenter.quit_requested = false;                             // 28
    free_generator(demo);                                              // 29
    start_controls(demo);
}

typedef void (*StartupStep)(Demo& demo);
// Entry k runs as start-up step k + 1, because step 0 is the allocation and presenter piece:
// load_font is step 1 and finish_loading is step 26.
const StartupStep STARTUP_STEPS[] = {
    load_font,                                                         // 7
    prepare_title_particles,                                           // 8-11
    build_scenes,                                                      // 12
    prepare_greetings,                                                 // 13
    load_final_picture,                                                // 14
    generate_texture_row<0>, generate_texture_row<1>, generate_texture_row<2>,   // 15
    generate_texture_row<3>, generate_texture_row<4>, generate_texture_row<5>,
    generate_texture_row<6>, generate_texture_row<7>, generate_texture_row<8>,
    generate_texture_row<9>, generate_texture_row<10>, generate_texture_row<11>,
    generate_texture_row<12>,
    bind_textures_first_group,                                         // 16
    draw_title_texture,                                                // 17
    prepare_particle_sprite,                                           // 18
    [](Demo& demo) { loading_step(demo, 13); },                        // 19
    load_pictures,                                                     // 20
    bind_textures_second_group,                                        // 21
    soften_pictures,                                                   // 22
    finish_loading,                                                    // 23-29
};
static_assert(sizeof STARTUP_STEPS / sizeof STARTUP_STEPS[0] + 1 == DEMO_STARTUP_STEPS,
              "the allocation and presenter step comes first");
// The rows are written out by hand above, so a changed row count stops the build here instead of
// leaving a row out.
static_assert(TEXTURE_GENERATION_STEPS == 13, "twelve textures and the last bar");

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
    // With controls present, controlled_frame takes over the whole pass, including the clock and
    // the end test.
    if (demo.controls) return controlled_frame(demo);
    s.time_ms = clock_elapsed(s.clock_start);
    run_timeline(s, s.final_picture, *demo.tracer);
    // Tested after rendering, so the frame past the end is computed but not presented: 175000 ms
    // is still shown, 175001 ends the loop.
    if (s.time_ms > DEMO_END_MS) return false;
    present_scaled(demo.presenter, s.scaled, s.screen);
    return true;
}

void demo_shutdown(Demo& demo) {
    DemoState& s = demo.state;
    release_controls(demo);
    release_texture_library(demo);                                     // 1 (table: 5)
    release_greetings(demo);                                           // 2
    release_scenes(demo);                                              // 3
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        release_array(s.pictures[k], FRAME_PIXELS);
        s.pictures[k] = nullptr;
    }
    release_particles(demo);                                           // 4
    release_array(s.screen, FRAME_PIXELS);                             // 5
    release_array(s.font, FONT_PIXELS);
    release_array(s.work, FRAME_PIXELS);
    release_array(s.final_picture, FRAME_PIXELS);
    release_array(s.scaled, scaled_pixels(demo));
    s.screen = s.font = s.work = s.final_picture = s.scaled = nullptr;
    presenter_close(demo.presenter);                                   // 6
    stop_music(demo);                                                  // 7
}

int run_demo(Demo& demo) {
    // No shut-down on this path: open_presenter has already released everything.
    if (!demo_startup(demo)) return 1;
    while (demo_frame(demo)) {
    }
    demo_shutdown(demo);
    return 0;
}
