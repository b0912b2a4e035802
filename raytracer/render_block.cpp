// One block of the adaptive renderer and its refinement, and the block pass
// over the grid. Blocks are compared by identity and flags only (object,
// shadow, box face, composite part, highlight), never by colour: smooth shading
// is interpolated, while every edge the samples see is refined down to single
// pixels. The samples a refinement traces live on the stack of the refining
// call; nothing is allocated.
#include <cstddef>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/types.h"
#include "raytracer/internal.h"
#include "raytracer/raytracer.h"
#include "raytracer/render_fill.h"
#include "raytracer/render_lanes.h"

namespace {

bool same_surface(const GridSample& a, const GridSample& b) {
    return a.object_code == b.object_code && a.shadow_code == b.shadow_code &&
           a.box_face == b.box_face && a.composite_part == b.composite_part &&
           a.highlight == b.highlight;
}

const uint32_t* texture_of(const Scene& scene, const GridSample& sample) {
    return scene.objects[sample.object_code - OBJECT_CODE_BIAS]->texture;
}

// The show's 320x240 frame: rows 320 pixels apart, the camera-space
// directions from the scene's table.
struct ShowFrame {
    static constexpr int32_t pitch = FRAME_WIDTH;
    static constexpr int SLOT_WIDTH = FRAME_WIDTH;   // edge-sample slots: the whole frame
    static constexpr int32_t x0 = 0, y0 = 0;
    static constexpr bool FINE_TEXELS = false;   // whole texels, the nearest one
    const Vector3* table;

    const Vector3& direction(int32_t x, int32_t row_offset) const { return table[x + row_offset]; }

    // A refinement asks for the table directions of all its new samples before
    // the first trace: the table is large and read at scattered pixels, and the
    // reads then wait for memory together instead of one after another.
    void prefetch(int32_t x, int32_t row_offset) const {
#if defined(__SSE2__)
        _mm_prefetch(reinterpret_cast<const char*>(&direction(x, row_offset)), _MM_HINT_T0);
#else
        (void)x;
        (void)row_offset;
#endif
    }
};

// A larger frame: `pitch` pixels a row, each direction worked out from the
// pixel's position (pixel_direction) instead of read from a table. Its
// samples keep 8.8 texture coordinates and texels are sampled bilinearly:
// a pixel here is smaller than a texel of the show's frame.
struct SizedFrame {
    static constexpr bool FINE_TEXELS = true;
    static constexpr int SLOT_WIDTH = RENDER_TILE_WIDTH;   // edge-sample slots: one tile
    int32_t pitch;
    float scale;
    int32_t x0, y0;   // the tile's top-left pixel

    Vector3 direction(int32_t x, int32_t row_offset) const {
        return pixel_direction(x, row_offset / pitch, scale);
    }
    void prefetch(int32_t, int32_t) const {}
};

// Traces the primary ray of pixel (x, row_offset / pitch) into `sample`; the
// ray origin stays the camera position.
template <typename Frame>
void trace_pixel(TracerContext& context, const Scene& scene, const Frame& frame,
                 GridSample& sample, int32_t x, int32_t row_offset) {
    sample.pixel_x = x;
    sample.row_offset = row_offset;
    const Vector3 d = camera_rotation(*scene.camera, frame.direction(x, row_offset));
    if (Frame::FINE_TEXELS)
        trace_sample_fine(context, scene, d, sample);
    else
        trace_sample(context, scene, d, sample);
}

// Samples on the edge between two blocks of the same size that both refine.
// A refinement at level 2 or 3 traces its bottom-middle and right-middle
// samples on the edges it shares with the block below and the block to its
// right, which come later and trace the same pixels as their top-middle and
// left-middle samples. No other sample is traced twice: a pixel's column and
// row say which level and which of the five positions traced it (the lowest
// set bit of the column of a top- or bottom-middle sample is h, that of its
// row at least 2h; the other way round for left- and right-middle samples),
// centres lie inside their block, and a 2x2 block traces neither bottom nor
// right.
//
// trace_sample is a function of the ray and of the context's last_occluder;
// it leaves only the sample and the context. So when the
// second trace of a pixel would start from the occluder the first one started
// from, copying what the first one left is the same as tracing again. The
// occluder matters only to shadow tests, which a miss, an object that receives
// no shadow and a scene without lights never run; and only through the first
// light's cached-occluder probe, which is not made for no occluder, for the
// hit object itself or for an object that is no sphere: two occluders of those
// kinds lead to the same trace.
static_assert(sizeof(TracerContext) == sizeof(int32_t),
              "an edge sample is reused only when the rest of the context agrees");

struct EdgeSample {
    GridSample sample;
    int32_t occluder_before;
    bool shadow_tests;   // the trace ran shadow tests
    TracerContext after;
};

// Whether an occluder certainly gets no cached probe at a hit on `hit_index`.
// Occluders outside the scene and spheres that cast no shadow are left out:
// a trace from those is reused only from the same occluder.
bool never_probed(const Scene& scene, int32_t occluder, int hit_index) {
    if (occluder == NO_OCCLUDER || occluder == hit_index) return true;
    return occluder >= 0 && occluder < scene.object_count &&
           scene.objects[occluder]->type != OBJECT_SPHERE;
}

// Top- and bottom-middle samples lie on rows that are multiples of 4 and even
// columns; the three rows of one block row (top, middle, bottom) take turns in
// three lines of slots. Left- and right-middle samples lie on columns that are
// multiples of 4, at rows 2, 4 or 6 of a block row. A slot holds the sample
// whose key is stored with it; keys start at 1, so 0 is empty.
// The slots of a frame (or tile) WIDTH pixels wide, by the column and row of
// a sample from its top left.
template <int WIDTH>
struct EdgeSamples {
    static constexpr int ROW_SLOTS = 3 * (WIDTH / 2);
    static constexpr int COLUMN_SLOTS = (WIDTH / 4 + 1) * 4;   // the right edge too
    uint8_t key[ROW_SLOTS + COLUMN_SLOTS];
    EdgeSample entry[ROW_SLOTS + COLUMN_SLOTS];

