// The display-mode list and the setup dialog's answer, over the offline
// backend's fake display driver and scripted dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/demo.h"
#include "driver/setup_dialog.h"
#include "platform/offline/offline.h"

namespace {

typedef std::vector<DisplayMode> Device;

class SetupDialog : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        platform_select(offline_backend());
    }
    void TearDown() override { clear(context.modes); }

    // The modes as "WxHxB" in list order.
    std::vector<std::string> listed(const std::vector<Device>& devices) {
        offline_set_display_modes(devices);
        const DisplayModeList& list = display_modes(context);
        std::vector<std::string> out;
        for (uint32_t i = 0; i < list.count; ++i)
            out.push_back(std::to_string(list.entries[i].width) + "x" +
                          std::to_string(list.entries[i].height) + "x" +
                          std::to_string(list.entries[i].bits_per_pixel));
        return out;
    }

    SetupContext context = {};
};

typedef std::vector<std::string> Texts;

TEST_F(SetupDialog, RefreshRatesMergeIntoOneEntry) {
    // The enumeration reports 60, 70 and 75 Hz as three identical modes.
    Device d = {{1024, 768, 32}, {1024, 768, 32}, {1024, 768, 32}};
    EXPECT_EQ(listed({d}), Texts({"1024x768x32"}));
    offline_set_dialog_answer(DIALOG_DIE, 0, false);
    DemoSettings settings;
    run_setup_dialog(context, settings);
    EXPECT_EQ(offline_dialog_texts(), Texts({"  1024x768"}));
}

TEST_F(SetupDialog, OnlyModesOf32BitsOrMoreAppear) {
    // 24 is the colour depth some drivers report; only the storage size of 32
    // bits and more counts.
    Device d = {{640, 480, 8}, {640, 480, 16}, {640, 480, 24}, {800, 600, 24},
                {640, 480, 32}, {1280, 1024, 31}, {1600, 1200, 64}};
    EXPECT_EQ(listed({d}), Texts({"640x480x32", "1600x1200x64"}));
}

TEST_F(SetupDialog, EveryDeviceIsEnumeratedAndSharedModesAppearOnce) {
    Device a = {{800, 600, 32}, {640, 480, 32}};
    Device b = {{640, 480, 32}, {1280, 720, 32}, {800, 600, 32}};
    EXPECT_EQ(listed({a, b}), Texts({"640x480x32", "800x600x32", "1280x720x32"}));
}

TEST_F(SetupDialog, EntriesAreOrderedByWidthThenHeight) {
    Device d = {{1280, 1024, 32}, {800, 600, 32}, {1280, 720, 32}, {640, 480, 32},
                {1024, 768, 32}};
    EXPECT_EQ(listed({d}),
              Texts({"640x480x32", "800x600x32", "1024x768x32", "1280x720x32", "1280x1024x32"}));
}

TEST_F(SetupDialog, EqualSizesKeepTheSelectionSortsOrder) {
    // i = 0 finds 640x480 and swaps it with the first 800x600, which lands
    // behind the second one: a stable sort would list the 32-bit mode first.
    Device d = {{800, 600, 32}, {800, 600, 64}, {640, 480, 32}};
    EXPECT_EQ(listed({d}), Texts({"640x480x32", "800x600x64", "800x600x32"}));
}

TEST_F(SetupDialog, ListIsFilledOnceAndNeverRebuilt) {
    EXPECT_EQ(listed({{{640, 480, 32}}}), Texts({"640x480x32"}));
    EXPECT_EQ(listed({{{800, 600, 32}, {1024, 768, 32}}}), Texts({"640x480x32"}));
}

TEST_F(SetupDialog, AddUniqueGrowsByOneAndClearEmpties) {
    DisplayModeList list = {nullptr, 0};
    add_unique(list, 800, 600, 32);
    add_unique(list, 640, 480, 32);
    add_unique(list, 800, 600, 32);
    add_unique(list, 800, 600, 16);   // no filter here: that is the enumeration's job
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.entries[1].width, 640);   // appended, not sorted
    EXPECT_EQ(list.entries[2].bits_per_pixel, 16);
    clear(list);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.count, 0u);
    clear(list);   // twice is harmless
}

