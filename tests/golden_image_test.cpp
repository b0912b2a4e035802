// The image a failing golden writes: P6 with red, green, blue in that order
// from 0x00RRGGBB pixels, and the failure naming the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "golden_image.h"

namespace {

std::string read_file(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(char(c));
        std::fclose(file);
    }
    return bytes;
}

TEST(GoldenImage, ADifferingHashWritesTheImage) {
    const uint32_t pixels[2] = {0x00102030u, 0xFFA0B0C0u};   // the top byte is dropped
    const std::string name = "golden_image_test_probe";
    std::remove((name + ".ppm").c_str());
    EXPECT_TRUE(matches_golden("0123", "0123", name, pixels, 2, 1));
    EXPECT_EQ(read_file(name + ".ppm"), "");   // nothing written for a match
    const ::testing::AssertionResult differing =
        matches_golden("0123", "4567", name, pixels, 2, 1);
    EXPECT_FALSE(differing);
    EXPECT_NE(std::string(differing.message()).find(name + ".ppm"), std::string::npos);
    EXPECT_EQ(read_file(name + ".ppm"), std::string("P6\n2 1\n255\n\x10\x20\x30\xA0\xB0\xC0"));
    std::remove((name + ".ppm").c_str());
}

}  // namespace
