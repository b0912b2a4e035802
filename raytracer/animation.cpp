// Keyframe tracks: Hermite positions and smoothstep angles over the segment
// that contains the scene time. Times are unsigned 32-bit milliseconds; the
// segment parameter is the quotient of two unsigned differences taken as floats.
#include "raytracer/internal.h"

namespace {

// The first i with keys[i].time <= time < keys[i+1].time; key_count - 1 when
// none matches (and, in 8 bits, 255 for an empty track).
template <typename Track>
uint8_t find_segment(const Track& track, uint32_t time) {
    // For four keys this is 3, the index of the final key, which starts no segment. Callers
    // therefore read it as "no segment here".
    const uint8_t last = uint8_t(track.key_count - 1);
    if (track.key_count <= 1) return last;
    // Stopping before the final key keeps keys[i + 1] in range. A time equal to a key's time
    // belongs to the segment that starts there, and two keys with the same time never match.
    for (uint8_t i = 0; i < last; ++i)
        if (track.keys[i].time <= time && time < track.keys[i + 1].time) return i;
    return last;
}

// Needs a segment that find_segment matched, so the length is not zero and the quotient runs from
// 0 to 1. Keys at 1000 and 3000 with time 1500 give 500 / 2000 = 0.25.
template <typename Track>
float segment_parameter(const Track& track, uint8_t i, uint32_t time) {
    const uint32_t into = time - track.keys[i].time;
    const uint32_t length = track.keys[i + 1].time - track.keys[i].time;
    return float(into) / float(length);
}

// At s = 0 the weights leave p0 and at s = 1 they leave p1, so neighbouring segments join at their
// shared key. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125. Tangents are slopes per whole
// segment, not per millisecond.
float hermite(float s, float p0, float t0, float p1, float t1) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * p0 + h10 * t0 + h01 * p1 + h11 * t1;
}

// Writes the position when the time falls inside a segment of the track.
void apply_position_track(const PositionTrack& track, uint32_t time, Vector3& target) {
    if (track.key_count == 0) return;
    const uint8_t i = find_position_segment(track, time);
    // Before the first key, from the last key's time on, or with a single key, the target keeps
    // its current value.
    if (i == uint8_t(track.key_count - 1)) return;
    hermite_position(target, track, i, time);
}

// Returns whether the angles were written, so that a caller can skip refreshing sines and cosines.
bool apply_rotation_track(const RotationTrack& track, uint32_t time, float angles[3]) {
    if (track.key_count == 0) return false;
    const uint8_t i = find_rotation_segment(track, time);
    if (i == uint8_t(track.key_count - 1)) return false;
    smooth_angles(angles, track, i, time);
    return true;
}

}  // namespace

uint8_t find_position_segment(const PositionTrack& track, uint32_t time) {
    return find_segment(track, time);
}

uint8_t find_rotation_segment(const RotationTrack& track, uint32_t time) {
    return find_segment(track, time);
}

void hermite_position(Vector3& target, const PositionTrack& track, uint8_t segment,
                      uint32_t time) {
    const float s = segment_parameter(track, segment, time);
    const PositionKey& a = track.keys[segment];
    const PositionKey& b = track.keys[segment + 1];
    target.x = hermite(s, a.position.x, a.tangent.x, b.position.x, b.tangent.x);
    target.y = hermite(s, a.position.y, a.tangent.y, b.position.y, b.tangent.y);
    target.z = hermite(s, a.position.z, a.tangent.z, b.position.z, b.tangent.z);
}

// The two weights add up to 1 and are flat at both keys; s = 0.25 gives w = 0.15625. Angles blend
// as plain numbers, with no wrapping to the shorter turn.
void smooth_angles(float target[3], const RotationTrack& track, uint8_t segment, uint32_t time) {
    const float s = segment_parameter(track, segment, time);
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float w = 3.0f * s2 - 2.0f * s3;
    const float w0 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const RotationKey& a = track.keys[segment];
    const RotationKey& b = track.keys[segment + 1];
    for (int k = 0; k < 3; ++k) target[k] = w0 * a.angles[k] + w * b.angles[k];
}

void animate_objects(Scene& scene, uint32_t time) {
    for (int i = 0; i < scene.object_count; ++i) {
        SceneObject& o = *scene.objects[i];
        apply_position_track(*scene.object_position_tracks[i], time, o.position);
        if (apply_rotation_track(*scene.object_rotation_tracks[i], time, o.angles))
            angle_caches(o.angles, o.sin_angles, o.cos_angles);
    }
}

void animate_camera(Scene& scene, uint32_t time) {
    Camera& camera = *scene.camera;
    apply_position_track(*scene.camera_position_track, time, camera.position);
    // The result can be ignored because the caches below are recomputed either way.
    apply_rotation_track(*scene.camera_rotation_track, time, camera.angles);
    // Always refreshed, so that values the timeline wrote directly take effect.
    scene.ray_origin = camera.position;
    angle_caches(camera.angles, camera.sin_angles, camera.cos_angles);
}

// Sets only inner keys; the first and last keep their stored tangents. Only positions are read, so
// the order of keys does not matter.
void compute_track_tangents(PositionTrack& track) {
    if (track.key_count < 3) return;
    for (int i = 1; i + 1 < track.key_count; ++i) {
        PositionKey& k = track.keys[i];
        const Vector3 prev = track.keys[i - 1].position;
        const Vector3 next = track.keys[i + 1].position;
        const float a = 1.0f - k.tension;
        // With tension and bias 0 both factors are 0.5: positions 0, 2, 6 give 0.5 * 2 + 0.5 * 4 =
        // 3. Tension 1 makes the tangent zero, and bias 1 uses only the incoming difference.
        const float c_in = a * (1.0f + k.bias) * 0.5f;
        const float c_out = a * (1.0f - k.bias) * 0.5f;
        k.tangent.x = c_in * (k.position.x - prev.x) + c_out * (next.x - k.position.x);
        k.tangent.y = c_in * (k.position.y - prev.y) + c_out * (next.y - k.position.y);
        k.tangent.z = c_in * (k.position.z - prev.z) + c_out * (next.z - k.position.z);
    }
}
