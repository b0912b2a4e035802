// The coverage rasteriser on shapes whose areas are known, and the OUTLINE
// art drawn at sizes: at 320x240 it lands on the 1-bit artwork (the pictures,
// the font sheet's cells) and on the greeting pages of today's show; at
// larger sizes it reduces to that and lands where the sized page turn puts
// the pages, and its bytes are held by goldens, the same on every target and
// for every worker count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/memory.h"
#include "common/types.h"
#include "common/worker_pool.h"
#include "fx2d/fx2d.h"
#include "fx2d/outline_draw.h"
#include "fx2d/outline_raster.h"
#include "fx2d/outlines.h"
#include "fx2d/sized_layer.h"
#include "platform/backend.h"
#include "platform/offline/offline.h"
#include "golden_image.h"
#include "scene_fixture.h"

namespace {

// ---- The rasteriser alone ---------------------------------------------------

// A width x height coverage image that a path is filled into.
struct Coverage {
    int32_t width, height;
    std::vector<uint8_t> bytes;
    RasterMemory memory{};
    RasterScratch scratch{};
    RasterPath path{};

    Coverage(int32_t w, int32_t h) : width(w), height(h), bytes(size_t(w) * size_t(h)) {
        raster_memory_open(memory);
        raster_scratch_open(scratch);
        raster_begin(path, memory, w, h);
    }
    ~Coverage() {
        raster_scratch_close(scratch);
        raster_memory_close(memory);
    }

    static void sink(void* target, int32_t row, int32_t first, int32_t end, const uint8_t* cov) {
        Coverage& c = *static_cast<Coverage*>(target);
        for (int32_t x = first; x < end; ++x) c.bytes[size_t(row) * c.width + x] = cov[x];
    }
    void fill() { raster_fill(path, &scratch, nullptr, sink, this); }
    void fill_plain() { raster_fill_plain(path, scratch, sink, this); }
    int at(int32_t x, int32_t y) const { return bytes[size_t(y) * width + x]; }
    int64_t total() const {
        int64_t sum = 0;
        for (uint8_t b : bytes) sum += b;
        return sum;
    }
    void rectangle(double x0, double y0, double x1, double y1) {
        raster_move_to(path, x0, y0);
        raster_line_to(path, x1, y0);
        raster_line_to(path, x1, y1);
        raster_line_to(path, x0, y1);
        raster_close(path);
    }
};

TEST(OutlineRaster, UnitSquareAtFractionalOffsetsSharesItsAreaExactly) {
    struct Case {
        double x, y;
        int a, b, c, d;   // coverage of pixels (2,2), (3,2), (2,3), (3,3)
    };
    // 255 * the overlapped area, rounded: a quarter is 63.75 -> 64.
    for (const Case& k : {Case{2.0, 2.0, 255, 0, 0, 0}, Case{2.5, 2.0, 128, 128, 0, 0},
                          Case{2.5, 2.5, 64, 64, 64, 64}, Case{2.25, 2.75, 48, 16, 143, 48},
                          Case{2.75, 2.25, 48, 143, 16, 48}}) {
        Coverage c(8, 8);
        c.rectangle(k.x, k.y, k.x + 1.0, k.y + 1.0);
        c.fill();
        EXPECT_EQ(c.at(2, 2), k.a) << k.x << "," << k.y;
        EXPECT_EQ(c.at(3, 2), k.b) << k.x << "," << k.y;
        EXPECT_EQ(c.at(2, 3), k.c) << k.x << "," << k.y;
        EXPECT_EQ(c.at(3, 3), k.d) << k.x << "," << k.y;
        EXPECT_EQ(c.at(1, 2) + c.at(4, 4) + c.at(2, 1), 0);
    }
}

TEST(OutlineRaster, TrianglesCoverTheirArea) {
    struct Case {
        double x0, y0, x1, y1, x2, y2;
        double area;   // pixels (shoelace)
    };
    // The lower-left half of a 10x10 square, a thin sliver across many cells
    // at odd angles, one going round the other way, one past the right edge.
    for (const Case& k : {Case{2, 2, 12, 12, 2, 12, 50.0}, Case{1.3, 2.1, 21.3, 5.1, 6.3, 3.1, 2.5},
                          Case{3.7, 30.2, 29.9, 1.1, 1.05, 0.4, 428.9375},
                          Case{20.5, 4.0, 20.5, 12.0, 40.5, 12.0, 65.55}}) {
        Coverage c(32, 32);
        raster_move_to(c.path, k.x0, k.y0);
        raster_line_to(c.path, k.x1, k.y1);
        raster_line_to(c.path, k.x2, k.y2);
        c.fill();
        // Each pixel's 8 bits round its area to 1/510 of a pixel at most.
        EXPECT_NEAR(double(c.total()) / 255.0, k.area, 0.002 * k.area + 0.02) << k.x0;
    }
    // On the square's diagonal every pixel is half covered, below it full.
    Coverage c(16, 16);
    raster_move_to(c.path, 2.0, 2.0);
    raster_line_to(c.path, 12.0, 12.0);
    raster_line_to(c.path, 2.0, 12.0);
    c.fill();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(c.at(2 + i, 2 + i), 128) << i;
        if (i == 0) continue;
        EXPECT_EQ(c.at(2 + i - 1, 2 + i), 255) << i;
        EXPECT_EQ(c.at(2 + i, 2 + i - 1), 0) << i;
    }
}

