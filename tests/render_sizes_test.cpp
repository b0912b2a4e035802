// Frames above 320x240: the same bytes whatever the number of workers, their
// golden hashes (texels sampled bilinearly) (checked natively, under Wine and as WebAssembly, where the
// pool has one worker), traced to the last column and row, and the 320x240
// case left to the show's own path. The pool's threads are started once and
// joined when it is destroyed; its jobs run every index once, on its
// workers, whatever their shape and spacing, and an idle pool sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/worker_pool.h"
#include "driver/demo.h"
#include "raytracer/internal.h"
#include "raytracer/raytracer.h"
#include "raytracer/render_fill.h"
#include "raytracer/render_lanes.h"

#include "golden_image.h"
#include "offline_demo.h"
#include "scene_fixture.h"
#include "thread_count.h"

namespace {

struct Size {
    int32_t width, height;
};

std::vector<uint32_t> render_sized(Scene& scene, int32_t time, Size size, WorkerPool* pool) {
    std::vector<uint32_t> frame(size_t(size.width) * size_t(size.height), 0);
    TracerContext context;
    const RenderTarget target = {frame.data(), size.width, size.height};
    render_scene(context, target, scene, time, pool);
    return frame;
}

std::string where(int slot, int32_t time, Size size) {
    return "slot " + std::to_string(slot) + " at " + std::to_string(time) + " ms, " +
           std::to_string(size.width) + "x" + std::to_string(size.height);
}

TEST(RenderSizes, SupportedSizes) {
    EXPECT_TRUE(render_size_supported(320, 240));
    EXPECT_TRUE(render_size_supported(480, 360));
    EXPECT_TRUE(render_size_supported(1440, 1080));
    EXPECT_TRUE(render_size_supported(3840, 2880));
    EXPECT_FALSE(render_size_supported(4000, 3000));   // past 3840
    EXPECT_FALSE(render_size_supported(160, 120));     // below 320
    EXPECT_FALSE(render_size_supported(400, 300));     // not a multiple of 160
    EXPECT_FALSE(render_size_supported(640, 360));     // not 4:3
}

// The show's table is pixel_direction at scale 1, bit for bit.
TEST(RenderSizes, DirectionsAtScaleOneAreTheTable) {
    std::vector<DirectionTable> table(1);
    fill_direction_table(table[0]);
    const float k = 1.0f;
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
            const float h = float(x - 160), v = float(120 - y);
            const float length = std::sqrt(h * h + v * v + 65536.0f);
            const Vector3 plain = {h / length, v / length, 256.0f / length};
            const Vector3 d = pixel_direction(x, y, k);
            ASSERT_EQ(std::memcmp(&d, &table[0].directions[y * FRAME_WIDTH + x], sizeof d), 0);
            ASSERT_EQ(std::memcmp(&d, &plain, sizeof d), 0) << x << "," << y;
        }
    // Scale 2: the centre of pixel (320, 240) of a 640x480 frame lies a
    // quarter of a show pixel left of and below the optical axis.
    const Vector3 d = pixel_direction(320, 240, 2.0f);
    EXPECT_EQ(d.x, -0.25f / std::sqrt(0.125f + 65536.0f));
    EXPECT_EQ(d.y, -d.x);
}

// At 320x240 the sized entry is the show's path, with the caller's context.
TEST(RenderSizes, ShowSizeIsTheShowsPath) {
    OwnedScene a(7), b(7);
    std::vector<uint32_t> expected(FRAME_PIXELS, 0), frame(FRAME_PIXELS, 0);
    TracerContext ca, cb;
    const uint32_t traced = render_scene(ca, expected.data(), a.scene, 5000);
    const RenderTarget target = {frame.data(), FRAME_WIDTH, FRAME_HEIGHT};
    EXPECT_EQ(render_scene(cb, target, b.scene, 5000, nullptr), traced);
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(ca.last_occluder, cb.last_occluder);
}

// Above 320x240 every pixel a surface covers is written, the last column and
// row too: slot 5's wall fills the whole view.
TEST(RenderSizes, TracedToTheLastColumnAndRow) {
    OwnedScene fixture(5);
    const Size size = {640, 480};
    std::vector<uint32_t> frame(size_t(size.width) * size_t(size.height), 0xFF000000u);
    TracerContext context;
    render_scene(context, {frame.data(), size.width, size.height}, fixture.scene, 0, nullptr);
    for (int32_t x = 0; x < size.width; ++x)
        ASSERT_NE(frame[size_t(size.height - 1) * size.width + x], 0xFF000000u) << x;
    for (int32_t y = 0; y < size.height; ++y)
        ASSERT_NE(frame[size_t(y) * size.width + size.width - 1], 0xFF000000u) << y;
}

