// Small scenes for the ray tracer's tests: a zero-filled Scene with a direction
// table and grid, filled object by object and released at the end.
#pragma once

#include <cmath>
#include <vector>

#include "common/memory.h"
#include "raytracer/raytracer.h"

struct ObjectSetup {
    uint8_t type;
    Vector3 position;
    float radius;
    Vector3 half_size;
    float ambient = 0.1f, diffuse = 0.4f, specular = 0.4f;
    uint8_t casts_shadow = 0, receives_shadow = 0;
    // Composite only: the two shapes and the carved part.
    uint8_t part_types[2] = {0, 0};
    Vector3 sub_position = {0, 0, 0};
    float sub_radius = 0;
    Vector3 sub_half_size = {0, 0, 0};
};

inline ObjectSetup sphere_setup(Vector3 position, float radius) {
    ObjectSetup s{};
    s.type = OBJECT_SPHERE;
    s.position = position;
    s.radius = radius;
    return s;
}

inline ObjectSetup box_setup(Vector3 position, Vector3 half_size) {
    ObjectSetup s{};
    s.type = OBJECT_BOX;
    s.position = position;
    s.half_size = half_size;
    return s;
}

// A box (part 0) with a sphere carved out of it.
inline ObjectSetup box_minus_sphere(Vector3 position, Vector3 half_size, Vector3 sphere_position,
                                    float sphere_radius) {
    ObjectSetup s = box_setup(position, half_size);
    s.type = OBJECT_COMPOSITE;
    s.part_types[0] = OBJECT_BOX;
    s.part_types[1] = OBJECT_SPHERE;
    s.sub_position = sphere_position;
    s.sub_radius = sphere_radius;
    return s;
}

// A scene with the given objects (white) and light positions, finalised, its
// camera at `camera` with angles 0 and prepared for camera rays.
class TestScene {
public:
    TestScene(const std::vector<ObjectSetup>& objects, const std::vector<Vector3>& lights,
              Vector3 camera)
        : scene(*alloc_array<Scene>(1)) {
        scene.object_count = uint8_t(objects.size());
        scene.light_count = uint8_t(lights.size());
        allocate_scene_records(scene);
        for (size_t i = 0; i < objects.size(); ++i) {
            SceneObject& o = *scene.objects[i];
            const ObjectSetup& s = objects[i];
            o.type = s.type;
            o.position = s.position;
            o.radius = s.radius;
            o.half_size = s.half_size;
            o.colour[0] = o.colour[1] = o.colour[2] = 255.0f;
            o.ambient = s.ambient;
            o.diffuse = s.diffuse;
            o.specular = s.specular;
            o.casts_shadow = s.casts_shadow;
            o.receives_shadow = s.receives_shadow;
            if (s.type == OBJECT_COMPOSITE) {
                o.part_types[0] = s.part_types[0];
                o.part_types[1] = s.part_types[1];
                o.sub_object = alloc_array<SceneObject>(1);
                o.sub_object->position = s.sub_position;
                o.sub_object->radius = s.sub_radius;
                o.sub_object->half_size = s.sub_half_size;
            }
        }
        for (size_t j = 0; j < lights.size(); ++j) scene.lights[j]->position = lights[j];
        scene.camera->position = camera;
        finalise_scene(scene);
        animate_camera(scene, 0);
        prepare_frame(scene);
    }
    ~TestScene() {
        free_scene_contents(scene);
        release_array(&scene, 1);
    }
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    SceneObject& object(int i) { return *scene.objects[i]; }

    // Traces the camera ray towards world point `target` into a fresh sample.
    GridSample trace_towards(TracerContext& context, Vector3 target) {
        Vector3 d = {target.x - scene.ray_origin.x, target.y - scene.ray_origin.y,
                     target.z - scene.ray_origin.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        GridSample sample{};
        trace_sample(context, scene, {d.x / length, d.y / length, d.z / length}, sample);
        return sample;
    }

    Scene& scene;
};
