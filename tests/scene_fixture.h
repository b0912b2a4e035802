// Scenes for tests, obtained the way the driver obtains them: a zero-filled
// Scene with its sample grid and direction table attached, released with
// everything the constructors put into it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/memory.h"
#include "common/types.h"
#include "raytracer/raytracer.h"

class OwnedScene {
public:
    OwnedScene() : scene(*alloc_array<Scene>(1)) {
        scene.sample_grid = alloc_array<SampleGrid>(1);
        init_sample_grid(*scene.sample_grid);
        scene.direction_table = alloc_array<DirectionTable>(1);
        fill_direction_table(*scene.direction_table);
    }
    explicit OwnedScene(int slot) : OwnedScene() { build_scene(slot, scene); }
    ~OwnedScene() {
        release_array(scene.sample_grid, 1);
        release_array(scene.direction_table, 1);
        free_scene_contents(scene);
        release_array(&scene, 1);
    }
    OwnedScene(const OwnedScene&) = delete;
    OwnedScene& operator=(const OwnedScene&) = delete;

    Scene& scene;
};

// FNV-1a over the bytes of the pixels, lowest byte of each pixel first.
inline std::string frame_hash(const std::vector<uint32_t>& frame) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t p : frame)
        for (int b = 0; b < 4; ++b) {
            h ^= (p >> (8 * b)) & 0xFFu;
            h *= 0x100000001B3ull;
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}
