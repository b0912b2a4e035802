// The 2D layer at the render size: at 320x240 every sized operation is the
// exact one; above it the blur has the spread it was designed for, the smear
// stands for its in-place walk, and no result depends on the worker count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "common/types.h"
#include "common/worker_pool.h"
#include "fx2d/fx2d.h"
#include "fx2d/sized_bands.h"
#include "fx2d/sized_layer.h"

namespace {

using Image = std::vector<uint32_t>;

Image random_image(size_t pixels, uint32_t seed) {
    std::mt19937 rng(seed);
    Image image(pixels);
    for (uint32_t& p : image) {
        p = rng() & 0xFFFFFF;
        if (rng() % 4 == 0) p |= 0xFF00FF;
        if (rng() % 4 == 0) p &= 0x00FF00;
    }
    return image;
}

// Smooth content, where the blur's rounding and spread are what they are on
// the show's trails.
Image smooth_image(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    const double fx = 0.01 + (rng() % 100) * 1e-4, fy = 0.013 + (rng() % 100) * 1e-4;
    Image image(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p = 0;
            for (int c = 0; c < 3; ++c) {
                const double v = 127.5 + 120.0 * std::sin(fx * x * (c + 1) + fy * y * (3 - c) + c);
                p |= uint32_t(std::lrint(v)) << (8 * c);
            }
            image[size_t(y) * w + x] = p;
        }
    return image;
}

struct Layer {
    SizedLayer layer;
    Layer(int32_t w, int32_t h, WorkerPool* pool = nullptr) {
        EXPECT_TRUE(sized_layer_open(layer, w, h, pool));
    }
    ~Layer() { sized_layer_close(layer); }
};

TEST(SizedLayer, OpensTheRenderSizesOnly) {
    SizedLayer layer;
    EXPECT_FALSE(sized_layer_open(layer, 330, 240, nullptr));
    EXPECT_FALSE(sized_layer_open(layer, 640, 400, nullptr));
    EXPECT_FALSE(sized_layer_open(layer, 4000, 3000, nullptr));
    for (int32_t w = 320; w <= 3840; w += 160) {
        ASSERT_TRUE(sized_layer_open(layer, w, w * 3 / 4, nullptr)) << w;
        EXPECT_EQ(layer.half_k, w / 160);
        sized_layer_close(layer);
    }
}

// At 320x240 the sized operations are the show's own.
TEST(SizedLayer, At320TheExactOperations) {
    Layer l(FRAME_WIDTH, FRAME_HEIGHT);
    const Image source = random_image(FRAME_PIXELS, 1);
    Image a = random_image(FRAME_PIXELS, 2), b = a;
    blur_decay_sized(l.layer, a.data());
    blur_decay(b.data(), FRAME_WIDTH, FRAME_HEIGHT);
    EXPECT_EQ(a, b);
    radial_smear_sized(l.layer, a.data());
    radial_smear(b.data(), 160, 120, 5);
    EXPECT_EQ(a, b);
    add_frame_sized(l.layer, a.data(), source.data());
    add_frame(b.data(), source.data());
    EXPECT_EQ(a, b);

    Image page = random_image(PAGE_PIXELS, 3);
    for (int32_t i = 0; i < PAGE_PIXELS; ++i)
        if ((i / PAGE_SIDE / 8 + i % PAGE_SIDE / 8) % 3 == 0) page[i] = 0;
    PageTiles tiles;
    mark_page_tiles(tiles, page.data());
    ASSERT_EQ(sized_window_pixels(l.layer), PAGE_PIXELS);
    Image wa = random_image(PAGE_PIXELS, 4), wb = wa;
    rotate_add_window_sized(l.layer, wa.data(), page.data(), tiles, 0.7f, 0.8f);
    rotate_add_window_lit(wb.data(), page.data(), tiles, 0.7f, 0.8f);
    fade_window_sized(l.layer, wa.data(), 0x202020);
    fade_page_window(wb.data(), 0x202020);
    EXPECT_EQ(wa, wb);
    add_window_sized(l.layer, a.data(), wa.data());
    add_page_window(b.data(), wb.data());
    EXPECT_EQ(a, b);
    clear_window_sized(l.layer, wa.data());
    clear_page_window(wb.data());
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(sized_sprite_side(l.layer), SPRITE_SIZE);
}

// What the sized blur does to a bright block on grey, measured like the
// walk's impulse response: its mean shift (2/5 of a pixel to the right, the
// walk's shift of dim content, which fits the trails best) and its variance
// per axis (the walk's 185/81 and 7/9) scaled by k.
TEST(SizedBlur, SpreadIsTheWalksScaledByK) {
    for (int32_t w : {480, 640, 1440, 2880}) {
        Layer l(w, w * 3 / 4);
        const int32_t h = w * 3 / 4;
        const double k = w / 320.0;
        // The designed kernel.
        // Within what the 3-tap's 1/8 or 1/16 steps allow: at most 1/80 of a pixel
        // of 320x240.
        EXPECT_NEAR(l.layer.blur_x.mean, -0.4 * k, 0.05 + 0.0125 * k) << w;
        EXPECT_NEAR(l.layer.blur_y.mean, 0.0, 0.07) << w;
        EXPECT_NEAR(l.layer.blur_x.variance, 185.0 / 81.0 * k * k, 0.15 + 0.002 * k * k) << w;
        EXPECT_NEAR(l.layer.blur_y.variance, 7.0 / 9.0 * k * k, 0.15 + 0.002 * k * k) << w;
        // And what the filter does: a 21x21 block of 255 in the middle of a
        // grey 64, so that no floor reaches 0, less the grey as it comes out.
        Image frame(size_t(w) * h, 0x40);
        const int32_t cx = w / 2, cy = h / 2;
        for (int32_t y = cy - 10; y <= cy + 10; ++y)
            for (int32_t x = cx - 10; x <= cx + 10; ++x) frame[size_t(y) * w + x] = 0xFF;
        blur_decay_sized(l.layer, frame.data());
        const double grey = double(frame[size_t(h / 8) * w + w / 8] & 0xFF);
        auto value = [&](int32_t x, int32_t y) {
            return double(frame[size_t(y) * w + x] & 0xFF) - grey;
        };
        double s = 0, mx = 0, my = 0, vx = 0, vy = 0;
        for (int32_t y = h / 4; y < h * 3 / 4; ++y)
            for (int32_t x = w / 4; x < w * 3 / 4; ++x) {
                const double v = value(x, y);
                s += v, mx += v * (x - cx), my += v * (y - cy);
            }
        mx /= s, my /= s;
        for (int32_t y = h / 4; y < h * 3 / 4; ++y)
            for (int32_t x = w / 4; x < w * 3 / 4; ++x) {
                const double v = value(x, y);
                vx += v * (x - cx - mx) * (x - cx - mx), vy += v * (y - cy - my) * (y - cy - my);
            }
        EXPECT_NEAR(mx, 0.4 * k, 0.1 * k) << w;
        EXPECT_NEAR(my, 0.0, 0.1 * k) << w;
        // The block adds (21^2 - 1) / 12 to each variance.
        EXPECT_NEAR(vx / s - 440.0 / 12.0, 185.0 / 81.0 * k * k, 0.15 * k * k) << w;
        EXPECT_NEAR(vy / s - 440.0 / 12.0, 7.0 / 9.0 * k * k, 0.15 * k * k) << w;
    }
}

TEST(SizedBlur, FlatStaysFlatLessTheDecayAndEdgesEndBlack) {
    for (int32_t w : {480, 1440}) {
        Layer l(w, w * 3 / 4);
        const int32_t h = w * 3 / 4;
        Image frame(size_t(w) * h, 0x80402001u);
        blur_decay_sized(l.layer, frame.data());
        const int32_t reach = l.layer.blur_x.reach > l.layer.blur_y.reach ? l.layer.blur_x.reach
                                                                          : l.layer.blur_y.reach;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = frame[size_t(y) * w + x];
                if (y < l.layer.edge || y >= h - l.layer.edge) {
                    ASSERT_EQ(p, 0u) << x << "," << y;
                } else if (x >= reach && x < w - reach && y >= reach && y < h - reach) {
                    ASSERT_EQ(p, 0x803E1E00u) << x << "," << y;
                }
            }
        Image black(size_t(w) * h, 0);
        blur_decay_sized(l.layer, black.data());
        EXPECT_EQ(black, Image(size_t(w) * h, 0));
    }
}

