// Filling the box table from the scene's boxes, group by group in the order
// the groups were opened, each group's boxes in index order.
#include "raytracer/box_table.h"

#include <cmath>
#include <initializer_list>

namespace {

void clear_slot(BoxTable& table, int slot) {
    table.object[slot] = NO_BOX_OBJECT;
    for (int k = 0; k < 6; ++k) table.slab_offsets[k][slot] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        table.half_size[k][slot] = 0.0f;
        table.position[k][slot] = 0.0f;
    }
}

void fill_slot(BoxTable& table, int slot, int index, const SceneObject& box) {
    table.object[slot] = uint8_t(index);
    table.slot_of_object[index] = uint8_t(slot);
    for (int k = 0; k < 6; ++k) table.slab_offsets[k][slot] = box.camera_slab_offsets[k];
    const float half[3] = {box.half_size.x, box.half_size.y, box.half_size.z};
    const float position[3] = {box.position.x, box.position.y, box.position.z};
    for (int k = 0; k < 3; ++k) {
        table.half_size[k][slot] = half[k];
        table.position[k][slot] = position[k];
    }
}

// How far the tests' roundings can take a blocking hit away from the object
// and from the exact segment between the shadow ray's point and the light, for
// coordinates below BOUND_REACH + 1 times the scale s of the scene (its largest
// light coordinate or object coordinate plus size): every test computes a
// handful of float operations on values of at most that size, each off by at
// most 2^-24 of it, so the hit lies within some 2^-19 s of both. The bounds
// allow s * 2^-12 for it, and 2^-12 of the ratios' size for the roundings of
// the ray's ratios, over a hundred times more.
constexpr double BOUND_SLACK = 1.0 / 4096.0;
constexpr double BOUND_REACH = 4.0;

// An axis-aligned box holding every point that the object's shadow test can
// report, before the slack; false for shapes without one. A turned box's
// corners lie within |half_size| of its position; an unturned one's are its
// own (to_object_space of the identity changes at most the sign of a zero). A
// sphere test's c - b^2 loses up to some 2^-16 s^2 to cancellation for rays
// that graze the sphere, so its extent is widened by s / 32 (zero `scale`: the
// sphere itself).
bool reported_extent(const SceneObject& object, bool identity, double scale, double lo[3],
                     double hi[3]) {
    double half[3];
    if (object.type == OBJECT_BOX) {
        const double h[3] = {std::fabs(double(object.half_size.x)),
                             std::fabs(double(object.half_size.y)),
                             std::fabs(double(object.half_size.z))};
        const double r = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        for (int k = 0; k < 3; ++k) half[k] = identity ? h[k] : r;
    } else if (object.type == OBJECT_SPHERE) {
        const double r = std::sqrt(double(object.radius_sq) + scale * scale / 1024.0);
        for (int k = 0; k < 3; ++k) half[k] = r;
    } else {
        return false;
    }
    const double p[3] = {object.position.x, object.position.y, object.position.z};
    for (int k = 0; k < 3; ++k) {
        lo[k] = p[k] - half[k];
        hi[k] = p[k] + half[k];
    }
    return true;
}

double component(Vector3 v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// Whether the extent lies on `side` of the light along axis a by `gap`.
bool beside(const double lo[3], const double hi[3], double light, int a, double side,
            double gap) {
    return side < 0.0 ? hi[a] <= light - gap : lo[a] >= light + gap;
}

void empty_lane(ShadowBounds& bounds, int j, int i) {
    for (int k = 0; k < 2; ++k) {
        bounds.ratio_min[j][k][i] = INFINITY;
        bounds.ratio_max[j][k][i] = -INFINITY;
    }
    bounds.min_distance[j][i] = INFINITY;
}

// The rectangle of (p_b - l_b) / (p_a - l_a), (p_c - l_c) / (p_a - l_a) over
// the extent (a central projection from the light onto a plane across a: the
// extent's image is the hull of its corners' images), and the extent's
// distance from the light; false when a value is not finite.
bool bound_lane(ShadowBounds& bounds, int j, int i, const double lo[3], const double hi[3],
                const double l[3], int a, const int other[2]) {
    double ratio_lo[2] = {INFINITY, INFINITY}, ratio_hi[2] = {-INFINITY, -INFINITY};
    for (int corner = 0; corner < 8; ++corner) {
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = corner >> k & 1 ? hi[k] : lo[k];
        for (int n = 0; n < 2; ++n) {
            const double ratio = (p[other[n]] - l[other[n]]) / (p[a] - l[a]);
            ratio_lo[n] = std::fmin(ratio_lo[n], ratio);
            ratio_hi[n] = std::fmax(ratio_hi[n], ratio);
        }
    }
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double outside = std::fmax(0.0, std::fmax(lo[k] - l[k], l[k] - hi[k]));
        d2 += outside * outside;
    }
    const double distance = std::sqrt(d2) * (1.0 - BOUND_SLACK);
    for (int n = 0; n < 2; ++n) {
        const double margin =
            BOUND_SLACK * (1.0 + std::fmax(std::fabs(ratio_lo[n]), std::fabs(ratio_hi[n])));
        const double ends[2] = {ratio_lo[n] - margin, ratio_hi[n] + margin};
        if (!std::isfinite(ends[0]) || !std::isfinite(ends[1])) return false;
        bounds.ratio_min[j][n][i] = float(ends[0]);
        bounds.ratio_max[j][n][i] = float(ends[1]);
    }
    if (!std::isfinite(distance)) return false;
    bounds.min_distance[j][i] = float(distance);
    return true;
}

