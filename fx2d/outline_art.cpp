// The OUTLINE resource (format in tools/artwork/outlines.py) read byte by byte
// into OutlineArt, and the placing of its outlines on a target.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "common/memory.h"
#include "common/worker_pool.h"
#include "fx2d/outline_draw.h"
#include "fx2d/outlines.h"

namespace {

// Decodes a packed byte stream into the fixed arrays of one OutlineArt and turns the stored
// outlines into raster paths. outline_art_load checks the header, then runs the outline, picture
// and sheet readers in that order, because the later two check their outline indices against the
// count the first one stored. All of them share one Reader, whose failure flag stays down once it
// falls. Drawing trusts what loading checked: begin_art_path, trace_outline and fill_art_path
// index the arrays without tests of their own. A loaded art holds raster memory and scratch until
// outline_art_release.
constexpr uint8_t FORMAT_VERSION = 1;

// Nothing here sets ok back to true, so a caller may read several fields in a row and test once at
// the end. Reads past the end yield 0 and never move `at` beyond `end`.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool ok;

    uint8_t byte() {
        if (at == end) {
            ok = false;
            return 0;
        }
        return *at++;
    }
    // 7 bits a byte, low first; at most 32 bits.
    uint32_t varint() {
        // Bytes AC 02 give 0x2C + (2 << 7) = 300. At the end of the data byte() returns 0, which
        // has no continuation bit, so the loop stops there with ok already false.
        uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = byte();
            value |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return value;
        }
        // Five bytes in a row asked for another one, more than 32 bits can need.
        ok = false;
        return 0;
    }
    int64_t zigzag() { return unzigzag(varint()); }
    // 0, 1, 2, 3 .. to 0, -1, 1, -2 ..
    static int64_t unzigzag(uint32_t v) {
        // 3 gives -1 - 1 = -2 and 4 gives 2. Widening before the negation lets the largest input,
        // 0xFFFFFFFF, reach -2^31 without overflow.
        return (v & 1) ? -int64_t(v >> 1) - 1 : int64_t(v >> 1);
    }
    float f32() {
        uint32_t bits = 0;
        // Assembled low byte first, so the result does not depend on the machine's byte order. Any
        // bit pattern can come out, NaN included, which is why read_transform tests its floats
        // afterwards.
        for (int i = 0; i < 4; ++i) bits |= uint32_t(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A count that must not exceed `room`.
    uint32_t count(uint32_t room) {
        // Callers pass the space left in a shared array, so the loops that follow can append
        // without a bounds test. After an earlier failure the result is 0 as well, and those loops
        // do not run.
        const uint32_t n = varint();
        if (n > room) ok = false;
        return ok ? n : 0;
    }
};

bool read_outlines(Reader& in, OutlineArt& art) {
    art.outline_count = uint16_t(in.count(OUTLINE_MAX_OUTLINES));
    for (uint32_t o = 0; o < art.outline_count && in.ok; ++o) {
        Outline& outline = art.outlines[o];
        // The contours of all outlines lie end to end in one array, as do the points; an outline
        // or contour keeps just its first index and a count.
        outline.first_contour = art.contour_count;
        outline.contour_count = uint16_t(in.count(OUTLINE_MAX_CONTOURS - art.contour_count));
        int64_t x = 0, y = 0;   // each step checked: no sum leaves 2^32
        // The box starts inside out, so the first point sets all four sides.
        outline.min_x = outline.min_y = INT32_MAX;
        outline.max_x = outline.max_y = INT32_MIN;
        for (uint32_t c = 0; c < outline.contour_count && in.ok; ++c) {
            OutlineContour& contour = art.contours[art.contour_count++];
            contour.first_point = art.point_count;
            contour.point_count = uint16_t(in.count(OUTLINE_MAX_POINTS - art.point_count));
            // trace_outline reads points[0] and takes indices modulo the point count, so an empty
            // contour must not get through.
            if (contour.point_count == 0) in.ok = false;
            for (uint32_t p = 0; p < contour.point_count && in.ok; ++p) {
                // The lowest bit is the on-curve flag and the rest is the zigzag step in x: 7 is
                // an on-curve point with step code 3, two units to the left. Steps run on from one
                // contour to the next and restart at 0 with each outline.
                const uint32_t first = in.varint();
                x += Reader::unzigzag(first >> 1);
                y += in.zigzag();
                // Within 2^20 units: placed, the points stay far from the
                // limits of the doubles' exact integers.
                if (x < -(1 << 20) || x > (1 << 20) || y < -(1 << 20) || y > (1 << 20)) {
                    in.ok = false;
                    break;
                }
                const OutlinePoint point = {int32_t(x), int32_t(y), (first & 1) != 0};
                art.points[art.point_count++] = point;
                if (point.x < outline.min_x) outline.min_x = point.x;
                if (point.x > outline.max_x) outline.max_x = point.x;
                if (point.y < outline.min_y) outline.min_y = point.y;
                if (point.y > outline.max_y) outline.max_y = point.y;
            }
        }
        // Without points the box would stay inside out at the integer limits.
        if (outline.contour_count == 0) outline.min_x = outline.min_y = outline.max_x = outline.max_y = 0;
    }
    return in.ok;
}

bool finite_transform(const OutlinePlacement& p) {
    // NaN fails every comparison; infinities fail the bound.
    for (float v : {p.sx, p.sy, p.tx, p.ty})
        if (!(v > -1e6f && v < 1e6f)) return false;
    return true;
}

// The four floats of a placement.
void read_transform(Reader& in, OutlinePlacement& place) {
    place.sx = in.f32();
    place.sy = in.f32();
    place.tx = in.f32();
    place.ty = in.f32();
    if (!finite_transform(place)) in.ok = false;
}

bool read_pictures(Reader& in, OutlineArt& art) {
    for (int p = 0; p < OUTLINE_PICTURE_COUNT && in.ok; ++p) {
        OutlinePicture& picture = art.pictures[p];
        picture.first_item = art.item_count;
        picture.item_count = uint16_t(in.count(OUTLINE_MAX_ITEMS - art.item_count));
        for (uint32_t i = 0; i < picture.item_count && in.ok; ++i) {
            OutlinePlacement& place = art.items[art.item_count++];
            place.outline = uint16_t(in.varint());
            const uint8_t flags = in.byte();
            // Checked here because the drawing code uses the index as it stands.
            if (flags > 1 || place.outline >= art.outline_count) in.ok = false;
            place.striped = (flags & 1) != 0;
            read_transform(in, place);
        }
        picture.first_stripe = art.stripe_count;
        picture.stripe_count = uint16_t(in.count(OUTLINE_MAX_STRIPES - art.stripe_count));
        uint32_t row = 0;
        for (uint32_t s = 0; s < picture.stripe_count && in.ok; ++s) {
            // Rows are stored as steps from the row before, the first from 0: steps 10 and 5 give
            // rows 10 and 15.
            row += in.varint();
            if (row >= 240) in.ok = false;   // picture rows
            art.stripes[art.stripe_count++] = uint16_t(row);
        }
    }
    return in.ok;
}

bool read_sheet(Reader& in, OutlineArt& art) {
    const uint32_t glyphs = in.count(OUTLINE_SHEET_CODES);
    for (uint32_t g = 0; g < glyphs && in.ok; ++g) {
        const uint8_t code = in.byte();
        // A code may appear once; a second entry for it fails the load. The range test comes first
        // so that sheet_has is not read past its end.
        if (code >= OUTLINE_SHEET_CODES || art.sheet_has[code]) in.ok = false;
        OutlinePlacement place{};
        place.outline = uint16_t(in.varint());
        if (place.outline >= art.outline_count) in.ok = false;
        read_transform(in, place);
        // Must leave before the store, since a refused code may lie outside the table.
        if (!in.ok) return false;
        art.sheet[code] = place;
        art.sheet_has[code] = true;
    }
    return in.ok;
}

}  // namespace

