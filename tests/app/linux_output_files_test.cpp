// The tools' files: WAV bytes on every host, PNG through libpng's error path,
// and the one rule for output folders.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/linux/output_files.h"

namespace {

// Gives a test a folder of its own. Removal sits in the destructor, so it also runs when an ASSERT
// leaves the test early.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp overwrites the six X in place, so it needs this writable copy. On failure path
        // stays empty and the destructor removes nothing.
        std::string tmpl = std::filesystem::temp_directory_path() / "tessaryl-cli-XXXXXX";
        path = mkdtemp(tmpl.data()) ? tmpl : "";
    }
    ~TempDir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

// A file that cannot be opened gives an empty vector, so a missing file shows up as a failed
// comparison in the caller.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing path and a plain file both give false; a link to a folder counts as a folder, because
// stat follows links.
bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(WavWriter, HeaderAndSamplesAreLittleEndian) {
    TempDir dir;
    const std::string path = dir.path + "/a.wav";
    const int16_t samples[6] = {0, -1, 0x1234, -32768, 32767, 0x0102};
    // The last argument counts frames while wav_write counts single samples: 3 frames of 2
    // channels are the 6 samples below.
    FILE* f = wav_begin(path, 44100, 2, 3);
    ASSERT_NE(f, nullptr);
    wav_write(f, samples, 6);
    ASSERT_TRUE(wav_end(f));
    // The sizes follow from the samples: 6 * 2 = 12 data bytes, and 36 + 12 = 48 in the RIFF
    // field. 44100 is 0xAC44, stored low byte first as 44 AC.
    const std::vector<uint8_t> expected = {
        'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,   // 44100, 176400 bytes/s
        4, 0, 16, 0, 'd', 'a', 't', 'a', 12, 0, 0, 0,
        0x00, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0x02, 0x01};
    EXPECT_EQ(file_bytes(path), expected);
}

// The writer goes a block at a time: a run that ends inside its second block
// keeps every sample in place.
TEST(WavWriter, SamplesAcrossBlocksKeepTheirOrder) {
    TempDir dir;
    const std::string path = dir.path + "/b.wav";
    std::vector<int16_t> samples(10001);
    // The multiplier is odd, so the products modulo 65536 are all different over 10001 samples and
    // a swapped or repeated sample cannot go unnoticed.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(uint16_t(i * 40503u));
    FILE* f = wav_begin(path, 22050, 1, uint32_t(samples.size()));
    ASSERT_NE(f, nullptr);
    // The uneven split, 3 then 9998 samples, makes the second call continue at a position that is
    // no block boundary.
    wav_write(f, samples.data(), 3);
    wav_write(f, samples.data() + 3, uint32_t(samples.size() - 3));
    ASSERT_TRUE(wav_end(f));
    const std::vector<uint8_t> bytes = file_bytes(path);
    ASSERT_EQ(bytes.size(), 44 + samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint16_t v = uint16_t(samples[i]);
        ASSERT_EQ(bytes[44 + 2 * i], v & 0xFF) << "sample " << i;
        ASSERT_EQ(bytes[45 + 2 * i], v >> 8) << "sample " << i;
    }
}

TEST(WavWriter, AFullDeviceIsAFailure) {
    // /dev/full opens normally but refuses writes with "no space", so wav_begin succeeds and the
    // failure has to be reported by wav_end.
    FILE* f = wav_begin("/dev/full", 44100, 2, 44100);
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> second(88200, 7);
    wav_write(f, second.data(), uint32_t(second.size()));
    EXPECT_FALSE(wav_end(f));
}

TEST(PngWriter, WritesRgbInThatOrder) {
    TempDir dir;
    const std::string path = dir.path + "/p.png";
    const uint32_t pixels[6] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF};
    ASSERT_TRUE(write_png(path, pixels, 3, 2));
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // The format must be set before PNG_IMAGE_SIZE, which depends on it: 3 * 2 pixels at 3 bytes
    // make 18.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rgb[i * 3 + 0], uint8_t(pixels[i] >> 16)) << "pixel " << i;
        EXPECT_EQ(rgb[i * 3 + 1], uint8_t(pixels[i] >> 8)) << "pixel " << i;
        EXPECT_EQ(rgb[i * 3 + 2], uint8_t(pixels[i])) << "pixel " << i;
    }
}

// A short write makes libpng jump back out of the middle of the image: the
// writer says so, prints nothing, and (seen under AddressSanitizer) leaks
// nothing that lived across the jump.
TEST(PngWriter, AWriteErrorInsideLibpngIsAFailure) {
    std::vector<uint32_t> noise(128 * 128);
    uint32_t state = 1;
    // Noise hardly compresses, so there is plenty of image data to write when the device refuses
    // it. The fixed seed repeats the same pixels every run.
    for (uint32_t& p : noise) p = (state = state * 1664525u + 1013904223u) >> 8;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_png("/dev/full", noise.data(), 128, 128));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Here the file cannot even be opened, unlike the device above, which fails during writing.
    EXPECT_FALSE(write_png("/nonexistent-folder/x.png", noise.data(), 128, 128));
}

TEST(OutputFolders, OneRuleForFoldersAndTheFoldersOfFiles) {
    TempDir dir;
    const std::string d = dir.path;
    // The temporary stream closes at the end of the statement, so the file exists before any case
    // uses it.
    std::ofstream(d + "/file") << "x";
    mkdir((d + "/there").c_str(), 0777);
    struct Case {
        const char* what;
        bool file;            // prepare_output_file rather than prepare_output_folder
        std::string path;
        bool ok;
        std::string folder;   // made (ok) or not made (refused)
    };
    // The cases share one folder and run in order, so each refused case with a folder to check
    // names one that no other case makes. An empty folder means there is nothing to check.
    const Case cases[] = {
        {"missing folder, parent there", false, d + "/new", true, d + "/new"},
        {"folder there", false, d + "/there", true, d + "/there"},
        {"a file, not a folder", false, d + "/file", false, ""},
        {"missing parent", false, d + "/none/deeper", false, d + "/none"},
        {"under a file", false, d + "/file/sub", false, ""},
        {"file in a missing folder", true, d + "/made/x.png", true, d + "/made"},
        {"file in a folder there", true, d + "/there/x.png", true, d + "/there"},
        {"file under a file", true, d + "/file/x.png", false, ""},
        {"file whose folder's parent is missing", true, d + "/gone/sub/x.png", false, d + "/gone"},
        {"bare file name", true, "x.png", true, "."},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const bool ok = c.file ? prepare_output_file(c.path) : prepare_output_folder(c.path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(err, "") << c.what;
            EXPECT_TRUE(is_folder(c.folder)) << c.what;
        } else {
            // One line, "tessaryl: ..." naming the path.
            EXPECT_EQ(err.find("tessaryl: "), 0u) << c.what << ": " << err;
            // The first newline must be the last character, hence exactly one line. An empty
            // message would pass here, since npos equals 0 - 1, but fails the prefix check above.
            EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": " << err;
            if (!c.folder.empty()) {
                EXPECT_FALSE(is_folder(c.folder)) << c.what;
            }
        }
    }
}

}  // namespace
