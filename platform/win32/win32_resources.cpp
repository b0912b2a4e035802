// The executable's own resources (resources/tessaryl.rc). A loaded resource
// stays mapped for the life of the process, so nothing is ever freed.
#include <windows.h>

#include "platform/win32/win32_internal.h"

ResourceStatus win32_load_resource(int id, const char* type, ResourceBytes* out) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!found) return RESOURCE_NOT_FOUND;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (!loaded) return RESOURCE_NOT_LOADED;
    out->data = static_cast<const uint8_t*>(LockResource(loaded));
    out->size = SizeofResource(nullptr, found);
    return out->data ? RESOURCE_OK : RESOURCE_NOT_LOADED;
}
