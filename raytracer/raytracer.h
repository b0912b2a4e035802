// The ray tracer: scene records, keyframe animation, ray-object intersection,
// primary rays and the sample grid, shading with shadows and texture mapping.
//
// Geometry and lighting are 32-bit floats throughout; angles are radians, times
// unsigned 32-bit milliseconds. The world has +y up and the camera looks along +z
// when its angles are 0. Every record is obtained zero-filled (common/memory.h),
// so a field nobody sets is 0. Everything runs on the main thread: the shared
// scratch of tracing lives in one TracerContext that the caller owns.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "raytracer/scene_slots.h"

// ---------------------------------------------------------------------------
// Scene model

constexpr int MAX_SCENE_OBJECTS = 64;
constexpr int MAX_SCENE_LIGHTS = 64;

// Shape codes; shapes are described in object space (see to_object_space).
enum ObjectType : uint8_t {
    OBJECT_SPHERE = 1,      // sphere of `radius` around the origin
    OBJECT_BOX = 2,         // solid box -half_size .. +half_size
    OBJECT_CYLINDER = 3,    // open tube x^2 + z^2 = radius^2, y from extent_min.z to extent_max.z
    OBJECT_PLANE = 4,       // rectangle in y = 0, x and z strictly inside the extents
    OBJECT_COMPOSITE = 8,   // part 0 (the object itself) minus part 1 (its sub_object)
};

// 255 texels across a box face, a plane or a cylinder's length.
constexpr float TEXTURE_SPAN = 255.0f;

struct SceneObject {
    uint8_t type;                  // ObjectType
    Vector3 position;              // world position of the object-space origin
    float angles[3];               // about x, y, z; change through set_rotation or a track
    Vector3 normal;                // scratch: mapping vector, then world normal of the last hit
    float radius;                  // sphere, cylinder
    Vector3 extent_min;            // plane: x and z lower limits; cylinder: y lower limit in z
    Vector3 extent_max;            // the matching upper limits
    float tex_u_scale[3];          // derived: per box face axis; plane uses [0]
    float tex_v_scale[3];          // derived: per box face axis; plane and cylinder use [0]
    Vector3 half_size;             // box half extents
    float colour[3];               // red, green, blue, 0..255
    float ambient_colour[3];       // derived: colour * ambient
    float ambient;
    float diffuse;
    float specular;
    uint8_t casts_shadow;          // shadow rays test this object
    uint8_t receives_shadow;       // shadow rays are cast from hits on this object
    uint8_t has_texture;           // set by the texture binding
    const uint32_t* texture;       // borrowed: 65,536 texels 0x00RRGGBB, (u, v) at v * 256 + u
    uint8_t part_types[2];         // composite: shapes of the object and of sub_object (1, 2, 3)
    SceneObject* sub_object;       // composite only, owned
    float sin_angles[3];           // derived from angles
    float cos_angles[3];
    float inv_radius;              // derived: 1 / radius
    float radius_sq;               // derived: radius^2
    float camera_dist_sq;          // per frame: |camera_local|^2
    float camera_cylinder_term;    // per frame: 4 (camera_dist_sq - y^2 - radius_sq)
    Vector3 camera_local;          // per frame: the camera position in object space
    float camera_slab_offsets[6];  // per frame, box: (hx-Lx, -Lx-hx, hy-Ly, -Ly-hy, hz-Lz, -Lz-hz)
    uint8_t camera_inside;         // per frame, sphere: camera_dist_sq <= radius_sq
};

struct SceneLight {
    Vector3 position;              // a white point light
};

struct Camera {
    float angles[3];               // about x, y, z
    Vector3 position;
    float sin_angles[3];           // refreshed by animate_camera every frame
    float cos_angles[3];
};

struct PositionKey {
    Vector3 position;
    Vector3 tangent;               // per unit of the segment parameter, not per millisecond
    float tension;
    float bias;
    uint32_t time;
};