    void clear() {
        for (uint8_t& k : key) k = 0;
    }
};

struct EdgeSlot {
    int index;
    uint8_t key;
};

template <int WIDTH>
EdgeSlot row_slot(int32_t x, int32_t y) {
    return {(y / 4 % 3) * (WIDTH / 2) + x / 2, uint8_t(y / 4 + 1)};
}

template <int WIDTH>
EdgeSlot column_slot(int32_t x, int32_t y) {
    return {EdgeSamples<WIDTH>::ROW_SLOTS + (x / 4) * 4 + (y % GRID_SPACING) / 2,
            uint8_t(y / 2 + 1)};
}

template <typename Frame>
struct BlockPass {
    using Edges = EdgeSamples<Frame::SLOT_WIDTH>;

    TracerContext& context;
    const Scene& scene;
    const Frame& frame;
    Edges* edges;   // null: every sample is traced

    // Traces a bottom- or right-middle sample and keeps it for the neighbour.
    void trace_shared(GridSample& sample, int32_t x, int32_t row_offset, EdgeSlot slot) {
        if (edges == nullptr) {
            trace_pixel(context, scene, frame, sample, x, row_offset);
            return;
        }
        EdgeSample& kept = edges->entry[slot.index];
        kept.occluder_before = context.last_occluder;
        trace_pixel(context, scene, frame, sample, x, row_offset);
        kept.sample = sample;
        kept.after = context;
        kept.shadow_tests = false;
        if (sample.object_code != 0) {
            const SceneObject& object = *scene.objects[sample.object_code - OBJECT_CODE_BIAS];
            kept.shadow_tests = object.receives_shadow && scene.light_count > 0;
        }
        edges->key[slot.index] = slot.key;
    }

    // A top- or left-middle sample: the neighbour's when it is the same trace.
    void trace_or_reuse(GridSample& sample, int32_t x, int32_t row_offset, EdgeSlot slot) {
        if (edges != nullptr && edges->key[slot.index] == slot.key) {
            const EdgeSample& kept = edges->entry[slot.index];
            const int hit_index = kept.sample.object_code - OBJECT_CODE_BIAS;
            const int32_t occluder = context.last_occluder;
            if (!kept.shadow_tests || occluder == kept.occluder_before ||
                (never_probed(scene, occluder, hit_index) &&
                 never_probed(scene, kept.occluder_before, hit_index))) {
                sample = kept.sample;
                context = kept.after;
                if (!kept.shadow_tests) context.last_occluder = occluder;
                return;
            }
        }
        trace_pixel(context, scene, frame, sample, x, row_offset);
    }

