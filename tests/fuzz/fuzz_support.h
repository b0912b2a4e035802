// What the fuzz targets share: the offline backend set up once, quiet, and
// the fuzzer's bytes served as one resource of the executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/offline/offline.h"

namespace fuzz {

struct ServedResource {
    int id;
    const char* type;
    const uint8_t* data;
    uint32_t size;
};

inline ServedResource& served() {
    static ServedResource resource = {0, "", nullptr, 0};
    return resource;
}

// Only the one resource exists: any other look-up is "not found", as for a
// program built without it.
inline ResourceStatus serve(int id, const char* type, ResourceBytes* out) {
    const ServedResource& r = served();
    if (id != r.id || std::strcmp(type, r.type) != 0) return RESOURCE_NOT_FOUND;
    out->data = r.data;
    out->size = r.size;
    return RESOURCE_OK;
}

// Serves `size` bytes at `data` as resource (id, type) until the next call.
// libFuzzer's buffer is exactly the input, so a read past it is caught.
inline void serve_bytes(int id, const char* type, const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        offline_reset();
        platform_select(offline_backend());
        offline_set_quiet(true);
        offline_set_resource_source(serve);
        ready = true;
    }
    served() = ServedResource{id, type, data, uint32_t(size)};
}

}  // namespace fuzz
