// Per-ray work: the nearest hit among the scene's objects, its texture
// coordinates, and the light of every point light (diffuse, white specular,
// shadows), left in a GridSample. The steps are in shading_steps.h.
#include "raytracer/shading_steps.h"

void reset_tracer_context(TracerContext& context) {
    context.last_occluder = NO_OCCLUDER;
}

void light_direction(const SceneLight& light, HitPoint& hit_point) {
    direction_to_light(light, hit_point);
}

void add_diffuse(const SceneObject& object, const SceneLight&, const HitPoint& hit_point,
                 HitRecord& hit) {
    diffuse_term(object, hit_point, hit, hit.lit);
}

void add_specular(const SceneObject& object, const SceneLight&, Vector3 reflected,
                  const HitPoint& hit_point, GridSample& sample, HitRecord& hit) {
    specular_term(object, reflected, hit_point, sample, hit.lit);
}

namespace {

template <bool FINE>
__attribute__((always_inline)) inline void trace_as(TracerContext& context, const Scene& scene,
                                                    Vector3 direction, GridSample& sample) {
    HitRecord hit;
    HitPoint hit_point;
    const SceneObject* hit_object = shade_hit<FINE>(scene, direction, sample, hit, hit_point);
    if (!hit_object) return;
    const SceneObject& object = *hit_object;

    // The steps of trace_sample_plain with the sums in a local array rather
    // than in the record (the shadow darkening of shadow_test done here).
    float lit[3] = {hit.lit[0], hit.lit[1], hit.lit[2]};
    for (int j = 0; j < scene.light_count; ++j) {
        const SceneLight& light = *scene.lights[j];
        direction_to_light(light, hit_point);
        diffuse_term(object, hit_point, hit, lit);
        if (object.receives_shadow &&
            shadow_blocked(context, scene, light, hit_point, hit, sample, j)) {
            for (int k = 0; k < 3; ++k) lit[k] -= SHADOW_DARKENING;
        }
        // Once a light is found blocked, no later light adds a highlight here.
        if (sample.shadow_code == 0)
            specular_term(object, hit_point.reflected, hit_point, sample, lit);
    }
    store_colour(sample, hit, object, lit);
}

}  // namespace

void trace_sample(TracerContext& context, const Scene& scene, Vector3 direction,
                  GridSample& sample) {
    trace_as<false>(context, scene, direction, sample);
}

void trace_sample_fine(TracerContext& context, const Scene& scene, Vector3 direction,
                       GridSample& sample) {
    trace_as<true>(context, scene, direction, sample);
}
