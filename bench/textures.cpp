// Generating the twelve textures of the show, as the driver does at start-up.
// Goal: all twelve in under 150 ms on one core.
#include <benchmark/benchmark.h>

#include "common/memory.h"
#include "platform/offline/offline.h"
#include "texgen/texgen.h"

namespace {

// The resource number finds the program's bytes, and the name is handed to generate_texture along
// with them.
struct Program {
    int resource;
    const char* name;
};

// The order matters: BM_AllTwelve uses a row's position as its library index, and BM_One's
// argument picks a row by position. The literal 12 and the 11s below must follow any change in the
// number of rows.
const Program PROGRAMS[] = {
    {162, "bluewaves4.ctx"}, {160, "bluewaves2.ctx"}, {172, "new_hojas.ctx"},
    {159, "piedras.ctx"},    {173, "pared.ctx"},      {170, "fire2.ctx"},
    {167, "final.ctx"},      {181, "bluewaves1.ctx"}, {179, "sky.ctx"},
    {180, "azul03.ctx"},     {182, "azul02.ctx"},     {175, "ondas1.ctx"},
};

// Holds what the generation needs for a whole benchmark, so that setting up and freeing stay
// outside the timed loops. The constructor selects the offline backend, which generate then needs
// to load a program.
struct Generator {
    GeneratorContext gen = GeneratorContext();
    TextureLibrary library = TextureLibrary();
    Generator() {
        offline_reset();
        platform_select(offline_backend());
        alloc_work_layers(gen);
        library.entries = alloc_array<TextureLibraryEntry>(TEXTURE_LIBRARY_CAPACITY);
    }
    ~Generator() {
        // The library's contents go first, because they are reached through the entries array that
        // the next line releases.
        free_texture_library(library);
        release_array(library.entries, TEXTURE_LIBRARY_CAPACITY);
        free_work_layers(gen);
    }
    // As the driver's start-up step: the program's bytes, then the generation.
    void generate(const Program& p, uint32_t index) {
        ResourceBytes program = {nullptr, 0};
        platform_load_resource(p.resource, "BIN", &program);
        generate_texture(gen, library, program.data, program.size, p.name, index);
    }
};

void BM_AllTwelve(benchmark::State& state) {
    Generator g;
    for (auto _ : state) {
        for (uint32_t i = 0; i < 12; ++i) g.generate(PROGRAMS[i], i);
        benchmark::DoNotOptimize(g.library.entries[11].texels[0]);
    }
}
BENCHMARK(BM_AllTwelve)->Unit(benchmark::kMillisecond);

// Times a single program, so that a slow one can be told from the rest; the label puts its name
// beside the argument in the report. It generates at index 0 whichever row was picked.
void BM_One(benchmark::State& state) {
    Generator g;
    const Program& p = PROGRAMS[state.range(0)];
    state.SetLabel(p.name);
    for (auto _ : state) {
        g.generate(p, 0);
        benchmark::DoNotOptimize(g.library.entries[0].texels[0]);
    }
}
// DenseRange includes both ends, so this makes twelve runs, one per row of PROGRAMS.
BENCHMARK(BM_One)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
