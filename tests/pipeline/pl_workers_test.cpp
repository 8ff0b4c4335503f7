/*
 * Runs the pipeline's worker threads under live frames made by the reference driver. A fake owner
 * supplies processor count, model and formats, PlbNew builds the pipeline from them, PL_Start
 * settles how many workers run, and PlRunStrips divides a frame between those workers and the
 * calling thread. The results are read from state the pipeline shares with its threads: the worker
 * count, the running flag, the strip histograms and the first row given to each worker. The last
 * two tests compare frames made with and without workers, then start, switch and stop the pipeline
 * while another thread keeps running frames.
 */
#include "pipeline/pl_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_switch.h"
#include "pipeline_fixture.h"
#include "reference_driver.h"
#include "support/stress_cycles.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::FakeOwner;
using test::MonoModel;
using test::ReferenceFrame;
using test::RunReferenceFrame;
using test::StressCycles;

// Pins the thresholds: three processors give no worker, four to seven give one, and eight or more
// give three. The calling thread takes a strip as well, so a frame is cut into one, two or four
// strips.
TEST(PlStart, WorkerCountFollowsProcessorsAndModel) {
    struct Case {
        const char* name;
        uint32_t cpus;
        uint64_t extraFlags;
        uint8_t multiThread;
        uint32_t workers;
    };
    const Case cases[] = {
        {"three processors", 3, 0, 1, 0},
        {"four", 4, 0, 1, 1},
        {"seven", 7, 0, 1, 1},
        {"eight", 8, 0, 1, 3},
        {"sixteen", 16, 0, 1, 3},
        {"monochrome", 16, plflag::kMono, 1, 0},
        {"camera ISP", 16, plflag::kHardwareIsp, 1, 0},
        {"not allowed", 16, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlModelInfo m = ColourModel();
        m.flags |= c.extraFlags;
        FakeOwner owner(m);
        owner.cpus = c.cpus;
        owner.multiThread = c.multiThread;
        PlbNew(owner, nullptr);
        PL_Start(owner, owner.Live());
        EXPECT_EQ(owner.Live()->workerCount, c.workers);
        // workersRunning is a flag and not a count: three workers still give 1.
        EXPECT_EQ(owner.Live()->workersRunning.load(), c.workers ? 1 : 0);
        PL_Start(owner, owner.Live());  // running already: nothing new
        EXPECT_EQ(owner.Live()->workerCount, c.workers);
        PL_Stop(owner.Live());
        // The count has to fall with the flag, because strips are dealt out by workerCount and a
        // stale count would hand rows to workers that have ended.
        EXPECT_EQ(owner.Live()->workerCount, 0u);
        EXPECT_EQ(owner.Live()->workersRunning.load(), 0);
    }
}

// A worker that does not start leaves none running: strips go only to
// workers 0 .. workerCount - 1, so a gap would leave a strip unprocessed and
// the frame thread waiting for ever.
TEST(PlStart, AFailedWorkerMeansNoWorkers) {
    // Eight processors ask for three workers, so the failure falls on the first, the middle and
    // the last. When worker 2 fails, workers 0 and 1 are already up and must be taken down again.
    for (uint32_t failing : {0u, 1u, 2u}) {
        FakeOwner owner(ColourModel());
        owner.cpus = 8;
        owner.failWorker = failing;
        PlbNew(owner, nullptr);
        PlPipeline& p = *owner.Live();
        PL_Start(owner, &p);
        EXPECT_EQ(p.workerCount, 0u) << failing;
        EXPECT_EQ(p.workersRunning.load(), 0);
        ReferenceFrame f(640 * 480, 640 * 3 * 480);
        EXPECT_TRUE(RunReferenceFrame(owner, f));
        // One strip counted means that the frame thread did the whole frame by itself.
        EXPECT_EQ(p.stripCountsUsed, 1u);
    }
}

TEST(PlStop, WithoutWorkersOrPipeline) {
    FakeOwner owner(ColourModel());
    PlbNew(owner, nullptr);
    PL_Stop(owner.Live());
    PL_Stop(nullptr);
    PL_Delete(nullptr);
    // The pipeline is handed over by move, which leaves the owner without a live one.
    PL_Delete(std::move(owner.pipeline16));
    EXPECT_EQ(owner.Live(), nullptr);
}

// Rows of each strip, read back from the strip histograms: every strip's
// luma counts add up to its pixel count.
uint32_t StripPixels(const PlPipeline& p, uint32_t strip) {
    uint32_t n = 0;
    for (uint32_t v : p.stripCounts[strip].luma) n += v;
    return n;
}

// A worker's share is the rows divided by the strip count, rounded down, and the frame thread adds
// the remainder to its own share: 481 rows in four strips are 120, 120, 120 and 121. With 2 rows
// the share is 0 and the frame thread takes both.
TEST(PlRunStrips, RowsAreSplitEvenlyAndTheFrameThreadTakesTheRest) {
    struct Case {
        uint32_t cpus;
        uint32_t rows;
        std::vector<uint32_t> stripRows;  // workers first, the frame thread last
    };
    const Case cases[] = {
        {4, 480, {240, 240}},
        {8, 480, {120, 120, 120, 120}},
        {8, 481, {120, 120, 120, 121}},
        {8, 2, {0, 0, 0, 2}},
        {2, 481, {481}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        FakeOwner owner(ColourModel());
        owner.cpus = c.cpus;
        PlbNew(owner, nullptr);
        PlPipeline& p = *owner.Live();
        PL_Start(owner, &p);
        p.histoRequest = 1;
        // Sized for the tallest case, 481 rows of 640 three-channel pixels; shorter cases use the
        // first rows.
        std::vector<uint16_t> work(640 * 3 * 481, 100);
        PlStripJob job;
        job.data = work.data();
        job.height = c.rows;
        {
            PlFrameScope scope(owner);
            EXPECT_TRUE(PlRunStrips(p, job));
        }
        // Must end the test on a mismatch, since the loop below indexes the strip histograms by
        // the expected count.
        ASSERT_EQ(p.stripCountsUsed, c.stripRows.size());
        for (uint32_t i = 0; i < c.stripRows.size(); ++i) {
            EXPECT_EQ(StripPixels(p, i), c.stripRows[i] * 640u) << i;
            // The last strip belongs to the frame thread and its start is not checked here. Worker
            // i starts at i shares, so 0, 120 and 240 for 480 rows.
            if (i + 1 < c.stripRows.size()) {
                EXPECT_EQ(p.jobFirstRow[i], i * c.stripRows[0]);
            }
        }
    }
}

// The width is right minus left of the region, or the full width without one, divided by the
// binning factor and rounded down to an even number: 110 - 10 = 100, 100 / 3 = 33, giving 32.
// Factors 0 and 1 both leave it undivided.
TEST(PlRunStrips, StripWidthFollowsRegionAndBinning) {
    FakeOwner owner(ColourModel());
    PlbNew(owner, nullptr);
    const PlPipeline& p = *owner.Live();
    const int32_t roi[4] = {10, 0, 110, 50};
    EXPECT_EQ(PlStripWidth(p, nullptr, 0), 640);
    EXPECT_EQ(PlStripWidth(p, nullptr, 1), 640);
    EXPECT_EQ(PlStripWidth(p, roi, 0), 100);
    EXPECT_EQ(PlStripWidth(p, roi, 3), 32);      // 33, made even
    EXPECT_EQ(PlStripWidth(p, nullptr, 7), 90);  // 91, made even
}

template <typename T>
std::vector<T> RandomFrame(size_t n, uint32_t max, uint32_t seed) {
    // The fixed seed repeats the same samples on every call, so both runs and the demosaic-only
    // check start from identical raw data.
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    for (T& s : v) s = static_cast<T>(rng() % (max + 1));
    return v;
}

// The workers' strips give exactly the frame a single thread gives.
TEST(PlRunStrips, WorkersGiveTheSingleThreadFrame) {
    for (uint8_t format : {uint8_t{2}, uint8_t{0}}) {
        for (uint32_t outputFormat : {0u, 2u}) {
            SCOPED_TRACE(testing::Message()
                         << "format " << int{format} << " output " << outputFormat);
            PlHistogram histogram[2];
            std::vector<uint16_t> result16[2];
            std::vector<uint8_t> result8[2];
            for (int run = 0; run < 2; ++run) {
                PlModelInfo m = ColourModel();
                m.curveSupported = 1;  // curve 2 by default
                FakeOwner owner(m);
                owner.pixelFormat = format;
                owner.outputFormat = outputFormat;
                // Run 0 has no workers and is the baseline; run 1 splits the same frame four ways.
                owner.cpus = run == 0 ? 1 : 8;
                PlbNew(owner, nullptr);
                PlPipeline& p = *owner.Live();
                // Every strip stage at work.
                PL_SetVignet(&p, 0.5, 0.05);
                PL_SetVignetEnable(&p, true);
                const int32_t hsb[3] = {25, 190, 10};
                PL_SetHSB(&p, hsb);
                PL_SetContrastGamma(&p, 20, 120);
                const uint8_t low[4] = {5, 10, 0, 0}, high[4] = {240, 250, 230, 255};
                PL_SetLevelRange(&p, low, high);
                PL_Start(owner, &p);
                EXPECT_EQ(p.workerCount, run == 0 ? 0u : 3u);
                p.histoRequest = 1;
                ReferenceFrame f(640 * 480, 640 * 4 * 480);
                f.raw16 = RandomFrame<uint16_t>(640 * 480, 4095, 5);
                f.raw8 = RandomFrame<uint8_t>(640 * 480, 255, 5);
                ASSERT_TRUE(RunReferenceFrame(owner, f));
                histogram[run] = p.histogram;
                result16[run] = f.work16;
                result8[run] = f.work8;
            }
            // The driver fills just the working frame of the pipeline's depth. The other one stays
            // zero in both runs, so one of these two checks carries the result for each format.
            EXPECT_EQ(result16[0], result16[1]);
            EXPECT_EQ(result8[0], result8[1]);
            // The stages did change the frame: the demosaic alone gives another.
            const uint8_t channels = outputFormat == 2 ? 4 : 3;
            const uint8_t* map = BayerChannelMapFor(false);
            if (format == 2) {
                std::vector<uint16_t> only(result16[0].size());
                DemosaicBasicUshort(0, map, 640, 480,
                                    RandomFrame<uint16_t>(640 * 480, 4095, 5).data(), only.data(),
                                    12, channels, false, false);
                EXPECT_NE(result16[0], only);
            } else {
                std::vector<uint8_t> only(result8[0].size());
                DemosaicBasicByte(0, map, 640, 480, RandomFrame<uint8_t>(640 * 480, 255, 5).data(),
                                  only.data(), 8, channels, false, false);
                EXPECT_NE(result8[0], only);
            }
            EXPECT_EQ(std::memcmp(&histogram[0], &histogram[1], sizeof(PlHistogram)), 0);
        }
    }
}

// Start, switch (re-creating the pipeline of the other depth while frames
// run) and stop, over and over; run it in the ThreadSanitizer build too.
TEST(PlWorkersStress, StartSwitchStopWhileFramesRun) {
    FakeOwner owner(ColourModel());
    owner.resIndex = 3;  // 64 x 48
    owner.cpus = 8;
    PlbNew(owner, nullptr);
    std::atomic<bool> running{true};
    std::atomic<uint32_t> frames{0};
    std::atomic<uint32_t> lost{0};
    std::thread frameThread([&] {
        ReferenceFrame f(64 * 48, 64 * 3 * 48);
        f.raw16 = RandomFrame<uint16_t>(64 * 48, 4095, 9);
        f.raw8 = RandomFrame<uint8_t>(64 * 48, 255, 9);
        while (running.load()) {
            {
                // The request gets a scope of its own, closed before RunReferenceFrame opens the
                // next, and looks the pipeline up afresh because a switch may have replaced it.
                PlFrameScope scope(owner);
                if (PlPipeline* p = scope.pipeline()) p->histoRequest = 1;
            }
            if (!RunReferenceFrame(owner, f)) lost.fetch_add(1);
            frames.fetch_add(1);
            // A live frame thread waits for the next frame between frames
            // (a bare yield relocks at once and, on an idle machine, starves
            // the starting and stopping thread of the pipeline's lock).
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int cycles = StressCycles(1000);
    for (int i = 0; i < cycles; ++i) {
        PL_Start(owner, owner.Live());
        // Waiting for the frame count to move lets frames pass between start, switch and stop;
        // otherwise whole cycles could go by untested.
        const uint32_t seen = frames.load();
        while (frames.load() == seen) std::this_thread::yield();
        // Even cycles go to format 0 and odd ones back to 2, so each switch changes the depth and
        // re-creates the pipeline. The step2Calls check below relies on that.
        PlbSwitchPipeline(owner, i % 2 ? 2 : 0, false, true);
        const uint32_t after = frames.load();
        while (frames.load() == after) std::this_thread::yield();
        // Live is asked again because the switch has replaced the pipeline that was started.
        PL_Stop(owner.Live());
    }
    running.store(false);
    // Joined before the checks, so that the counters are final and no frame still uses the owner
    // when it is destroyed.
    frameThread.join();
    EXPECT_EQ(owner.step2Calls, cycles);
    EXPECT_EQ(lost.load(), 0u);
    // Each cycle waits twice for at least one more frame.
    EXPECT_GE(frames.load(), 2u * cycles);
}

}  // namespace
}  // namespace vandrel