TEST(OutlineRaster, NestedContoursFollowTheNonZeroRule) {
    struct Case {
        bool inner_reversed;
        int centre;   // coverage at the centre, inside both contours
    };
    for (const Case& k : {Case{true, 0}, Case{false, 255}}) {
        Coverage c(16, 16);
        c.rectangle(2, 2, 14, 14);
        if (k.inner_reversed) {
            raster_move_to(c.path, 5, 5);
            raster_line_to(c.path, 5, 11);
            raster_line_to(c.path, 11, 11);
            raster_line_to(c.path, 11, 5);
            raster_close(c.path);
        } else {
            c.rectangle(5, 5, 11, 11);   // winding 2 there: still covered once
        }
        c.fill();
        EXPECT_EQ(c.at(8, 8), k.centre);
        EXPECT_EQ(c.at(3, 8), 255);
        EXPECT_EQ(c.at(0, 0), 0);
    }
}

TEST(OutlineRaster, ClipsAtTheTargetEdgesWithoutLosingWinding) {
    // A square from far left of the target to inside it, and one that leaves
    // it at the right and the bottom: inside, both are as if unclipped.
    Coverage c(8, 8);
    c.rectangle(-1000.25, 1.0, 2.5, 3.0);
    c.rectangle(5.5, 5.5, 40.0, 1e6);
    c.fill();
    EXPECT_EQ(c.at(0, 1), 255);
    EXPECT_EQ(c.at(1, 2), 255);
    EXPECT_EQ(c.at(2, 2), 128);
    EXPECT_EQ(c.at(3, 2), 0);
    EXPECT_EQ(c.at(5, 5), 64);
    EXPECT_EQ(c.at(7, 5), 128);
    EXPECT_EQ(c.at(7, 7), 255);
    EXPECT_EQ(c.at(5, 7), 128);
    EXPECT_EQ(c.at(4, 7), 0);
}

TEST(OutlineRaster, HugeCurveCostsOnlyTheWindow) {
    // A disc of radius 1e7 pixels (four quadratic arcs would stray; use
    // sixteen) whose edge crosses a 64x48 target: only the lines that reach
    // the target are kept, and the pixels left of the edge are covered.
    Coverage c(64, 48);
    const double r = 1e7, cx = 32.0 - r, cy = 24.0;
    const int n = 16;
    const double step = 2.0 * 3.14159265358979323846 / n;
    raster_move_to(c.path, cx + r, cy);
    for (int i = 0; i < n; ++i) {
        const double a = (i + 0.5) * step, b = (i + 1) * step;
        const double rc = r / std::cos(step / 2);
        raster_quad_to(c.path, cx + rc * std::cos(a), cy + rc * std::sin(a), cx + r * std::cos(b),
                       cy + r * std::sin(b));
    }
    c.fill();
    EXPECT_FALSE(c.path.overflowed);
    EXPECT_LT(c.path.count, 200u);
    EXPECT_EQ(c.at(0, 0), 255);
    EXPECT_EQ(c.at(31, 24), 255);
    EXPECT_EQ(c.at(31, 47), 255);
    EXPECT_EQ(c.at(32, 24), 0);
    EXPECT_EQ(c.at(63, 0), 0);
}

// A small deterministic generator for the property tests.
struct Random {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    // Uniform in [lo, hi).
    double in(double lo, double hi) { return lo + (hi - lo) * (next() / 2147483648.0); }
};

