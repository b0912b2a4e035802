// The BIN texture-script decoder on any bytes (libFuzzer's buffer is exactly
// the input, so a read past it is caught), then run_texture_script of what it
// decoded.
//
// Every op works on whole 256x256 layers, so the run is what costs: the whole
// script is decoded (and released), but only its first MOST_RUN_OPS ops run,
// as many as the longest stored program has. The work of two operations grows
// with a parameter without touching more memory: the blur's pass count and
// the cells' point count. Those are limited too; point counts the operation
// refuses by itself are passed unchanged, so that the refusal is exercised.
#include <cstddef>
#include <cstdint>

#include "common/types.h"
#include "texgen/texgen.h"

namespace {

constexpr uint8_t MOST_RUN_OPS = 12;
constexpr uint32_t MOST_BLUR_PASSES = 3;
constexpr uint32_t MOST_CELL_POINTS = 64;
constexpr uint32_t CELLS_REFUSED_ABOVE = 65536;   // op_cells does nothing with more points

struct Generator {
    GeneratorContext gen;
    uint32_t* out;
};

Generator& generator() {
    static Generator g = [] {
        Generator made = {};
        alloc_work_layers(made.gen);
        made.out = new uint32_t[TEXTURE_TEXELS];
        return made;
    }();
    return g;
}

void limit_work(TextureScript& script) {
    for (uint32_t i = 0; i < script.op_count; ++i) {
        TextureOp& op = script.ops[i];
        if (op.opcode == OP_BLUR && op.param_a > MOST_BLUR_PASSES) op.param_a = MOST_BLUR_PASSES;
        if (op.opcode == OP_CELLS && op.param_a > MOST_CELL_POINTS &&
            op.param_a <= CELLS_REFUSED_ABOVE)
            op.param_a = MOST_CELL_POINTS;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextureScript script;
    decode_texture_script(data, uint32_t(size), script);
    limit_work(script);
    Generator& g = generator();
    const uint8_t run = script.op_count < MOST_RUN_OPS ? script.op_count : MOST_RUN_OPS;
    run_texture_script(g.gen, g.out, run, script.ops, script.result_layer);
    release_texture_script(script);
    return 0;
}