// keys: key_count records obtained with alloc_array<PositionKey>(key_count), or
// null when key_count is 0; likewise for RotationTrack.
struct PositionTrack {
    PositionKey* keys;
    uint8_t key_count;
};

struct RotationKey {
    float angles[3];
    uint32_t time;
};

struct RotationTrack {
    RotationKey* keys;
    uint8_t key_count;
};

struct DirectionTable;
struct SampleGrid;

// The tracer's per-frame records (after the object limit they are sized by).
#include "raytracer/frame_cache.h"

struct Scene {
    Vector3 ray_origin;            // camera position, copied by animate_camera
    Vector3 ray_direction;         // world direction of the camera ray being traced
    DirectionTable* direction_table;   // obtained and released by the driver
    SampleGrid* sample_grid;           // obtained and released by the driver
    SceneObject* objects[MAX_SCENE_OBJECTS];            // slots below object_count, owned
    PositionTrack* object_position_tracks[MAX_SCENE_OBJECTS];
    RotationTrack* object_rotation_tracks[MAX_SCENE_OBJECTS];
    SceneLight* lights[MAX_SCENE_LIGHTS];               // slots below light_count, owned
    Camera* camera;
    PositionTrack* camera_position_track;
    RotationTrack* camera_rotation_track;
    uint8_t object_count;
    uint8_t light_count;
    // Per frame (prepare_frame), for the tracer only: see frame_cache.h.
    RotationGroups rotation_groups;
    BoxTable box_table;
};

// Obtains a zeroed object with two empty tracks per object slot below
// object_count, a light per slot below light_count, the camera and its two empty
// tracks. object_count and light_count must be set first.
void allocate_scene_records(Scene& scene);
// Stores the angles with their sines and cosines; a composite's sub_object gets
// the same three angles, sines and cosines.
void set_rotation(SceneObject& object, float a0, float a1, float a2);
// Computes the derived fields of every object; the last step of a constructor.
void finalise_scene(Scene& scene);
// Computes the per-frame fields of every object (and a composite's sub_object)
// from ray_origin, and the scene's rotation groups and box table; run after the
// animation and any other change to the objects, before the first ray of a
// frame.
void prepare_frame(Scene& scene);
// Turns a world vector (not a point) into the object's space: a rotation by
// angle + pi about x, then y, then z.
Vector3 to_object_space(const SceneObject& object, Vector3 v);

// ---------------------------------------------------------------------------
// Keyframe animation

// The segment i with keys[i].time <= time < keys[i+1].time, or key_count - 1 (in
// 8 bits: 255 for an empty track) when there is none.
uint8_t find_position_segment(const PositionTrack& track, uint32_t time);
uint8_t find_rotation_segment(const RotationTrack& track, uint32_t time);
// Cubic Hermite position of segment `segment` at `time`.
void hermite_position(Vector3& target, const PositionTrack& track, uint8_t segment,
                      uint32_t time);
// Smoothstep blend of the angles of segment `segment` at `time`.
void smooth_angles(float target[3], const RotationTrack& track, uint8_t segment, uint32_t time);
// Applies every object's tracks (sub-objects are not touched).
void animate_objects(Scene& scene, uint32_t time);
// Applies the camera's tracks, copies its position into ray_origin and refreshes
// its sines and cosines.
void animate_camera(Scene& scene, uint32_t time);
// Tangents of the inner keys from tension and bias (Kochanek-Bartels style).
void compute_track_tangents(PositionTrack& track);

// ---------------------------------------------------------------------------
// Intersection

constexpr float NO_HIT = -1.0f;
constexpr float SLAB_LIMIT = 1000000.0f;
constexpr float PARALLEL_EPSILON = 1.1920929e-7f;   // 2^-23

// Side results of the latest tests, read by the tracer right after a test.
struct IntersectionReport {
    uint8_t face_axis;             // box tests, on a hit: axis of the face found, 0 x, 1 y, 2 z
    int32_t composite_part;        // composite test (not on its cavity miss): 0 or 1
    int32_t part_axes[2][2];       // box spans of composite parts: axes of first and second end
};

