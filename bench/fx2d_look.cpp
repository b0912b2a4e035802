// Not a benchmark: how close the sized blur's trails come to the exact
// show's. A moving test pattern (discs and a turning bar, drawn the way the
// tracer draws a scene: over what the frame held, leaving the rest to the
// trails) runs N frames through the exact 320x240 blur_decay and through
// blur_decay_sized at a larger size; the large frame is reduced to 320x240
// with an area-weighted box, both are blurred with a Gaussian of sigma 1,
// and the mean absolute difference per channel is reported, leaving out 24
// pixels at the right and the bottom. The "title" mode runs the title
// segment's chain instead (blur, three radial smears, blur).
//
//   bench_fx2d_look [WIDTH [FRAMES [title|smear]]]      (default 1440 120)
// LOOK_DUMP=N writes frame N, exact beside reduced, to look.ppm.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/types.h"
#include "common/worker_pool.h"
#include "fx2d/fx2d.h"
#include "fx2d/sized_layer.h"

namespace {

using Image = std::vector<uint32_t>;
constexpr int32_t MARGIN = 24;

// The pattern at frame n, in 320x240 units: the colour the scene shows at
// (x, y), or false where it shows nothing.
bool pattern(int32_t n, double x, double y, uint32_t& colour) {
    const double t = n / 60.0;
    struct Disc {
        double cx, cy, r, vx, vy;
        uint32_t colour;
    };
    const Disc discs[] = {{60, 60, 22, 70, 25, 0xE04020}, {250, 80, 14, -55, 40, 0x30C0F0},
                          {160, 170, 30, 30, -35, 0xF0F0F0}, {100, 200, 9, 90, -60, 0x20F040}};
    for (const Disc& d : discs) {
        double px = d.cx + d.vx * t, py = d.cy + d.vy * t;
        // Bounce inside the frame.
        px = std::fabs(std::fmod(px + 640.0, 2 * 296.0) - 296.0) + 12;
        py = std::fabs(std::fmod(py + 480.0, 2 * 216.0) - 216.0) + 12;
        const double dx = x - px, dy = y - py;
        if (dx * dx + dy * dy < d.r * d.r) {
            colour = d.colour;
            return true;
        }
    }
    // A bar turning about (200, 130).
    const double a = 1.3 * t, c = std::cos(a), s = std::sin(a);
    const double u = (x - 200) * c + (y - 130) * s, v = -(x - 200) * s + (y - 130) * c;
    if (std::fabs(u) < 70 && std::fabs(v) < 4) {
        colour = 0xA0A000 + uint32_t(std::lrint(100 + 80 * s));
        return true;
    }
    return false;
}

// Pixel (x, y) of a w-wide frame at k stands for the pattern at its centre.
void draw(Image& frame, int32_t w, int32_t h, int32_t n) {
    const double k = w / 320.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t colour;
            if (pattern(n, (x + 0.5) / k, (y + 0.5) / k, colour)) frame[size_t(y) * w + x] = colour;
        }
}

// Channel c of the area-weighted 320x240 reduction of a w x h frame.
std::vector<double> reduce(const Image& frame, int32_t w, int32_t h, int c) {
    const double k = w / 320.0;
    std::vector<double> out(FRAME_PIXELS, 0.0);
    auto overlap = [k](int32_t fine, int32_t coarse) {
        const double lo = std::fmax(fine, coarse * k), hi = std::fmin(fine + 1.0, (coarse + 1) * k);
        return hi > lo ? hi - lo : 0.0;
    };
    for (int32_t Y = 0; Y < FRAME_HEIGHT; ++Y)
        for (int32_t X = 0; X < FRAME_WIDTH; ++X) {
            double sum = 0;
            for (int32_t y = int32_t(Y * k); y < h && y < (Y + 1) * k; ++y)
                for (int32_t x = int32_t(X * k); x < w && x < (X + 1) * k; ++x)
                    sum += overlap(x, X) * overlap(y, Y) * ((frame[size_t(y) * w + x] >> (8 * c)) & 0xFF);
            out[size_t(Y) * FRAME_WIDTH + X] = sum / (k * k);
        }
    return out;
}

std::vector<double> channel(const Image& frame, int c) {
    std::vector<double> out(FRAME_PIXELS);
    for (int32_t i = 0; i < FRAME_PIXELS; ++i) out[i] = (frame[i] >> (8 * c)) & 0xFF;
    return out;
}

