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

void trace_sample(TracerContext& context, const Scene& scene, Vector3 direction,
                  GridSample& sample) {
    trace_with_lights<false>(context, scene, direction, sample);
}
