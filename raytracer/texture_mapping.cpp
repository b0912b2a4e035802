// Texture coordinates of a hit. Curved surfaces map through a unit mapping
// vector m (returned by the first step, passed to the second); flat ones map the object-space
// hit point q linearly. Coordinates are rounded halves-to-even and then either
// cut to their low 8 bits or reduced modulo 255, shape by shape; a result that
// is not a number gives 0.
#include "raytracer/internal.h"

namespace {

// A coordinate rounded and cut to the low 8 bits, or with fine coordinates
// rounded to 1/256 texel and cut to the low 16 bits (8.8 fixed point).
inline int32_t wrap_256(float x, bool fine) {
    return fine ? int32_t(round_to_u32(x * 256.0f) & 0xFFFFu) : low_8_bits(x);
}
// Rounded and reduced modulo 255, or with fine coordinates rounded to 1/256
// texel and reduced modulo 255 texels.
inline int32_t wrap_255(float x, bool fine) {
    return fine ? int32_t(round_to_u32(x * 256.0f) % (255u * 256u)) : modulo_255(x);
}

// Angles of the spherical mapping, both scaled so that 0..pi becomes 0..256:
// u from the horizontal direction, v from the top.
struct SphereAngles {
    float u;
    float v;
};

SphereAngles sphere_angles(Vector3 m) {
    const float phi = acos_f(-m.y);
    return {acos_f(m.x / sin_f(phi)) * ANGLE_TO_TEXEL, phi * ANGLE_TO_TEXEL};
}

// The mapping vector of a cylinder is horizontal: its y is a zero (of either
// sign, or not a number for a degenerate composite part), so the sine in the
// divisor is the same for every hit and is worked out once.
float cylinder_u(Vector3 m) {
    const float y = -m.y;
    if (y == 0.0f) {
        static const float SINE_AT_ZERO = sin_f(acos_f(0.0f));
        static const float SINE_AT_NEGATIVE_ZERO = sin_f(acos_f(-0.0f));
        const float sine = std::signbit(y) ? SINE_AT_NEGATIVE_ZERO : SINE_AT_ZERO;
        return acos_f(m.x / sine) * ANGLE_TO_TEXEL;
    }
    return acos_f(m.x / sin_f(acos_f(y))) * ANGLE_TO_TEXEL;
}

// A box face: (h + q) * scale on part 0 and plain boxes, (q - h) * scale on a
// composite's carved part 1.
// q comes as three floats: picking a component of a Vector3 argument went
// through a store and a narrower load, which waited for the store.
// `fine` (a template parameter, so that the show's whole texels pay nothing
// for it) keeps 8 fraction bits.
template <bool fine>
void box_coordinates(const SceneObject& box, int32_t face, float qx, float qy, float qz,
                     bool carved, GridSample& sample) {
    const int f = face;
    // u runs along y on face 0 and along x otherwise, v along y on face 2 and
    // along z otherwise.
    const Vector3 h = box.half_size;
    const float hu = f == 0 ? h.y : h.x, qu = f == 0 ? qy : qx;
    const float hv = f == 2 ? h.y : h.z, qv = f == 2 ? qy : qz;
    const float u = carved ? qu - hu : hu + qu;
    const float v = carved ? qv - hv : hv + qv;
    sample.tex_u = wrap_256(u * box.tex_u_scale[f], fine);
    sample.tex_v = wrap_256(v * box.tex_v_scale[f], fine);
}

template <bool fine>
void composite_coordinates(const SceneObject& object, Vector3 m, GridSample& sample, Vector3 q) {
    const int32_t part = sample.composite_part;
    const SceneObject& p = part == 0 ? object : *object.sub_object;
    switch (object.part_types[part]) {
    case OBJECT_SPHERE: {
        const SphereAngles a = sphere_angles(m);
        sample.tex_u = wrap_256(a.u, fine);
        sample.tex_v = wrap_256(a.v, fine);
        break;
    }
    case OBJECT_BOX:
        box_coordinates<fine>(p, sample.box_face, q.x, q.y, q.z, part == 1, sample);
        break;
    case OBJECT_CYLINDER:
        sample.tex_u = wrap_256(cylinder_u(m), fine);
        sample.tex_v = wrap_256((q.y - p.position.y) * p.tex_v_scale[0], fine);
        break;
    default:
        break;
    }
}

}  // namespace