// Random contours of lines and curves over a target and beyond it (some
// points far off), the same path built into `a` and `b`.
void random_path(Random& random, Coverage& a, Coverage& b) {
    const double w = a.width, h = a.height;
    const int contours = 1 + int(random.next() % 4);
    for (int c = 0; c < contours; ++c) {
        const int points = 3 + int(random.next() % 6);
        const bool far = random.next() % 4 == 0;
        auto point = [&](double& x, double& y) {
            x = far ? random.in(-1e5, 1e5) : random.in(-0.5 * w, 1.5 * w);
            y = far ? random.in(-1e5, 1e5) : random.in(-0.5 * h, 1.5 * h);
        };
        double x, y;
        point(x, y);
        raster_move_to(a.path, x, y);
        raster_move_to(b.path, x, y);
        for (int i = 1; i < points; ++i) {
            if (random.next() % 2) {
                double cx, cy;
                point(cx, cy);
                point(x, y);
                raster_quad_to(a.path, cx, cy, x, y);
                raster_quad_to(b.path, cx, cy, x, y);
            } else {
                point(x, y);
                raster_line_to(a.path, x, y);
                raster_line_to(b.path, x, y);
            }
        }
    }
}

TEST(OutlineRaster, FillEqualsItsPlainFormOverSeeds) {
    // The band lists, the skipped blocks and the pool change no byte.
    WorkerPool* pool = worker_pool_create(4);
    const int workers = worker_pool_size(pool);
    std::vector<RasterScratch> scratch(static_cast<size_t>(workers));
    for (RasterScratch& s : scratch) raster_scratch_open(s);
    int drawn = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Random random{seed};
        const int32_t w = seed % 3 == 0 ? 1440 : seed % 3 == 1 ? 64 : 200;
        Coverage fast(w, w * 3 / 4), plain(w, w * 3 / 4);
        random_path(random, fast, plain);
        raster_fill(fast.path, scratch.data(), pool, Coverage::sink, &fast);
        plain.fill_plain();
        ASSERT_TRUE(fast.bytes == plain.bytes) << "seed " << seed;
        drawn += plain.total() > 0;
    }
    EXPECT_GT(drawn, 50);
    for (RasterScratch& s : scratch) raster_scratch_close(s);
    worker_pool_destroy(pool);
}

// ---- The art ----------------------------------------------------------------

class Fx2dOutlines : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        art = static_cast<OutlineArt*>(alloc_zeroed(sizeof(OutlineArt)));
        ResourceBytes bytes{};
        ASSERT_EQ(platform_load_resource(OUTLINE_RESOURCE, OUTLINE_RESOURCE_TYPE, &bytes),
                  RESOURCE_OK);
        resource_size = bytes.size;
        ASSERT_TRUE(outline_art_load(*art, bytes.data, bytes.size));
    }
    static void TearDownTestSuite() {
        outline_art_release(*art);
        release(art, sizeof(OutlineArt));
        offline_reset();
    }

    // The 1-bit image of IMAGE `id` as 0 / 255 bytes.
    static std::vector<uint8_t> one_bit(int id) {
        ResourceBytes bits{};
        EXPECT_EQ(platform_load_resource(id, "IMAGE", &bits), RESOURCE_OK);
        std::vector<uint32_t> pixels(FRAME_PIXELS, 0);
        load_image(pixels.data(), bits.data, bits.size, FRAME_PIXELS);
        std::vector<uint8_t> grey(FRAME_PIXELS);
        for (int i = 0; i < FRAME_PIXELS; ++i) grey[i] = pixels[i] ? 255 : 0;
        return grey;
    }

    static OutlineArt* art;
    static uint32_t resource_size;
};

OutlineArt* Fx2dOutlines::art = nullptr;
uint32_t Fx2dOutlines::resource_size = 0;

void write_pgm(const std::string& path, const uint8_t* grey, int w, int h) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P5\n%d %d\n255\n", w, h);
    std::fwrite(grey, 1, size_t(w) * h, f);
    std::fclose(f);
}

TEST_F(Fx2dOutlines, ResourceIsSmall) {
    EXPECT_GT(resource_size, 1000u);
    EXPECT_LT(resource_size, 40000u);
    std::printf("OUTLINE 160: %u bytes, %d outlines, %d points\n", resource_size,
                art->outline_count, art->point_count);
}

