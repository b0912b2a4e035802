// Procedural textures: the generator that runs a texture program over four
// 256x256 work layers, the BIN script decoder and the named texture library.
// It works on the bytes and buffers it is given and reaches no platform: the
// driver looks the BIN resources up and reports what is missing. Main thread
// only, during loading; nothing here runs in the frame loop.
#pragma once

#include <cstdint>

#include "texgen/texture_library.h"

constexpr int WORK_LAYER_COUNT = 4;

// Opcodes of a TextureOp. Any other value does nothing.
enum TextureOpcode : int32_t {
    OP_CELLS = 0,
    OP_SPOT = 1,
    OP_FRACTAL_NOISE = 2,
    OP_SINE_PLASMA = 3,
    OP_VALUE_NOISE = 4,
    OP_ADD = 5,
    OP_MODULATE = 6,
    OP_NOP = 7,
    OP_EMBOSS = 8,
    OP_INVERT = 9,
    OP_ADD_COLOR = 10,
    OP_SUB_COLOR = 11,
    OP_SINE_WARP = 12,
    OP_BLUR = 13,
    OP_DISPLACE = 14,
    OP_BLEND = 15,
    OP_SCROLL = 16,
    OP_MASK = 17,
    OP_IMAGE = 18,
};

// One decoded operation; fields an opcode does not carry are 0.
struct TextureOp {
    int32_t opcode;
    int32_t dest_layer;   // 0..3; an op naming another layer does nothing
    int32_t src_layer;    // 0..3
    int32_t seed;         // only the low 8 bits are used
    uint32_t param_a;
    uint32_t param_b;
    int32_t channel;       // channel shift: 0 blue, 8 green, 16 red
    uint8_t* image_data;   // owned, 65,536 grey bytes; OP_IMAGE only, else null
};

// A decoded BIN resource. A failed decoding leaves no ops and result layer 0.
struct TextureScript {
    uint8_t op_count;
    TextureOp* ops;         // op_count records from alloc_array
    uint8_t result_layer;   // low byte of the last op's dest_layer
};

// What fill_block interpolates: the packed 0x00RRGGBB colours at the four
// corners of the step x step block whose top-left texel is (x, y).
struct BlockCorners {
    uint32_t x;
    uint32_t y;
    uint32_t top_left;
    uint32_t top_right;
    uint32_t bottom_left;
    uint32_t bottom_right;
    uint32_t shift;   // log2 of step
    uint32_t step;    // block size; also the neighbour distance of smooth_hash
};

// The generator's whole state. Each operation that reads noise_seed or
// corners sets them first, so programs do not influence each other.
struct GeneratorContext {
    uint32_t* work_layers[WORK_LAYER_COUNT];   // 65,536 texels each
    uint8_t noise_seed;                        // modulo 32: texture_hash's shift
    BlockCorners corners;
};

void alloc_work_layers(GeneratorContext& gen);
// Releases layers 3, 2, 1, 0 and leaves null pointers.
void free_work_layers(GeneratorContext& gen);

// Clears the four layers, runs the ops in order and copies layer result_layer
// into out (65,536 texels). A result layer outside 0..3 gives an all-zero out.
void run_texture_script(GeneratorContext& gen, uint32_t* out, uint8_t op_count,
                        const TextureOp* ops, uint8_t result_layer);

// Decodes a BIN stream of `size` bytes. Never reads past the stream: a stream
// that ends inside an op keeps the whole ops before it. False (script without
// ops) when the stream is empty, lacks the 0xFF marker or the count byte.
bool decode_texture_script(const uint8_t* bytes, uint32_t size, TextureScript& script);
// Releases the op array and the image buffers of its OP_IMAGE ops.
void release_texture_script(TextureScript& script);

// Decodes and runs the BIN stream of `size` bytes (none: bytes may be null)
// into entry `index` (below 64) of the library under `name` (at most 24
// characters are kept) and sets count to index + 1. After a failed decoding
// the texture is all zero.
void generate_texture(GeneratorContext& gen, TextureLibrary& library, const uint8_t* bytes,
                      uint32_t size, const char* name, uint32_t index);
// The library texels called `name`, or null.
uint32_t* find_texture(const TextureLibrary& library, const char* name);
// Releases every entry's name and texels. The entry table is the driver's.
void free_texture_library(TextureLibrary& library);
