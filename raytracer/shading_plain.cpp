// The plain form of trace_sample: the same search and colour, the lights
// through the public steps on the hit record's sums. In a file of its own:
// beside trace_sample, 60 renders of slot 5 took 1.6 % more instructions in
// the test build (-O2 without LTO; slot 7 0.2 % more, slot 2 the same;
// callgrind, --scene SLOT --frames 60); the release build is the same either
// way.
#include "raytracer/shading_steps.h"

void trace_sample_plain(TracerContext& context, const Scene& scene, Vector3 direction,
                        GridSample& sample) {
    HitRecord hit;
    HitPoint hit_point;
    const SceneObject* hit_object = shade_hit(scene, direction, sample, hit, hit_point);
    if (!hit_object) return;
    const SceneObject& object = *hit_object;
    for (int j = 0; j < scene.light_count; ++j) {
        const SceneLight& light = *scene.lights[j];
        light_direction(light, hit_point);
        add_diffuse(object, light, hit_point, hit);
        if (object.receives_shadow) shadow_test(context, scene, light, hit_point, hit, sample, j);
        if (sample.shadow_code == 0)
            add_specular(object, light, hit_point.reflected, hit_point, sample, hit);
    }
    store_colour(sample, hit, object, hit.lit);
}
