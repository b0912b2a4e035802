// Keyframe tracks: the segment rules, Hermite positions, smoothstep angles,
// tangents, and what the object and camera steps write.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/memory.h"
#include "raytracer/raytracer.h"

namespace {

// Owns the keys of a position track built from (time, position) pairs.
struct PositionTrackFixture {
    std::vector<PositionKey> keys;
    // Points into keys and owns nothing. Tests copy this track into a scene, so the fixture has to
    // outlive its use there.
    PositionTrack track{};

    PositionTrackFixture(std::initializer_list<std::pair<uint32_t, Vector3>> list) {
        for (const auto& k : list) {
            PositionKey key{};
            key.time = k.first;
            key.position = k.second;
            keys.push_back(key);
        }
        // Taken after the last push_back, since growing the vector would move the keys. An empty
        // list gives a null pointer with count 0.
        track.keys = keys.empty() ? nullptr : keys.data();
        track.key_count = uint8_t(keys.size());
    }
};

// The same ownership as the position fixture; x, y and z of each pair become angles 0, 1 and 2.
struct RotationTrackFixture {
    std::vector<RotationKey> keys;
    RotationTrack track{};

    RotationTrackFixture(std::initializer_list<std::pair<uint32_t, Vector3>> list) {
        for (const auto& k : list) {
            RotationKey key{};
            key.time = k.first;
            key.angles[0] = k.second.x;
            key.angles[1] = k.second.y;
            key.angles[2] = k.second.z;
            keys.push_back(key);
        }
        track.keys = keys.empty() ? nullptr : keys.data();
        track.key_count = uint8_t(keys.size());
    }
};

TEST(SegmentSearch, FirstSegmentContainingTheTime) {
    struct Case {
        const char* name;
        std::vector<uint32_t> times;
        uint32_t time;
        uint8_t expected;
    };
    // Segment i holds a time from key i up to, but not including, key i + 1. The answer key_count
    // - 1 means no segment: 2 for three keys, 0 for a single key, and 255 for none, where the
    // 8-bit count wraps. With keys 13500, 13375, 16500 no time can be at least 13500 and below
    // 13375, so 13400 falls to segment 1.
    const Case cases[] = {
        {"before the first key", {1000, 2000, 4000}, 999, 2},
        {"at the first key", {1000, 2000, 4000}, 1000, 0},
        {"inside the first segment", {1000, 2000, 4000}, 1999, 0},
        {"at an inner key", {1000, 2000, 4000}, 2000, 1},
        {"just before the last key", {1000, 2000, 4000}, 3999, 1},
        {"at the last key", {1000, 2000, 4000}, 4000, 2},
        {"after the last key", {1000, 2000, 4000}, 0xFFFFFFFFu, 2},
        {"single key", {1000}, 1000, 0},
        {"no keys", {}, 1000, 255},
        {"keys out of order: the first segment is never chosen", {13500, 13375, 16500}, 13400,
         1},
        {"keys out of order, after the first key", {13500, 13375, 16500}, 13600, 1},
        {"keys out of order, before both", {13500, 13375, 16500}, 13000, 2},
    };
    for (const Case& c : cases) {
        std::vector<PositionKey> pk(c.times.size());
        std::vector<RotationKey> rk(c.times.size());
        // Both tracks get the same times, because the two searches must follow the same rules.
        for (size_t i = 0; i < c.times.size(); ++i) pk[i].time = rk[i].time = c.times[i];
        const PositionTrack p{pk.data(), uint8_t(pk.size())};
        const RotationTrack r{rk.data(), uint8_t(rk.size())};
        EXPECT_EQ(find_position_segment(p, c.time), c.expected) << c.name;
        EXPECT_EQ(find_rotation_segment(r, c.time), c.expected) << c.name;
    }
}

TEST(HermitePosition, KeysMidpointAndTangents) {
    PositionTrackFixture f({{0, {0, 0, 0}}, {10000, {10, -20, 40}}});
    Vector3 p{};
    hermite_position(p, f.track, 0, 0);   // s = 0 gives key 0 exactly
    EXPECT_EQ(p.x, 0.0f);
    hermite_position(p, f.track, 0, 5000);   // zero tangents: the midpoint
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, -10.0f);
    EXPECT_EQ(p.z, 20.0f);
    // Here s = 0.01 and the weight 3s² - 2s³ is 0.000298, so x is about 0.003; a straight line
    // would give 0.1.
    hermite_position(p, f.track, 0, 100);   // eases in: far less than 1 % of the way
    EXPECT_LT(p.x, 0.01f);
    EXPECT_GT(p.x, 0.0f);
    // Tangents count per unit of s: h10(0.5) = 0.125, h11(0.5) = -0.125.
    f.keys[0].tangent = {8, 0, 0};
    f.keys[1].tangent = {0, 16, 0};
    hermite_position(p, f.track, 0, 5000);
    // The midpoint 5 plus 0.125 * 8 gives 6; in y, -10 minus 0.125 * 16 gives -12.
    EXPECT_EQ(p.x, 6.0f);
    EXPECT_EQ(p.y, -12.0f);
}