void fill_shadow_bounds(const Scene& scene, ShadowBounds& bounds) {
    const RotationGroups& groups = scene.rotation_groups;
    const int lights = scene.light_count < SHADOW_BOUND_LIGHTS ? scene.light_count
                                                                : SHADOW_BOUND_LIGHTS;
    double scale = 0.0;
    for (int j = 0; j < lights; ++j)
        for (int k = 0; k < 3; ++k)
            scale = std::fmax(scale, std::fabs(component(scene.lights[j]->position, k)));
    double lo[MAX_SCENE_OBJECTS][3], hi[MAX_SCENE_OBJECTS][3];
    bool extent[MAX_SCENE_OBJECTS];
    for (int i = 0; i < scene.object_count; ++i) {
        const SceneObject& object = *scene.objects[i];
        const bool identity = groups.identity[groups.of_object[i]] != 0;
        if (!reported_extent(object, identity, 0.0, lo[i], hi[i])) continue;
        for (int k = 0; k < 3; ++k)
            scale = std::fmax(scale, std::fmax(std::fabs(lo[i][k]), std::fabs(hi[i][k])));
    }
    bounds.light_count = std::isfinite(scale) ? uint8_t(lights) : 0;
    bounds.reach = float(BOUND_REACH * scale);
    const double slack = scale * BOUND_SLACK;
    for (int i = 0; i < scene.object_count; ++i) {
        const SceneObject& object = *scene.objects[i];
        const bool identity = groups.identity[groups.of_object[i]] != 0;
        extent[i] = reported_extent(object, identity, scale, lo[i], hi[i]);
        for (int k = 0; extent[i] && k < 3; ++k) {
            lo[i][k] -= slack;
            hi[i][k] += slack;
        }
    }
    const double gap = 4.0 * slack;
    for (int j = 0; j < bounds.light_count; ++j) {
        const Vector3 light = scene.lights[j]->position;
        const double l[3] = {light.x, light.y, light.z};
        bounds.light[j] = light;
        // The axis and side that bound the most shadow casters, y first.
        int best = -1, best_axis = 1;
        double best_side = -1.0;
        for (int a : {1, 0, 2}) {
            for (double side : {-1.0, 1.0}) {
                int bounded = 0;
                for (int i = 0; i < scene.object_count; ++i)
                    bounded += extent[i] && scene.objects[i]->casts_shadow &&
                               beside(lo[i], hi[i], l[a], a, side, gap);
                if (bounded > best) {
                    best = bounded;
                    best_axis = a;
                    best_side = side;
                }
            }
        }
        const int a = best_axis;
        const int other[2] = {a == 0 ? 1 : 0, a == 2 ? 1 : 2};
        bounds.axis[j] = uint8_t(a);
        bounds.side[j] = float(best_side);
        bounds.unbounded[j] = 0;
        for (int i = 0; i < MAX_SCENE_OBJECTS; ++i) {
            empty_lane(bounds, j, i);
            if (i >= scene.object_count) continue;
            if (!extent[i] || !beside(lo[i], hi[i], l[a], a, best_side, gap) ||
                !bound_lane(bounds, j, i, lo[i], hi[i], l, a, other)) {
                empty_lane(bounds, j, i);
                bounds.unbounded[j] |= uint64_t(1) << i;
            }
        }
    }
}

}  // namespace

void fill_box_table(Scene& scene) {
    BoxTable& table = scene.box_table;
    const RotationGroups& groups = scene.rotation_groups;
    table.run_count = 0;
    table.box_casters = 0;
    table.other_casters = 0;
    table.other_objects = 0;
    for (int i = 0; i < scene.object_count; ++i) {
        const SceneObject& object = *scene.objects[i];
        if (object.type != OBJECT_BOX) table.other_objects |= uint64_t(1) << i;
        if (!object.casts_shadow) continue;
        if (object.type == OBJECT_BOX)
            table.box_casters |= uint64_t(1) << i;
        else
            table.other_casters |= uint64_t(1) << i;
    }
    for (int i = 0; i < scene.object_count; ++i) table.slot_of_object[i] = NO_BOX_SLOT;
    int slot = 0;
    for (int g = 0; g < groups.count; ++g) {
        if (!groups.has_box[g]) continue;
        BoxRun& run = table.runs[table.run_count++];
        run.group = uint8_t(g);
        run.start = uint16_t(slot);
        for (int i = 0; i < scene.object_count; ++i) {
            const SceneObject& object = *scene.objects[i];
            if (object.type == OBJECT_BOX && groups.of_object[i] == g)
                fill_slot(table, slot++, i, object);
        }
        while (slot % BOX_LANES != 0) clear_slot(table, slot++);
        run.end = uint16_t(slot);
    }
    for (int step = 0; step < slot / BOX_LANES; ++step) {
        for (int lanes = 0; lanes < 1 << BOX_LANES; ++lanes) {
            uint64_t objects = 0;
            for (int lane = 0; lane < BOX_LANES; ++lane) {
                const uint8_t object = table.object[step * BOX_LANES + lane];
                if ((lanes >> lane & 1) && object != NO_BOX_OBJECT)
                    objects |= uint64_t(1) << object;
            }
            table.step_objects[step][lanes] = objects;
        }
    }
    fill_shadow_bounds(scene, table.shadow_bounds);
}
