// The title's layers in one call. Above 320x240 a frame does not stay in
// cache, and each operation alone is a few passes over memory: together, the
// second and third smears go from the frame to the scratch and back (no copy
// of the frame before each), and the screen is written once, as a copy,
// instead of being cleared and then added to.
#include "fx2d/sized_bands.h"

void title_layers_sized_plain(SizedLayer& layer, uint32_t* screen, uint32_t* work) {
    clear_sized(layer, screen);
    blur_decay_sized(layer, work);
    for (int i = 0; i < 3; ++i) radial_smear_sized(layer, work);
    blur_decay_sized(layer, work);
    add_frame_sized(layer, screen, work);
}

void title_layers_sized(SizedLayer& layer, uint32_t* screen, uint32_t* work) {
    if (sized_is_exact(layer)) return title_layers_sized_plain(layer, screen, work);
    blur_decay_sized(layer, work);
    radial_smear_sized(layer, work);
    radial_smear_sized_into(layer, layer.scratch, work);
    radial_smear_sized_into(layer, work, layer.scratch);
    blur_decay_sized(layer, work);
    copy_frame_sized(layer, screen, work);
}