// Bilinear texels: a fraction of one half is the texel itself, and the
// neighbours wrap around the square.
TEST(BilinearTexels, CentresAndWrap) {
    std::vector<uint32_t> texels(TEXTURE_TEXELS, 0);
    texels[5 * 256 + 7] = 0x804020;
    texels[5 * 256 + 8] = 0x000000;
    EXPECT_EQ(render_lanes::bilinear_texel(texels.data(), 7 * 256 + 128, 5 * 256 + 128), 0x804020u);
    // Half way to the black neighbour on the right: half of each channel.
    EXPECT_EQ(render_lanes::bilinear_texel(texels.data(), 8 * 256, 5 * 256 + 128), 0x402010u);
    // Texel (255, 255) and (0, 0) are neighbours across both edges.
    texels[255 * 256 + 255] = 0xFFFFFF;
    texels[0] = 0xFFFFFF;
    texels[255] = 0xFFFFFF;
    texels[255 * 256] = 0xFFFFFF;
    EXPECT_EQ(render_lanes::bilinear_texel(texels.data(), 0, 0), 0xFFFFFFu);
}

// The SSE2 texel and fill equal the lane-by-lane forms, over random texels,
// corners and coordinates (seeded; the failing trial is named).
TEST(BilinearTexels, FastFormsEqualThePlainOnes) {
    std::mt19937 random(11);
    std::vector<uint32_t> texels(TEXTURE_TEXELS);
    for (uint32_t& t : texels) t = random() & 0xFFFFFFu;
    for (int trial = 0; trial < 20000; ++trial) {
        const uint32_t u = random() & 0xFFFFu, v = random() & 0xFFFFu;
        ASSERT_EQ(bilinear_texel_sse2(texels.data(), u, v),
                  render_lanes::bilinear_texel(texels.data(), u, v))
            << "trial " << trial;
    }
    const int32_t pitch = 640;
    std::vector<uint32_t> a(size_t(pitch) * 16), b(size_t(pitch) * 16);
    for (int trial = 0; trial < 2000; ++trial) {
        FillCorners c;
        for (int k = 0; k < 4; ++k) {
            c.colour[k] = random() & 0xFFFFFFu;
            c.tex_u[k] = int32_t(random() & 0xFFFFu);
            c.tex_v[k] = int32_t(random() & 0xFFFFu);
        }
        const int level = 1 + trial % 4;
        fill_block_textured_filtered(a.data(), c, texels.data(), level, pitch);
        fill_block_textured_filtered_portable(b.data(), c, texels.data(), level, pitch);
        ASSERT_TRUE(a == b) << "trial " << trial;
    }
    // Blocks across the wrap, where a texel in column 255 (or row 255) takes
    // its neighbour from column 0 (row 0): corners within two texels of it.
    for (int trial = 0; trial < 2000; ++trial) {
        FillCorners c;
        for (int k = 0; k < 4; ++k) {
            c.colour[k] = random() & 0xFFFFFFu;
            c.tex_u[k] = int32_t((0xFF00u + (random() & 0x3FFu) - 0x200u) & 0xFFFFu);
            c.tex_v[k] = int32_t((0xFF00u + (random() & 0x3FFu) - 0x200u) & 0xFFFFu);
        }
        const int level = 1 + trial % 4;
        fill_block_textured_filtered(a.data(), c, texels.data(), level, pitch);
        fill_block_textured_filtered_portable(b.data(), c, texels.data(), level, pitch);
        ASSERT_TRUE(a == b) << "wrap trial " << trial;
    }
}

// Every scene at several times and two sizes: 1, 2 and 7 workers write the
// same bytes.
TEST(RenderSizes, SameBytesForAnyNumberOfWorkers) {
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, false));
    WorkerPool* two = worker_pool_create(2);
    WorkerPool* seven = worker_pool_create(7);
    ASSERT_TRUE(two && seven);
    const Size sizes[] = {{640, 480}, {1440, 1080}};
    const int32_t times[] = {0, 5000, 13500};
    for (int slot = 0; slot < SCENE_COUNT; ++slot)
        for (int32_t time : times)
            for (const Size& size : sizes) {
                Scene& scene = *demo.state.scenes[slot];
                const std::vector<uint32_t> one = render_sized(scene, time, size, nullptr);
                EXPECT_TRUE(render_sized(scene, time, size, two) == one)
                    << where(slot, time, size) << ", 2 workers";
                EXPECT_TRUE(render_sized(scene, time, size, seven) == one)
                    << where(slot, time, size) << ", 7 workers";
            }
    worker_pool_destroy(seven);
    worker_pool_destroy(two);
    demo_shutdown(demo);
}