TEST_F(Fx2dOutlines, PicturesAt320x240LandOnTheOneBitArtwork) {
    const int ids[OUTLINE_PICTURE_COUNT] = {151, 150, 152, 154, 153, 188};
    std::vector<uint8_t> grey(FRAME_PIXELS);
    for (int p = 0; p < OUTLINE_PICTURE_COUNT; ++p) {
        if (p < OUTLINE_CREDIT_PICTURES)
            draw_credit_picture_sized(*art, grey.data(), 320, 240, p);
        else
            draw_closing_picture_sized(*art, grey.data(), 320, 240);
        const std::vector<uint8_t> bits = one_bit(ids[p]);
        int differ = 0, lit = 0;
        for (int i = 0; i < FRAME_PIXELS; ++i) {
            lit += bits[i] != 0;
            differ += (grey[i] >= 128) != (bits[i] != 0);
        }
        std::printf("IMAGE %d: %d of %d lit pixels differ\n", ids[p], differ, lit);
        // Measured 42 .. 260 (0.9 .. 3.9 %): edge pixels near half covered,
        // which the artwork's hinted 4x rendering rounds the other way, and
        // the columns of the stretched "Pennywort" (IMAGE 153).
        EXPECT_LT(differ * 1000, lit * 45) << ids[p];
        if (HasFailure())
            write_pgm("outline_" + std::to_string(ids[p]) + ".pgm", grey.data(), 320, 240);
    }
}

}  // namespace

namespace {

// The mean absolute difference of two 320x240 grey images after a 3x3 box
// blur of each (the frame edge left out): what the eye compares at the
// show's size, where point sampling and coverage place an edge's grey
// differently within a pixel or two.
double mean_blurred_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int64_t total = 0;
    for (int y = 1; y < FRAME_HEIGHT - 1; ++y)
        for (int x = 1; x < FRAME_WIDTH - 1; ++x) {
            int sa = 0, sb = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    sa += a[(y + dy) * FRAME_WIDTH + x + dx];
                    sb += b[(y + dy) * FRAME_WIDTH + x + dx];
                }
            total += std::abs(sa - sb);
        }
    return double(total) / 9.0 / double((FRAME_WIDTH - 2) * (FRAME_HEIGHT - 2));
}

// Today's greeting pages, built from the softened font sheet.
struct Pages {
    std::vector<uint32_t> font;
    uint32_t* pages[GREETING_PAGE_COUNT] = {};
    uint32_t* scratch = nullptr;
    Pages() : font(FONT_PIXELS, 0) {
        ResourceBytes bits{};
        EXPECT_EQ(platform_load_resource(158, "IMAGE", &bits), RESOURCE_OK);
        load_image(font.data(), bits.data, bits.size, FONT_PIXELS);
        blur_font(font.data());
        build_greeting_pages(pages, scratch, font.data());
    }
    ~Pages() { release_greeting_pages(pages, scratch); }
    // What rotate_add_window adds to the central 320x240 window of a clear page.
    std::vector<uint32_t> window(int page, float angle, float zoom) {
        clear_page_window(scratch);
        rotate_add_window(scratch, pages[page], angle, zoom);
        std::vector<uint32_t> out(FRAME_PIXELS);
        for (int r = 0; r < FRAME_HEIGHT; ++r)
            for (int c = 0; c < FRAME_WIDTH; ++c)
                out[r * FRAME_WIDTH + c] = scratch[(136 + r) * PAGE_SIDE + 96 + c];
        return out;
    }
};

}  // namespace

TEST_F(Fx2dOutlines, GreetingsAtZoomOneLandOnTodaysPageWindow) {
    Pages pages;
    struct Case {
        int page;
        float angle, zoom;
    };
    for (const Case& k : {Case{0, 0.0f, 1.0f}, Case{1, 0.0f, 1.0f}, Case{2, 0.3f, 1.0f},
                          Case{3, 1.2f, 1.0f}, Case{4, 2.0f, 0.8f}, Case{0, 0.5f, 2.0f}}) {
        const std::vector<uint32_t> today = pages.window(k.page, k.angle, k.zoom);
        std::vector<uint32_t> drawn(FRAME_PIXELS, 0);
        add_greeting_page_window(*art, drawn.data(), 320, 240, nullptr, k.page, k.angle, k.zoom);
        int64_t sum_today = 0, sum_drawn = 0, abs_diff = 0;
        int far = 0;
        std::vector<uint8_t> a(FRAME_PIXELS), b(FRAME_PIXELS);
        for (int i = 0; i < FRAME_PIXELS; ++i) {
            const int t = int(today[i] & 0xFF), d = int(drawn[i] & 0xFF);
            a[i] = uint8_t(t);
            b[i] = uint8_t(d);
            sum_today += t;
            sum_drawn += d;
            abs_diff += std::abs(t - d);
            far += std::abs(t - d) > 128;
        }
        const double blurred = mean_blurred_difference(a, b);
        std::printf("page %d angle %.2f zoom %.2f: ink %lld / %lld, mean |diff| %.3f (%.3f "
                    "blurred 3x3), %d differ by more than half\n",
                    k.page, double(k.angle), double(k.zoom), (long long)sum_today,
                    (long long)sum_drawn, double(abs_diff) / FRAME_PIXELS, blurred, far);
        // Measured: 0.5 .. 2.2 blurred, 5 .. 62 pixels far off (edges the
        // point-sampled turn puts a pixel away), ink within 2.2 %.
        EXPECT_LT(blurred, 4.0) << k.page;
        EXPECT_LT(far, 300) << k.page;
        EXPECT_LT(std::abs(double(sum_drawn - sum_today)), 0.03 * double(sum_today)) << k.page;
        if (HasFailure()) {
            write_pgm("greet_today_" + std::to_string(k.page) + ".pgm", a.data(), 320, 240);
            write_pgm("greet_drawn_" + std::to_string(k.page) + ".pgm", b.data(), 320, 240);
        }
    }
}

