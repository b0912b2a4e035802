// The driver's texture steps: the twelve library entries in order, both
// binding groups on the built scenes, the generator released before the frame
// loop and everything released at shut-down.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "driver/demo.h"
#include "driver/steps.h"
#include "platform/offline/offline.h"
#include "raytracer/raytracer.h"
#include "texgen/texgen.h"

namespace {

// Position matters here: the start-up test compares entry i of the library with NAMES[i], so
// reordering these strings changes which index each texture is expected at.
const char* const NAMES[12] = {
    "bluewaves4.ctx", "bluewaves2.ctx", "new_hojas.ctx", "piedras.ctx", "pared.ctx",  "fire2.ctx",
    "final.ctx",      "bluewaves1.ctx", "sky.ctx",       "azul03.ctx",  "azul02.ctx", "ondas1.ctx"};

// One expected binding: slot indexes demo.state.scenes, object indexes that scene's objects, and
// name is resolved through find_texture when the test runs.
struct Bound {
    int slot;
    int object;
    const char* name;
};

// Both groups, object by object.
const Bound BOUND[] = {
    {5, 0, "bluewaves2.ctx"}, {5, 1, "bluewaves2.ctx"}, {5, 2, "bluewaves2.ctx"},
    {5, 3, "bluewaves2.ctx"}, {5, 4, "bluewaves4.ctx"}, {6, 0, "final.ctx"},
    {7, 0, "sky.ctx"},        {7, 1, "bluewaves2.ctx"}, {7, 2, "bluewaves2.ctx"},
    {7, 3, "azul03.ctx"},     {7, 4, "azul03.ctx"},     {7, 5, "ondas1.ctx"},
    {7, 6, "bluewaves2.ctx"}, {8, 0, "bluewaves1.ctx"}, {8, 1, "ondas1.ctx"},
    {8, 2, "ondas1.ctx"},     {8, 3, "azul03.ctx"},     {8, 4, "azul03.ctx"},
    {8, 5, "ondas1.ctx"},     {8, 6, "bluewaves2.ctx"}, {0, 0, "pared.ctx"},
    {0, 1, "pared.ctx"},      {1, 0, "new_hojas.ctx"},  {2, 0, "piedras.ctx"},
    {3, 0, "fire2.ctx"},      {3, 1, "fire2.ctx"},      {4, 0, "new_hojas.ctx"},
    {4, 1, "new_hojas.ctx"},
};

// Each test gets a small windowed Demo on the offline platform and calls demo_startup and
// demo_shutdown itself; TearDown only resets the offline platform.
class TexgenLoading : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        demo = Demo();
        demo.settings.width = 320;
        demo.settings.height = 240;
        demo.settings.windowed = true;
    }
    void TearDown() override { offline_reset(); }
    Demo demo;
};

TEST_F(TexgenLoading, StartUpFillsTheLibraryAndBindsBothGroups) {
    ASSERT_TRUE(demo_startup(demo));
    const TextureLibrary& library = demo.state.textures;
    ASSERT_EQ(library.count, 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_STREQ(library.entries[i].name, NAMES[i]);
        EXPECT_NE(library.entries[i].texels, nullptr);
    }
    // The work layers are gone before the frame loop.
    EXPECT_EQ(demo.generator, nullptr);

    // Collects the slot/object pairs checked below, so that the sweep over all scenes can tell
    // listed objects from the rest.
    std::set<std::pair<int, int>> bound;
    for (const Bound& b : BOUND) {
        const Scene* scene = demo.state.scenes[b.slot];
        ASSERT_NE(scene, nullptr);
        // Fatal on purpose: the next line indexes objects with b.object, which must not happen
        // when the scene has fewer objects.
        ASSERT_LT(b.object, scene->object_count) << "slot " << b.slot;
        const SceneObject& object = *scene->objects[b.object];
        EXPECT_EQ(object.has_texture, 1) << b.slot << "/" << b.object;
        // Compares pointers, not texels: the object must refer to the library's own entry, so an
        // identical copy would fail.
        EXPECT_EQ(object.texture, find_texture(library, b.name)) << b.slot << "/" << b.object;
        bound.insert({b.slot, b.object});
    }
    // Every other object stays untextured; "azul02.ctx" is bound to none.
    const uint32_t* azul02 = find_texture(library, "azul02.ctx");
    for (int slot = 0; slot < SCENE_COUNT; ++slot) {
        const Scene* scene = demo.state.scenes[slot];
        for (int k = 0; k < scene->object_count; ++k) {
            // Checked for listed and unlisted objects alike, whereas has_texture must be 0 only
            // for pairs absent from BOUND.
            EXPECT_NE(scene->objects[k]->texture, azul02);
            if (!bound.count({slot, k})) {
                EXPECT_EQ(scene->objects[k]->has_texture, 0) << slot << "/" << k;
            }
        }
    }
    // Has to follow the sweep, because library and azul02 refer to data owned by the demo.
    demo_shutdown(demo);
    EXPECT_EQ(demo.state.textures.entries, nullptr);
    EXPECT_EQ(demo.state.textures.count, 0u);
}

TEST_F(TexgenLoading, TheTitleIsDrawnIntoFinalOnly) {
    ASSERT_TRUE(demo_startup(demo));
    // "final.ctx" as generated, against the library's texels after start-up.
    GeneratorContext gen = GeneratorContext();
    alloc_work_layers(gen);
    TextureLibrary fresh = TextureLibrary();
    // The array lives on the stack, so only the contents of its entries are freed later. Zeroing
    // matters because free_texture_library goes through the full capacity, while just two entries
    // get filled.
    TextureLibraryEntry entries[TEXTURE_LIBRARY_CAPACITY] = {};
    fresh.entries = entries;
    ResourceBytes final_program, azul_program;
    ASSERT_TRUE(load_resource_bytes(167, "BIN", final_program));
    ASSERT_TRUE(load_resource_bytes(180, "BIN", azul_program));
    // Indices 0 and 1 belong to fresh alone; in the start-up library these textures sit at 6 and
    // 9.
    generate_texture(gen, fresh, final_program.data, final_program.size, "final.ctx", 0);
    generate_texture(gen, fresh, azul_program.data, azul_program.size, "azul03.ctx", 1);
    EXPECT_NE(0, std::memcmp(fresh.entries[0].texels,
                             find_texture(demo.state.textures, "final.ctx"), TEXTURE_TEXELS * 4));
    // The control for the check above: a texture without the title comes out byte for byte the
    // same, so the difference in "final.ctx" is not caused by generating it a second time.
    EXPECT_EQ(0, std::memcmp(fresh.entries[1].texels,
                             find_texture(demo.state.textures, "azul03.ctx"), TEXTURE_TEXELS * 4));
    free_texture_library(fresh);
    free_work_layers(gen);
    demo_shutdown(demo);
}

}  // namespace