struct SizeGolden {
    int slot;
    int32_t time;
    Size size;
    const char* hash;
};

class SizedGolden : public ::testing::TestWithParam<SizeGolden> {};

// As `tessaryl --scene SLOT --time MS --render WxH` writes them: the show's
// start-up, then the scene as constructed into a black frame.
TEST_P(SizedGolden, FrameIsUnchanged) {
    const SizeGolden& g = GetParam();
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, false));
    WorkerPool* pool = worker_pool_create(3);
    const std::vector<uint32_t> frame = render_sized(*demo.state.scenes[g.slot], g.time, g.size,
                                                     pool);
    worker_pool_destroy(pool);
    demo_shutdown(demo);
    const std::string name = "SizedGolden_slot" + std::to_string(g.slot) + "_" +
                             std::to_string(g.time) + "_" + std::to_string(g.size.width);
    EXPECT_TRUE(matches_golden(frame_hash(frame), g.hash, name, frame.data(), g.size.width,
                               g.size.height));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SizedGolden,
    ::testing::Values(SizeGolden{0, 0, {640, 480}, "f1f71b411c10b497"}, SizeGolden{1, 0, {480, 360}, "539212ba4cd83029"},
                      SizeGolden{2, 0, {640, 480}, "dd9951ebbbd6ddbb"}, SizeGolden{3, 0, {800, 600}, "51a1f6221f53a525"},
                      SizeGolden{4, 0, {640, 480}, "0aa63933b40d6082"}, SizeGolden{5, 0, {1440, 1080}, "a1445e5ad064d0b4"},
                      SizeGolden{6, 0, {960, 720}, "48c865080b2ba8d3"}, SizeGolden{7, 5000, {1440, 1080}, "f04f045ef98dc7bf"},
                      SizeGolden{8, 13500, {1440, 1080}, "06b14ea6a93917b1"},
                      SizeGolden{8, 13500, {3840, 2880}, "1d787cfad7244994"}),
    [](const ::testing::TestParamInfo<SizeGolden>& info) {
        const SizeGolden& g = info.param;
        return "slot" + std::to_string(g.slot) + "_" + std::to_string(g.time) + "ms_" +
               std::to_string(g.size.width) + "x" + std::to_string(g.size.height);
    });

// The pool starts its threads at once and joins them all when destroyed.
TEST(WorkerPool, ThreadsStartOnceAndAreJoined) {
    // ThreadSanitizer starts a thread of its own with the process's first
    // thread: a pool made and joined first leaves only this pool's to count.
    worker_pool_destroy(worker_pool_create(2));
    const int before = settled_thread_count();
    WorkerPool* pool = worker_pool_create(5);
    ASSERT_NE(pool, nullptr);
    const int workers = worker_pool_size(pool);
    EXPECT_GE(workers, 1);
    EXPECT_EQ(settled_thread_count(), before + workers - 1);
    std::vector<int> done(100, 0);
    for (int job = 0; job < 3; ++job)
        worker_pool_run(
            pool, [](void* data, int, int i) { ++static_cast<int*>(data)[i]; }, done.data(), 100);
    for (int d : done) EXPECT_EQ(d, 3);
    EXPECT_EQ(settled_thread_count(), before + workers - 1);   // none started per job
    worker_pool_destroy(pool);
    EXPECT_EQ(settled_thread_count(), before);
}

// What a job's tasks saw, one slot per index, each written only by the task
// of that index (two runs of one index at once would be a race the thread
// sanitizer reports, and would show in `runs`).
struct RecordingJob {
    int number = 0;
    std::vector<int> runs, job, worker;
    std::vector<std::thread::id> thread;
    std::chrono::microseconds task_sleep{0};
};

void record_task(void* data, int worker, int index) {
    RecordingJob& job = *static_cast<RecordingJob*>(data);
    if (job.task_sleep.count() > 0) std::this_thread::sleep_for(job.task_sleep);
    ++job.runs[index];
    job.job[index] = job.number;
    job.worker[index] = worker;
    job.thread[index] = std::this_thread::get_id();
}

