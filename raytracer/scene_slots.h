// The nine scene slots, in the order of the scene data (scene_data.cpp, whose
// constructor k fills slot k) and named for the timeline segment that shows
// them. The credits come first: the credit numbered k (0 .. 4) shows slot k
// and, over it, credit picture k.
#pragma once

enum SceneSlot : int {
    SLOT_CREDIT_0,
    SLOT_CREDIT_1,
    SLOT_CREDIT_2,
    SLOT_CREDIT_3,
    SLOT_CREDIT_4,
    SLOT_GREETINGS,   // the camera flight under the greeting pages
    SLOT_TITLE,       // the title sphere; its texture carries the title text
    SLOT_FLOOR,       // the floor with six boxes
    SLOT_SLAB,        // the slab with boxes that move in turns
};

constexpr int SCENE_COUNT = SLOT_SLAB + 1;

constexpr SceneSlot credit_slot(int credit) { return SceneSlot(SLOT_CREDIT_0 + credit); }
