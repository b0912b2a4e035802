// A change of the render size between two frames: the buffers made anew for
// the size, what start-up prepares in them prepared again, and the show
// rebuilt at the time it had reached, as a seek does.
#include "driver/clock.h"
#include "driver/controls.h"
#include "driver/steps.h"
#include "raytracer/raytracer.h"

bool demo_set_render_size(Demo& demo, int32_t width, int32_t height) {
    if (!demo.controls || !render_size_supported(width, height)) return false;
    DemoState& s = demo.state;
    if (width == s.render_width && height == s.render_height) return true;
    // Paused, the held frame's time; playing, the clock's, which the seek
    // then takes up again (the music with it).
    uint32_t now = demo.controls->paused ? s.time_ms : clock_elapsed(s.clock_start);
    if (now > DEMO_END_MS) now = DEMO_END_MS;
    release_render_buffers(demo);
    demo.settings.render_width = width;
    demo.settings.render_height = height;
    allocate_render_buffers(demo);
    load_final_picture(demo);
    prepare_particle_sprite(demo);
    load_pictures(demo);
    soften_pictures(demo);
    seek_demo(demo, now);
    return true;
}