// Gaussian of sigma 1 (radius 3), edges clamped.
std::vector<double> gaussian(const std::vector<double>& in) {
    double weights[7], total = 0;
    for (int i = -3; i <= 3; ++i) total += weights[i + 3] = std::exp(-0.5 * i * i);
    std::vector<double> mid(in.size()), out(in.size());
    auto clampi = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; };
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
            double s = 0;
            for (int i = -3; i <= 3; ++i)
                s += weights[i + 3] * in[size_t(y) * FRAME_WIDTH + clampi(x + i, 0, FRAME_WIDTH - 1)];
            mid[size_t(y) * FRAME_WIDTH + x] = s / total;
        }
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
            double s = 0;
            for (int i = -3; i <= 3; ++i)
                s += weights[i + 3] * mid[size_t(clampi(y + i, 0, FRAME_HEIGHT - 1)) * FRAME_WIDTH + x];
            out[size_t(y) * FRAME_WIDTH + x] = s / total;
        }
    return out;
}

double mean_difference(const std::vector<double>& a, const std::vector<double>& b,
                       double* signed_mean = nullptr) {
    double sum = 0, signed_sum = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < FRAME_HEIGHT - MARGIN; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH - MARGIN; ++x, ++n)
        {
            const double d = b[size_t(y) * FRAME_WIDTH + x] - a[size_t(y) * FRAME_WIDTH + x];
            sum += std::fabs(d);
            signed_sum += d;
        }
    if (signed_mean) *signed_mean = signed_sum / double(n);
    return sum / double(n);
}

// The exact frame and the reduced one side by side, as a PPM (for a look).
void write_pair(const char* path, const Image& exact, const Image& sized, int32_t w, int32_t h) {
    std::vector<double> reduced[3];
    for (int c = 0; c < 3; ++c) reduced[c] = reduce(sized, w, h, c);
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", 2 * FRAME_WIDTH, FRAME_HEIGHT);
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y) {
        for (int32_t x = 0; x < FRAME_WIDTH; ++x)
            for (int c = 2; c >= 0; --c) std::fputc(int((exact[size_t(y) * FRAME_WIDTH + x] >> (8 * c)) & 0xFF), f);
        for (int32_t x = 0; x < FRAME_WIDTH; ++x)
            for (int c = 2; c >= 0; --c) std::fputc(int(std::lrint(reduced[c][size_t(y) * FRAME_WIDTH + x])), f);
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t w = argc > 1 ? std::atoi(argv[1]) : 1440;
    const int32_t frames = argc > 2 ? std::atoi(argv[2]) : 120;
    const bool title = argc > 3 && std::strcmp(argv[3], "title") == 0;
    const bool smear_only = argc > 3 && std::strcmp(argv[3], "smear") == 0;
    const int32_t h = w * 3 / 4;
    WorkerPool* pool = worker_pool_create(default_worker_count());
    SizedLayer layer;
    if (!sized_layer_open(layer, w, h, pool)) {
        std::fprintf(stderr, "unsupported size %d\n", w);
        return 1;
    }
    std::printf("%dx%d, %s: x mean %.4f var %.4f (%d boxes), y mean %.4f var %.4f (%d boxes)\n", w,
                h, title ? "title chain" : "blur", layer.blur_x.mean, layer.blur_x.variance,
                layer.blur_x.box_count, layer.blur_y.mean, layer.blur_y.variance,
                layer.blur_y.box_count);
    Image exact(FRAME_PIXELS, 0), sized(size_t(w) * h, 0);
    std::printf("frame   blue  green    red   (mean |difference| of 255, Gaussian sigma 1)\n");
    double worst = 0;
    for (int32_t n = 1; n <= frames; ++n) {
        draw(exact, FRAME_WIDTH, FRAME_HEIGHT, n);
        draw(sized, w, h, n);
        if (!smear_only) {
            blur_decay(exact.data(), FRAME_WIDTH, FRAME_HEIGHT);
            blur_decay_sized(layer, sized.data());
        }
        if (smear_only) {
            radial_smear(exact.data(), 160, 120, 5);
            radial_smear_sized(layer, sized.data());
        }
        if (title) {
            for (int i = 0; i < 3; ++i) {
                radial_smear(exact.data(), 160, 120, 5);
                radial_smear_sized(layer, sized.data());
            }
            blur_decay(exact.data(), FRAME_WIDTH, FRAME_HEIGHT);
            blur_decay_sized(layer, sized.data());
        }
        if (const char* dump = std::getenv("LOOK_DUMP")) {
            if (n == std::atoi(dump)) write_pair("look.ppm", exact, sized, w, h);
        }
        if (n % 10 != 0 && n != 1) continue;
        double d[3], bias[3];
        for (int c = 0; c < 3; ++c) {
            d[c] = mean_difference(gaussian(channel(exact, c)), gaussian(reduce(sized, w, h, c)),
                                   &bias[c]);
            worst = std::fmax(worst, d[c]);
        }
        std::printf("%5d %6.3f %6.3f %6.3f   (sized - exact: %+.3f %+.3f %+.3f)\n", n, d[0], d[1],
                    d[2], bias[0], bias[1], bias[2]);
    }
    std::printf("worst %.3f of 255 (goal 4)\n", worst);
    sized_layer_close(layer);
    worker_pool_destroy(pool);
    return 0;
}
