// One block of the adaptive renderer and its refinement. Blocks are compared by
// identity and flags only (object, shadow, box face, composite part,
// highlight), never by colour: smooth shading is interpolated, while every edge
// the samples see is refined down to single pixels. The samples a refinement
// traces live on the stack of the refining call; nothing is allocated.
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

// Traces the primary ray of pixel (x, row_offset / 320) into `sample`; the ray
// origin stays the camera position.
void trace_pixel(TracerContext& context, Scene& scene, GridSample& sample, int32_t x,
                 int32_t row_offset) {
    sample.pixel_x = x;
    sample.row_offset = row_offset;
    scene.ray_direction =
        camera_rotation(*scene.camera, scene.direction_table->directions[x + row_offset]);
    trace_sample(context, scene, sample);
}

void fill_uniform(uint32_t* pixel, const GridSample& tl, const GridSample& tr,
                  const GridSample& bl, const GridSample& br, const Scene& scene, int level) {
    const BlockCorners corners = {{tl.colour, tr.colour, bl.colour, br.colour},
                                  {tl.tex_u, tr.tex_u, bl.tex_u, br.tex_u},
                                  {tl.tex_v, tr.tex_v, bl.tex_v, br.tex_v}};
    if (tl.textured)
        fill_block_textured(pixel, corners, texture_of(scene, tl), level);
    else
        fill_block_colour(pixel, corners, level);
}

}  // namespace

uint32_t modulate(uint32_t texel, uint32_t shade) {
    return render_lanes::modulate_pixel(texel, shade);
}

uint32_t render_block(TracerContext& context, uint32_t* pixel, const GridSample& tl,
                      const GridSample& tr, const GridSample& bl, const GridSample& br,
                      Scene& scene, int level) {
    if (level == 0) {
        if (tl.object_code == 0) return 0;
        *pixel = tl.textured ? modulate(texture_of(scene, tl)[tl.tex_v * TEXTURE_SIZE + tl.tex_u],
                                        tl.colour)
                             : tl.colour;
        return 0;
    }
    if (same_surface(tl, tr) && same_surface(tl, bl) && same_surface(tl, br)) {
        if (tl.object_code != 0) fill_uniform(pixel, tl, tr, bl, br, scene, level);
        return 0;
    }

    // Quarters of half the size; their shared corners are traced in this order.
    // A 2x2 block's quarters are single pixels that read only their top-left
    // corner, so it needs no bottom-middle and right-middle samples.
    const int32_t h = 1 << (level - 1);
    const int32_t x = tl.pixel_x;
    const int32_t r = tl.row_offset;
    GridSample top = {}, centre = {}, left = {}, bottom = {}, right = {};
    trace_pixel(context, scene, top, x + h, r);
    trace_pixel(context, scene, centre, x + h, r + FRAME_WIDTH * h);
    trace_pixel(context, scene, left, x, r + FRAME_WIDTH * h);
    uint32_t traced = 3;
    if (level >= 2) {
        trace_pixel(context, scene, bottom, x + h, r + 2 * FRAME_WIDTH * h);
        trace_pixel(context, scene, right, x + 2 * h, r + FRAME_WIDTH * h);
        traced = 5;
    }
    traced += render_block(context, pixel, tl, top, left, centre, scene, level - 1);
    traced += render_block(context, pixel + h, top, tr, centre, right, scene, level - 1);
    traced += render_block(context, pixel + FRAME_WIDTH * h, left, centre, bl, bottom, scene,
                           level - 1);
    traced += render_block(context, pixel + (FRAME_WIDTH + 1) * h, centre, right, bottom, br,
                           scene, level - 1);
    return traced;
}