bool outline_art_load(OutlineArt& art, const uint8_t* bytes, uint32_t size) {
    // A fresh record: counts at 0, no memory of a previous load.
    outline_art_release(art);
    // The release above has to come first, as clearing the record would lose the memory it still
    // holds. It reads art.loaded, so a record must be zeroed before its very first load.
    std::memset(static_cast<void*>(&art), 0, sizeof art);
    if (!bytes || size < 6 || std::memcmp(bytes, "OUTL", 4) != 0 || bytes[4] != FORMAT_VERSION ||
        bytes[5] != OUTLINE_PICTURE_COUNT)
        return false;
    Reader in = {bytes + 6, bytes + size, true};
    // Bytes left over after the sheet fail the load too.
    const bool ok = read_outlines(in, art) && read_pictures(in, art) && read_sheet(in, art) &&
                    in.at == in.end;
    if (!ok) {
        // A half-read record is wiped, loaded included. The raster memory is not open yet at this
        // point, so there is nothing to close.
        std::memset(static_cast<void*>(&art), 0, sizeof art);
        return false;
    }
    raster_memory_open(art.memory);
    raster_scratch_open(art.scratch[0]);
    // One scratch is enough for filling on the calling thread; outline_art_prepare_workers adds
    // the others.
    art.scratch_count = 1;
    art.loaded = true;
    return true;
}

void outline_art_prepare_workers(OutlineArt& art, int worker_count) {
    if (!art.loaded) return;
    if (worker_count > OUTLINE_SCRATCH_WORKERS) worker_count = OUTLINE_SCRATCH_WORKERS;
    // Continues from the scratches already open, so repeated calls add what is lacking and a
    // smaller count closes nothing.
    for (; art.scratch_count < worker_count; ++art.scratch_count)
        raster_scratch_open(art.scratch[art.scratch_count]);
}

// Closes the raster memory but leaves the decoded arrays in place; with loaded false, a second
// call returns at once.
void outline_art_release(OutlineArt& art) {
    if (!art.loaded) return;
    for (int w = 0; w < art.scratch_count; ++w) raster_scratch_close(art.scratch[w]);
    raster_memory_close(art.memory);
    art.scratch_count = 0;
    art.loaded = false;
}