TEST(SmoothAngles, PlainSmoothstepBlend) {
    RotationTrackFixture f({{1000, {0, 6, -1}}, {3000, {2, 0, 1}}});
    float a[3];
    smooth_angles(a, f.track, 0, 2000);
    // The mean at s = 0.5, blended as plain numbers (no wrap to the short way).
    EXPECT_EQ(a[0], 1.0f);
    // Going the short way round from 6 to 0 would pass near 6.14 instead of 3.
    EXPECT_EQ(a[1], 3.0f);
    EXPECT_EQ(a[2], 0.0f);
    smooth_angles(a, f.track, 0, 1000);
    EXPECT_EQ(a[1], 6.0f);
    // The weight is 3 * 0.0625 - 2 * 0.015625 = 0.15625, and a[0] goes from 0 to 2, which gives
    // 0.3125.
    smooth_angles(a, f.track, 0, 1500);   // s = 0.25: w = 0.15625
    EXPECT_FLOAT_EQ(a[0], 0.3125f);
}

TEST(AnimateObjects, WritesOnlyInsideASegment) {
    struct Case {
        const char* name;
        uint32_t time;
        Vector3 expected;
    };
    // Differs from every position on the track, so an object left alone can be told from one that
    // was written.
    const Vector3 start = {-40, 1, 20};
    // The last key's own position is not written: at 3000 the search already answers "no segment",
    // and the object keeps what it had. In a running animation that is the value of the last step
    // before the key.
    const Case cases[] = {
        {"before the first key", 500, start},
        {"at the first key", 1000, {0, 0, 0}},
        {"halfway", 2000, {5, 0, 0}},
        {"at the last key", 3000, start},
        {"after the last key", 9000, start},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so that a position written by one cannot pass for the result
        // of the next.
        Scene scene{};
        scene.object_count = 1;
        scene.light_count = 0;
        allocate_scene_records(scene);
        SceneObject& o = *scene.objects[0];
        o.position = start;
        PositionTrackFixture f({{1000, {0, 0, 0}}, {3000, {10, 0, 0}}});
        *scene.object_position_tracks[0] = f.track;
        animate_objects(scene, c.time);
        EXPECT_EQ(o.position.x, c.expected.x) << c.name;
        EXPECT_EQ(o.position.y, c.expected.y) << c.name;
        EXPECT_EQ(o.position.z, c.expected.z) << c.name;
        *scene.object_position_tracks[0] = PositionTrack{};
        // The track was emptied just above because its keys belong to the fixture's vector and
        // must not be left in the scene when its contents are freed.
        free_scene_contents(scene);
    }
}

TEST(AnimateObjects, SingleKeyNeverMoves) {
    Scene scene{};
    scene.object_count = 1;
    allocate_scene_records(scene);
    scene.objects[0]->position = {1, 2, 3};
    // One key makes no segment: the search answers 0, which is also key_count - 1, so the 9s must
    // not show up at any time.
    PositionTrackFixture f({{0, {9, 9, 9}}});
    *scene.object_position_tracks[0] = f.track;
    for (uint32_t t : {0u, 1u, 100000u}) {
        animate_objects(scene, t);
        EXPECT_EQ(scene.objects[0]->position.x, 1.0f);
    }
    *scene.object_position_tracks[0] = PositionTrack{};
    free_scene_contents(scene);
}

TEST(AnimateObjects, RotationRefreshesCachesButNotTheSubObject) {
    Scene scene{};
    scene.object_count = 1;
    allocate_scene_records(scene);
    SceneObject& o = *scene.objects[0];
    // Lives on the stack and starts at zero, so any angle or sine passed down from the composite
    // would be seen.
    SceneObject sub{};
    o.type = OBJECT_COMPOSITE;
    o.sub_object = &sub;
    RotationTrackFixture f({{0, {0, 0, 0}}, {1000, {1, 2, 3}}});
    *scene.object_rotation_tracks[0] = f.track;
    // Halfway the weight is 0.5, so the angles become 0.5, 1 and 1.5, and the cached sines and
    // cosines must match them after the same call.
    animate_objects(scene, 500);
    EXPECT_EQ(o.angles[2], 1.5f);
    EXPECT_FLOAT_EQ(o.sin_angles[2], std::sin(1.5f));
    EXPECT_FLOAT_EQ(o.cos_angles[0], std::cos(0.5f));
    EXPECT_EQ(sub.angles[2], 0.0f);
    EXPECT_EQ(sub.sin_angles[2], 0.0f);
    // Unhooked before the scene is freed, as the sub-object is a local variable and not the
    // scene's to release.
    o.sub_object = nullptr;
    o.type = 0;
    *scene.object_rotation_tracks[0] = RotationTrack{};
    free_scene_contents(scene);
}

