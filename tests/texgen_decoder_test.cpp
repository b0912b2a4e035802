// The BIN texture script decoder: the twelve stored programs, the byte
// format's corner cases and a stream that ends early.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/offline/offline.h"
#include "texgen/texgen.h"

namespace {

// Entry sizes of the format, opcode and layer bytes included, for 0..18.
const uint32_t ENTRY_SIZE[19] = {12, 7, 4, 11, 8, 3, 4, 2, 3, 3, 7, 7, 12, 6, 12, 11, 10, 4, 65542};

struct StoredProgram {
    int resource;
    uint32_t bytes;
    std::vector<int32_t> opcodes;
    uint8_t result_layer;
};

const StoredProgram STORED[] = {
    {162, 70, {0, 0, 4, 2, 6, 0, 14, 6}, 0},
    {160, 96, {4, 4, 14, 14, 2, 2, 14, 4, 13, 14, 6, 6}, 0},
    {172, 84, {0, 1, 2, 4, 14, 8, 6, 6, 6, 4, 14, 6}, 0},
    {159, 76, {2, 0, 4, 12, 12, 6, 6, 8, 9, 6, 6, 6}, 3},
    {173, 49, {2, 4, 2, 12, 14, 8, 6}, 0},
    {170, 69, {0, 0, 12, 5, 12, 6, 14}, 0},
    {167, 68, {4, 0, 0, 0, 14, 6, 13}, 0},
    {181, 92, {4, 4, 14, 14, 2, 2, 14, 4, 13, 14, 6}, 0},
    {179, 43, {2, 10, 2, 2, 2, 13, 14}, 0},
    {180, 81, {3, 3, 4, 14, 0, 5, 13, 2, 14}, 0},
    {182, 93, {3, 3, 4, 14, 0, 5, 13, 2, 14, 4, 6}, 0},
    {175, 61, {3, 0, 0, 6, 2, 6, 14}, 0},
};

class TexgenDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
    }
    void TearDown() override { release_texture_script(script); }

    bool decode(const std::vector<uint8_t>& bytes) {
        release_texture_script(script);
        return decode_texture_script(bytes.data(), uint32_t(bytes.size()), script);
    }
    // One of the stored programs; true when it decodes to at least one op.
    bool decode_stored(int resource) {
        release_texture_script(script);
        ResourceBytes bytes = {nullptr, 0};
        if (platform_load_resource(resource, "BIN", &bytes) != RESOURCE_OK) return false;
        return decode_texture_script(bytes.data, bytes.size, script) && script.op_count > 0;
    }
    TextureScript script = TextureScript();
};

TEST_F(TexgenDecoder, StoredProgramsAccountForEveryByte) {
    for (const StoredProgram& p : STORED) {
        SCOPED_TRACE(p.resource);
        ResourceBytes bytes = {nullptr, 0};
        ASSERT_EQ(platform_load_resource(p.resource, "BIN", &bytes), RESOURCE_OK);
        EXPECT_EQ(bytes.size, p.bytes);
        ASSERT_EQ(bytes.data[0], 0xFF);
        ASSERT_EQ(bytes.data[1], p.opcodes.size());
        // Walking the entries by the format's sizes ends exactly at the end.
        uint32_t position = 2;
        for (int32_t opcode : p.opcodes) {
            ASSERT_LT(position, bytes.size);
            EXPECT_EQ(bytes.data[position], opcode);
            position += ENTRY_SIZE[opcode];
        }
        EXPECT_EQ(position, bytes.size);

        ASSERT_TRUE(decode_stored(p.resource));
        ASSERT_EQ(script.op_count, p.opcodes.size());
        for (size_t i = 0; i < p.opcodes.size(); ++i) EXPECT_EQ(script.ops[i].opcode, p.opcodes[i]);
        EXPECT_EQ(script.result_layer, p.result_layer);
        release_texture_script(script);
    }
}

TEST_F(TexgenDecoder, FieldsOfStoredOps) {
    // "sky.ctx": FRACTAL_NOISE 3 R s=10; ADD_COLOR 0<-1 a=0x001496; ...;
    // BLUR 0 a=20; DISPLACE 0<-3 R a=50 b=50.
    ASSERT_TRUE(decode_stored(179));
    const TextureOp& fractal = script.ops[0];
    EXPECT_EQ(fractal.dest_layer, 3);
    EXPECT_EQ(fractal.channel, 16);
    EXPECT_EQ(fractal.seed, 10);
    const TextureOp& colour = script.ops[1];
    EXPECT_EQ(colour.dest_layer, 0);
    EXPECT_EQ(colour.src_layer, 1);
    EXPECT_EQ(colour.param_a, 0x001496u);
    EXPECT_EQ(script.ops[5].param_a, 20u);
    const TextureOp& displace = script.ops[6];
    EXPECT_EQ(displace.src_layer, 3);
    EXPECT_EQ(displace.channel, 16);
    EXPECT_EQ(displace.param_a, 50u);
    EXPECT_EQ(displace.param_b, 50u);
    release_texture_script(script);
    // "new_hojas.ctx" begins CELLS 0 B a=4 b=1 s=10.
    ASSERT_TRUE(decode_stored(172));
    const TextureOp& cells = script.ops[0];
    EXPECT_EQ(cells.channel, 0);
    EXPECT_EQ(cells.param_a, 4u);
    EXPECT_EQ(cells.param_b, 1u);
    EXPECT_EQ(cells.seed, 10);
}