// The same average loss per frame as the walk's floors and decay on smooth
// content (11/5 a channel), and 2 on flat content as the walk's.
TEST(SizedBlur, DarkensLikeTheWalk) {
    auto loss = [](const Image& before, const Image& after, int32_t w, int32_t h) {
        double sum = 0;
        int64_t n = 0;
        for (int32_t y = 40; y < h - 40; ++y)
            for (int32_t x = 40; x < w - 40; ++x)
                for (int c = 0; c < 3; ++c) {
                    sum += double((before[size_t(y) * w + x] >> (8 * c)) & 0xFF) -
                           double((after[size_t(y) * w + x] >> (8 * c)) & 0xFF);
                    ++n;
                }
        return sum / double(n);
    };
    Image exact = smooth_image(320, 240, 5);
    const Image exact_before = exact;
    blur_decay(exact.data(), 320, 240);
    const double walk = loss(exact_before, exact, 320, 240);
    for (int32_t w : {640, 1440}) {
        const int32_t h = w * 3 / 4;
        Layer l(w, h);
        Image frame = smooth_image(w, h, 5);
        const Image before = frame;
        blur_decay_sized(l.layer, frame.data());
        EXPECT_NEAR(loss(before, frame, w, h), walk, 0.15) << w << " walk " << walk;
    }
}

