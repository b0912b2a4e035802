// Golden hashes that show themselves: when an image's hash is not the one
// checked by eye, the image is written beside the test's output (the working
// directory of the test) as a binary PPM, named in the failure, so that the
// difference can be looked at. A PPM needs no library: the unit tests also run
// under Wine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes width x height pixels 0x00RRGGBB as a P6 file; false when it cannot.
inline bool write_ppm(const std::string& path, const uint32_t* pixels, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        bytes.push_back((pixels[i] >> 16) & 0xFFu);
        bytes.push_back((pixels[i] >> 8) & 0xFFu);
        bytes.push_back(pixels[i] & 0xFFu);
    }
    const bool written = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Success when hash is the expected one; otherwise the image goes to
// <name>.ppm and the failure says so.
inline ::testing::AssertionResult matches_golden(const std::string& hash,
                                                 const std::string& expected,
                                                 const std::string& name, const uint32_t* pixels,
                                                 int width, int height) {
    if (hash == expected) return ::testing::AssertionSuccess();
    const std::string path = name + ".ppm";
    return ::testing::AssertionFailure()
           << name << ": hash " << hash << ", expected " << expected << "; "
           << (write_ppm(path, pixels, width, height) ? "the image is in " : "could not write ")
           << path;
}
