// One ray against the boxes of the box table, lane by lane. The slab steps are
// written once over a lane type: a plain float (one box per step) or four
// SSE2 floats. Per lane they are the one-box tests of shape_tests.h: the
// selections "a < b ? a : b" and "a > b ? a : b" are exactly what minps and
// maxps compute (the second operand on equality and on a NaN), so every
// distance and miss comes out as the one-box test gives it. A lane whose box
// has missed at one axis goes on through the later axes (see LaneSlabs).
#include "raytracer/box_table.h"

namespace {

// Scalar lanes: the portable path.
struct ScalarLanes {
    static constexpr int WIDTH = 1;
    using F = float;
    using M = bool;
    static F load(const float* p) { return *p; }
    static F splat(float x) { return x; }
    static F add(F a, F b) { return a + b; }
    static F sub(F a, F b) { return a - b; }
    static F mul(F a, F b) { return a * b; }
    static F neg(F a) { return -a; }
    static F min_of(F a, F b) { return a < b ? a : b; }
    static F max_of(F a, F b) { return a > b ? a : b; }
    static M lt(F a, F b) { return a < b; }
    static M gt(F a, F b) { return a > b; }
    static M ge(F a, F b) { return a >= b; }
    static M either(M a, M b) { return a || b; }
    static M both(M a, M b) { return a && b; }
    static M none() { return false; }
    static F select(M m, F a, F b) { return m ? a : b; }
    static void store(F v, float* out) { *out = v; }
    static uint32_t bits(M m) { return m ? 1u : 0u; }
};

// The slab interval of every lane, as Slabs in shape_tests.h. The near end
// only grows and the far end only shrinks, so an interval that has become
// empty or fallen behind the origin at some axis still is after the last: the
// miss is read once at the end.
template <class V>
struct LaneSlabs {
    typename V::F near = V::splat(-SLAB_LIMIT);
    typename V::F far = V::splat(SLAB_LIMIT);