TEST_F(TexgenDecoder, ByteFieldsAreSignExtendedAndWordsLittleEndian) {
    // CELLS with layer 0xFE, channel 0x90, a = 0x04030201, b = 0xF0E0D0C0, seed 0x81.
    ASSERT_TRUE(decode({0xFF, 1, 0x00, 0xFE, 0x90, 1, 2, 3, 4, 0xC0, 0xD0, 0xE0, 0xF0, 0x81}));
    ASSERT_EQ(script.op_count, 1);
    const TextureOp& op = script.ops[0];
    EXPECT_EQ(op.dest_layer, -2);
    EXPECT_EQ(op.channel, -112);
    EXPECT_EQ(op.param_a, 0x04030201u);
    EXPECT_EQ(op.param_b, 0xF0E0D0C0u);
    EXPECT_EQ(op.seed, -127);
    EXPECT_EQ(op.src_layer, 0);
    EXPECT_EQ(op.image_data, nullptr);
    EXPECT_EQ(script.result_layer, 0xFE);   // the low byte of the last dest_layer
}

TEST_F(TexgenDecoder, ZeroOps) {
    ASSERT_TRUE(decode({0xFF, 0}));
    EXPECT_EQ(script.op_count, 0);
    EXPECT_EQ(script.ops, nullptr);
    EXPECT_EQ(script.result_layer, 0);
}

TEST_F(TexgenDecoder, OpcodesOutsideTheTableTakeTwoBytes) {
    // 0x13 and 0x80 (-128) read nothing after their layer byte; the ADD that
    // follows starts right after them.
    ASSERT_TRUE(decode({0xFF, 3, 0x13, 1, 0x80, 2, 5, 3, 1}));
    ASSERT_EQ(script.op_count, 3);
    EXPECT_EQ(script.ops[0].opcode, 19);
    EXPECT_EQ(script.ops[0].dest_layer, 1);
    EXPECT_EQ(script.ops[1].opcode, -128);
    EXPECT_EQ(script.ops[1].dest_layer, 2);
    EXPECT_EQ(script.ops[2].opcode, OP_ADD);
    EXPECT_EQ(script.ops[2].dest_layer, 3);
    EXPECT_EQ(script.ops[2].src_layer, 1);
    EXPECT_EQ(script.result_layer, 3);
}

TEST_F(TexgenDecoder, TruncatedStreamKeepsTheWholeOps) {
    // Three ops declared: BLUR 2 a=7, then a CELLS that lacks its seed byte.
    const std::vector<uint8_t> full = {0xFF, 3, 13, 2, 7, 0, 0, 0, 0, 1, 8, 9, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(decode(full));
    ASSERT_EQ(script.op_count, 1);
    EXPECT_EQ(script.ops[0].opcode, OP_BLUR);
    EXPECT_EQ(script.ops[0].param_a, 7u);
    EXPECT_EQ(script.result_layer, 2);
    // Every shorter stream decodes without reading past its end (the buffers
    // are exactly as long as the stream).
    for (size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        decode(std::vector<uint8_t>(full.begin(), full.begin() + long(size)));
        EXPECT_EQ(script.op_count, size >= 8 ? 1 : 0);
    }
    // An OP_IMAGE one byte short of its picture is dropped too.
    std::vector<uint8_t> image = {0xFF, 2, 7, 1, 18, 0, 4, 0, 0, 0};
    image.resize(image.size() + 65535, 0x40);
    ASSERT_TRUE(decode(image));
    EXPECT_EQ(script.op_count, 1);
    EXPECT_EQ(script.ops[0].opcode, OP_NOP);
}

TEST_F(TexgenDecoder, ImageOpCarriesItsPicture) {
    std::vector<uint8_t> bytes = {0xFF, 2, 18, 3, 0x10, 0, 0, 0};
    for (uint32_t i = 0; i < 65536; ++i) bytes.push_back(uint8_t(i * 7));
    bytes.insert(bytes.end(), {9, 0, 2});   // INVERT 0<-2 right after the picture
    ASSERT_TRUE(decode(bytes));
    ASSERT_EQ(script.op_count, 2);
    const TextureOp& image = script.ops[0];
    EXPECT_EQ(image.param_a, 16u);
    ASSERT_NE(image.image_data, nullptr);
    EXPECT_EQ(image.image_data[0], 0);
    EXPECT_EQ(image.image_data[65535], uint8_t(65535 * 7));
    EXPECT_EQ(script.ops[1].opcode, OP_INVERT);
    EXPECT_EQ(script.ops[1].src_layer, 2);
}

TEST_F(TexgenDecoder, WithoutMarkerNothingIsDecoded) {
    EXPECT_FALSE(decode({0xFE, 1, 13, 0, 1, 0, 0, 0}));
    EXPECT_EQ(script.op_count, 0);
    EXPECT_FALSE(decode({}));
    EXPECT_FALSE(decode({0xFF}));
    EXPECT_TRUE(offline_messages().empty());
}

}  // namespace
