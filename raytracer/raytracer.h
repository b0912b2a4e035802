// The ray tracer: scene records, keyframe animation, ray-object intersection,
// primary rays and the sample grid, shading with shadows and texture mapping.
//
// Geometry and lighting are 32-bit floats throughout; angles are radians, times
// unsigned 32-bit milliseconds. The world has +y up and the camera looks along +z
// when its angles are 0. Every record is obtained zero-filled (common/memory.h),
// so a field nobody sets is 0. Tracing only reads the scene: every test returns
// what it found by value, and what carries from one ray to the next (the
// remembered occluder) lives in a TracerContext that each tracing thread owns.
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

// What one test found. distance is NO_HIT (any negative value) on a miss; the
// other fields are meaningful on a hit only. origin and direction are the ray
// in the space in which the surface was found: the object's own, or for a
// composite the space of the part hit.
struct ShapeHit {
    float distance;
    int32_t face_axis;        // a box, or a composite's box part: axis of the face, 0 x, 1 y, 2 z
    int32_t composite_part;   // composite: 0 its own shape, 1 its sub_object
    Vector3 origin;
    Vector3 direction;
};

// What carries from one traced ray to the next on one thread. Start every
// context value-initialised (or with reset_tracer_context) so that no
// occluder is known.
constexpr int32_t NO_OCCLUDER = 666;
struct TracerContext {
    int32_t last_occluder = NO_OCCLUDER;   // object of the latest blocked shadow ray
};
void reset_tracer_context(TracerContext& context);

// The test of one unit ray against the object. origin and direction are in
// object space, except for a composite: the world ray, which its test carries
// into both parts' spaces. The camera form uses the per-frame fields of
// prepare_frame: origin must be the object's camera_local.
ShapeHit intersect_from_camera(Vector3 origin, Vector3 direction, const SceneObject& object);
ShapeHit intersect_ray(Vector3 origin, Vector3 direction, const SceneObject& object);
// Cheap occlusion test in object space: spheres only, without distance limit;
// false for every other type.
bool shadow_probe(Vector3 origin, Vector3 direction, const SceneObject& object);
// The unit world normal at world point `point` of a hit on the object. A
// cylinder (or a composite's cylinder part) derives it from `mapping`, the
// object-space vector of mapping_vector; a composite takes the part hit.
Vector3 compute_normal(const SceneObject& object, int32_t composite_part, Vector3 mapping,
                       Vector3 point);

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
    int32_t tex_u;                 // 0..255; traced with fine coordinates 8.8, 0..65535
    int32_t tex_v;                 // 0..255; likewise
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

// The unit camera-space direction of pixel (x, y) of a frame `scale` times
// as wide as 320 (scale = width / 320, a multiple of 0.5): pixel x looks along
// h = (x + 0.5) / scale - 0.5 - 160 and row y along v = 120 - ((y + 0.5) /
// scale - 0.5), and the direction is (h, v, 256) over its length. At scale 1
// that is (x - 160, 120 - y, 256), exactly: the table is this at scale 1.
Vector3 pixel_direction(int32_t x, int32_t y, float scale);
// The table of the show's frame: pixel_direction at scale 1 for every pixel.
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
    int32_t composite_part;        // composite: the part hit
    int32_t part_face;             // composite with a box part hit: that part's face axis
    float surface_colour[3];
    float lit[3];                  // diffuse + specular - shadow, per channel
    Vector3 local_origin;          // the ray in the space in which the hit was found
    Vector3 local_direction;
};

struct HitPoint {
    Vector3 point;                 // world hit point
    Vector3 reflected;             // mirror direction of the ray
    Vector3 normal;                // unit world normal at the point
    Vector3 to_light;              // unit vector towards the light being processed
};

// Traces the ray from ray_origin along the unit world direction into the
// sample; pixel_x and row_offset are not touched, the scene is only read.
// prepare_frame must have run for ray_origin and after the last change to the
// objects (it takes their rotations, boxes and shadow flags into per-frame
// tables).
void trace_sample(TracerContext& context, const Scene& scene, Vector3 direction,
                  GridSample& sample);
// trace_sample with texture coordinates that keep 8 fraction bits, for frames
// above 320x240, which sample the texels bilinearly.
void trace_sample_fine(TracerContext& context, const Scene& scene, Vector3 direction,
                       GridSample& sample);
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
void shadow_test(TracerContext& context, const Scene& scene, const SceneLight& light,
                 const HitPoint& hit_point, HitRecord& hit, GridSample& sample,
                 int32_t light_index);

// First mapping step for every hit, before compute_normal: returns the
// object-space mapping vector (spheres, cylinders, composites' curved parts);
// for a composite it sets the sample's composite_part (and a box part's face)
// from the hit. q is the hit point in object (part) space.
Vector3 mapping_vector(const SceneObject& object, const HitRecord& hit, GridSample& sample,
                       Vector3 q);
// Second step: textured, tex_u, tex_v of the sample from q and the mapping
// vector; surface_colour and a cleared lit in the hit.
void map_texture(const SceneObject& object, Vector3 mapping, GridSample& sample,
                 const Vector3& hit_point, HitRecord& hit);
// The same keeping 8 fraction bits in the coordinates (GridSample).
void map_texture_fine(const SceneObject& object, Vector3 mapping, GridSample& sample,
                      const Vector3& hit_point, HitRecord& hit);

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

// A frame of any 4:3 size the tracer draws: width a multiple of 160 from 320
// to 3840, height three quarters of it; pixels row-major, `width` a row.
struct RenderTarget {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
};
constexpr int32_t MIN_RENDER_WIDTH = FRAME_WIDTH;
constexpr int32_t MAX_RENDER_WIDTH = 3840;
constexpr int32_t RENDER_WIDTH_STEP = 160;
bool render_size_supported(int32_t width, int32_t height);

// Frames above 320x240 are cut into tiles of RENDER_TILE_WIDTH x
// RENDER_TILE_HEIGHT pixels (every supported width is a multiple of 160 and
// every height of 120), each traced on its own: its own grid of samples every
// GRID_SPACING pixels (the samples on a tile's edges traced again by the
// neighbour), a fresh tracer context, blocks of 2^SIZED_BLOCK_LEVEL pixels.
// So the result never depends on which worker takes which tile, nor on how
// many there are.
constexpr int32_t RENDER_TILE_WIDTH = 80;
constexpr int32_t RENDER_TILE_HEIGHT = 120;
constexpr int SIZED_BLOCK_LEVEL = 3;

struct WorkerPool;
// render_scene into a frame of any supported size. At 320x240 it is the
// show's render_scene above, on the caller's thread with `context`. Larger
// frames are traced to their last column and row, tile by tile on the pool's
// workers (null: the caller alone); `context` is then left alone. The scene
// is brought to `time` first, on the caller. Returns the samples traced.
uint32_t render_scene(TracerContext& context, const RenderTarget& target, Scene& scene,
                      int32_t time, WorkerPool* pool);
// Renders the 2^level square block whose top-left pixel is `pixel` (TL's pixel)
// from its four corner samples: filled when the corners agree on object,
// shadow, box face, composite part and highlight, else split into quarters with
// newly traced samples. The corners are read only. Returns the samples traced.
uint32_t render_block(TracerContext& context, uint32_t* pixel, const GridSample& tl,
                      const GridSample& tr, const GridSample& bl, const GridSample& br,
                      const Scene& scene, int level);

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
