// The work layers and the interpreter that runs a program over them.
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "texgen/internal.h"

namespace {

typedef void (*OpFunction)(GeneratorContext&, const TextureOp&);

// Indexed by opcode; OP_NOP has no entry.
const OpFunction OPERATIONS[] = {
    op_cells,     op_spot,      op_fractal_noise, op_sine_plasma, op_value_noise,
    op_add,       op_modulate,  nullptr,          op_emboss,      op_invert,
    op_add_color, op_sub_color, op_sine_warp,     op_blur,        op_displace,
    op_blend,     op_scroll,    op_mask,          op_image,
};
constexpr int32_t OPCODE_LIMIT = int32_t(sizeof(OPERATIONS) / sizeof(OPERATIONS[0]));

bool is_layer(int32_t index) { return index >= 0 && index < WORK_LAYER_COUNT; }

// Operations that read a source layer; the others use only dest (OP_IMAGE
// reads its own picture).
bool reads_source(int32_t opcode) {
    switch (opcode) {
    case OP_ADD:
    case OP_MODULATE:
    case OP_EMBOSS:
    case OP_INVERT:
    case OP_ADD_COLOR:
    case OP_SUB_COLOR:
    case OP_SINE_WARP:
    case OP_DISPLACE:
    case OP_BLEND:
    case OP_MASK: return true;
    default: return false;
    }
}

}  // namespace

void alloc_work_layers(GeneratorContext& gen) {
    for (uint32_t*& layer : gen.work_layers) layer = alloc_array<uint32_t>(TEXTURE_TEXELS);
}

void free_work_layers(GeneratorContext& gen) {
    for (int k = WORK_LAYER_COUNT - 1; k >= 0; --k) {
        release_array(gen.work_layers[k], TEXTURE_TEXELS);
        gen.work_layers[k] = nullptr;
    }
}

void run_texture_op(GeneratorContext& gen, const TextureOp& op) {
    if (op.opcode < 0 || op.opcode >= OPCODE_LIMIT || !OPERATIONS[op.opcode]) return;
    // A layer index outside the four layers would address memory that is not
    // a layer: such an op does nothing.
    if (!is_layer(op.dest_layer)) return;
    if (reads_source(op.opcode) && !is_layer(op.src_layer)) return;
    OPERATIONS[op.opcode](gen, op);
}

void run_texture_script(GeneratorContext& gen, uint32_t* out, uint8_t op_count,
                        const TextureOp* ops, uint8_t result_layer) {
    for (uint32_t* layer : gen.work_layers) std::memset(layer, 0, TEXTURE_TEXELS * 4);
    for (uint32_t i = 0; i < op_count; ++i) run_texture_op(gen, ops[i]);
    if (result_layer < WORK_LAYER_COUNT)
        std::memcpy(out, gen.work_layers[result_layer], TEXTURE_TEXELS * 4);
    else
        std::memset(out, 0, TEXTURE_TEXELS * 4);
}
