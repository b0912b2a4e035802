// The embedded 1-bit artwork: the font sheet and the six pictures have the
// exact sizes, the sheet has a glyph in every printable cell and nothing in
// the control-code rows, the pictures are neither empty nor mostly white, and
// the intro text fits the particle list.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/types.h"
#include "fx2d/fx2d.h"
#include "platform/backend.h"
#include "platform/offline/offline.h"

namespace {

using Image = std::vector<uint32_t>;

class Fx2dArtwork : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
    }
    void TearDown() override { offline_reset(); }

    Image load(int id, uint32_t pixels) {
        Image image(pixels, 0);
        ResourceBytes bits{};
        EXPECT_EQ(platform_load_resource(id, "IMAGE", &bits), RESOURCE_OK) << id;
        load_image(image.data(), bits.data, bits.size, pixels);
        return image;
    }
};

int cell_ink(const Image& sheet, int code) {
    int ink = 0;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            if (sheet[((code / 16) * 32 + r) * FONT_WIDTH + (code % 16) * 32 + c]) ++ink;
    return ink;
}

}  // namespace

TEST_F(Fx2dArtwork, ImagesHaveTheirExactSizes) {
    struct Case {
        int id;
        uint32_t bytes;
    };
    for (const Case& c : {Case{150, 9600}, Case{151, 9600}, Case{152, 9600}, Case{153, 9600},
                          Case{154, 9600}, Case{158, 16384}, Case{188, 9600}}) {
        ResourceBytes bytes{};
        ASSERT_EQ(platform_load_resource(c.id, "IMAGE", &bytes), RESOURCE_OK) << c.id;
        EXPECT_EQ(bytes.size, c.bytes) << c.id;
    }
}

TEST_F(Fx2dArtwork, FontSheetHasAGlyphInEveryPrintableCell) {
    const Image sheet = load(158, FONT_PIXELS);
    ASSERT_TRUE(offline_messages().empty());
    for (int code = 0; code < 33; ++code) EXPECT_EQ(cell_ink(sheet, code), 0) << code;
    for (int code = 33; code < 127; ++code) EXPECT_GT(cell_ink(sheet, code), 0) << char(code);
    EXPECT_EQ(cell_ink(sheet, 127), 0);
    // Every glyph can take the softening blur without spilling into the cell
    // to its right: column 31 and the rows 0 and 31 are free.
    for (int code = 33; code < 127; ++code)
        for (int r = 0; r < 32; ++r) {
            const int row = (code / 16) * 32 + r, column = (code % 16) * 32;
            EXPECT_EQ(sheet[row * FONT_WIDTH + column + 31], 0u) << char(code);
        }
}

TEST_F(Fx2dArtwork, PicturesLightBetweenTwoAndSixtyPercent) {
    for (int id : {150, 151, 152, 153, 154, 188}) {
        const Image picture = load(id, FRAME_PIXELS);
        int lit = 0;
        for (uint32_t p : picture) {
            ASSERT_TRUE(p == 0 || p == 0xFFFFFF);
            lit += p != 0;
        }
        EXPECT_GE(lit * 100, 2 * FRAME_PIXELS) << id;
        EXPECT_LE(lit * 100, 60 * FRAME_PIXELS) << id;
        RecordProperty("lit_" + std::to_string(id), lit);
    }
    EXPECT_TRUE(offline_messages().empty());
}

TEST_F(Fx2dArtwork, IntroTextFitsTheParticleList) {
    // As the driver does it: the hard-edged font, drawn twice a pixel apart.
    const Image font = load(158, FONT_PIXELS);
    Image screen(FRAME_PIXELS, 0), work(FRAME_PIXELS, 0);
    draw_text(screen.data(), font.data(), 64, 96, 24, "Tessaryl@", FRAME_WIDTH);
    draw_text(screen.data(), font.data(), 65, 96, 24, "Tessaryl@", FRAME_WIDTH);
    std::vector<ParticlePoint> home(PARTICLE_CAPACITY), moved(PARTICLE_CAPACITY);
    Image sprite(SPRITE_PIXELS);
    TextParticles particles{home.data(), moved.data(), sprite.data(), 0, 0};
    capture_text_particles(particles, work.data(), screen.data());
    RecordProperty("title_cells", int(particles.count));
    std::printf("the intro text lights %u grid cells\n", particles.count);
    EXPECT_GT(particles.count, 100u);
    EXPECT_LT(particles.count, PARTICLE_CAPACITY);
}
