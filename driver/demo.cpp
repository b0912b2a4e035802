// Start-up, frame loop and shut-down of the show, in the order the show needs:
// every buffer is obtained before the frame loop and released after it.
#include "driver/demo.h"

#include <cstring>

#include "common/clock.h"
#include "common/memory.h"
#include "common/types.h"
#include "driver/controls.h"
#include "driver/steps.h"

namespace {

const char* const TITLE = " Quorvane  /  Tessaryl ";

void clear_frame(uint32_t* frame) { std::memset(frame, 0, FRAME_PIXELS * sizeof(uint32_t)); }

size_t scaled_pixels(const Demo& demo) {
    return size_t(demo.settings.width) * size_t(demo.settings.height);
}

}  // namespace

void draw_loading_bar(uint32_t* frame, uint32_t step, int32_t y) {
    if (step > 15) return;
    clear_frame(frame);
    const int32_t right = 10 + 20 * int32_t(step);   // one past the last column
    for (int32_t row = y - 4; row <= y + 3; ++row)
        for (int32_t x = 10; x < right; ++x) frame[row * FRAME_WIDTH + x] = 0xFFFFFF;
}

void loading_step(Demo& demo, uint32_t step) {
    if (step != 0) draw_loading_bar(demo.state.screen, step, LOADING_BAR_Y);
    present_scaled(demo.presenter, demo.state.scaled, demo.state.screen);
}

bool demo_startup(Demo& demo) {
    DemoState& s = demo.state;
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

    if (!presenter_open(demo.presenter, TITLE, demo.settings.width, demo.settings.height,
                        demo.settings.windowed)) {                     // 6
        // The program ends at once with exit code 1; what was obtained goes
        // back first, so that a caller that carries on (a test) loses nothing.
        free_generator(demo);
        demo_shutdown(demo);
        return false;
    }

    load_font(demo);                                                   // 7
    prepare_title_particles(demo);                                     // 8-11
    build_scenes(demo);                                                // 12
    prepare_greetings(demo);                                           // 13
    load_final_picture(demo);                                          // 14
    generate_textures(demo);                                           // 15
    bind_textures_first_group(demo);                                   // 16
    draw_title_texture(demo);                                          // 17
    prepare_particle_sprite(demo);                                     // 18
    loading_step(demo, 13);                                            // 19
    load_pictures(demo);                                               // 20
    bind_textures_second_group(demo);                                  // 21
    soften_pictures(demo);                                             // 22
    loading_step(demo, 14);                                            // 23
    clear_frame(s.screen);                                             // 24
    start_music(demo);                                                 // 25
    s.clock_start = clock_mark();                                      // 26
    clear_frame(s.work);                                               // 27
    demo.presenter.quit_requested = false;                             // 28
    free_generator(demo);                                              // 29
    start_controls(demo);
    return true;
}

bool demo_frame(Demo& demo) {
    DemoState& s = demo.state;
    if (demo.presenter.quit_requested) return false;
    if (demo.controls) return controlled_frame(demo);
    s.time_ms = clock_elapsed(s.clock_start);
    run_timeline(s, s.final_picture, *demo.tracer);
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
    if (!demo_startup(demo)) return 1;
    while (demo_frame(demo)) {
    }
    demo_shutdown(demo);
    return 0;
}
