// trace_sample_fine: trace_sample with texture coordinates that keep 8
// fraction bits. In a file of its own, like the plain form: a second inlined
// copy of the steps beside trace_sample would change how that function is
// optimised.
#include "raytracer/shading_steps.h"

void trace_sample_fine(TracerContext& context, const Scene& scene, Vector3 direction,
                       GridSample& sample) {
    trace_with_lights<true>(context, scene, direction, sample);
}
