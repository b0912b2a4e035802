// The texture library: generation into entries, binding by name (the driver's
// bind_texture), release, and the twelve stored textures against the hashes
// of their checked images. Programs are looked up as the driver's start-up
// step does it, failures reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/memory.h"
#include "common/types.h"
#include "driver/steps.h"
#include "platform/offline/offline.h"
#include "raytracer/raytracer.h"
#include "texgen/texgen.h"
#include "tests/golden_image.h"

namespace {

struct Program {
    int resource;
    const char* name;
    uint64_t hash;   // FNV-1a over the texels' bytes, checked by looking at the image
};

const Program PROGRAMS[] = {
    {162, "bluewaves4.ctx", 0xd8c0e476a58e0376ull},   // deep blue water, light cyan swirls
    {160, "bluewaves2.ctx", 0x3e2320688e18b64dull},   // teal water, fine dark ripple lines
    {172, "new_hojas.ctx", 0x770bf25a98f32b98ull},    // jagged green-blue leaves, orange glow
    {159, "piedras.ctx", 0x0a1d5058ae91d360ull},      // embossed cyan-green stones, dark seams
    {173, "pared.ctx", 0x27849ed249a81fd6ull},        // teal plaster wall, wavy relief
    {170, "fire2.ctx", 0xcab37e908e55443eull},        // green and blue flame swirls on black
    {167, "final.ctx", 0x887b854d57d7cbe6ull},        // soft blue cloudy cells
    {181, "bluewaves1.ctx", 0xd1f40eeb2ea9367aull},   // blue-green water, ripple lines
    {179, "sky.ctx", 0xb573938ebb1f11fbull},          // lavender sky, soft pale clouds
    {180, "azul03.ctx", 0xaa2847af971a4c46ull},       // blue plasma bands
    {182, "azul02.ctx", 0x8bb658d1e404263bull},       // darker, busier blue plasma
    {175, "ondas1.ctx", 0xca7bdc8362378536ull},       // blue waves with cyan crests
};

uint64_t texel_hash(const uint32_t* texels) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < TEXTURE_TEXELS; ++i)
        for (int k = 0; k < 4; ++k) {
            h ^= (texels[i] >> (8 * k)) & 255u;
            h *= 1099511628211ull;
        }
    return h;
}

bool all_zero(const uint32_t* texels) {
    for (int i = 0; i < TEXTURE_TEXELS; ++i)
        if (texels[i] != 0) return false;
    return true;
}

class TexgenLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        alloc_work_layers(gen);
        library.entries = alloc_array<TextureLibraryEntry>(TEXTURE_LIBRARY_CAPACITY);
    }
    void TearDown() override {
        free_texture_library(library);
        release_array(library.entries, TEXTURE_LIBRARY_CAPACITY);
        free_work_layers(gen);
        offline_set_resource_source(nullptr);
    }
    // BIN `resource` into entry `index`, as the start-up step does it.
    void generate(int resource, const char* name, uint32_t index) {
        ResourceBytes program;
        load_resource_bytes(resource, "BIN", program);
        generate_texture(gen, library, program.data, program.size, name, index);
    }
    void generate_all() {
        for (uint32_t i = 0; i < 12; ++i) generate(PROGRAMS[i].resource, PROGRAMS[i].name, i);
    }

    GeneratorContext gen = GeneratorContext();
    TextureLibrary library = TextureLibrary();
};

TEST_F(TexgenLibrary, TwelveStoredTexturesMatchTheirGoldens) {
    generate_all();
    ASSERT_EQ(library.count, 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_STREQ(library.entries[i].name, PROGRAMS[i].name);
        char hash[17], expected[17];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(texel_hash(library.entries[i].texels)));
        std::snprintf(expected, sizeof expected, "%016llx",
                      static_cast<unsigned long long>(PROGRAMS[i].hash));
        EXPECT_TRUE(matches_golden(hash, expected, std::string("texture_") + PROGRAMS[i].name,
                                   library.entries[i].texels, TEXTURE_SIZE, TEXTURE_SIZE));
    }
    EXPECT_TRUE(offline_messages().empty());
}

TEST_F(TexgenLibrary, CountFollowsTheLastIndex) {
    generate_all();
    EXPECT_EQ(library.count, 12u);
    const uint64_t before = texel_hash(library.entries[3].texels);
    generate(159, "piedras.ctx", 3);
    EXPECT_EQ(library.count, 4u);
    // Generating again gives the same texels: programs do not influence each other.
    EXPECT_EQ(texel_hash(library.entries[3].texels), before);
    // The entries above the count are released with the library all the same
    // (a leak checker run of this test would show them otherwise).
    EXPECT_NE(library.entries[11].texels, nullptr);
}