// The fast forms (SSE2 where built for it, and the portable lane words)
// against the plain one, on random images with saturated and empty channels
// and with top bytes, at the sizes with the most different kernels.
TEST(SizedBlur, FastFormsAreThePlainOne) {
    WorkerPool* pool = worker_pool_create(3);
    for (int32_t w : {480, 800, 1440, 2880}) {
        const int32_t h = w * 3 / 4;
        Layer l(w, h, pool);
        Image plain = random_image(size_t(w) * h, uint32_t(w));
        for (size_t i = 0; i < plain.size(); i += 3) plain[i] |= uint32_t(i) << 24;
        Image fast = plain, portable = plain;
        blur_decay_sized_plain(l.layer, plain.data());
        blur_decay_sized(l.layer, fast.data());
        blur_decay_sized_portable(l.layer, portable.data());
        EXPECT_EQ(fast, plain) << w;
        EXPECT_EQ(portable, plain) << w;
        // Smooth content, and a second pass over the first's result.
        if (w > 1440) continue;
        Image smooth = smooth_image(w, h, 3);
        Image again = smooth;
        blur_decay_sized_plain(l.layer, smooth.data());
        blur_decay_sized_plain(l.layer, smooth.data());
        blur_decay_sized(l.layer, again.data());
        blur_decay_sized(l.layer, again.data());
        EXPECT_EQ(again, smooth) << w;
    }
    worker_pool_destroy(pool);
}

// The blends and the window's rotation against per-pixel definitions, in
// their fast and portable forms.
uint32_t channel_of(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }
uint32_t plain_add(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t s = channel_of(a, c) + channel_of(b, c);
        out |= (s > 255 ? 255 : s) << (8 * c);
    }
    return out;
}
uint32_t plain_sub(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= (channel_of(a, c) > channel_of(b, c) ? channel_of(a, c) - channel_of(b, c) : 0) << (8 * c);
    return out;
}

