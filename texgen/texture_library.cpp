// The named texture library: generation into an entry, look-up by name and
// release. The entry table itself belongs to the driver.
#include <cassert>
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "texgen/texgen.h"

namespace {

void release_entry(TextureLibraryEntry& entry) {
    if (entry.name) release_array(entry.name, TEXTURE_NAME_BUFFER);
    if (entry.texels) release_array(entry.texels, TEXTURE_TEXELS);
    entry.name = nullptr;
    entry.texels = nullptr;
}

}  // namespace

void generate_texture(GeneratorContext& gen, TextureLibrary& library, const uint8_t* bytes,
                      uint32_t size, const char* name, uint32_t index) {
    assert(index < TEXTURE_LIBRARY_CAPACITY);
    if (index >= TEXTURE_LIBRARY_CAPACITY) return;
    // A failed decoding leaves a script without ops, which runs to zeros.
    TextureScript script;
    decode_texture_script(bytes, size, script);
    TextureLibraryEntry& entry = library.entries[index];
    // Generating an index again replaces its texture instead of leaking it.
    release_entry(entry);
    entry.name = alloc_array<char>(TEXTURE_NAME_BUFFER);
    entry.texels = alloc_array<uint32_t>(TEXTURE_TEXELS);
    std::strncpy(entry.name, name, TEXTURE_NAME_BUFFER - 1);
    run_texture_script(gen, entry.texels, script.op_count, script.ops, script.result_layer);
    library.count = index + 1;
    release_texture_script(script);
}

uint32_t* find_texture(const TextureLibrary& library, const char* name) {
    for (uint32_t i = 0; i < library.count; ++i) {
        const TextureLibraryEntry& entry = library.entries[i];
        if (entry.name && std::strcmp(entry.name, name) == 0) return entry.texels;
    }
    return nullptr;
}

void free_texture_library(TextureLibrary& library) {
    // Every entry that owns buffers, also those above a count that a later
    // generation set back.
    if (!library.entries) return;
    for (uint32_t i = 0; i < TEXTURE_LIBRARY_CAPACITY; ++i) release_entry(library.entries[i]);
}
