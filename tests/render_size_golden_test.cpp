// The show at render sizes above 320x240 through the real frame loop on the
// virtual clock, as `tessaryl --frame MS --fps 4 --render WxH` computes it
// (every frame before MS, so the trails are the real ones): a hash of the
// frame at each of the 21 reference times, at 640x480 and 1440x1080. The
// goldens are in tests/render_size_goldens.txt, which the page's test in
// chromium reads too (tests/web/goldens.mjs): the same frames natively with
// a pool of workers, under Wine, and as WebAssembly with one worker.
//
// 4 frames a second puts every reference time (multiples of 250 ms) on the
// grid and keeps a whole run short enough for one worker: about 650 frames
// to the last time, where 60 frames a second would be some 9,700.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "driver/demo.h"
#include "golden_image.h"
#include "offline_demo.h"

namespace {

constexpr uint32_t REFERENCE_TIMES[] = {2000,   6000,   13250,  23750,  30250,  32750, 35250,
                                        37750,  40250,  42750,  45250,  47750,  50250, 52750,
                                        60250,  72750,  90250,  112750, 128000, 140000, 162250};
constexpr uint32_t GOLDEN_FPS = 4;

// FNV-1a over the bytes of the pixels, lowest byte of each pixel first.
std::string frame_hash(const uint32_t* pixels, size_t count) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) {
            h ^= (pixels[i] >> (8 * b)) & 0xFF;
            h *= 0x100000001B3ull;
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// "WxH MS" -> hash, from the golden file; its "# fps N" line must be ours.
std::map<std::string, std::string> read_goldens() {
    std::ifstream file(std::string(TESSARYL_SOURCE_DIR) + "/tests/render_size_goldens.txt");
    std::map<std::string, std::string> goldens;
    std::string line;
    bool fps_seen = false;
    while (std::getline(file, line)) {
        if (line == "# fps " + std::to_string(GOLDEN_FPS)) fps_seen = true;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string size, ms, hash;
        words >> size >> ms >> hash;
        goldens[size + " " + ms] = hash;
    }
    EXPECT_TRUE(fps_seen) << "tests/render_size_goldens.txt is not at " << GOLDEN_FPS << " fps";
    return goldens;
}

void check_size(int32_t width, int32_t height) {
    const std::map<std::string, std::string> goldens = read_goldens();
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    OfflineStartup how;
    how.width = how.render_width = width;
    how.height = how.render_height = height;
    Demo demo;
    ASSERT_TRUE(demo_startup_offline(demo, how));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const size_t pixels = size_t(width) * size_t(height);
    size_t next = 0;
    for (uint64_t i = 0; next < sizeof REFERENCE_TIMES / sizeof REFERENCE_TIMES[0]; ++i) {
        const uint32_t t = frame_time(i, GOLDEN_FPS);
        offline_set_time(demo.state.clock_start + t);
        demo_frame(demo);
        if (t != REFERENCE_TIMES[next]) continue;
        const std::string key = size + " " + std::to_string(t);
        const auto golden = goldens.find(key);
        const std::string hash = frame_hash(demo.state.screen, pixels);
        // The line to add where there is none yet.
        EXPECT_TRUE(golden != goldens.end()) << "no golden for: " << key << " " << hash;
        if (golden != goldens.end()) {
            EXPECT_TRUE(matches_golden(hash, golden->second, "render_" + size + "_" + std::to_string(t),
                                       demo.state.screen, width, height));
        }
        ++next;
    }
    demo_shutdown(demo);
    offline_reset();
}

TEST(RenderSizeGolden, At640x480) { check_size(640, 480); }
TEST(RenderSizeGolden, At1440x1080) { check_size(1440, 1080); }

}  // namespace
