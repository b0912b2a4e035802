// What the ray tracer's own files share: float vector arithmetic in a fixed
// order of operations, the transcendental functions and integer conversions of
// the tracer (with their exact shortcuts), the camera rotation, and the
// per-shape intersection tests behind the dispatchers (shape_tests.h, spans).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "raytracer/raytracer.h"
#include "raytracer/shape_tests.h"

// Every operation below is one float operation per component, evaluated left
// to right, so that frames are identical on every build (no contraction, no
// reassociation).
inline Vector3 vec_sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 vec_add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 vec_scale(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 vec_div(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline float vec_dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// a + t * d: a point along a ray.
inline Vector3 vec_along(Vector3 a, float t, Vector3 d) {
    return {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
}
// v divided by its length.
inline Vector3 vec_normalised(Vector3 v) { return vec_div(v, std::sqrt(vec_dot(v, v))); }

// The C library's double functions on a float argument, the result stored as a
// float: a correctly rounded double result rounds to the same float on every
// platform, which the float variants of the libraries do not promise.
inline float sin_f(float a) { return float(std::sin(double(a))); }
inline float cos_f(float a) { return float(std::cos(double(a))); }
inline float acos_f(float a) { return float(std::acos(double(a))); }
inline float pow_f(float a, float e) { return float(std::pow(double(a), double(e))); }

// pow_f(s, 16) for s >= 0 without the library's general power in most cases.
// The exact s^16 is at most 7 double rounding errors (14 units in the last
// place) from the squares below: s^2 is exact in a double and each further
// square rounds once. The float that pow_f returns is the nearest float to a
// double within a unit in the last place of s^16, so the two agree unless s^16
// lies close to the midpoint between two floats, or outside the range of
// normal floats; those rare cases ask the library.
inline float power_16(float s) {
    const double s2 = double(s) * double(s);
    const double s4 = s2 * s2;
    const double s8 = s4 * s4;
    const double p = s8 * s8;
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    const uint64_t exponent = bits >> 52;                 // p >= 0: no sign bit
    const uint64_t below_float = bits & ((1ull << 29) - 1);   // the bits a float drops
    const uint64_t MIDPOINT = 1ull << 28, MARGIN = 1ull << 10;
    const bool normal_float = exponent >= 1023 - 126 && exponent <= 1023 + 127;
    if (normal_float && below_float - (MIDPOINT - MARGIN) > 2 * MARGIN) return float(p);
    return pow_f(s, 16.0f);
}

// round_to_u32 beyond 2^22 in magnitude, out of line and cold: inlined, 60
// renders of slots 7, 2 and 5 took 0.7 M, 0.4 M and 1.0 M more instructions
// (under 0.1 %; callgrind, release build, --scene SLOT --frames 60).
[[gnu::cold, gnu::noinline]] inline uint32_t round_large_to_u32(float x) {
    if (!(std::fabs(x) < 9.0e18f)) return 0;
    return uint32_t(uint64_t(int64_t(std::nearbyint(x))));
}
// Round to nearest, halves to even, as a wrapping 32-bit integer. Not a number
// (and, for want of anything better, an infinity) gives 0. Below 2^22 in
// magnitude, adding and subtracting 1.5 * 2^23 rounds to an integer in the
// default rounding mode exactly as nearbyint does, without the library call.
inline uint32_t round_to_u32(float x) {
    constexpr float ROUNDER = 12582912.0f;   // 1.5 * 2^23
    if (std::fabs(x) < 4194304.0f) return uint32_t(int32_t((x + ROUNDER) - ROUNDER));
    return round_large_to_u32(x);
}
// Rounded, then the low 8 bits (-1 gives 255).
inline int32_t low_8_bits(float x) { return int32_t(round_to_u32(x) & 0xFFu); }
// Rounded, read as unsigned 32 bits, reduced modulo 255 (255 gives 0, 256 gives 1).
inline int32_t modulo_255(float x) { return int32_t(round_to_u32(x) % 255u); }

// rotate_by_camera, inline for the renderer's loops: about x by angles[0],
// then y, then z, with the camera's cached sines and cosines.
inline Vector3 camera_rotation(const Camera& camera, Vector3 d) {
    const float sa = camera.sin_angles[0], ca = camera.cos_angles[0];
    const float sb = camera.sin_angles[1], cb = camera.cos_angles[1];
    const float sc = camera.sin_angles[2], cc = camera.cos_angles[2];
    const float y1 = d.y * ca - d.z * sa;
    const float z1 = d.y * sa + d.z * ca;
    const float x2 = d.x * cb + z1 * sb;
    const float z2 = z1 * cb - d.x * sb;
    const float x3 = x2 * cc - y1 * sc;
    const float y3 = x2 * sc + y1 * cc;
    return {x3, y3, z2};
}

// shadow_test without the darkening: true when the light is blocked, with the
// sample's shadow code set (the caller darkens its lit sums).
bool shadow_blocked(TracerContext& context, const Scene& scene, const SceneLight& light,
                    const HitPoint& hit_point, const HitRecord& hit, GridSample& sample,
                    int32_t light_index);

// trace_sample through the lighting steps of the public interface
// (light_direction, add_diffuse, shadow_test, add_specular) on the hit
// record's sums: the plain form of the steps that trace_sample runs inline.
// The two leave the same sample and context, bit for bit.
void trace_sample_plain(TracerContext& context, const Scene& scene, Vector3 direction,
                        GridSample& sample);

// The first half of render_scene: tracks, prepare_frame and the 40x30 grid.
void trace_scene_grid(TracerContext& context, Scene& scene, int32_t time);
// The block pass of render_scene over the 39x29 blocks of a traced grid (a
// block whose four corners miss is skipped); returns the samples traced. An
// edge sample that the block below or to the right traces again is taken
// from the first trace when that is the same trace (render_block.cpp).
uint32_t render_grid_blocks(TracerContext& context, uint32_t* frame, Scene& scene);
// The same pass tracing every edge sample again: the plain form that the
// reuse must equal (frame, count, context).
uint32_t render_grid_blocks_plain(TracerContext& context, uint32_t* frame, Scene& scene);

// The tile of a frame above 320x240 whose top-left pixel is (x0, y0), scale
// = width / 320 (render_sized.cpp): its grid of samples from the tile's top
// left to one past its bottom right, then its blocks, with a fresh context.
// Pixels whose samples miss keep their contents. Returns the samples traced.
uint32_t render_tile(const Scene& scene, const RenderTarget& target, float scale, int32_t x0,
                     int32_t y0);

// Sines and cosines of three angles.
inline void angle_caches(const float angles[3], float sines[3], float cosines[3]) {
    for (int k = 0; k < 3; ++k) {
        sines[k] = sin_f(angles[k]);
        cosines[k] = cos_f(angles[k]);
    }
}

// Span tests of composite parts. O and D are the ray in object space (D a
// unit vector); they write (first, second) into `span`, where first is the
// visible surface. The single-distance tests are in shape_tests.h.
void sphere_span(Vector3 O, Vector3 D, const SceneObject& object, float span[2]);
// Also writes the face axes of both ends to `axes` (both 0 after a miss).
void box_span(Vector3 O, Vector3 D, const SceneObject& object, float span[2], int32_t axes[2]);
void cylinder_span(Vector3 O, Vector3 D, const SceneObject& object, float span[2]);

// The composite test on the world ray O, D: the hit with the ray in the space
// of the chosen part.
ShapeHit composite_ray(Vector3 O, Vector3 D, const SceneObject& object);

// The composite test on the ray already carried into both parts' spaces (part
// 0: the object, part 1: its sub_object).
struct CompositeRay {
    Vector3 origin_a, direction_a;
    Vector3 origin_b, direction_b;
};
ShapeHit composite_of_parts(const CompositeRay& parts, const SceneObject& object);