TEST(SizedBlends, AreThePerPixelDefinitions) {
    const int32_t w = 960, h = 720;
    const size_t pixels = size_t(w) * h;
    WorkerPool* pool = worker_pool_create(3);
    {
        Layer l(w, h, pool);
        const Image a = random_image(pixels, 21), b = random_image(pixels, 22);
        std::vector<uint8_t> grey(pixels);
        for (size_t i = 0; i < pixels; ++i) grey[i] = uint8_t(b[i] >> 3);
        Image sum(pixels), greyed(pixels), faded(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            sum[i] = plain_add(a[i], b[i]);
            greyed[i] = plain_add(a[i], uint32_t(grey[i]) * 0x010101u);
            faded[i] = plain_sub(a[i], 0x3F1F07);
        }
        for (auto add : {add_frame_sized, add_frame_sized_portable}) {
            Image d = a;
            add(l.layer, d.data(), b.data());
            EXPECT_EQ(d, sum);
        }
        for (auto add : {add_grey_sized, add_grey_sized_portable}) {
            Image d = a;
            add(l.layer, d.data(), grey.data());
            EXPECT_EQ(d, greyed);
        }
        for (auto fade : {fade_window_sized, fade_window_sized_portable}) {
            Image d = a;
            fade(l.layer, d.data(), 0x3F1F07);
            EXPECT_EQ(d, faded);
        }
        // The rotation: zooms that magnify, shrink and hardly fit, angles
        // round the circle; a page lit in a few tiles.
        Image page = random_image(PAGE_PIXELS, 23);
        for (int32_t i = 0; i < PAGE_PIXELS; ++i)
            if ((i / PAGE_SIDE / 8 * 7 + i % PAGE_SIDE / 8) % 5 != 0) page[i] = 0;
        PageTiles tiles;
        mark_page_tiles(tiles, page.data());
        for (float zoom : {0.01f, 0.37f, 1.0f, 2.5f, 4.99f})
            for (float angle : {0.0f, 0.8f, -2.1f, 3.14159f}) {
                Image fast = a, plain = a;
                rotate_add_window_sized(l.layer, fast.data(), page.data(), tiles, angle, zoom);
                rotate_add_window_sized_plain(l.layer, plain.data(), page.data(), tiles, angle, zoom);
                ASSERT_EQ(fast, plain) << zoom << " " << angle;
            }
    }
    worker_pool_destroy(pool);
}

// The window at k: the mapping back to the page, and a smooth page turned
// at k looking, reduced to 320x240, like the exact window.
TEST(SizedWindow, LooksLikeTheExactWindow) {
    {
        Layer l(FRAME_WIDTH, FRAME_HEIGHT);
        const PagePoint p = window_pixel_on_page(l.layer, 7, 11);
        EXPECT_EQ(p.x, 96.0 + 7);
        EXPECT_EQ(p.y, 136.0 + 11);
    }
    Image page(PAGE_PIXELS);
    for (int32_t y = 0; y < PAGE_SIDE; ++y)
        for (int32_t x = 0; x < PAGE_SIDE; ++x) {
            const double v = 127.5 + 127.0 * std::sin(x * 0.05) * std::cos(y * 0.037);
            page[size_t(y) * PAGE_SIDE + x] = uint32_t(std::lrint(v)) * 0x010101u;
        }
    PageTiles tiles;
    mark_page_tiles(tiles, page.data());
    for (int32_t w : {640, 1920}) {   // whole k, for a plain box
        const int32_t h = w * 3 / 4, k = w / 320;
        Layer l(w, h);
        const PagePoint first = window_pixel_on_page(l.layer, 0, 0);
        EXPECT_NEAR(first.x, 96.0 + 0.5 / k - 0.5, 1e-12);
        for (float zoom : {0.6f, 1.7f}) {
            Image exact(PAGE_PIXELS, 0), sized(size_t(w) * h, 0);
            rotate_add_window_lit(exact.data(), page.data(), tiles, 0.9f, zoom);
            rotate_add_window_sized(l.layer, sized.data(), page.data(), tiles, 0.9f, zoom);
            double total = 0;
            for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
                for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
                    double sum = 0;
                    for (int32_t j = 0; j < k; ++j)
                        for (int32_t i = 0; i < k; ++i)
                            sum += sized[size_t(y * k + j) * w + x * k + i] & 0xFF;
                    total += std::fabs(sum / (k * k) -
                                       double(exact[size_t(136 + y) * PAGE_SIDE + 96 + x] & 0xFF));
                }
            EXPECT_LT(total / FRAME_PIXELS, 2.0) << w << " " << zoom;
        }
    }
}

// The smear's chains through the copy against the walk in place.
TEST(SizedSmear, StandsForTheWalk) {
    for (int32_t w : {640, 1440}) {
        const int32_t h = w * 3 / 4;
        Layer l(w, h);
        Image a = smooth_image(w, h, 7), b = a;
        Image plain = a;
        Image into = random_image(a.size(), 5);
        const Image source = a;
        radial_smear_sized(l.layer, a.data());
        radial_smear_sized_plain(l.layer, plain.data());
        EXPECT_EQ(a, plain) << w;
        // From a frame into another one: the same, and the source kept.
        radial_smear_sized_into(l.layer, into.data(), source.data());
        EXPECT_EQ(into, plain) << w;
        radial_smear_sized_walk(l.layer, b.data());
        int32_t worst = 0;
        double total = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int c = 0; c < 4; ++c) {
                const int32_t d = std::abs(int32_t((a[i] >> (8 * c)) & 0xFF) - int32_t((b[i] >> (8 * c)) & 0xFF));
                worst = d > worst ? d : worst;
                total += d;
            }
        EXPECT_LE(worst, 2) << w;
        // Measured: 0.03 at 640x480, 0.09 at 1440x1080 (a unit here and there).
        EXPECT_LT(total / double(a.size() * 4), 0.12) << w;
        // Rows 0 .. edge - 1 stay.
        const Image original = smooth_image(w, h, 7);
        for (int32_t i = 0; i < w * l.layer.edge; ++i) ASSERT_EQ(a[i], original[i]);
    }
}

