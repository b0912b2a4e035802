// The setup dialog's portable logic. Not built yet: the defaults stand.
#include "driver/demo.h"

bool demo_setup(Demo& demo) { return !demo.settings.cancelled; }
