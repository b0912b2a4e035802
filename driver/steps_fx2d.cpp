// 2D layer steps of start-up and shut-down. Not built yet.
#include "driver/steps.h"

void allocate_particles(Demo&) {}
void load_font(Demo&) {}
void prepare_title_particles(Demo&) {}
void prepare_greetings(Demo&) {}
void load_final_picture(Demo&) {}
void draw_title_texture(Demo&) {}
void prepare_particle_sprite(Demo&) {}
void load_pictures(Demo&) {}
void soften_pictures(Demo&) {}
void release_greetings(Demo&) {}
void release_particles(Demo&) {}
