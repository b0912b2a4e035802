// The assets under resources/, compiled into the binary by cmake/embed.cmake.
#pragma once

#include "platform/platform.h"

struct EmbeddedResource {
    int id;
    const char* type;
    const unsigned char* data;
    unsigned size;
};
extern const EmbeddedResource embedded_resources[];   // ends with a null type
extern const unsigned embedded_resource_count;

// Looks a resource up in the embedded table: RESOURCE_NOT_FOUND when absent.
ResourceStatus embedded_resource(int id, const char* type, ResourceBytes* out);
