// Backend selection: a table with an empty entry stops the program at once,
// naming the entry, instead of doing nothing when the show calls it.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/offline/offline.h"

namespace {

// Checks what platform_select does with the offline table, with null, which leaves a backend named
// none that ticks 0 and has no dialog, and with copies that lack one entry, which must end the
// program with a message naming that entry.
TEST(PlatformBackend, OfflineTableIsComplete) {
    platform_select(offline_backend());
    EXPECT_STREQ(platform_selected()->name, "offline");
    platform_select(nullptr);
    EXPECT_STREQ(platform_selected()->name, "none");
    EXPECT_EQ(platform_tick_count(), 0u);
    EXPECT_EQ(platform_setup_dialog(nullptr, 0, -1, nullptr, nullptr, nullptr), DIALOG_UNAVAILABLE);
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
TEST(PlatformBackendDeathTest, EmptyEntryFailsAtSelection) {
    struct Case {
        const char* entry;
        void (*clear)(PlatformBackend& b);
    } cases[] = {
        {"load_resource", [](PlatformBackend& b) { b.load_resource = nullptr; }},
        {"sleep", [](PlatformBackend& b) { b.sleep = nullptr; }},
        {"surface_pump", [](PlatformBackend& b) { b.surface_pump = nullptr; }},
        {"sound_published", [](PlatformBackend& b) { b.sound_published = nullptr; }},
        {"sound_pause", [](PlatformBackend& b) { b.sound_pause = nullptr; }},
    };
    for (const Case& c : cases) {
        // A copy, so the shared offline table keeps its entries for the other tests.
        PlatformBackend table = *offline_backend();
        c.clear(table);
        const std::string message = std::string("platform backend offline has no ") + c.entry;
        // The selection dies in a child process, and message is matched against what it wrote to
        // stderr, so the loop goes on.
        EXPECT_DEATH(platform_select(&table), message) << c.entry;
    }
}
#endif

}  // namespace