    void clip(typename V::F t1, typename V::F t2) {
        near = V::max_of(V::min_of(t2, t1), near);   // axis near: t1 > t2 ? t2 : t1
        far = V::min_of(V::max_of(t1, t2), far);     // axis far: t1 > t2 ? t1 : t2
    }
    typename V::M miss() const {
        return V::either(V::lt(far, near), V::lt(far, V::splat(0.0f)));
    }
    // The entry when it lies ahead, else the exit (Slabs::distance).
    typename V::F distance() const { return V::select(V::gt(near, V::splat(0.0f)), near, far); }
};

// The object bit of every lane in `bits` from `slot` on (padding lanes name
// none). A step of BOX_LANES lanes starts at a multiple of BOX_LANES (runs
// start and end at one): its bits index the table as they are.
template <class V>
inline uint64_t lane_objects(const BoxTable& table, int slot, uint32_t bits) {
    const unsigned s = unsigned(slot);
    if (V::WIDTH == BOX_LANES) return table.step_objects[s / BOX_LANES][bits];
    return table.step_objects[s / BOX_LANES][bits << (s % BOX_LANES)];
}

template <class V>
uint64_t camera_runs(const BoxTable& table, const GroupDirections& ray, float* slot_distance) {
    const typename V::F least = V::splat(MIN_HIT_DISTANCE);
    const typename V::F most = V::splat(NO_HIT_DISTANCE);
    uint64_t acceptable = 0;
    // The counts are read once: the distance stores could alias the bytes.
    const int run_count = table.run_count;
    for (int run = 0; run < run_count; ++run) {
        const BoxRun& r = table.runs[run];
        const float* reciprocal = ray.reciprocals[r.group].r;
        const typename V::F rx = V::splat(reciprocal[0]);
        const typename V::F ry = V::splat(reciprocal[1]);
        const typename V::F rz = V::splat(reciprocal[2]);
        const int end = r.end;
        for (int slot = r.start; slot < end; slot += V::WIDTH) {
            LaneSlabs<V> slabs;
            slabs.clip(V::mul(rx, V::load(table.slab_offsets[0] + slot)),
                       V::mul(rx, V::load(table.slab_offsets[1] + slot)));
            slabs.clip(V::mul(ry, V::load(table.slab_offsets[2] + slot)),
                       V::mul(ry, V::load(table.slab_offsets[3] + slot)));
            slabs.clip(V::mul(rz, V::load(table.slab_offsets[4] + slot)),
                       V::mul(rz, V::load(table.slab_offsets[5] + slot)));
            const typename V::M miss = slabs.miss();
            const typename V::F t = V::select(miss, V::splat(NO_HIT), slabs.distance());
            V::store(t, slot_distance + slot);
            // NO_HIT is below the least distance: a miss is never acceptable.
            const uint32_t bits = V::bits(V::both(V::ge(t, least), V::lt(t, most)));
            acceptable |= lane_objects<V>(table, slot, bits);
        }
    }
    return acceptable;
}

// The object-space origin of the shadow ray in every lane: rotate_into_object
// of P - position, or the plain difference for the identity rotation
// (origin_in_object).
template <class V, bool IDENTITY>
void lane_origins(const BoxTable& table, const RotationGroups& groups, int group, int slot,
                  Vector3 P, typename V::F o[3]) {
    const typename V::F vx = V::sub(V::splat(P.x), V::load(table.position[0] + slot));
    const typename V::F vy = V::sub(V::splat(P.y), V::load(table.position[1] + slot));
    const typename V::F vz = V::sub(V::splat(P.z), V::load(table.position[2] + slot));
    if (IDENTITY) {
        o[0] = vx;
        o[1] = vy;
        o[2] = vz;
        return;
    }
    const float* s = groups.sin_angles[group];
    const float* c = groups.cos_angles[group];
    const typename V::F y1 = V::add(V::mul(V::splat(-c[0]), vy), V::mul(V::splat(s[0]), vz));
    const typename V::F z1 = V::sub(V::mul(V::splat(-s[0]), vy), V::mul(V::splat(c[0]), vz));
    const typename V::F x2 = V::sub(V::mul(V::splat(-c[1]), vx), V::mul(V::splat(s[1]), z1));
    o[2] = V::sub(V::mul(V::splat(s[1]), vx), V::mul(V::splat(c[1]), z1));
    o[0] = V::add(V::mul(V::splat(-c[2]), x2), V::mul(V::splat(s[2]), y1));
    o[1] = V::sub(V::mul(V::splat(-s[2]), x2), V::mul(V::splat(c[2]), y1));
}

// One axis of box_ray in every lane. An axis the ray runs parallel to (only
// looked at when PARALLEL says the run has one) is a miss outside the slab and
// is otherwise skipped.
template <class V, bool PARALLEL>
void shadow_axis(typename V::F o, typename V::F h, typename V::F reciprocal, bool parallel,
                 LaneSlabs<V>& slabs, typename V::M& outside) {
    if (PARALLEL && parallel) {
        outside = V::either(outside, V::either(V::lt(o, V::neg(h)), V::gt(o, h)));
        return;
    }
    slabs.clip(V::mul(V::sub(h, o), reciprocal), V::mul(V::sub(V::neg(o), h), reciprocal));
}

template <class V, bool IDENTITY, bool PARALLEL>
uint64_t shadow_run(const BoxTable& table, const RotationGroups& groups, const BoxRun& run,
                    const GroupDirections& ray, Vector3 P, float tl, uint64_t wanted) {
    const Vector3 D = ray.direction[run.group];
    const bool parallel_x = std::fabs(D.x) <= PARALLEL_EPSILON;
    const bool parallel_y = std::fabs(D.y) <= PARALLEL_EPSILON;
    const bool parallel_z = std::fabs(D.z) <= PARALLEL_EPSILON;
    const float* reciprocal = ray.reciprocals[run.group].r;
    const typename V::F rx = V::splat(reciprocal[0]);
    const typename V::F ry = V::splat(reciprocal[1]);
    const typename V::F rz = V::splat(reciprocal[2]);
    const typename V::F zero = V::splat(0.0f);
    const typename V::F limit = V::splat(tl);
    uint64_t blocked = 0;
    for (int slot = run.start; slot < run.end; slot += V::WIDTH) {
        if (!(lane_objects<V>(table, slot, (1u << V::WIDTH) - 1u) & wanted)) continue;
        typename V::F o[3];
        lane_origins<V, IDENTITY>(table, groups, run.group, slot, P, o);
        LaneSlabs<V> slabs;
        typename V::M outside = V::none();
        shadow_axis<V, PARALLEL>(o[0], V::load(table.half_size[0] + slot), rx, parallel_x, slabs,
                                 outside);
        shadow_axis<V, PARALLEL>(o[1], V::load(table.half_size[1] + slot), ry, parallel_y, slabs,
                                 outside);
        shadow_axis<V, PARALLEL>(o[2], V::load(table.half_size[2] + slot), rz, parallel_z, slabs,
                                 outside);
        // Blocking: no miss and 0 <= t < tl (never when tl is not a number).
        const typename V::F t = slabs.distance();
        const uint32_t bits = ~V::bits(V::either(outside, slabs.miss())) &
                              V::bits(V::ge(t, zero)) & V::bits(V::lt(t, limit));
        // Usually no lane blocks. A padding lane (a point box at the origin)
        // can, for a ray through the origin; it names no object.
        if (bits != 0) blocked |= lane_objects<V>(table, slot, bits);
    }
    return blocked;
}

template <class V>
uint64_t shadow_runs(const BoxTable& table, const RotationGroups& groups,
                     const GroupDirections& ray, Vector3 P, float tl, uint64_t wanted) {
    uint64_t blocked = 0;
    for (int i = 0; i < table.run_count; ++i) {
        const BoxRun& run = table.runs[i];
        const Vector3 D = ray.direction[run.group];
        const bool parallel = std::fabs(D.x) <= PARALLEL_EPSILON ||
                              std::fabs(D.y) <= PARALLEL_EPSILON ||
                              std::fabs(D.z) <= PARALLEL_EPSILON;
        if (groups.identity[run.group] && !parallel)
            blocked |= shadow_run<V, true, false>(table, groups, run, ray, P, tl, wanted);
        else if (groups.identity[run.group])
            blocked |= shadow_run<V, true, true>(table, groups, run, ray, P, tl, wanted);
        else
            blocked |= shadow_run<V, false, true>(table, groups, run, ray, P, tl, wanted);
    }
    return blocked;
}

// The rectangle test of bounded_objects, lane by lane.
template <class V>
uint64_t bounded_lanes(const ShadowBounds& bounds, int object_count, int light, float ratio_b,
                       float ratio_c, float tl) {
    const float* min_b = bounds.ratio_min[light][0];
    const float* min_c = bounds.ratio_min[light][1];
    const float* max_b = bounds.ratio_max[light][0];
    const float* max_c = bounds.ratio_max[light][1];
    const typename V::F b = V::splat(ratio_b), c = V::splat(ratio_c);
    const typename V::F distance = V::splat(tl);
    uint64_t objects = 0;
    for (int i = 0; i < object_count; i += V::WIDTH) {
        const typename V::M inside_b =
            V::both(V::ge(b, V::load(min_b + i)), V::ge(V::load(max_b + i), b));
        const typename V::M inside_c =
            V::both(V::ge(c, V::load(min_c + i)), V::ge(V::load(max_c + i), c));
        const typename V::M near =
            V::ge(distance, V::load(bounds.min_distance[light] + i));
        objects |= uint64_t(V::bits(V::both(V::both(inside_b, inside_c), near))) << i;
    }
    return objects;
}

}  // namespace