// The title's layers in one call against the calls one by one, in both
// frames, over two frames (the work frame keeps its trails), on a screen that
// held something.
TEST(SizedTitle, LayersInOneCallAreTheCallsOneByOne) {
    WorkerPool* pool = worker_pool_create(3);
    for (int32_t w : {320, 480, 800, 1440}) {
        const int32_t h = w * 3 / 4;
        Layer l(w, h, pool);
        Image work = random_image(size_t(w) * h, uint32_t(w) + 1);
        Image screen = random_image(size_t(w) * h, uint32_t(w) + 2);
        Image plain_work = work, plain_screen = screen;
        for (int frame = 0; frame < 2; ++frame) {
            title_layers_sized(l.layer, screen.data(), work.data());
            title_layers_sized_plain(l.layer, plain_screen.data(), plain_work.data());
            EXPECT_EQ(work, plain_work) << w << " frame " << frame;
            EXPECT_EQ(screen, plain_screen) << w << " frame " << frame;
        }
    }
    worker_pool_destroy(pool);
}

// Points on the 320x240 capture, pushed and pulled at 320x240 and at k: the
// moved points at k are the ones at 320x240 scaled, within the rounding.
TEST(SizedParticles, MoveAsAt320ScaledByK) {
    std::vector<ParticlePoint> home, moved320, moved;
    for (int32_t y = 0; y < 240; y += 16)
        for (int32_t x = 0; x < 320; x += 24) home.push_back({x, y});
    moved320.resize(home.size());
    moved.resize(home.size());
    for (int32_t w : {480, 1440}) {
        Layer l(w, w * 3 / 4);
        const double k = w / 320.0;
        TextParticles exact = {home.data(), moved320.data(), nullptr, uint32_t(home.size()),
                               uint32_t(home.size())};
        TextParticles sized = {home.data(), moved.data(), nullptr, uint32_t(home.size()),
                               uint32_t(home.size())};
        for (float amount : {0.0f, 10.0f, 77.5f, -30.0f, -120.0f}) {
            move_particles(exact, amount);
            move_particles_sized(l.layer, sized, amount);
            for (size_t i = 0; i < home.size(); ++i) {
                ASSERT_NEAR(moved[i].x, moved320[i].x * k, k / 2 + 1) << w << " " << amount << " " << i;
                ASSERT_NEAR(moved[i].y, moved320[i].y * k, k / 2 + 1) << w << " " << amount << " " << i;
            }
        }
    }
}

// The sprite lands centred on its point, clipped so that rows and columns
// 0 .. edge - 1 are never written, as row and column 0 at 320x240.
TEST(SizedParticles, DrawClipsLikeTheShow) {
    const int32_t w = 800, h = 600;   // k = 2.5: edge 3, sprite 40
    Layer l(w, h);
    const int32_t side = sized_sprite_side(l.layer);
    ASSERT_EQ(side, 40);
    ASSERT_EQ(l.layer.edge, 3);
    const Image sprite(size_t(side) * side, 0x010101);
    std::vector<ParticlePoint> points = {{3, 3}, {2, 300}, {400, 300}, {799, 599}, {800, 10}};
    TextParticles particles = {nullptr, points.data(), nullptr, 5, 5};
    Image frame(size_t(w) * h, 0);
    draw_particles_sized(l.layer, frame.data(), sprite.data(), particles);
    auto at = [&](int32_t x, int32_t y) { return frame[size_t(y) * w + x]; };
    for (int32_t i = 0; i < w; ++i)
        for (int32_t e = 0; e < 3; ++e) ASSERT_EQ(at(i, e), 0u);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t e = 0; e < 3; ++e) ASSERT_EQ(at(e, j), 0u);
    EXPECT_EQ(at(3, 3), 0x010101u);          // the point at (3, 3): its lower right quarter
    EXPECT_EQ(at(22, 22), 0x010101u);
    EXPECT_EQ(at(23, 23), 0u);
    EXPECT_EQ(at(380, 280), 0x010101u);      // (400, 300): 380 .. 419
    EXPECT_EQ(at(419, 319), 0x010101u);
    EXPECT_EQ(at(420, 300), 0u);
    EXPECT_EQ(at(5, 300), 0u);               // x = 2 is left of the edge: not drawn
    EXPECT_EQ(at(799, 599), 0x010101u);      // clipped at the right and bottom
}

