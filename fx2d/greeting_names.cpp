// The twenty groups greeted on the five pages, four a page. All are invented.
// A name has at most 13 characters: a 14th glyph would start at x 486 and
// reach past the right edge of the 512-pixel page into the next row.
#include "fx2d/fx2d.h"

const char* const GREETING_NAMES[GREETING_NAME_COUNT] = {
    "Vellichor@",     "Glasswyrm@",    "Moss Tangent@", "Nullharbor@",
    "Ferrokine@",     "Quiet Lattice@", "Ashbyte@",     "Tinfoil Owls@",
    "Saltmarrow@",    "Kilnfield@",    "Brassmoth@",    "Umbral Pond@",
    "Oxbow Drift@",   "Lumenwick@",    "Cobalt Hinge@", "Driftvane@",
    "Sundial Nine@",  "Wirewren@",     "Hollowmint@",   "Gravel Choir@",
};