namespace {

struct Size {
    int32_t width, height;
};

std::vector<uint32_t> as_pixels(const std::vector<uint8_t>& grey) {
    std::vector<uint32_t> pixels(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) pixels[i] = grey[i] * 0x010101u;
    return pixels;
}

// Box average of a k-times window down to 320x240, one channel: 320x240
// pixel (c, r) covers half-pixel units c half_k .. (c + 1) half_k of the
// window in each axis (where k is not whole, a window pixel shared by two
// counts half in each).
std::vector<uint8_t> reduced(const std::vector<uint32_t>& window, Size size) {
    std::vector<uint8_t> out(FRAME_PIXELS);
    const int half_k = size.width / 160;
    for (int r = 0; r < FRAME_HEIGHT; ++r)
        for (int c = 0; c < FRAME_WIDTH; ++c) {
            int64_t sum = 0, weight = 0;
            for (int y2 = r * half_k; y2 < (r + 1) * half_k; ++y2)
                for (int x2 = c * half_k; x2 < (c + 1) * half_k; ++x2) {
                    sum += window[size_t(y2 / 2) * size.width + x2 / 2] & 0xFF;
                    ++weight;
                }
            out[r * FRAME_WIDTH + c] = uint8_t((sum + weight / 2) / weight);
        }
    return out;
}

struct GreetingCase {
    int page;
    float angle, zoom;
};

}  // namespace

TEST_F(Fx2dOutlines, GreetingsAtLargerSizesLandWhereTheSizedPageTurnPutsThem) {
    Pages pages;
    for (const Size size : {Size{640, 480}, Size{1440, 1080}}) {
        SizedLayer layer{};
        ASSERT_TRUE(sized_layer_open(layer, size.width, size.height, nullptr));
        // The last: the outermost page at 90250 ms, magnified five times, its
        // letters as soft as the page's.
        for (const GreetingCase& k :
             {GreetingCase{1, 0.0f, 1.0f}, GreetingCase{3, 1.2f, 1.0f},
              GreetingCase{0, 0.5f, 2.0f}, GreetingCase{0, 5.625f, 0.1875f}}) {
            std::vector<uint32_t> sampled(size_t(sized_window_pixels(layer)), 0);
            std::vector<uint32_t> drawn(sampled.size(), 0);
            PageTiles tiles;
            mark_page_tiles(tiles, pages.pages[k.page]);
            rotate_add_window_sized(layer, sampled.data(), pages.pages[k.page], tiles, k.angle,
                                    k.zoom);
            add_greeting_page_sized(*art, layer, drawn.data(), k.page, k.angle, k.zoom);
            const double blurred =
                mean_blurred_difference(reduced(sampled, size), reduced(drawn, size));
            std::printf("%dx%d page %d angle %.2f zoom %.2f: reduced to 320x240, mean |diff| "
                        "%.3f blurred 3x3\n",
                        size.width, size.height, k.page, double(k.angle), double(k.zoom),
                        blurred);
            // Magnified, the page's squares stay against smooth letters
            // (measured 4.8 there; the sharp letters drawn before, some 12).
            EXPECT_LT(blurred, k.zoom < 0.5f ? 6.0 : 4.0) << size.width << " page " << k.page;
        }
        sized_layer_close(layer);
    }
}