// The tracer's shared scratch. Start every context with reset_tracer_context
// (or value-initialise it) so that no occluder is known.
constexpr int32_t NO_OCCLUDER = 666;
struct TracerContext {
    IntersectionReport report;
    int32_t last_occluder = NO_OCCLUDER;   // object of the latest blocked shadow ray
};
void reset_tracer_context(TracerContext& context);

// Distance along a unit ray to the object, or NO_HIT (any negative value is a
// miss). origin and direction are in object space, except for a composite: the
// world ray, which it replaces by the ray in the space of the part it hit.
// The camera form uses the per-frame fields of prepare_frame: origin must be
// the object's camera_local.
float intersect_from_camera(TracerContext& context, Vector3& origin, Vector3& direction,
                            SceneObject& object);
float intersect_ray(TracerContext& context, Vector3& origin, Vector3& direction,
                    SceneObject& object);
// Cheap occlusion test in object space: spheres only, without distance limit;
// false for every other type.
bool shadow_probe(Vector3 origin, Vector3 direction, const SceneObject& object);
// Writes the unit world normal at world point `point` into object.normal. A
// cylinder (or a composite's cylinder part) reads its object-space normal from
// object.normal, so the mapping step runs first; a composite reads the part hit
// from context.report.composite_part.
void compute_normal(const TracerContext& context, SceneObject& object, Vector3 point);

// ---------------------------------------------------------------------------
// Primary rays and the sample grid

constexpr int GRID_COLUMNS = 40;
constexpr int GRID_ROWS = 30;
constexpr int GRID_SAMPLES = GRID_COLUMNS * GRID_ROWS;   // 1200
constexpr int GRID_SPACING = 8;
constexpr float FOCAL_DISTANCE = 256.0f;
constexpr int OBJECT_CODE_BIAS = 32;

// Unit camera-space direction per pixel, index y * 320 + x.
struct DirectionTable {
    Vector3 directions[FRAME_PIXELS];
};

// One traced ray. colour, tex_u and tex_v are valid only when object_code
// (and textured) say so; a miss leaves their old values.
struct GridSample {
    uint8_t object_code;           // 0: nothing hit; else object index + OBJECT_CODE_BIAS
    int32_t pixel_x;
    int32_t row_offset;            // pixel row * 320
    int32_t tex_u;                 // 0..255
    int32_t tex_v;                 // 0..255
    uint32_t colour;               // 0x00RRGGBB before texturing
    int32_t shadow_code;           // ((blocker + 32) << 16) | (light + 32), last blocked light
    uint8_t textured;
    uint8_t highlight;             // some specular term above the threshold
    int32_t box_face;              // 0 x, 1 y, 2 z
    int32_t composite_part;        // 0 or 1
};

// Index row * 40 + column; sample (column, row) belongs to pixel (8 column, 8 row).
struct SampleGrid {
    GridSample samples[GRID_SAMPLES];
};

void fill_direction_table(DirectionTable& table);
// Zeroes every sample and sets its pixel_x and row_offset.
void init_sample_grid(SampleGrid& grid);
// Turns a table direction into a world direction with the camera's cached
// sines and cosines: about x by angles[0], then y, then z.
Vector3 rotate_by_camera(const Camera& camera, Vector3 d);
// Releases everything the constructors obtained inside the scene (objects,
// sub-objects, tracks and keys, lights, camera). The tables and the Scene
// record itself belong to the driver.
void free_scene_contents(Scene& scene);

// ---------------------------------------------------------------------------
// Shading and texture mapping

constexpr float NO_HIT_DISTANCE = 10000000.0f;
constexpr float MIN_HIT_DISTANCE = 1.1920929e-7f;   // 2^-23
constexpr int SPECULAR_EXPONENT = 16;
constexpr float HIGHLIGHT_THRESHOLD = 0.15f;
constexpr float SHADOW_DARKENING = 63.75f;
constexpr float LIT_LIMIT = 128.0f;
constexpr float ANGLE_TO_TEXEL = 81.48733f;         // 256 / pi

