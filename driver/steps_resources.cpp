// The resource look-ups of the start-up steps. The cores take bytes; what the
// user is told about a resource that is not there is decided here.
#include "driver/steps.h"
#include "music/music.h"

bool load_resource_bytes(int id, const char* type, ResourceBytes& bytes) {
    bytes = ResourceBytes{nullptr, 0};
    const ResourceStatus status = platform_load_resource(id, type, &bytes);
    if (status == RESOURCE_OK) return true;
    platform_message_box(status == RESOURCE_NOT_FOUND ? "Resource Not Found"
                                                      : "Resource Not Loaded");
    bytes = ResourceBytes{nullptr, 0};
    return false;
}

ModuleName find_song_resource(int32_t id) {
    ResourceBytes bytes = {nullptr, 0};
    if (platform_load_resource(id, "SONG", &bytes) != RESOURCE_OK)
        bytes = ResourceBytes{nullptr, 0};
    return song_resource(id, bytes.data, bytes.size);
}
