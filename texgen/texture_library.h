// The named texture library that the driver keeps in DemoState.
#pragma once

#include <cstdint>

constexpr uint32_t TEXTURE_LIBRARY_CAPACITY = 64;
constexpr uint32_t TEXTURE_NAME_BUFFER = 25;   // 24 characters and the terminating zero

struct TextureLibraryEntry {
    uint32_t* texels;   // owned: 65,536 texels 0x00RRGGBB, texel (u, v) at v * 256 + u
    char* name;         // owned: TEXTURE_NAME_BUFFER bytes
};

struct TextureLibrary {
    TextureLibraryEntry* entries;   // TEXTURE_LIBRARY_CAPACITY records, owned by the driver
    uint32_t count;                 // entries in use
};
