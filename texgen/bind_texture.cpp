// Binding a scene object to a library texture by name.
#include "raytracer/raytracer.h"
#include "texgen/texgen.h"

void bind_texture(SceneObject& object, const char* name, const TextureLibrary& library) {
    object.has_texture = 1;
    // Names are compared whole and byte for byte; the lowest index wins.
    const uint32_t* texels = find_texture(library, name);
    if (texels)
        object.texture = texels;
    else
        object.has_texture = 0;
}
