// Music steps. Not built yet: the show runs silently.
#include "driver/steps.h"

void start_music(Demo& demo) { demo.music = nullptr; }
void stop_music(Demo&) {}