uint64_t box_table_camera_portable(const BoxTable& table, const GroupDirections& ray,
                                   float* slot_distance) {
    return camera_runs<ScalarLanes>(table, ray, slot_distance);
}

uint64_t box_table_shadow_portable(const BoxTable& table, const RotationGroups& groups,
                                   const GroupDirections& ray, Vector3 P, float tl,
                                   uint64_t wanted) {
    return shadow_runs<ScalarLanes>(table, groups, ray, P, tl, wanted);
}

uint64_t bounded_objects_portable(const ShadowBounds& bounds, int object_count, int light,
                                  float ratio_b, float ratio_c, float tl) {
    return bounded_lanes<ScalarLanes>(bounds, object_count, light, ratio_b, ratio_c, tl);
}

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// Four boxes per step.
struct SseLanes {
    static constexpr int WIDTH = 4;
    using F = __m128;
    using M = __m128;
    static F load(const float* p) { return _mm_loadu_ps(p); }
    static F splat(float x) { return _mm_set1_ps(x); }
    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F neg(F a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    static F min_of(F a, F b) { return _mm_min_ps(a, b); }
    static F max_of(F a, F b) { return _mm_max_ps(a, b); }
    static M lt(F a, F b) { return _mm_cmplt_ps(a, b); }
    static M gt(F a, F b) { return _mm_cmpgt_ps(a, b); }
    static M ge(F a, F b) { return _mm_cmpge_ps(a, b); }
    static M either(M a, M b) { return _mm_or_ps(a, b); }
    static M both(M a, M b) { return _mm_and_ps(a, b); }
    static M none() { return _mm_setzero_ps(); }
    static F select(M m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static void store(F v, float* out) { _mm_storeu_ps(out, v); }
    static uint32_t bits(M m) { return uint32_t(_mm_movemask_ps(m)); }
};

}  // namespace

uint64_t box_table_camera(const BoxTable& table, const GroupDirections& ray,
                          float* slot_distance) {
    return camera_runs<SseLanes>(table, ray, slot_distance);
}

uint64_t box_table_shadow(const BoxTable& table, const RotationGroups& groups,
                          const GroupDirections& ray, Vector3 P, float tl, uint64_t wanted) {
    return shadow_runs<SseLanes>(table, groups, ray, P, tl, wanted);
}

uint64_t bounded_objects(const ShadowBounds& bounds, int object_count, int light,
                         float ratio_b, float ratio_c, float tl) {
    return bounded_lanes<SseLanes>(bounds, object_count, light, ratio_b, ratio_c, tl);
}

#else

uint64_t box_table_camera(const BoxTable& table, const GroupDirections& ray,
                          float* slot_distance) {
    return box_table_camera_portable(table, ray, slot_distance);
}

uint64_t box_table_shadow(const BoxTable& table, const RotationGroups& groups,
                          const GroupDirections& ray, Vector3 P, float tl, uint64_t wanted) {
    return box_table_shadow_portable(table, groups, ray, P, tl, wanted);
}

uint64_t bounded_objects(const ShadowBounds& bounds, int object_count, int light,
                         float ratio_b, float ratio_c, float tl) {
    return bounded_objects_portable(bounds, object_count, light, ratio_b, ratio_c, tl);
}

#endif