Vector3 mapping_vector(const SceneObject& object, const HitRecord& hit, GridSample& sample,
                       Vector3 q) {
    // Boxes and planes, most hits in the box scenes, have no mapping vector.
    const Vector3 none = {0.0f, 0.0f, 0.0f};
    if (object.type == OBJECT_BOX || object.type == OBJECT_PLANE) return none;
    switch (object.type) {
    case OBJECT_SPHERE:
        return vec_scale({-q.x, -q.y, -q.z}, object.inv_radius);
    case OBJECT_CYLINDER:
        return {q.x * object.inv_radius, 0.0f, q.z * object.inv_radius};
    case OBJECT_COMPOSITE: {
        const int32_t part = hit.composite_part;
        sample.composite_part = part;
        const SceneObject& p = part == 0 ? object : *object.sub_object;
        switch (object.part_types[part]) {
        case OBJECT_SPHERE:
            return vec_scale({-q.x, -q.y, -q.z}, p.inv_radius);
        case OBJECT_BOX:
            sample.box_face = hit.part_face;
            return none;
        case OBJECT_CYLINDER:
            return vec_normalised({q.x, 0.0f, q.z});
        default:
            return none;
        }
    }
    default:
        return none;
    }
}

namespace {

// The shapes other than plain boxes, out of line. No measured gain holds it
// there: inlined, 60 renders of slots 7, 2 and 5 took 1.1 M, 0.8 M and 6.0 M
// fewer instructions (0.1 to 0.5 %; callgrind, release build, --scene SLOT
// --frames 60); a timing would have to decide.
template <bool fine>
[[gnu::noinline]] void other_coordinates(const SceneObject& object, Vector3 m,
                                          GridSample& sample, const Vector3& hit_point) {
    const Vector3 q = hit_point;
    switch (object.type) {
    case OBJECT_SPHERE: {
        const SphereAngles a = sphere_angles(m);
        sample.tex_u = wrap_255(a.u, fine);
        sample.tex_v = wrap_255(a.v, fine);
        break;
    }
    case OBJECT_CYLINDER:
        sample.tex_u = wrap_256(cylinder_u(m), fine);
        sample.tex_v = wrap_256((q.y - object.position.y - object.extent_max.z) *
                                    object.tex_v_scale[0],
                                fine);
        break;
    case OBJECT_PLANE:
        sample.tex_u = wrap_255((q.x - object.extent_min.x) * object.tex_u_scale[0], fine);
        sample.tex_v = wrap_255((q.z - object.extent_min.z) * object.tex_v_scale[0], fine);
        break;
    case OBJECT_COMPOSITE:
        composite_coordinates<fine>(object, m, sample, q);
        break;
    default:
        break;
    }
}

}  // namespace

namespace {

template <bool fine>
void map_texture_as(const SceneObject& object, Vector3 mapping, GridSample& sample,
                    const Vector3& hit_point, HitRecord& hit) {
    for (int k = 0; k < 3; ++k) {
        hit.surface_colour[k] = object.colour[k];
        hit.lit[k] = 0.0f;
    }
    if (!object.has_texture) {
        sample.textured = 0;
        return;
    }
    sample.textured = 1;
    if (object.type == OBJECT_BOX)
        box_coordinates<fine>(object, sample.box_face, hit_point.x, hit_point.y, hit_point.z,
                              false, sample);
    else
        other_coordinates<fine>(object, mapping, sample, hit_point);
}

}  // namespace

void map_texture(const SceneObject& object, Vector3 mapping, GridSample& sample,
                 const Vector3& hit_point, HitRecord& hit) {
    map_texture_as<false>(object, mapping, sample, hit_point, hit);
}

void map_texture_fine(const SceneObject& object, Vector3 mapping, GridSample& sample,
                      const Vector3& hit_point, HitRecord& hit) {
    map_texture_as<true>(object, mapping, sample, hit_point, hit);
}