// Every operation of a frame at 640x480 and 1440x1080 with 1, 2 and 7
// workers: the same bytes.
TEST(SizedLayer, WorkerCountsGiveTheSameBytes) {
    for (int32_t w : {640, 1440}) {
        const int32_t h = w * 3 / 4;
        const size_t pixels = size_t(w) * h;
        Image page = random_image(PAGE_PIXELS, 11);
        for (int32_t i = 0; i < PAGE_PIXELS; ++i)
            if ((i / PAGE_SIDE / 8 + i % PAGE_SIDE / 8) % 3 == 0) page[i] = 0;
        PageTiles tiles;
        mark_page_tiles(tiles, page.data());
        std::vector<uint8_t> grey(pixels);
        for (size_t i = 0; i < pixels; ++i) grey[i] = uint8_t(i * 7 % 251);
        std::vector<ParticlePoint> home, moved;
        for (int32_t y = 0; y < 240; y += 8)
            for (int32_t x = 0; x < 320; x += 8)
                if ((x + y) % 24 == 0) home.push_back({x, y});
        moved.resize(home.size());
        std::vector<Image> results;
        for (int workers : {1, 2, 7}) {
            WorkerPool* pool = worker_pool_create(workers);
            ASSERT_NE(pool, nullptr);
            // Joined after the layer that borrows it is closed.
            const std::unique_ptr<WorkerPool, void (*)(WorkerPool*)> joined(pool,
                                                                            worker_pool_destroy);
            Layer l(w, h, pool);
            Image frame = random_image(pixels, 12), other = random_image(pixels, 13);
            Image window(size_t(sized_window_pixels(l.layer)));
            Image render = random_image(pixels, 14);
            Image sprite(size_t(sized_sprite_side(l.layer)) * sized_sprite_side(l.layer));
            build_particle_sprite_sized(l.layer, sprite.data(), render.data());
            blur_decay_sized(l.layer, frame.data());
            for (int i = 0; i < 3; ++i) radial_smear_sized(l.layer, frame.data());
            add_frame_sized(l.layer, frame.data(), other.data());
            add_grey_sized(l.layer, frame.data(), grey.data());
            clear_window_sized(l.layer, window.data());
            for (int k = 4; k >= 0; --k) {
                rotate_add_window_sized(l.layer, window.data(), page.data(), tiles, 0.3f * k,
                                        0.4f + 0.9f * k);
                fade_window_sized(l.layer, window.data(), 0x0F0F0Fu * uint32_t(k));
            }
            add_window_sized(l.layer, frame.data(), window.data());
            TextParticles particles = {home.data(), moved.data(), sprite.data(),
                                       uint32_t(home.size()), uint32_t(home.size())};
            move_particles_sized(l.layer, particles, 40.0f);
            draw_particles_sized(l.layer, frame.data(), sprite.data(), particles);
            frame.insert(frame.end(), sprite.begin(), sprite.end());
            results.push_back(frame);
            clear_sized(l.layer, other.data());
            EXPECT_EQ(other, Image(pixels, 0));
        }
        EXPECT_EQ(results[0], results[1]) << w;
        EXPECT_EQ(results[0], results[2]) << w;
        // And the same bytes on every target (natively, under Wine and as
        // WebAssembly, where the portable forms run).
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t p : results[0]) hash = (hash ^ p) * 1099511628211ull;
        EXPECT_EQ(hash, w == 640 ? 0xe76974332679c958ull : 0x2734a763ebd9639full) << std::hex << hash;
    }
}

}  // namespace