TEST_F(Fx2dOutlines, SizedGreetingsAt320x240DrawIntoThePageWindow) {
    SizedLayer layer{};
    ASSERT_TRUE(sized_layer_open(layer, 320, 240, nullptr));
    std::vector<uint32_t> page(PAGE_PIXELS, 0x01020304u), window(FRAME_PIXELS, 0x01020304u);
    add_greeting_page_sized(*art, layer, page.data(), 2, 0.3f, 1.0f);
    add_greeting_page_window(*art, window.data(), 320, 240, nullptr, 2, 0.3f, 1.0f);
    int lit = 0;
    for (int y = 0; y < PAGE_SIDE; ++y)
        for (int x = 0; x < PAGE_SIDE; ++x) {
            const bool inside = x >= 96 && x < 416 && y >= 136 && y < 376;
            const uint32_t expected =
                inside ? window[(y - 136) * FRAME_WIDTH + x - 96] : 0x01020304u;
            ASSERT_EQ(page[y * PAGE_SIDE + x], expected) << x << "," << y;
            lit += page[y * PAGE_SIDE + x] != 0x01020304u;
        }
    EXPECT_GT(lit, 2000);
    sized_layer_close(layer);
}

// The bytes at two sizes, held by hashes checked by eye once: every target
// must draw them alike (the unit tests run natively, under Wine and under
// node). A failing hash writes the picture beside the test.
TEST_F(Fx2dOutlines, GoldenPicturesAtLargerSizes) {
    struct Golden {
        Size size;
        int picture;
        const char* hash;
    };
    const Golden goldens[] = {
        {{640, 480}, 0, "1ebacc024bdb8595"},   {{640, 480}, 3, "091421db05436539"},
        {{640, 480}, 5, "1bc31602bdf35ff7"},   {{1440, 1080}, 1, "6ec1e3bfba12b6ab"},
        {{1440, 1080}, 2, "a80bb5da6cd42789"}, {{1440, 1080}, 4, "a5bfc00467566b16"},
        {{1440, 1080}, 5, "b5a8949bf0961a03"},
    };
    for (const Golden& g : goldens) {
        std::vector<uint8_t> grey(size_t(g.size.width) * g.size.height, 7);
        if (g.picture == OUTLINE_CLOSING_PICTURE)
            draw_closing_picture_sized(*art, grey.data(), g.size.width, g.size.height);
        else
            draw_credit_picture_sized(*art, grey.data(), g.size.width, g.size.height, g.picture);
        const std::vector<uint32_t> pixels = as_pixels(grey);
        const std::string name = "outline_picture_" + std::to_string(g.picture) + "_" +
                                 std::to_string(g.size.width);
        EXPECT_TRUE(matches_golden(frame_hash(pixels), g.hash, name, pixels.data(), g.size.width,
                                   g.size.height));
    }
}

TEST_F(Fx2dOutlines, GoldenGreetingsAtLargerSizesAndZooms) {
    struct Golden {
        Size size;
        GreetingCase greeting;
        const char* hash;
    };
    // Zoom 1 and the page magnified 3 and 8 times: the window then shows the
    // names' first letters, 22 page pixels from the centre (below a zoom of
    // about 0.11 it shows none of them).
    const Golden goldens[] = {
        {{640, 480}, {2, 0.7f, 1.0f}, "13fc56f612c0ce0d"},
        {{640, 480}, {0, 4.1f, 0.3f}, "d9aa67c844ff13bb"},
        {{1440, 1080}, {1, 0.3f, 1.0f}, "0fb7008544b44013"},
        {{1440, 1080}, {3, 1.3f, 0.3f}, "fbcd0b90bf3298ce"},
        {{1440, 1080}, {4, 2.6f, 0.125f}, "ae63f6f5ac9846c5"},
    };
    for (const Golden& g : goldens) {
        SizedLayer layer{};
        ASSERT_TRUE(sized_layer_open(layer, g.size.width, g.size.height, nullptr));
        std::vector<uint32_t> window(size_t(sized_window_pixels(layer)), 0x00102030u);
        add_greeting_page_sized(*art, layer, window.data(), g.greeting.page, g.greeting.angle,
                                g.greeting.zoom);
        const std::string name = "outline_greeting_" + std::to_string(g.greeting.page) + "_" +
                                 std::to_string(g.size.width);
        EXPECT_TRUE(matches_golden(frame_hash(window), g.hash, name, window.data(), g.size.width,
                                   g.size.height));
        sized_layer_close(layer);
    }
}