    uint32_t render(uint32_t* pixel, const GridSample& tl, const GridSample& tr,
                    const GridSample& bl, const GridSample& br, int level);
};

template <bool FINE>
void fill_uniform(uint32_t* pixel, const GridSample& tl, const GridSample& tr,
                  const GridSample& bl, const GridSample& br, const Scene& scene, int level,
                  int32_t pitch) {
    const FillCorners corners = {{tl.colour, tr.colour, bl.colour, br.colour},
                                  {tl.tex_u, tr.tex_u, bl.tex_u, br.tex_u},
                                  {tl.tex_v, tr.tex_v, bl.tex_v, br.tex_v}};
    if (FINE && tl.textured)
        fill_block_textured_filtered(pixel, corners, texture_of(scene, tl), level, pitch);
    else if (tl.textured)
        fill_block_textured(pixel, corners, texture_of(scene, tl), level, pitch);
    else
        fill_block_colour(pixel, corners, level, pitch);
}

// A block of one pixel: only its top-left corner counts.
template <bool FINE>
void put_pixel(uint32_t* pixel, const GridSample& s, const Scene& scene) {
    if (s.object_code == 0) return;
    if (!s.textured) {
        *pixel = s.colour;
        return;
    }
    const uint32_t* texels = texture_of(scene, s);
    const uint32_t texel =
        FINE ? render_lanes::bilinear_texel(texels, uint32_t(s.tex_u), uint32_t(s.tex_v))
             : texels[s.tex_v * TEXTURE_SIZE + s.tex_u];
    *pixel = modulate(texel, s.colour);
}

template <typename Frame>
uint32_t BlockPass<Frame>::render(uint32_t* pixel, const GridSample& tl, const GridSample& tr,
                                  const GridSample& bl, const GridSample& br, int level) {
    const int32_t pitch = frame.pitch;
    if (level == 0) {
        put_pixel<Frame::FINE_TEXELS>(pixel, tl, scene);
        return 0;
    }
    if (same_surface(tl, tr) && same_surface(tl, bl) && same_surface(tl, br)) {
        if (tl.object_code != 0) fill_uniform<Frame::FINE_TEXELS>(pixel, tl, tr, bl, br, scene, level, pitch);
        return 0;
    }

    const int32_t x = tl.pixel_x;
    const int32_t r = tl.row_offset;
    if (level == 1) {
        // The quarters of a 2x2 block are single pixels that read only their
        // top-left corner: no bottom-middle and right-middle samples.
        frame.prefetch(x + 1, r);
        frame.prefetch(x + 1, r + pitch);
        frame.prefetch(x, r + pitch);
        GridSample top = {}, centre = {}, left = {};
        trace_pixel(context, scene, frame, top, x + 1, r);
        trace_pixel(context, scene, frame, centre, x + 1, r + pitch);
        trace_pixel(context, scene, frame, left, x, r + pitch);
        put_pixel<Frame::FINE_TEXELS>(pixel, tl, scene);
        put_pixel<Frame::FINE_TEXELS>(pixel + 1, top, scene);
        put_pixel<Frame::FINE_TEXELS>(pixel + pitch, left, scene);
        put_pixel<Frame::FINE_TEXELS>(pixel + pitch + 1, centre, scene);
        return 3;
    }

    // Quarters of half the size; their shared corners are traced in this order.
    const int32_t h = 1 << (level - 1);
    // The slots count from the frame's (or the tile's) top left.
    const int32_t sx = x - frame.x0, sy = r / pitch - frame.y0;
    constexpr int W = Frame::SLOT_WIDTH;
    frame.prefetch(x + h, r);
    frame.prefetch(x + h, r + pitch * h);
    frame.prefetch(x, r + pitch * h);
    frame.prefetch(x + h, r + 2 * pitch * h);
    frame.prefetch(x + 2 * h, r + pitch * h);
    GridSample top = {}, centre = {}, left = {}, bottom = {}, right = {};
    trace_or_reuse(top, x + h, r, row_slot<W>(sx + h, sy));
    trace_pixel(context, scene, frame, centre, x + h, r + pitch * h);
    trace_or_reuse(left, x, r + pitch * h, column_slot<W>(sx, sy + h));
    trace_shared(bottom, x + h, r + 2 * pitch * h, row_slot<W>(sx + h, sy + 2 * h));
    trace_shared(right, x + 2 * h, r + pitch * h, column_slot<W>(sx + 2 * h, sy + h));
    uint32_t traced = 5;
    traced += render(pixel, tl, top, left, centre, level - 1);
    traced += render(pixel + h, top, tr, centre, right, level - 1);
    traced += render(pixel + pitch * h, left, centre, bl, bottom, level - 1);
    traced += render(pixel + (pitch + 1) * h, centre, right, bottom, br, level - 1);
    return traced;
}

}  // namespace

uint32_t modulate(uint32_t texel, uint32_t shade) {
#if defined(__SSE2__)
    // As the SSE2 fills do it, one channel a 16-bit lane: the high half of
    // (t * 256) * s is floor(t * s / 256), the pack limits s + that to 255. The
    // texel's top byte is dropped, so the shade's passes unchanged as below.
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(int(texel & 0xFFFFFFu)));
    const __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(shade)), zero);
    const __m128i m = _mm_add_epi16(s, _mm_mulhi_epu16(t, s));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(m, zero)));
