// The song stream over resource bytes and files, the callback set, and the
// ModuleFile layer with a null file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "music/music.h"
#include "music_xm_writer.h"

namespace {

// Reads songs at three levels: the stream functions on their own, load_song with the failure
// reason it reports, and a ModuleFile that passes its calls on to a FileCallbacks set. The fixture
// opens a 100-byte resource before each of its tests and closes it after, and byte k holds the
// value k, so a byte that comes back shows the offset it was read from. The other tests manage
// their own handles, and seek, read and tell share the stream's one position.
struct StreamFixture : ::testing::Test {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(100);
    SongStream* stream = nullptr;
    void SetUp() override {
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(k);
        ModuleName name = song_resource(120, bytes.data(), uint32_t(bytes.size()));
        stream = static_cast<SongStream*>(song_open(&name));
    }
    void TearDown() override { song_close(stream); }
};

TEST_F(StreamFixture, OpensTheResourceAtPositionZero) {
    EXPECT_EQ(stream->size, 100);
    EXPECT_EQ(stream->position, 0);
    EXPECT_EQ(song_tell(stream), 0);
}

TEST_F(StreamFixture, ReadPastTheEndDeliversWhatIsLeft) {
    song_seek(stream, 98, 0);
    // Filled with 0xEE so that a write beyond the two bytes left, 98 and 99, would show.
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(song_read(out, 4, stream), 2);
    EXPECT_EQ(out[0], 98);
    EXPECT_EQ(out[1], 99);
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(stream->position, 100);
    // At the end a read gives 0 and leaves the position at 100, so repeated reads cannot push it
    // past the size.
    EXPECT_EQ(song_read(out, 4, stream), 0);
    EXPECT_EQ(stream->position, 100);
}

TEST_F(StreamFixture, SeeksStayInsideTheStream) {
    struct Case {
        int32_t start, offset, origin, expected;
    };
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: 100 - 30
    // gives 70, and 10 + 95 = 105 is held at 100.
    const Case cases[] = {
        {10, 0, 2, 100},                                      // from the end
        {10, -30, 2, 70}, {10, 500, 0, 100},                  // beyond the end: the end
        {10, 5, 1, 15},   {10, 95, 1, 100},  {10, 3, 7, 10},  // unknown origin: unchanged
        {10, -20, 1, 0},                                      // below the start: the start
        {10, -5, 0, 0},
    };
    for (const Case& c : cases) {
        // The rows share one stream, so each first puts it back at its own start.
        song_seek(stream, c.start, 0);
        EXPECT_EQ(song_seek(stream, c.offset, c.origin), stream);
        EXPECT_EQ(song_tell(stream), c.expected) << "offset " << c.offset << " origin " << c.origin;
    }
}

TEST(SongStream, MissingResourceIsAnEmptyStream) {
    offline_reset();
    platform_select(offline_backend());
    ModuleName name = find_song_resource(4711);
    SongStream* s = static_cast<SongStream*>(song_open(&name));
    // A missing song still opens to a handle, which has to be closed; load_song is what turns the
    // empty stream into null and a reason.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->size, 0);
    uint8_t b[4];
    EXPECT_EQ(song_read(b, 4, s), 0);
    song_close(s);
    SongFailure failure = {};
    EXPECT_EQ(load_song(xmtest::song_callbacks(), find_song_resource(4711), &failure), nullptr);
    EXPECT_STREQ(failure.reason, "missing or empty");
}

TEST(SongStream, ReadsAFileLikeAResource) {
    std::string path = ::testing::TempDir() + "music_stream_file.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("abcdef", 1, 6, f);
    std::fclose(f);
    ModuleName name = song_file(path.c_str());
    SongStream* s = static_cast<SongStream*>(song_open(&name));
    EXPECT_EQ(s->size, 6);
    // Zeroed, and longer than the four bytes left after offset 2, so the text ends in a null for
    // the string compare.
    char out[8] = {};
    song_seek(s, 2, 0);
    EXPECT_EQ(song_read(out, 8, s), 4);
    EXPECT_STREQ(out, "cdef");
    song_close(s);
    std::remove(path.c_str());

    ModuleName missing = song_file("/nonexistent/dir/song.xm");
    s = static_cast<SongStream*>(song_open(&missing));
    EXPECT_EQ(s->size, 0);
    song_close(s);
}

// A file's own trouble is named before the stream would hide it as empty.
TEST(SongStream, FileFailuresNameTheCause) {
    const std::string empty = ::testing::TempDir() + "music_stream_empty.xm";
    FILE* f = std::fopen(empty.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/dir/song.xm", "no such file"},
        {::testing::TempDir(), "is a directory"},
        {empty, "empty"},
    };
    for (const auto& c : cases) {
        SongFailure failure = {};
        EXPECT_EQ(load_song(xmtest::song_callbacks(), song_file(c.path.c_str()), &failure), nullptr);
        EXPECT_STREQ(failure.reason, c.reason) << c.path;
    }
    std::remove(empty.c_str());
}

TEST(FileCallbacks, OneNullPointerLeavesNoneInstalled) {
    FileCallbacks c = xmtest::song_callbacks();
    EXPECT_TRUE(file_callbacks_installed(c));
    const FileCallbacks full = c;
    // c was fully installed before this call, so the nulls below show that one missing pointer
    // clears the other four.
    set_file_callbacks(c, song_open, song_close, song_read, nullptr, song_tell);
    EXPECT_FALSE(file_callbacks_installed(c));
    EXPECT_EQ(c.open, nullptr);
    EXPECT_EQ(c.close, nullptr);
    EXPECT_EQ(c.read, nullptr);
    EXPECT_EQ(c.tell, nullptr);
    EXPECT_EQ(module_file_open(c, find_song_resource(120)), nullptr);
    set_file_callbacks(c, full.open, full.close, full.read, full.seek, full.tell);
    EXPECT_TRUE(file_callbacks_installed(c));
}

TEST(ModuleFile, NullFileIsHarmless) {
    uint8_t b[4] = {};
    EXPECT_EQ(module_file_read(b, 4, nullptr), 0);
    EXPECT_EQ(module_file_tell(nullptr), 0);
    module_file_seek(nullptr, 10, 0);
    module_file_close(nullptr);
}

void* refuse_open(const ModuleName*) {
    return nullptr;
}

TEST(ModuleFile, OpenThatGivesNoHandleGivesNoFile) {
    FileCallbacks c = xmtest::song_callbacks();
    // The other four callbacks stay in place, so the refusal comes from the null handle alone.
    c.open = refuse_open;
    EXPECT_EQ(module_file_open(c, find_song_resource(120)), nullptr);
    EXPECT_EQ(load_song(c, find_song_resource(120)), nullptr);
}

TEST(ModuleFile, ForwardsToTheInstalledCallbacks) {
    xmtest::served_song() = {1, 2, 3, 4, 5};
    offline_reset();
    platform_select(offline_backend());
    offline_set_resource_source(xmtest::serve_song);
    FileCallbacks c = xmtest::song_callbacks();
    ModuleFile* f = module_file_open(c, find_song_resource(120));
    ASSERT_NE(f, nullptr);
    module_file_seek(f, 3, 0);
    uint8_t b[4] = {};
    // Five bytes less the three skipped leave 4 and 5, so two are read and the position ends at 5.
    EXPECT_EQ(module_file_read(b, 4, f), 2);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(module_file_tell(f), 5);
    module_file_close(f);
    // Taken out again so that later tests do not find this song.
    offline_set_resource_source(nullptr);
}

}  // namespace
