// Ray tracer steps of start-up and shut-down. Not built yet: no scenes.
#include "driver/steps.h"

void allocate_scenes(Demo&) {}
void build_scenes(Demo&) {}
void release_scenes(Demo&) {}