TEST(AnimateCamera, CopiesThePositionAndRefreshesTheCaches) {
    Scene scene{};
    // The object count is 0 here; the camera and its two track records are allocated all the same.
    allocate_scene_records(scene);
    // Values written directly (as the timeline does) take effect without tracks.
    scene.camera->position = {0, 0, -75};
    scene.camera->angles[2] = -0.175f;
    // Both tracks are empty, so nothing is interpolated and the time has no effect. The ray origin
    // and the caches are still refreshed from the camera's current values.
    animate_camera(scene, 1234);
    EXPECT_EQ(scene.ray_origin.z, -75.0f);
    EXPECT_FLOAT_EQ(scene.camera->sin_angles[2], std::sin(-0.175f));
    EXPECT_EQ(scene.camera->cos_angles[0], 1.0f);

    PositionTrackFixture p({{0, {0, -22, -100}}, {2500, {158, -22, 32}}});
    RotationTrackFixture r({{0, {0.2f, 0, 0}}, {2500, {0.2f, -1.570796f, 0}}});
    *scene.camera_position_track = p.track;
    *scene.camera_rotation_track = r.track;
    // Halfway through both tracks: 158 / 2 = 79 and -1.570796 / 2 = -0.785398.
    animate_camera(scene, 1250);
    EXPECT_EQ(scene.ray_origin.x, 79.0f);
    EXPECT_EQ(scene.camera->position.x, 79.0f);
    EXPECT_FLOAT_EQ(scene.camera->angles[1], -0.785398f);
    EXPECT_FLOAT_EQ(scene.camera->sin_angles[1], std::sin(-0.785398f));
    // After the last key the angles stay where they were.
    animate_camera(scene, 2600);
    // This is the angle from the call at 1250, not the last key's -1.570796, since no call fell
    // between the two.
    EXPECT_FLOAT_EQ(scene.camera->angles[1], -0.785398f);
    *scene.camera_position_track = PositionTrack{};
    *scene.camera_rotation_track = RotationTrack{};
    free_scene_contents(scene);
}

TEST(TrackTangents, InnerKeysFromTensionAndBias) {
    PositionTrackFixture f({{0, {0, -22, -100}},
                            {2500, {158, -22, 32}},
                            {5000, {0, -22, 132}},
                            {7500, {-158, -22, 32}}});
    // Marks the first key with a tangent the function would not compute, so that a write to an end
    // key shows.
    f.keys[0].tangent = {1, 2, 3};
    f.keys[2].tension = 0.5f;
    f.keys[2].bias = 0.5f;
    // An inner tangent is c_in times the step from the previous key plus c_out times the step to
    // the next. Both factors are 0.5 when tension and bias are zero, so key 1 gets the mean of
    // (158, 0, 132) and (-158, 0, 100), which is (0, 0, 116).
    compute_track_tangents(f.track);
    EXPECT_EQ(f.keys[1].tangent.x, 0.0f);
    EXPECT_EQ(f.keys[1].tangent.y, 0.0f);
    EXPECT_EQ(f.keys[1].tangent.z, 116.0f);
    // a = 0.5: c_in = 0.375, c_out = 0.125.
    EXPECT_EQ(f.keys[2].tangent.x, 0.375f * -158.0f + 0.125f * -158.0f);
    // The steps in z are 132 - 32 = 100 and 32 - 132 = -100, so this is 37.5 - 12.5 = 25.
    EXPECT_EQ(f.keys[2].tangent.z, 0.375f * 100.0f + 0.125f * -100.0f);
    // The ends keep what they had.
    EXPECT_EQ(f.keys[0].tangent.z, 3.0f);
    EXPECT_EQ(f.keys[3].tangent.x, 0.0f);

    // Two keys are both ends, so there is no inner key to compute and the preset 7s must survive.
    PositionTrackFixture two({{0, {0, 0, 0}}, {10, {5, 5, 5}}});
    two.keys[1].tangent = {7, 7, 7};
    compute_track_tangents(two.track);
    EXPECT_EQ(two.keys[0].tangent.x, 0.0f);
    EXPECT_EQ(two.keys[1].tangent.x, 7.0f);
}

}  // namespace