// Accepts 4:3 sizes in width steps of 160, such as 480x360 and 640x480, up to the raster's widest.
// Such widths divide by 4 without remainder, so the height test is exact.
bool outline_size_supported(int32_t width, int32_t height) {
    return width >= 320 && width <= RASTER_MAX_WIDTH && width % 160 == 0 &&
           height == width / 4 * 3;
}

// The offset is scaled along with the size: with sx 0.5, tx 10 and scale 2, X = 4 lands at 4 * 1 +
// 20 = 24, twice its picture position of 12.
OutlineTransform placement_transform(const OutlinePlacement& place, double scale) {
    return {double(place.sx) * scale, 0.0, double(place.tx) * scale,
            0.0, double(place.sy) * scale, double(place.ty) * scale};
}

namespace {

struct Placed {
    double x, y;
};

Placed place(const OutlinePoint& p, const OutlineTransform& t) {
    const double x = double(p.x), y = double(p.y);
    return {x * t.xx + y * t.xy + t.tx, x * t.yx + y * t.yy + t.ty};
}

// Two off-curve points in a row imply an on-curve point halfway between them. Halving after
// placing gives the same point as placing the half, apart from rounding, since the transform is
// affine.
Placed midpoint(const Placed& a, const Placed& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

}  // namespace

void trace_outline(RasterPath& path, const OutlineArt& art, int outline,
                   const OutlineTransform& to_target) {
    const Outline& o = art.outlines[outline];
    for (int c = 0; c < o.contour_count; ++c) {
        const OutlineContour& contour = art.contours[o.first_contour + c];
        const OutlinePoint* points = art.points + contour.first_point;
        const int n = contour.point_count;
        // Start on an on-curve point: the first one, or the implied one
        // between the first two off-curve points.
        int start = 0;
        while (start < n && !points[start].on_curve) ++start;
        Placed first;
        if (start < n) {
            first = place(points[start], to_target);
        } else {
            // With a single point, 1 % n is 0 and the midpoint is that point itself.
            first = midpoint(place(points[0], to_target), place(points[1 % n], to_target));
            start = 0;
        }
        raster_move_to(path, first.x, first.y);
        bool have_control = false;
        Placed control = {0.0, 0.0};
        // Runs to n inclusive so that the start point comes last and the closing segment is drawn:
        // with n = 4 and start = 1 the order is 2, 3, 0, 1.
        for (int i = 1; i <= n; ++i) {
            const OutlinePoint& p = points[(start + i) % n];
            const Placed at = place(p, to_target);
            if (p.on_curve) {
                if (have_control)
                    raster_quad_to(path, control.x, control.y, at.x, at.y);
                else
                    raster_line_to(path, at.x, at.y);
                have_control = false;
            } else {
                if (have_control) {
                    // The pending curve ends at the implied point, and the new point becomes the
                    // next control: controls (0, 0) and (4, 2) join at (2, 1).
                    const Placed mid = midpoint(control, at);
                    raster_quad_to(path, control.x, control.y, mid.x, mid.y);
                }
                control = at;
                have_control = true;
            }
        }
        // All off-curve, or off-curve before the start: end on the start.
        if (have_control) raster_quad_to(path, control.x, control.y, first.x, first.y);
        raster_close(path);
    }
}

bool outline_meets(const OutlineArt& art, int outline, const OutlineTransform& to_target,
                   int32_t width, int32_t height) {
    const Outline& o = art.outlines[outline];
    if (o.contour_count == 0) return false;
    // All four corners are needed, because a turn or a negative scale can make any of them the
    // outermost. The flag is filler; place() does not read it.
    const OutlinePoint corners[4] = {{o.min_x, o.min_y, true}, {o.max_x, o.min_y, true},
                                     {o.min_x, o.max_y, true}, {o.max_x, o.max_y, true}};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const Placed p = place(corners[i], to_target);
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    // The box of the points holds the curves (each inside its points' hull);
    // wholly left of the target, closed contours add as much winding as they
    // take away on every row.
    return x0 < double(width) && y0 < double(height) && x1 > 0.0 && y1 > 0.0;
}

void begin_art_path(RasterPath& path, const OutlineArt& art, int32_t width, int32_t height) {
    raster_begin(path, art.memory, width, height);
}

void fill_art_path(RasterPath& path, const OutlineArt& art, WorkerPool* pool, RasterRowSink sink,
                   void* target) {
    // A few bands are not worth waking the workers for (the bytes are the
    // same either way).
    constexpr int32_t BANDS_FOR_THE_POOL = 4;
    // Each worker needs a scratch of its own. After a load there is one, so a pool of four is
    // passed over until outline_art_prepare_workers has run for it.
    if (worker_pool_size(pool) > art.scratch_count ||
        path.end_row - path.top_row < BANDS_FOR_THE_POOL * RASTER_BAND_ROWS)
        pool = nullptr;
    raster_fill(path, art.scratch, pool, sink, target);
}
