// The SDL front end's arithmetic: where the picture goes in the drawable, how
// an oversize window shrinks, when pacing falls back to sleeping, what --stats
// prints and which keys the event pump hands on.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_letterbox.h"
#include "platform/sdl/sdl_pacing.h"
#include "app/linux/play_stats.h"

namespace {

TEST(Letterbox, LargestCentredFourByThree) {
    struct Case {
        int32_t w, h;
        LetterboxRect want;
    };
    const Case cases[] = {
        {1280, 720, {160, 0, 960, 720}},     // wide: bars left and right
        {1000, 400, {233, 0, 533, 400}},     // 533.3 floored; odd margin pixel on the right
        {640, 480, {0, 0, 640, 480}},        // exact 4:3: no bars
        {400, 1000, {0, 350, 400, 300}},     // tall: bars above and below
        {641, 480, {0, 0, 640, 480}},        // one spare column goes right
        {1, 1, {0, 0, 1, 0}},                // too small for a whole 4:3 pixel row
        {0, 480, {0, 0, 0, 0}},              // minimised drawables report no area
        {-5, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const LetterboxRect r = letterbox_rect(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
        EXPECT_LE(r.x + r.w, c.w > 0 ? c.w : 0);
        EXPECT_LE(r.y + r.h, c.h > 0 ? c.h : 0);
    }
}

TEST(Letterbox, OversizeWindowShrinksToFit) {
    struct Case {
        int32_t w, h, limit_w, limit_h;
        bool reduced;
        int32_t want_w, want_h;
    };
    const Case cases[] = {
        {640, 480, 1280, 1024, false, 640, 480},
        {1280, 1024, 1280, 1024, false, 1280, 1024},   // exactly the screen fits
        {8000, 8000, 1280, 1024, true, 1280, 960},
        {1920, 1080, 1280, 1024, true, 1280, 960},     // wider than the screen
        {800, 1200, 1920, 1050, true, 1400, 1050},     // taller than the screen
        {8000, 8000, 0, 0, false, 8000, 8000},         // no screen reported: left alone
    };
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h;
        EXPECT_EQ(fit_window_size(&w, &h, c.limit_w, c.limit_h), c.reduced) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
    }
}

constexpr int64_t MS = 1000000;

// Presents every `interval` ns from `from` for `count` presents, sleeping as
// told; returns the time after the last one.
int64_t run(FramePacer& p, int64_t from, int64_t interval, int count, int64_t* slept = nullptr) {
    int64_t t = from;
    for (int i = 0; i < count; ++i) {
        const int64_t s = pacer_after_present(p, t);
        if (slept) *slept += s;
        t += interval + s;
    }
    return t;
}

TEST(Pacing, RateInUse) {
    EXPECT_EQ(pacer_make(0).rate_hz, 60);      // Xvfb reports 0
    EXPECT_EQ(pacer_make(144).rate_hz, 144);
    EXPECT_EQ(pacer_make(60).period_ns, 16666666);
}

TEST(Pacing, VsyncThatHoldsStaysTrusted) {
    // A swap chain takes three at once, then vsync holds every present to the
    // refresh: 60.0 a second, or 59.94 on a display that reads 60 Hz.
    for (const int64_t refresh : {1000 * MS / 60, int64_t(1001 * MS / 60)}) {
        FramePacer p = pacer_make(60);
        pacer_restart(p);
        run(p, 0, 0, 3);
        int64_t slept = 0;
        run(p, refresh, refresh, 200, &slept);
        EXPECT_FALSE(p.sleeping) << refresh;
        EXPECT_EQ(slept, 0) << refresh;
        EXPECT_FALSE(p.measuring) << refresh;
    }
}

TEST(Pacing, VsyncThatHalfHoldsIsPacedBySleeping) {
    // Xvfb's vsync holds presents, but to 61 to 65 a second, not to the 60 in
    // use: below the running 1.25 x bound, caught at the end of the second.
    for (const int rate : {61, 63, 65}) {
        FramePacer p = pacer_make(0);
        pacer_restart(p);
        run(p, 0, 0, 3);
        const int64_t refresh = 1000 * MS / rate;
        const int64_t end = run(p, refresh, refresh, rate + 2);
        EXPECT_TRUE(p.sleeping) << rate;
        EXPECT_FALSE(p.measuring) << rate;
        // From then on the sleep holds a held-but-fast display to 60 a second.
        const int64_t start = end;
        int64_t t = start;
        for (int i = 0; i < 600; ++i) {
            const int64_t next_vsync = (t / refresh + 1) * refresh;
            t = next_vsync + pacer_after_present(p, next_vsync);
        }
        EXPECT_NEAR(double(t - start) / 1e9, 10.0, 0.05) << rate;
    }
}

TEST(Pacing, FreeRunningPresentsFallBackToSleepingWithinFewFrames) {
    FramePacer p = pacer_make(0);
    pacer_restart(p);
    int presents = 0;
    for (int64_t t = 0; !p.sleeping && presents < 100; t += MS / 2) {   // 2000 a second
        pacer_after_present(p, t);
        ++presents;
    }
    EXPECT_TRUE(p.sleeping);
    EXPECT_LE(presents, 5);
    // From then on a frame that takes 1 ms is held to 60 a second.
    const int64_t start = 10 * MS;
    const int64_t end = run(p, start, 1 * MS, 600);
    EXPECT_NEAR(double(end - start) / 1e9, 10.0, 0.02);
}

TEST(Pacing, LatePresentsAreMadeUpAndStallsRestartTheSchedule) {
    FramePacer p = pacer_make(50);   // 20 ms
    pacer_restart(p);
    p.sleeping = true;
    p.next_due_ns = 0;
    EXPECT_EQ(pacer_after_present(p, 0), 20 * MS);
    // Due at 20, presented at 35: the next is still due at 40, and so on.
    EXPECT_EQ(pacer_after_present(p, 35 * MS), 5 * MS);
    EXPECT_EQ(pacer_after_present(p, 50 * MS), 10 * MS);
    // Due at 60, presented at 95: the next, due at 80, goes at once.
    EXPECT_EQ(pacer_after_present(p, 95 * MS), 0);
    EXPECT_EQ(pacer_after_present(p, 105 * MS), 0);   // due at 100
    EXPECT_EQ(pacer_after_present(p, 110 * MS), 10 * MS);
    // Due at 120, presented at 161: the next, due at 140, would be more than a
    // frame behind; the schedule restarts from there instead of racing.
    EXPECT_EQ(pacer_after_present(p, 161 * MS), 0);
    EXPECT_EQ(pacer_after_present(p, 162 * MS), 19 * MS);
    // A window hidden for ten seconds.
    EXPECT_EQ(pacer_after_present(p, 10150 * MS), 0);
    EXPECT_EQ(pacer_after_present(p, 10151 * MS), 19 * MS);
}

TEST(Pacing, OnlyTheFirstSecondAfterRestartIsMeasured) {
    FramePacer loading = pacer_make(60);
    // Without a restart (the loading bar) nothing is measured.
    run(loading, 0, 0, 50);
    EXPECT_FALSE(loading.sleeping);

    FramePacer p = pacer_make(60);
    pacer_restart(p);
    run(p, 0, 1000 * MS / 60, 62);
    EXPECT_FALSE(p.measuring);
    run(p, 2000 * MS, 0, 50);   // a burst later on is not the first second's
    EXPECT_FALSE(p.sleeping);
}

TEST(Stats, Line) {
    PlaybackStats s = {};
    s.start_ns = 0;
    s.end_ns = 2000 * MS;
    stats_frame(s, 2 * MS, true);
    stats_frame(s, 5 * MS, true);
    stats_frame(s, 2 * MS, false);   // rendered past the end, not shown
    char line[200];
    stats_line(s, line, sizeof line);
    EXPECT_STREQ(line, "frames computed 3, presented 2, presents/s 1.0, "
                       "frame time mean 3.00 ms worst 5.00 ms");
    PlaybackStats empty = {};
    stats_line(empty, line, sizeof line);
    EXPECT_STREQ(line, "frames computed 0, presented 0, presents/s 0.0, "
                       "frame time mean 0.00 ms worst 0.00 ms");
}

TEST(Keys, ShowKeys) {
    struct Case {
        SDL_Keycode sdl;
        Key key;
    };
    // Every key the show knows, and keys it has no use for (F11 is the
    // backend's own, caught before the translation).
    const Case cases[] = {
        {SDLK_ESCAPE, KEY_ESCAPE},   {SDLK_TAB, KEY_TAB},   {SDLK_SPACE, KEY_SPACE},
        {SDLK_PAGEUP, KEY_PAGE_UP},  {SDLK_PAGEDOWN, KEY_PAGE_DOWN},
        {SDLK_HOME, KEY_HOME},       {SDLK_LEFT, KEY_LEFT}, {SDLK_RIGHT, KEY_RIGHT},
        {SDLK_a, KEY_NONE},          {SDLK_q, KEY_NONE},    {SDLK_0, KEY_NONE},
        {SDLK_RETURN, KEY_NONE},     {SDLK_END, KEY_NONE},  {SDLK_F11, KEY_NONE},
        {SDLK_F1, KEY_NONE},         {SDLK_LSHIFT, KEY_NONE}, {SDLK_KP_5, KEY_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(show_key(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST(Keys, OnlyTheSeeksRepeat) {
    EXPECT_TRUE(key_repeats(SDLK_LEFT));
    EXPECT_TRUE(key_repeats(SDLK_RIGHT));
    for (SDL_Keycode k : {SDLK_SPACE, SDLK_TAB, SDLK_HOME, SDLK_ESCAPE, SDLK_F11, SDLK_RETURN,
                          SDLK_PAGEUP, SDLK_PAGEDOWN})
        EXPECT_FALSE(key_repeats(k)) << SDL_GetKeyName(k);
}

}  // namespace