TEST_F(TexgenLibrary, FailedDecodingGivesAZeroTexture) {
    generate(162, "bluewaves4.ctx", 0);
    generate(998, "missing", 1);   // not found
    EXPECT_EQ(library.count, 2u);
    EXPECT_STREQ(library.entries[1].name, "missing");
    EXPECT_TRUE(all_zero(library.entries[1].texels));
    ASSERT_EQ(offline_messages().size(), 1u);
    EXPECT_EQ(offline_messages()[0], "Resource Not Found");
}

TEST_F(TexgenLibrary, ScriptsWithoutOpsOrMarkerGiveAZeroTexture) {
    // Each after a texture that left the work layers full.
    static const uint8_t no_ops[] = {0xFF, 0};
    static const uint8_t no_marker[] = {0x00, 1, 9, 0, 0};
    for (const ResourceBytes& bytes : {ResourceBytes{no_ops, 2}, ResourceBytes{no_marker, 5}}) {
        generate(179, "sky.ctx", 0);
        generate_texture(gen, library, bytes.data, bytes.size, "empty", 1);
        EXPECT_TRUE(all_zero(library.entries[1].texels));
    }
}

TEST_F(TexgenLibrary, LongNamesAreCutToTheBuffer) {
    const char* name24 = "abcdefghijklmnopqrstuvwx";
    generate(998, name24, 0);
    EXPECT_STREQ(library.entries[0].name, name24);
    generate(998, "abcdefghijklmnopqrstuvwxyz", 1);
    EXPECT_STREQ(library.entries[1].name, name24);
    EXPECT_EQ(library.entries[1].name[TEXTURE_NAME_BUFFER - 1], '\0');
}

TEST_F(TexgenLibrary, BindingComparesWholeNames) {
    generate(998, "abcdefghijklmnopqrstuvwx", 0);   // 24 characters
    generate(998, "sky.ctx", 1);
    generate(998, "sky.ctx", 2);   // a duplicate
    generate(998, "Pared.ctx", 3);
    const uint32_t* untouched = reinterpret_cast<const uint32_t*>(&library);

    struct Case {
        const char* name;
        const uint32_t* texture;   // null: left untextured
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwx", library.entries[0].texels},
        {"sky.ctx", library.entries[1].texels},   // the lower index wins
        {"Pared.ctx", library.entries[3].texels},
        {"pared.ctx", nullptr},   // letter case counts
        {"SKY.CTX", nullptr},
        {"sky.ctx2", nullptr},   // appended characters
        {"sky", nullptr},        // a prefix
        {"", nullptr},
        {"fire2.ctx", nullptr},
    };
    for (const Case& c : cases) {
        SceneObject object = SceneObject();
        object.texture = untouched;
        bind_texture(object, c.name, library);
        if (c.texture) {
            EXPECT_EQ(object.has_texture, 1) << c.name;
            EXPECT_EQ(object.texture, c.texture) << c.name;
        } else {
            EXPECT_EQ(object.has_texture, 0) << c.name;
            EXPECT_EQ(object.texture, untouched) << c.name;   // left as it was
        }
    }
}

TEST_F(TexgenLibrary, BindingSeesOnlyEntriesBelowTheCount) {
    generate_all();
    generate(159, "piedras.ctx", 3);
    SceneObject object = SceneObject();
    bind_texture(object, "ondas1.ctx", library);
    EXPECT_EQ(object.has_texture, 0);
    bind_texture(object, "pared.ctx", library);   // entry 4, above the count 4
    EXPECT_EQ(object.has_texture, 0);
    bind_texture(object, "new_hojas.ctx", library);
    EXPECT_EQ(object.has_texture, 1);
    EXPECT_EQ(object.texture, library.entries[2].texels);
}

TEST_F(TexgenLibrary, FreeingReleasesEveryEntry) {
    generate_all();
    free_texture_library(library);
    for (uint32_t i = 0; i < TEXTURE_LIBRARY_CAPACITY; ++i) {
        EXPECT_EQ(library.entries[i].texels, nullptr);
        EXPECT_EQ(library.entries[i].name, nullptr);
    }
}

}  // namespace
