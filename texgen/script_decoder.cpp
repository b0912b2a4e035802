// The BIN texture script format: marker 0xFF, an op count, then the ops back
// to back, each an opcode and a destination layer (signed bytes) followed by
// the opcode's fields. One-byte fields are sign-extended, four-byte fields are
// little-endian. There is no length field: the decoder stays inside the
// resource and keeps the whole ops it finds.
#include <cstring>

#include "common/memory.h"
#include "texgen/internal.h"

namespace {

constexpr uint32_t IMAGE_BYTES = 65536;

enum Field { SRC, CHANNEL, SEED, PARAM_A, PARAM_B, IMAGE, END };

// The fields after opcode and layer, in stream order, per opcode 0..18.
const Field LAYOUT[19][5] = {
    {CHANNEL, PARAM_A, PARAM_B, SEED, END},   // OP_CELLS
    {CHANNEL, PARAM_A, END},                  // OP_SPOT
    {CHANNEL, SEED, END},                     // OP_FRACTAL_NOISE
    {CHANNEL, PARAM_A, PARAM_B, END},         // OP_SINE_PLASMA
    {CHANNEL, PARAM_A, SEED, END},            // OP_VALUE_NOISE
    {SRC, END},                               // OP_ADD
    {SRC, CHANNEL, END},                      // OP_MODULATE
    {END},                                    // OP_NOP
    {SRC, END},                               // OP_EMBOSS
    {SRC, END},                               // OP_INVERT
    {SRC, PARAM_A, END},                      // OP_ADD_COLOR
    {SRC, PARAM_A, END},                      // OP_SUB_COLOR
    {SRC, CHANNEL, PARAM_A, PARAM_B, END},    // OP_SINE_WARP
    {PARAM_A, END},                           // OP_BLUR
    {SRC, CHANNEL, PARAM_A, PARAM_B, END},    // OP_DISPLACE
    {SRC, PARAM_A, PARAM_B, END},             // OP_BLEND
    {PARAM_A, PARAM_B, END},                  // OP_SCROLL
    {SRC, CHANNEL, END},                      // OP_MASK
    {PARAM_A, IMAGE, END},                    // OP_IMAGE
};

uint32_t field_size(Field f) {
    switch (f) {
    case PARAM_A:
    case PARAM_B: return 4;
    case IMAGE: return IMAGE_BYTES;
    case END: return 0;
    default: return 1;
    }
}

const Field* layout_of(int8_t opcode) {
    static const Field none[1] = {END};
    return opcode >= 0 && opcode <= OP_IMAGE ? LAYOUT[opcode] : none;
}

// Bytes of the entry that starts with this opcode byte, the two header bytes
// included.
uint32_t entry_size(int8_t opcode) {
    uint32_t size = 2;
    for (const Field* f = layout_of(opcode); *f != END; ++f) size += field_size(*f);
    return size;
}

int32_t read_signed_byte(const uint8_t* at) { return int32_t(int8_t(at[0])); }

uint32_t read_u32le(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Decodes the entry at `at`, which holds at least entry_size bytes.
void decode_op(const uint8_t* at, TextureOp& op) {
    op.opcode = read_signed_byte(at);
    op.dest_layer = read_signed_byte(at + 1);
    at += 2;
    for (const Field* f = layout_of(int8_t(op.opcode)); *f != END; ++f) {
        switch (*f) {
        case SRC: op.src_layer = read_signed_byte(at); break;
        case CHANNEL: op.channel = read_signed_byte(at); break;
        case SEED: op.seed = read_signed_byte(at); break;
        case PARAM_A: op.param_a = read_u32le(at); break;
        case PARAM_B: op.param_b = read_u32le(at); break;
        case IMAGE:
            op.image_data = alloc_array<uint8_t>(IMAGE_BYTES);
            std::memcpy(op.image_data, at, IMAGE_BYTES);
            break;
        case END: break;
        }
        at += field_size(*f);
    }
}

}  // namespace

bool decode_texture_script(const uint8_t* bytes, uint32_t size, TextureScript& script) {
    script = TextureScript();
    if (size < 2 || bytes[0] != 0xFF) return false;
    const uint32_t declared = bytes[1];
    // First pass: how many whole entries the stream holds.
    uint32_t whole = 0, position = 2;
    while (whole < declared && position < size) {
        const uint32_t need = entry_size(int8_t(bytes[position]));
        if (need > size - position) break;
        position += need;
        ++whole;
    }
    script.op_count = uint8_t(whole);
    if (whole == 0) return true;
    script.ops = alloc_array<TextureOp>(whole);
    position = 2;
    for (uint32_t i = 0; i < whole; ++i) {
        decode_op(bytes + position, script.ops[i]);
        position += entry_size(int8_t(bytes[position]));
    }
    script.result_layer = uint8_t(script.ops[whole - 1].dest_layer);
    return true;
}

void release_texture_script(TextureScript& script) {
    for (uint32_t i = 0; i < script.op_count; ++i)
        if (script.ops[i].image_data) release_array(script.ops[i].image_data, IMAGE_BYTES);
    if (script.ops) release_array(script.ops, script.op_count);
    script = TextureScript();
}
