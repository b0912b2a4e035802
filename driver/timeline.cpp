// The timeline of the show. Not built yet: every time leaves screen untouched.
#include "driver/steps.h"

void run_timeline(DemoState&, Demo&) {}