TEST_F(Fx2dOutlines, GreetingsAreTheSameBytesForEveryWorkerCountAndEveryCall) {
    WorkerPool* pool = worker_pool_create(4);
    ASSERT_NE(pool, nullptr);
    outline_art_prepare_workers(*art, worker_pool_size(pool));
    for (const GreetingCase& k : {GreetingCase{1, 0.3f, 1.0f}, GreetingCase{4, 2.6f, 0.125f}}) {
        SizedLayer alone{}, shared{};
        ASSERT_TRUE(sized_layer_open(alone, 1440, 1080, nullptr));
        ASSERT_TRUE(sized_layer_open(shared, 1440, 1080, pool));
        std::vector<uint32_t> one(size_t(sized_window_pixels(alone)), 0x00030201u);
        std::vector<uint32_t> four(one), again(one);
        add_greeting_page_sized(*art, alone, one.data(), k.page, k.angle, k.zoom);
        add_greeting_page_sized(*art, shared, four.data(), k.page, k.angle, k.zoom);
        add_greeting_page_sized(*art, shared, again.data(), k.page, k.angle, k.zoom);
        EXPECT_EQ(frame_hash(one), frame_hash(four)) << k.page;
        EXPECT_EQ(frame_hash(four), frame_hash(again)) << k.page;
        sized_layer_close(alone);
        sized_layer_close(shared);
    }
    worker_pool_destroy(pool);
}

TEST_F(Fx2dOutlines, NothingIsDrawnWhereThePageRotationDrawsNothing) {
    // Zooms outside 0 < zoom < 5 (NaN too), an unknown page, an unsupported
    // size, an art that did not load.
    const float nan = std::nanf("");
    std::vector<uint32_t> window(size_t(640) * 480, 0x00050505u);
    const std::vector<uint32_t> untouched = window;
    for (const GreetingCase& k : {GreetingCase{0, 0.0f, 5.0f}, GreetingCase{0, 0.0f, 0.0f},
                                  GreetingCase{0, 0.0f, -1.0f}, GreetingCase{0, 0.0f, nan},
                                  GreetingCase{0, nan, 1.0f}, GreetingCase{5, 0.0f, 1.0f},
                                  GreetingCase{-1, 0.0f, 1.0f}})
        add_greeting_page_window(*art, window.data(), 640, 480, nullptr, k.page, k.angle, k.zoom);
    add_greeting_page_window(*art, window.data(), 600, 450, nullptr, 0, 0.0f, 1.0f);
    OutlineArt* empty = static_cast<OutlineArt*>(alloc_zeroed(sizeof(OutlineArt)));
    add_greeting_page_window(*empty, window.data(), 640, 480, nullptr, 0, 0.0f, 1.0f);
    release(empty, sizeof(OutlineArt));
    EXPECT_TRUE(window == untouched);
}

TEST_F(Fx2dOutlines, LoaderRejectsEveryTruncationAndSurvivesDamage) {
    ResourceBytes bytes{};
    ASSERT_EQ(platform_load_resource(OUTLINE_RESOURCE, OUTLINE_RESOURCE_TYPE, &bytes),
              RESOURCE_OK);
    OutlineArt* scratch = static_cast<OutlineArt*>(alloc_zeroed(sizeof(OutlineArt)));
    for (uint32_t size = 0; size < bytes.size; ++size)
        ASSERT_FALSE(outline_art_load(*scratch, bytes.data, size)) << size;
    EXPECT_FALSE(scratch->loaded);
    // Every byte flipped in turn: the loader either rejects the bytes or loads
    // something within its limits, which then draws without going astray.
    std::vector<uint8_t> damaged(bytes.data, bytes.data + bytes.size);
    std::vector<uint8_t> grey(FRAME_PIXELS);
    int accepted = 0;
    for (uint32_t i = 0; i < bytes.size; i += 7) {
        damaged[i] ^= 0x5A;
        if (outline_art_load(*scratch, damaged.data(), uint32_t(damaged.size()))) {
            ++accepted;
            draw_closing_picture_sized(*scratch, grey.data(), 320, 240);
        }
        damaged[i] ^= 0x5A;
    }
    std::printf("%d of %u damaged resources accepted\n", accepted, (bytes.size + 6) / 7);
    // A point 2^29 units out (the fuzzer once summed such deltas past 32 bits).
    const uint8_t far_point[] = {'O', 'U', 'T', 'L', 1, 6, 1, 1, 1,
                                 0x81, 0x80, 0x80, 0x80, 0x08, 0x00};
    EXPECT_FALSE(outline_art_load(*scratch, far_point, sizeof far_point));
    outline_art_release(*scratch);
    release(scratch, sizeof(OutlineArt));
}

