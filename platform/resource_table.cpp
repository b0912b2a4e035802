/*
 * Finds an asset by a linear search on id and type together; the first match wins, and *out is
 * untouched when none fits.
 */
#include "platform/resource_table.h"

#include <cstring>

ResourceStatus embedded_resource(int id, const char* type, ResourceBytes* out) {
    for (unsigned i = 0; i < embedded_resource_count; ++i) {
        const EmbeddedResource& r = embedded_resources[i];
        if (r.id == id && std::strcmp(r.type, type) == 0) {
            out->data = r.data;
            out->size = r.size;
            return RESOURCE_OK;
        }
    }
    return RESOURCE_NOT_FOUND;
}