// The nearest hit of one ray.
struct HitRecord {
    uint8_t object_type;
    float distance;
    uint8_t object_index;
    float surface_colour[3];
    float lit[3];                  // diffuse + specular - shadow, per channel
    Vector3 local_origin;          // the ray in the space in which the hit was found
    Vector3 local_direction;
};

struct HitPoint {
    Vector3 point;                 // world hit point
    Vector3 reflected;             // mirror direction of the ray
    Vector3 to_light;              // unit vector towards the light being processed
};

// Traces (ray_origin, ray_direction) of the scene into the sample; pixel_x and
// row_offset are not touched. prepare_frame must have run for ray_origin and
// after the last change to the objects (it takes their rotations, boxes and
// shadow flags into per-frame tables).
void trace_sample(TracerContext& context, Scene& scene, GridSample& sample);
// The per-light steps of trace_sample, on hit.lit: the unit direction to the
// light, the diffuse term, the white specular term (which also sets the
// sample's highlight) and the shadow ray (which sets its shadow code and
// darkens a blocked light). trace_sample runs the same steps inline, bit for
// bit the same.
void light_direction(const SceneLight& light, HitPoint& hit_point);
void add_diffuse(const SceneObject& object, const SceneLight& light, const HitPoint& hit_point,
                 HitRecord& hit);
void add_specular(const SceneObject& object, const SceneLight& light, Vector3 reflected,
                  const HitPoint& hit_point, GridSample& sample, HitRecord& hit);
void shadow_test(TracerContext& context, Scene& scene, const SceneLight& light,
                 const HitPoint& hit_point, HitRecord& hit, GridSample& sample,
                 int32_t light_index);

// First mapping step for every hit, before compute_normal: leaves the mapping
// vector in object.normal; for a composite it takes composite_part (and a box
// part's face) from context.report. q is the hit point in object (part) space.
void mapping_vector(const TracerContext& context, SceneObject& object, GridSample& sample,
                    Vector3 q);
// Second step: textured, tex_u, tex_v of the sample; surface_colour and a
// cleared lit in the hit. hit_point is q of mapping_vector.
void map_texture(const SceneObject& object, GridSample& sample, const Vector3& hit_point,
                 HitRecord& hit);

// ---------------------------------------------------------------------------
// Adaptive renderer and the nine scenes

constexpr int BLOCK_LEVEL = 3;                       // blocks between grid samples are 8x8

// Texturing of one pixel, per channel of texel t and shade s (top byte 0):
// min(255, s + floor(t * s / 256)).
uint32_t modulate(uint32_t texel, uint32_t shade);

// Renders the scene at `time` (ms) into the 320x240 frame without clearing it:
// tracks, prepare_frame, the 40x30 grid, then the 39x29 blocks between the
// samples. Pixels no sample reaches keep their contents; columns 312..319 and
// rows 232..239 are never written. Returns the number of samples traced.
uint32_t render_scene(TracerContext& context, uint32_t* frame, Scene& scene, int32_t time);
// Renders the 2^level square block whose top-left pixel is `pixel` (TL's pixel)
// from its four corner samples: filled when the corners agree on object,
// shadow, box face, composite part and highlight, else split into quarters with
// newly traced samples. The corners are read only. Returns the samples traced.
uint32_t render_block(TracerContext& context, uint32_t* pixel, const GridSample& tl,
                      const GridSample& tr, const GridSample& bl, const GridSample& br,
                      Scene& scene, int level);

// The scene constructors, one per slot: each fills a zero-filled Scene whose
// direction_table and sample_grid are already attached. build_scene(k, scene)
// runs constructor k (0..8).
void build_scene_0(Scene& scene);
void build_scene_1(Scene& scene);
void build_scene_2(Scene& scene);
void build_scene_3(Scene& scene);
void build_scene_4(Scene& scene);
void build_scene_5(Scene& scene);
void build_scene_6(Scene& scene);
void build_scene_7(Scene& scene);
void build_scene_8(Scene& scene);
void build_scene(int slot, Scene& scene);