struct PreselectCase {
    const char* name;
    Device modes;
    Texts texts;
    int32_t preselected;
};

TEST_F(SetupDialog, ShowsTheModeTextsWithThePreselection) {
    const PreselectCase cases[] = {
        {"1024x768 present",
         {{1280, 1024, 32}, {1024, 768, 32}, {640, 480, 32}},
         {"  640x480", "  1024x768", "  1280x1024"},
         1},
        {"no 1024x768: the smallest",
         {{1280, 1024, 32}, {800, 600, 32}},
         {"  800x600", "  1280x1024"},
         0},
        // Two depths of 1024x768 give two equal texts; the last one is chosen.
        {"last 1024x768",
         {{1024, 768, 32}, {1024, 768, 64}, {1280, 720, 32}},
         {"  1024x768", "  1024x768", "  1280x720"},
         1},
        {"empty list", {}, {}, 0},
    };
    for (const PreselectCase& c : cases) {
        SetUp();
        SetupContext fresh = {};
        offline_set_display_modes({c.modes});
        offline_set_dialog_answer(DIALOG_DIE, 0, false);
        DemoSettings settings;
        run_setup_dialog(fresh, settings);
        EXPECT_EQ(offline_dialog_texts(), c.texts) << c.name;
        EXPECT_EQ(offline_dialog_preselected(), c.preselected) << c.name;
        clear(fresh.modes);
    }
}

struct AnswerCase {
    const char* name;
    Device modes;
    bool scripted;   // false: the dialog cannot be created
    DialogResult result;
    int32_t chosen;
    bool windowed;
    DemoSettings expected;
    bool setup_done;
};

// The settings start as 320x200 in a window, not the defaults, so that
// "unchanged" shows.
TEST_F(SetupDialog, AnswerGoesIntoTheSettings) {
    const Device three = {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}};
    const AnswerCase cases[] = {
        {"Die sets only cancelled", three, true, DIALOG_DIE, 2, false,
         {320, 200, true, true}, true},
        {"Demo takes the entry and the box", three, true, DIALOG_DEMO, 1, false,
         {800, 600, false, false}, true},
        {"Demo, empty list: size stays, the box counts", {}, true, DIALOG_DEMO, -1, false,
         {320, 200, false, false}, true},
        {"Demo past the list: size stays", three, true, DIALOG_DEMO, 3, true,
         {320, 200, true, false}, true},
        {"no dialog: nothing changes", three, false, DIALOG_DEMO, 0, false,
         {320, 200, true, false}, false},
    };
    for (const AnswerCase& c : cases) {
        SetUp();
        offline_set_display_modes({c.modes});
        if (c.scripted) offline_set_dialog_answer(c.result, c.chosen, c.windowed);
        SetupContext fresh = {};
        DemoSettings s;
        s.width = 320;
        s.height = 200;
        s.windowed = true;
        run_setup_dialog(fresh, s);
        EXPECT_EQ(s.width, c.expected.width) << c.name;
        EXPECT_EQ(s.height, c.expected.height) << c.name;
        EXPECT_EQ(s.windowed, c.expected.windowed) << c.name;
        EXPECT_EQ(s.cancelled, c.expected.cancelled) << c.name;
        EXPECT_EQ(fresh.setup_done, c.setup_done) << c.name;
        clear(fresh.modes);
    }
}

TEST_F(SetupDialog, DemoSetupGoesOnUnlessCancelled) {
    offline_set_display_modes({{{1024, 768, 32}}});
    Demo demo = {};
    EXPECT_TRUE(demo_setup(demo));   // no dialog: the defaults, full screen at 640x480
    EXPECT_EQ(demo.settings.width, 640);
    EXPECT_EQ(demo.settings.height, 480);
    EXPECT_FALSE(demo.settings.windowed);
    offline_set_dialog_answer(DIALOG_DEMO, 0, true);
    EXPECT_TRUE(demo_setup(demo));
    EXPECT_EQ(demo.settings.width, 1024);
    offline_set_dialog_answer(DIALOG_DIE, 0, false);
    EXPECT_FALSE(demo_setup(demo));
}

}  // namespace