// Runs job `number` of `count` tasks and checks that every index ran once in
// it, on a worker of the pool, the caller's thread being worker 0 and each
// worker number one thread.
void run_and_check(WorkerPool* pool, RecordingJob& job, int number, int count) {
    job.number = number;
    job.runs.assign(count, 0);
    job.job.assign(count, -1);
    job.worker.assign(count, -1);
    job.thread.assign(count, std::thread::id());
    worker_pool_run(pool, record_task, &job, count);
    const int workers = worker_pool_size(pool);
    std::vector<std::thread::id> thread_of(workers);
    thread_of[0] = std::this_thread::get_id();
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(job.runs[i], 1) << "job " << number << " index " << i;
        ASSERT_EQ(job.job[i], number) << "index " << i;
        ASSERT_GE(job.worker[i], 0);
        ASSERT_LT(job.worker[i], workers);
        std::thread::id& id = thread_of[job.worker[i]];
        if (id == std::thread::id()) id = job.thread[i];
        ASSERT_EQ(job.thread[i], id) << "worker " << job.worker[i] << " on two threads";
    }
}

// Many jobs back to back of every shape (none, fewer tasks than workers, as
// many, more), then jobs after pauses of several lengths (helpers still
// watching for the next job, or asleep), then tasks longer than a helper's
// spin (the caller sleeps on the last of them); pools of one worker, a few,
// and the most (far more than the cores of a small machine).
TEST(WorkerPool, EveryIndexOnceOnAWorkerOfThePool) {
    struct Case {
        int workers, jobs;
    };
    for (const Case c : {Case{1, 50}, Case{2, 200}, Case{3, 200}, Case{8, 100},
                         Case{MAX_POOL_WORKERS, 20}}) {
        SCOPED_TRACE("workers " + std::to_string(c.workers));
        WorkerPool* pool = worker_pool_create(c.workers);
        ASSERT_NE(pool, nullptr);
        const int workers = worker_pool_size(pool);
        const int counts[] = {0, 1, workers - 1, workers, 3 * workers + 1, 997};
        RecordingJob job;
        int number = 0;
        for (int j = 0; j < c.jobs; ++j)
            for (int count : counts)
                ASSERT_NO_FATAL_FAILURE(run_and_check(pool, job, number++, count));
        const int pauses_us[] = {0, 5, 40, 100, 2000};
        for (int j = 0; j < 20; ++j) {
            std::this_thread::sleep_for(std::chrono::microseconds(pauses_us[j % 5]));
            ASSERT_NO_FATAL_FAILURE(run_and_check(pool, job, number++, workers + j % 3));
        }
        job.task_sleep = std::chrono::microseconds(300);
        ASSERT_NO_FATAL_FAILURE(run_and_check(pool, job, number++, 2 * workers + 1));
        worker_pool_destroy(pool);
    }
}

// Destroying a pool straight after a job (helpers still leaving it or
// watching for the next) and one that never ran a job joins every thread.
TEST(WorkerPool, ShutDownRightAfterAJob) {
    for (int workers : {2, 5, MAX_POOL_WORKERS}) {
        for (int round = 0; round < 10; ++round) {
            WorkerPool* pool = worker_pool_create(workers);
            ASSERT_NE(pool, nullptr);
            RecordingJob job;
            ASSERT_NO_FATAL_FAILURE(run_and_check(pool, job, 0, 64));
            worker_pool_destroy(pool);
        }
        worker_pool_destroy(worker_pool_create(workers));
    }
}

// Once a job is over the helpers go to sleep: a paused show costs no
// processor. Over 300 ms of idleness the process's time stays far below
// what even one helper spinning throughout would use. (A pool without
// threads has no helpers; there std::clock may also count wall time.)
TEST(WorkerPool, IdleHelpersSleep) {
    WorkerPool* pool = worker_pool_create(8);
    ASSERT_NE(pool, nullptr);
    if (worker_pool_size(pool) == 1) {
        worker_pool_destroy(pool);
        GTEST_SKIP() << "a pool without threads";
    }
    RecordingJob job;
    ASSERT_NO_FATAL_FAILURE(run_and_check(pool, job, 0, 64));
    const std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double used_ms = double(std::clock() - before) * 1000.0 / CLOCKS_PER_SEC;
    EXPECT_LT(used_ms, 100.0);
    worker_pool_destroy(pool);
}

TEST(WorkerPool, ChosenCount) {
    EXPECT_EQ(chosen_worker_count(3, "5"), 3);
    EXPECT_EQ(chosen_worker_count(0, "5"), 5);
    EXPECT_EQ(chosen_worker_count(0, nullptr), default_worker_count());
    EXPECT_EQ(chosen_worker_count(0, "0"), default_worker_count());
    EXPECT_EQ(chosen_worker_count(0, "many"), default_worker_count());
    EXPECT_EQ(chosen_worker_count(0, "65"), default_worker_count());
    EXPECT_EQ(chosen_worker_count(100, nullptr), MAX_POOL_WORKERS);
    EXPECT_GE(default_worker_count(), 1);
}

}  // namespace