TEST_F(Fx2dOutlines, PicturesAtEverySizeReduceToThePictureAt320x240) {
    // The same layout finer: a picture drawn at k and reduced to 320x240 by
    // area differs from the one drawn at 320x240 only by where coverage
    // rounds. Where k is not whole, a pixel on a 320x240 pixel's edge is
    // shared by two of them and its coverage split evenly between both,
    // wherever its ink is: an edge that the small picture puts on a pixel
    // boundary comes out a third of a pixel soft (measured 0.016 .. 0.031 at
    // whole k, 0.39 .. 1.39 at k = 1.5 and 4.5).
    std::vector<uint8_t> small(FRAME_PIXELS);
    for (const Size size : {Size{480, 360}, Size{640, 480}, Size{1440, 1080}, Size{3840, 2880}}) {
        std::vector<uint8_t> big(size_t(size.width) * size_t(size.height));
        for (const int p : {1, OUTLINE_CLOSING_PICTURE}) {
            if (p == OUTLINE_CLOSING_PICTURE) {
                draw_closing_picture_sized(*art, small.data(), 320, 240);
                draw_closing_picture_sized(*art, big.data(), size.width, size.height);
            } else {
                draw_credit_picture_sized(*art, small.data(), 320, 240, p);
                draw_credit_picture_sized(*art, big.data(), size.width, size.height, p);
            }
            const std::vector<uint8_t> reduction = reduced(as_pixels(big), size);
            int64_t total = 0;
            int worst = 0;
            for (int i = 0; i < FRAME_PIXELS; ++i) {
                const int d = std::abs(int(reduction[i]) - int(small[i]));
                total += d;
                worst = d > worst ? d : worst;
            }
            const double mean = double(total) / FRAME_PIXELS;
            std::printf("%dx%d picture %d reduced: mean |diff| %.3f, worst %d\n", size.width,
                        size.height, p, mean, worst);
            EXPECT_LT(mean, size.width % 320 == 0 ? 0.1 : 2.0) << size.width << " picture " << p;
        }
    }
}

namespace {

struct CellTarget {
    uint8_t* grey;   // 32x32
};

void cell_row(void* target, int32_t row, int32_t first, int32_t end, const uint8_t* coverage) {
    uint8_t* out = static_cast<CellTarget*>(target)->grey + row * 32;
    for (int32_t c = first; c < end; ++c) out[c] = coverage[c];
}

}  // namespace

TEST_F(Fx2dOutlines, SheetGlyphsLandOnTheFontSheetsCells) {
    // Each glyph the greetings draw, filled into a 32x32 cell with the
    // sheet's transform and thresholded at the sheet's level (120), against
    // its cell of IMAGE 158.
    ResourceBytes bits{};
    ASSERT_EQ(platform_load_resource(158, "IMAGE", &bits), RESOURCE_OK);
    std::vector<uint32_t> sheet(FONT_PIXELS, 0);
    load_image(sheet.data(), bits.data, bits.size, FONT_PIXELS);
    int glyphs = 0, differ = 0, lit = 0, worst = 0;
    for (int code = 0; code < OUTLINE_SHEET_CODES; ++code) {
        if (!art->sheet_has[code]) continue;
        uint8_t grey[32 * 32] = {};
        CellTarget target = {grey};
        RasterPath path;
        begin_art_path(path, *art, 32, 32);
        trace_outline(path, *art, art->sheet[code].outline,
                      placement_transform(art->sheet[code], 1.0));
        fill_art_path(path, *art, nullptr, cell_row, &target);
        int glyph_differ = 0;
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c) {
                const bool ink = sheet[((code / 16) * 32 + r) * FONT_WIDTH + (code % 16) * 32 + c];
                lit += ink;
                glyph_differ += (grey[r * 32 + c] >= 120) != ink;
            }
        ++glyphs;
        differ += glyph_differ;
        worst = glyph_differ > worst ? glyph_differ : worst;
    }
    std::printf("%d sheet glyphs: %d of %d lit pixels differ, at most %d in one\n", glyphs,
                differ, lit, worst);
    // Measured: 45 glyphs, 34 of 7,424 lit pixels (0.5 %), 3 at most in one.
    EXPECT_GT(glyphs, 40);
    EXPECT_LT(differ * 100, lit * 2);
    EXPECT_LE(worst, 8);
}