#else
    return render_lanes::modulate_pixel(texel, shade);
#endif
}

uint32_t render_block(TracerContext& context, uint32_t* pixel, const GridSample& tl,
                      const GridSample& tr, const GridSample& bl, const GridSample& br,
                      const Scene& scene, int level) {
    const ShowFrame frame = {scene.direction_table->directions};
    BlockPass<ShowFrame> pass = {context, scene, frame, nullptr};
    return pass.render(pixel, tl, tr, bl, br, level);
}

namespace {

uint32_t grid_pass(TracerContext& context, uint32_t* frame, Scene& scene,
                   EdgeSamples<FRAME_WIDTH>* edges) {
    const ShowFrame show = {scene.direction_table->directions};
    BlockPass<ShowFrame> pass = {context, scene, show, edges};
    const GridSample* grid = scene.sample_grid->samples;
    uint32_t traced = 0;
    for (int j = 0; j + 1 < GRID_ROWS; ++j) {
        for (int k = 0; k + 1 < GRID_COLUMNS; ++k) {
            const GridSample& tl = grid[j * GRID_COLUMNS + k];
            const GridSample& tr = grid[j * GRID_COLUMNS + k + 1];
            const GridSample& bl = grid[(j + 1) * GRID_COLUMNS + k];
            const GridSample& br = grid[(j + 1) * GRID_COLUMNS + k + 1];
            if ((tl.object_code | tr.object_code | bl.object_code | br.object_code) == 0) continue;
            traced += pass.render(frame + tl.pixel_x + tl.row_offset, tl, tr, bl, br, BLOCK_LEVEL);
        }
    }
    return traced;
}

}  // namespace

uint32_t render_grid_blocks(TracerContext& context, uint32_t* frame, Scene& scene) {
    EdgeSamples<FRAME_WIDTH> edges;
    edges.clear();
    return grid_pass(context, frame, scene, &edges);
}

uint32_t render_tile(const Scene& scene, const RenderTarget& target, float scale, int32_t x0,
                     int32_t y0) {
    // Blocks of BLOCK pixels down to the foot of the tile, whose last rows
    // (fewer than BLOCK) are blocks of GRID_SPACING. The grid holds a sample
    // every GRID_SPACING pixels but traces only the corners of those blocks.
    constexpr int BLOCK = 1 << SIZED_BLOCK_LEVEL;
    constexpr int STEP = BLOCK / GRID_SPACING;   // grid samples from corner to corner
    constexpr int COLUMNS = RENDER_TILE_WIDTH / GRID_SPACING + 1;
    constexpr int ROWS = RENDER_TILE_HEIGHT / GRID_SPACING + 1;
    constexpr int FOOT = RENDER_TILE_HEIGHT / BLOCK * STEP;   // grid row of the foot's top
    static_assert(STEP >= 1 && BLOCK % GRID_SPACING == 0, "blocks of whole grid cells");
    const SizedFrame frame = {target.width, scale, x0, y0};
    TracerContext context;
    GridSample grid[ROWS][COLUMNS] = {};
    uint32_t traced = 0;
    for (int j = 0; j < ROWS; ++j)
        for (int k = 0; k < COLUMNS; ++k) {
            const bool corner = j % STEP == 0 && k % STEP == 0;
            if (!corner && j < FOOT) continue;
            trace_pixel(context, scene, frame, grid[j][k], x0 + GRID_SPACING * k,
                        (y0 + GRID_SPACING * j) * target.width);
            ++traced;
        }

    // Edge samples are reused inside the tile only: a tile starts with none.
    EdgeSamples<RENDER_TILE_WIDTH> edges;
    edges.clear();
    BlockPass<SizedFrame> pass = {context, scene, frame, &edges};
    const auto blocks = [&](int j, int step, int level) {
        for (int k = 0; k + step < COLUMNS; k += step) {
            const GridSample& tl = grid[j][k];
            const GridSample& tr = grid[j][k + step];
            const GridSample& bl = grid[j + step][k];
            const GridSample& br = grid[j + step][k + step];
            if ((tl.object_code | tr.object_code | bl.object_code | br.object_code) == 0) continue;
            traced += pass.render(target.pixels + tl.pixel_x + tl.row_offset, tl, tr, bl, br,
                                  level);
        }
    };
    for (int j = 0; j < FOOT; j += STEP) blocks(j, STEP, SIZED_BLOCK_LEVEL);
    for (int j = FOOT; j + 1 < ROWS; ++j) blocks(j, 1, BLOCK_LEVEL);
    return traced;
}

uint32_t render_grid_blocks_plain(TracerContext& context, uint32_t* frame, Scene& scene) {
    return grid_pass(context, frame, scene, nullptr);
}
