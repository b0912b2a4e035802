// The driver's resource loading during start-up: a missing or unloadable BIN or
// IMAGE resource is reported with its message box between the same loading-bar
// presents as ever, and the show goes on without it (a black picture, an
// all-zero texture).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/types.h"
#include "driver/demo.h"
#include "driver/steps.h"
#include "music/audio_output.h"
#include "music/music.h"
#include "platform/offline/offline.h"
#include "platform/resource_table.h"

namespace {

// The show's resources, except these.
struct Failure {
    int id;
    const char* type;
    ResourceStatus status;
};
const Failure FAILURES[] = {
    {158, "IMAGE", RESOURCE_NOT_FOUND},    // the font, before the first present
    {188, "IMAGE", RESOURCE_NOT_LOADED},   // the closing picture, likewise
    {172, "BIN", RESOURCE_NOT_FOUND},      // third texture, after bar fill 3
    {181, "BIN", RESOURCE_NOT_LOADED},     // eighth texture, after the bare present
    {152, "IMAGE", RESOURCE_NOT_FOUND},    // third credit picture, after bar fill 13
};

ResourceStatus failing_source(int id, const char* type, ResourceBytes* out) {
    for (const Failure& f : FAILURES)
        if (f.id == id && std::strcmp(f.type, type) == 0) return f.status;
    return embedded_resource(id, type, out);
}

// "present" for every frame shown, each message box where it came.
std::vector<std::string> g_events;
size_t g_messages_seen = 0;

void take_new_messages() {
    const std::vector<std::string>& messages = offline_messages();
    for (; g_messages_seen < messages.size(); ++g_messages_seen)
        g_events.push_back(messages[g_messages_seen]);
}

void record_present(const uint8_t*, int32_t, int32_t, int32_t, void*) {
    take_new_messages();
    g_events.push_back("present");
}

bool all_zero(const uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (pixels[i] != 0) return false;
    return true;
}

TEST(DriverLoading, FailuresAreReportedBetweenTheSameBarPresents) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    offline_set_resource_source(failing_source);
    g_events.clear();
    g_messages_seen = 0;
    offline_set_frame_sink(record_present, nullptr);
    Demo demo = Demo();
    demo.settings.windowed = true;
    demo.without_music = true;
    ASSERT_TRUE(demo_startup(demo));
    take_new_messages();

    const std::string P = "present", NF = "Resource Not Found", NL = "Resource Not Loaded";
    const std::vector<std::string> expected = {
        NF, NL,                          // font, closing picture
        P, P, P, NF,                     // bars 1, 2, 3, then "new_hojas.ctx"
        P, P, P, P, P, NL,               // bars 4 to 7, the bare present, "bluewaves1.ctx"
        P, P, P, P, P,                   // bars 8 to 12
        P, NF,                           // bar 13, then the credit pictures
        P};                              // bar 14
    EXPECT_EQ(g_events, expected);

    // The show goes on without them.
    const DemoState& s = demo.state;
    EXPECT_TRUE(all_zero(s.font, FONT_PIXELS));
    EXPECT_TRUE(all_zero(s.final_picture, FRAME_PIXELS));
    EXPECT_TRUE(all_zero(s.pictures[2], FRAME_PIXELS));
    EXPECT_FALSE(all_zero(s.pictures[1], FRAME_PIXELS));
    EXPECT_STREQ(s.textures.entries[2].name, "new_hojas.ctx");
    EXPECT_TRUE(all_zero(s.textures.entries[2].texels, TEXTURE_TEXELS));
    EXPECT_STREQ(s.textures.entries[7].name, "bluewaves1.ctx");
    EXPECT_TRUE(all_zero(s.textures.entries[7].texels, TEXTURE_TEXELS));
    EXPECT_FALSE(all_zero(s.textures.entries[8].texels, TEXTURE_TEXELS));
    EXPECT_EQ(s.textures.count, 12u);
    EXPECT_TRUE(demo_frame(demo));
    demo_shutdown(demo);
    offline_reset();
}

// The look-up itself, one case a failure kind and type.
TEST(DriverLoading, LookUpReportsMissingAndUnloadableResources) {
    struct Case {
        int id;
        const char* type;
        const char* message;   // null: found
    };
    const Case cases[] = {
        {999, "BIN", "Resource Not Found"},    {172, "BIN", "Resource Not Found"},
        {181, "BIN", "Resource Not Loaded"},   {152, "IMAGE", "Resource Not Found"},
        {188, "IMAGE", "Resource Not Loaded"}, {162, "BIN", nullptr},
        {150, "IMAGE", nullptr},               {162, "IMAGE", "Resource Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.type);
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        offline_set_resource_source(failing_source);
        ResourceBytes bytes = {reinterpret_cast<const uint8_t*>("x"), 1};
        const bool found = load_resource_bytes(c.id, c.type, bytes);
        EXPECT_EQ(found, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(bytes.data, nullptr);
            EXPECT_EQ(bytes.size, 0u);
            EXPECT_EQ(offline_messages(), std::vector<std::string>{c.message});
        } else {
            ResourceBytes embedded = {nullptr, 0};
            ASSERT_EQ(embedded_resource(c.id, c.type, &embedded), RESOURCE_OK);
            EXPECT_EQ(bytes.data, embedded.data);
            EXPECT_EQ(bytes.size, embedded.size);
            EXPECT_TRUE(offline_messages().empty());
        }
    }
    offline_reset();
}

// The music's SONG resource is looked up by the driver, which hands its bytes
// to the song stream. Unlike the pictures and textures it shows no message of
// its own: a song that is not there is an empty stream the loader refuses,
// and the user sees "Failed to load song" alone, as ever.
TEST(DriverLoading, SongResourceIsHandedToTheMusicWithoutAMessage) {
    struct Case {
        ResourceStatus status;   // of the look-up of SONG 120
        const char* message;     // null: the music starts
    };
    const Case cases[] = {
        {RESOURCE_OK, nullptr},
        {RESOURCE_NOT_FOUND, "Failed to load song"},
        {RESOURCE_NOT_LOADED, "Failed to load song"},
    };
    static ResourceStatus song_status;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        song_status = c.status;
        offline_set_resource_source([](int id, const char* type, ResourceBytes* out) {
            if (id == SONG_RESOURCE && std::strcmp(type, "SONG") == 0 && song_status != RESOURCE_OK)
                return song_status;
            return embedded_resource(id, type, out);
        });
        const ModuleName name = find_song_resource(SONG_RESOURCE);
        EXPECT_EQ(name.resource_id, SONG_RESOURCE);
        EXPECT_EQ(name.path, nullptr);
        EXPECT_TRUE(offline_messages().empty());
        ResourceBytes embedded = {nullptr, 0};
        ASSERT_EQ(embedded_resource(SONG_RESOURCE, "SONG", &embedded), RESOURCE_OK);
        EXPECT_EQ(name.resource_data, c.message ? nullptr : embedded.data);
        EXPECT_EQ(name.resource_size, c.message ? 0u : embedded.size);

        AudioOutput* out = new AudioOutput();
        audio_init(*out);
        out->use_thread = false;
        Module* module = music_start(*out, name);
        EXPECT_EQ(module != nullptr, c.message == nullptr);
        if (c.message)
            EXPECT_EQ(offline_messages(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(offline_messages().empty());
        music_free(*out, module);
        music_stop(*out);
        delete out;
    }
    offline_reset();
}

}  // namespace
