// The engine around registration: construction, start and stop, the queue
// and the choice of the sharpest recent frame, the reports, errors, the
// smallest frames, keyframes, and the repair and restart operations.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <new>
#include <stdexcept>
#include <thread>

#include "engine_fixture.h"
#include "processor_probe.h"

namespace fylmora {
namespace {

const cv::Size kSmall(320, 240);

const std::shared_ptr<const cv::Mat>& specimen() {
    static const auto scene =
        std::make_shared<const cv::Mat>(testkit::makeSpecimen({1500, 1100}, {21, {}, 0}));
    return scene;
}

// Frames of `size` at the given scene offsets.
testkit::FrameSequence framesAt(const testkit::Path& path, cv::Size size = kSmall) {
    return {"frames", specimen(), size, path, {2.0, 0.04, 31}};
}

EngineSetup small(bool start = true) {
    return EngineSetup{kSmall, kSmall * 4, 57, start};
}

cv::Mat blurred(const cv::Mat& image, double sigma) {
    cv::Mat out;
    cv::GaussianBlur(image, out, cv::Size(0, 0), sigma);
    return out;
}

TEST(EngineConstruction, RefusesANullStitchCallbackAndFormatsTheCanvasCannotTake) {
    StitchRecorder r;
    EXPECT_THROW(
        CZxProcessor(320, 240, 1280, 960, 0, nullptr, &StitchRecorder::event, &r, FormatRgb24),
        std::invalid_argument);
    EXPECT_THROW(CZxProcessor(320, 240, 1280, 960, 0, &StitchRecorder::stitch,
                              &StitchRecorder::event, &r, FormatRgb48),
                 std::invalid_argument);
    EXPECT_THROW(
        CZxProcessor(0, 240, 1280, 960, 0, &StitchRecorder::stitch, nullptr, &r, FormatRgb24),
        std::invalid_argument);
    // Without an event callback events are dropped.
    CZxProcessor quiet(320, 240, 1280, 960, 0, &StitchRecorder::stitch, nullptr, &r, FormatRgb24);
    quiet.setMRepairMode(true);
    EXPECT_EQ(quiet.mode(), 3);
}

TEST(EngineConstruction, TemplateRegionAndSearchSizesFollowTheFrameSize) {
    struct Case {
        cv::Size frame;
        int k;
        int region;
    };
    const Case cases[] = {
        {{640, 480}, 120, 300}, {{1920, 1080}, 190, 300}, {{320, 240}, 80, 200},
        {{200, 200}, 70, 200},  {{4096, 3000}, 300, 400},
    };
    StitchRecorder r;
    for (const Case& c : cases) {
        const CZxProcessor e(c.frame.width, c.frame.height, c.frame.width, c.frame.height, 0,
                             &StitchRecorder::stitch, nullptr, &r, FormatRgb24);
        EXPECT_EQ(e.templateSize(), c.k) << c.frame;
        EXPECT_EQ(e.roiSize(), cv::Size(c.region, c.region)) << c.frame;
        EXPECT_EQ(e.searchSize(), cv::Size(3 * c.k, 3 * c.k)) << c.frame;
        EXPECT_EQ(e.mode(), 0);
    }
}

TEST(EngineSharpness, SquareTableAndMeasure) {
    const cv::Mat lut = squareLut();
    for (const auto& [in, out] : {std::pair{0, 0}, {11, 0}, {12, 1}, {128, 64}, {255, 255}}) {
        EXPECT_EQ(lut.at<uchar>(in), out) << in;
    }
    EXPECT_EQ(frameSharpness(cv::Mat(), lut), 0);
    EXPECT_EQ(frameSharpness(cv::Mat(50, 60, CV_8UC3, cv::Scalar(10, 200, 90)), lut), 0);
    // A step of 255 between columns: |Sobel| saturates at 255 in two columns
    // of every row, mapped to 255: the root mean square is sqrt(2 / 60).
    cv::Mat step(50, 60, CV_8UC1, cv::Scalar(0));
    step.colRange(30, 60).setTo(255);
    EXPECT_NEAR(frameSharpness(step, lut), std::sqrt(2.0 / 60), 1e-9);
    const cv::Mat frame = framesAt({{100, 100}}).frame(0);
    EXPECT_GT(frameSharpness(frame, lut), frameSharpness(blurred(frame, 2), lut));
}

TEST(EngineLife, FramesCountOnlyWhileRunningAndQueuedFramesOutliveAStop) {
    StitchRig rig(small(false));
    const testkit::FrameSequence s = framesAt(testkit::straightPath({100, 100}, {20, 0}, 5));
    rig.push(s.frame(0));
    EXPECT_EQ(rig.engine->pushedFrames(), 0u) << "pushed before the start";

    rig.recorder.hold();
    rig.engine->startProcess();
    rig.engine->startProcess();  // a second start while running changes nothing
    EXPECT_TRUE(rig.engine->running());
    EXPECT_EQ(rig.engine->mode(), 1);
    rig.push(s.frame(0));
    ASSERT_TRUE(rig.recorder.waitForReports(1));
    for (size_t i = 1; i < 4; ++i) rig.push(s.frame(i));

    // Stopping waits for the frame in hand; the worker is held inside its
    // report until the stop has begun.
    std::thread stopper([&] { rig.engine->stopProcess(); });
    while (rig.engine->running()) std::this_thread::yield();
    rig.recorder.release();
    stopper.join();
    EXPECT_EQ(rig.engine->queuedFrames(), 3u);
    rig.push(s.frame(4));
    EXPECT_EQ(rig.engine->pushedFrames(), 4u) << "pushed after the stop";
    EXPECT_EQ(rig.recorder.reports().size(), 1u);

    // Started again, the worker goes on with the queued frames.
    rig.engine->startProcess();
    EXPECT_TRUE(rig.recorder.waitForObservations(2));
}

TEST(EngineQueue, ThirtyFramesPushedWhileTheWorkerIsBusyLeaveTheNewestTwentyOne) {
    StitchRig rig(small());
    const testkit::FrameSequence s = framesAt(testkit::straightPath({100, 100}, {2, 1}, 31));
    rig.recorder.hold();
    rig.push(s.frame(0));
    ASSERT_TRUE(rig.recorder.waitForReports(1));
    for (size_t i = 1; i <= 30; ++i) rig.push(s.frame(i));
    EXPECT_EQ(rig.engine->queuedFrames(), 21u);
    EXPECT_EQ(rig.engine->droppedFrames(), 9u);
    rig.recorder.release();
    ASSERT_TRUE(rig.recorder.waitForObservations(2));
    // The next frame is the sharpest of the six oldest left: numbers 10 to 15.
    const uint64_t next = rig.recorder.observations()[1].sequence;
    EXPECT_GE(next, 10u);
    EXPECT_LE(next, 15u);
}

TEST(EngineChoice, TheSharpestOfTheSixOldestTiesKeepingTheOlder) {
    StitchRig rig(small());
    const testkit::FrameSequence s = framesAt({{300, 200}, {304, 203}});
    const cv::Mat sharp = s.frame(1);
    cv::Mat mirrored;  // exactly as sharp as `sharp` once reduced
    cv::flip(sharp, mirrored, 1);
    // Pushed as numbers 1 to 4 behind the start frame.
    const cv::Mat waiting[] = {blurred(sharp, 1.5), sharp, mirrored, blurred(sharp, 3)};

    rig.recorder.hold();
    rig.push(s.frame(0));
    ASSERT_TRUE(rig.recorder.waitForReports(1));
    for (const cv::Mat& f : waiting) rig.push(f);
    rig.recorder.step();
    ASSERT_TRUE(rig.recorder.waitForReports(2));
    // The worker reports the chosen frame; the older ones have left the queue.
    EXPECT_EQ(rig.engine->queuedFrames(), 2u);
    cv::Mat reduced;
    cv::resize(sharp, reduced, sharp.size() / 10, 0, 0, cv::INTER_LINEAR);
    EXPECT_FLOAT_EQ(rig.recorder.reports()[1].sharpness,
                    static_cast<float>(rig.engine->calFV(reduced)));
    rig.recorder.release();
    ASSERT_TRUE(rig.recorder.waitForObservations(2));
    EXPECT_EQ(rig.recorder.observations()[1].sequence, 2u);
}

TEST(EngineReports, TheFirstFrameIsTheReferenceAtTheOriginAndIsBlended) {
    StitchRig rig(small());
    const cv::Mat first = framesAt({{200, 300}}).frame(0);
    ASSERT_TRUE(rig.pushInLockstep(first));
    const std::vector<StitchReport> reports = rig.recorder.reports();
    ASSERT_EQ(reports.size(), 1u);
    const StitchReport& r = reports[0];
    EXPECT_EQ(r.view, cv::Point(0, 0));
    EXPECT_EQ(r.canvas, cv::Point(kSmall.width * 2, kSmall.height * 2));  // the canvas centre
    EXPECT_EQ(r.quality, StitchQualityGood);
    const cv::Rect centre((320 - 200) / 2, (240 - 200) / 2, 200, 200);
    EXPECT_FLOAT_EQ(r.sharpness, static_cast<float>(rig.engine->calFV(first(centre))));
    EXPECT_EQ(r.frameSize, kSmall);
    EXPECT_EQ(r.frameType, CV_8UC3);
    EXPECT_EQ(r.canvasSize, kSmall * 4);
    EXPECT_EQ(r.bsize, 1);
    EXPECT_EQ(rig.engine->handedOffFrames(), 1u);
    EXPECT_EQ(rig.engine->blendedFrames(), 1u);
    EXPECT_TRUE(rig.recorder.observations()[0].startFrame);
}

TEST(EngineReports, PositionsAreRoundedHalfAwayFromZeroWithoutBias) {
    StitchRig rig(small(false));
    ZxProcessorProbe probe(*rig.engine);
    const cv::Mat frame = framesAt({{200, 300}}).frame(0);
    struct Case {
        double view;
        int reported;
    };
    const Case cases[] = {{2.45, 2}, {2.5, 3}, {1.44, 1}, {-0.55, -1}, {-2.5, -3}, {-2.45, -2}};
    for (const Case& c : cases) probe.report(frame, {c.view, -c.view}, StitchQualityWeak);
    const std::vector<StitchReport> reports = rig.recorder.reports();
    ASSERT_EQ(reports.size(), std::size(cases));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].view, cv::Point(cases[i].reported, -cases[i].reported))
            << cases[i].view;
    }
}

TEST(EngineReports, BlendsBetweenTwoReportsSetTheUpdateFlagOnce) {
    StitchRig rig(small());
    const testkit::FrameSequence s = framesAt({{200, 300}, {200, 300}, {200, 300}});
    ASSERT_TRUE(rig.pushInLockstep(s.frame(0)));
    // Two more blends by the canvas while the engine's worker idles.
    CZxBlend& canvas = rig.engine->canvas();
    const cv::Mat flat(kSmall, CV_8UC3, cv::Scalar::all(128));
    int x = 10, y = 10;
    ASSERT_TRUE(canvas.pushFrameToBlend(flat, x, y));
    x = 900;
    ASSERT_TRUE(canvas.pushFrameToBlend(flat, x, y));
    while (rig.engine->blendedFrames() < 3) std::this_thread::yield();
    // The same place again: not blended, so nothing changes between them.
    ASSERT_TRUE(rig.pushInLockstep(s.frame(1)));
    ASSERT_TRUE(rig.pushInLockstep(s.frame(2)));
    const std::vector<StitchReport> reports = rig.recorder.reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].bupdate, 1);
    EXPECT_EQ(reports[2].bupdate, 0);
    EXPECT_EQ(reports[1].bsize, 0);
    EXPECT_EQ(rig.engine->handedOffFrames(), 1u);
}

TEST(EngineErrors, AnErrorWhileProcessingEndsTheWorkerWithItsEvent) {
    struct Case {
        const char* what;
        std::function<void()> inReport;  // thrown inside the stitch callback
        cv::Size engineFrame;
        cv::Size pushedFrame;
        eFylmoraStitchEvent event;
    };
    const auto noMemory = [] { CV_Error(cv::Error::StsNoMem, "out of memory"); };
    const auto otherCv = [] { CV_Error(cv::Error::StsBadArg, "bad"); };
    const auto badAlloc = [] { throw std::bad_alloc(); };
    const auto runtime = [] { throw std::runtime_error("bad"); };
    const Case cases[] = {
        {"OpenCV out of memory", noMemory, kSmall, kSmall, StitchEventNoMemory},
        {"another OpenCV error", otherCv, kSmall, kSmall, StitchEventError},
        {"standard out of memory", badAlloc, kSmall, kSmall, StitchEventNoMemory},
        {"a standard exception", runtime, kSmall, kSmall, StitchEventError},
        {"a frame below the region size", nullptr, {199, 199}, {199, 199}, StitchEventError},
        {"a frame of another size", nullptr, kSmall, {640, 480}, StitchEventError},
    };
    for (const Case& c : cases) {
        StitchRig rig(EngineSetup{c.engineFrame, c.engineFrame * 4, 57, true});
        if (c.inReport) rig.recorder.onReport(c.inReport);
        const testkit::FrameSequence s = framesAt({{100, 100}, {110, 100}}, c.pushedFrame);
        rig.push(s.frame(0));
        ASSERT_TRUE(rig.recorder.waitForEvent(c.event)) << c.what;
        rig.engine->stopProcess();  // joins the ended worker
        EXPECT_FALSE(rig.engine->running()) << c.what;
        EXPECT_EQ(rig.recorder.eventCodes(), std::vector<eFylmoraStitchEvent>{c.event}) << c.what;
        rig.push(s.frame(1));
        EXPECT_EQ(rig.engine->pushedFrames(), 1u) << c.what << ": a frame taken after the error";
    }
}

TEST(EngineFrames, SmallFramesAreProcessedDownToTheRegionSize) {
    // 200 x 200, the region size, is the smallest frame the worker takes: the
    // region fills it, and the template window (210) and the check window
    // (240) shrink to fit. 320 x 240 frames have room to register a pan.
    struct Case {
        cv::Size size;
        bool registers;
    };
    for (const Case c : {Case{{320, 240}, true}, Case{{200, 200}, false}}) {
        StitchRig rig(EngineSetup{c.size, c.size * 4, 57, true});
        const testkit::FrameSequence s =
            framesAt(testkit::straightPath({300, 300}, {12, 5}, 12), c.size);
        const std::vector<FylmoraFrameObservation> seen = runLockstep(rig, s);
        ASSERT_EQ(seen.size(), s.size()) << c.size;
        EXPECT_EQ(rig.recorder.count(StitchEventError), 0u) << c.size;
        EXPECT_TRUE(seen[0].startFrame);
        for (const FylmoraFrameObservation& o : seen) {
            if (!c.registers) continue;
            EXPECT_LE(o.quality, StitchQualityWeak) << c.size << " frame " << o.sequence;
            EXPECT_LT(cv::norm(o.position - s.truth(o.sequence)), 1.0)
                << c.size << " frame " << o.sequence;
        }
    }
}

TEST(EngineKeyframes, AConfidentFrameBecomesTheReferenceBeyondThirtyPercent) {
    StitchRig rig(small());
    // 25 % of the width, then 35 %, then a little further.
    const testkit::FrameSequence s = framesAt({{300, 300}, {380, 300}, {412, 300}, {430, 304}});
    const std::vector<FylmoraFrameObservation> seen = runLockstep(rig, s);
    ASSERT_EQ(seen.size(), 4u);
    for (const FylmoraFrameObservation& o : seen) {
        EXPECT_EQ(o.quality, StitchQualityGood) << o.sequence;
    }
    EXPECT_FALSE(seen[1].keyframe);
    EXPECT_EQ(seen[2].referenceSequence, 0u);
    EXPECT_TRUE(seen[2].keyframe);
    EXPECT_EQ(seen[3].referenceSequence, 2u);
    EXPECT_NEAR(seen[3].referencePosition.x, 112, 1);
    EXPECT_NEAR(seen[3].position.x, 130, 1);
    EXPECT_NEAR(seen[3].position.y, 4, 1);
}

TEST(EngineModes, RepairAndRestartOperationsAndTheirEvents) {
    StitchRig rig(small());
    CZxProcessor& e = *rig.engine;
    // Half a frame on and stopped there: the next report is worth blending,
    // so the sharpness test runs for it.
    const testkit::FrameSequence s = framesAt({{300, 300}, {470, 300}, {470, 300}});
    ASSERT_TRUE(rig.pushInLockstep(s.frame(0)));
    ASSERT_TRUE(rig.pushInLockstep(s.frame(1)));
    const cv::Point origin(kSmall.width * 2, kSmall.height * 2);
    struct Step {
        const char* what;
        std::function<bool()> call;  // returns the operation's result, true when it has none
        bool result;
        std::vector<eFylmoraStitchEvent> events;
        int mode;
    };
    const auto none = [](std::function<void()> f) {
        return [f] {
            f();
            return true;
        };
    };
    const auto far = [&] { return rig.pushInLockstep(s.frame(2)); };
    // clang-format off
    const Step steps[] = {
        {"setRefPos while tracking", [&] { return e.setRefPos(origin.x, origin.y); }, false, {}, 1},
        {"repair off while tracking", none([&] { e.setMRepairMode(false); }), true, {}, 1},
        {"restart off while tracking", none([&] { e.setRestartMode(false); }), true, {}, 1},
        {"restart while tracking", none([&] { e.doRestart(true); }), true, {}, 1},
        {"repair on", none([&] { e.setMRepairMode(true); }), true, {StitchEventRepairOn}, 3},
        {"reference from the painted canvas", [&] { return e.setRefPos(origin.x, origin.y); }, true, {StitchEventRefSet}, 3},
        {"reference from outside the canvas", [&] { return e.setRefPos(-5, origin.y); }, false, {StitchEventRefFailed}, 3},
        {"repair off", none([&] { e.setMRepairMode(false); }), true, {StitchEventRepairOff}, 1},
        {"restart on", none([&] { e.setRestartMode(true); }), true, {StitchEventRestartOn}, 5},
        {"reference position far from the reference frame", [&] { return e.setRefPos(origin.x + 3000, origin.y); }, true, {StitchEventRefPos}, 5},
        // Reported there first: no overlap with the reference to compare sharpness in.
        {"a frame while restarting far away", far, true, {}, 5},
        {"reference position", [&] { return e.setRefPos(origin.x + 100, origin.y + 50); }, true, {StitchEventRefPos}, 5},
        {"restart off", none([&] { e.setRestartMode(false); }), true, {StitchEventRestartOff}, 1},
        {"restart on again", none([&] { e.setRestartMode(true); }), true, {StitchEventRestartOn}, 5},
        {"restart", none([&] { e.doRestart(true); }), true, {StitchEventRestartOff}, 1},
    };
    // clang-format on
    for (const Step& step : steps) {
        rig.recorder.clearEvents();
        EXPECT_EQ(step.call(), step.result) << step.what;
        EXPECT_EQ(rig.recorder.eventCodes(), step.events) << step.what;
        EXPECT_EQ(e.mode(), step.mode) << step.what;
    }
    // The restart makes the next frame a start frame at the chosen position.
    ASSERT_TRUE(rig.pushInLockstep(framesAt({{500, 400}}).frame(0)));
    const FylmoraFrameObservation o = rig.recorder.observations().back();
    EXPECT_TRUE(o.startFrame);
    EXPECT_EQ(o.position, cv::Point2d(100, 50));
    EXPECT_EQ(rig.recorder.reports().back().view, cv::Point(100, 50));
}

TEST(EngineModes, AnArmedRepairEndsWithTheNextRegistration) {
    StitchRig rig(small());
    CZxProcessor& e = *rig.engine;
    const testkit::FrameSequence s = framesAt(testkit::straightPath({300, 300}, {15, 0}, 5));
    for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(rig.pushInLockstep(s.frame(i)));

    // In repair mode an unarmed frame is reported twice: lost, then as registered.
    e.setMRepairMode(true);
    const size_t before = rig.recorder.reports().size();
    ASSERT_TRUE(rig.pushInLockstep(s.frame(2)));
    const std::vector<StitchReport> reports = rig.recorder.reports();
    ASSERT_EQ(reports.size(), before + 2);
    EXPECT_EQ(reports[before].quality, StitchQualityLost);
    EXPECT_EQ(reports[before + 1].quality, StitchQualityGood);
    EXPECT_EQ(e.mode(), 3);

    // An armed attempt on a frame that does not register fails and disarms.
    e.doMRepair(true);
    rig.recorder.clearEvents();
    ASSERT_TRUE(rig.pushInLockstep(cv::Mat(kSmall, CV_8UC3, cv::Scalar::all(150))));
    EXPECT_EQ(rig.recorder.eventCodes(), std::vector<eFylmoraStitchEvent>{StitchEventRepairFailed});
    EXPECT_EQ(e.mode(), 3);

    // Armed again, a confident registration ends the repair.
    e.doMRepair(true);
    rig.recorder.clearEvents();
    ASSERT_TRUE(rig.pushInLockstep(s.frame(3)));
    EXPECT_EQ(rig.recorder.eventCodes(), std::vector<eFylmoraStitchEvent>{StitchEventRepairOff});
    EXPECT_EQ(e.mode(), 1);
}

// A repair reference taken from the canvas before any frame came is no
// registration reference: the first frame still starts the run, and the
// worker does not end on an error.
TEST(EngineModes, ARepairReferenceBeforeTheFirstFrameLeavesItTheStartFrame) {
    StitchRig rig(small());
    CZxProcessor& e = *rig.engine;
    e.setMRepairMode(true);
    ASSERT_TRUE(e.setRefPos(kSmall.width * 2, kSmall.height * 2));
    e.setMRepairMode(false);
    const testkit::FrameSequence s = framesAt(testkit::straightPath({300, 300}, {15, 0}, 3));
    for (size_t i = 0; i < s.size(); ++i) ASSERT_TRUE(rig.pushInLockstep(s.frame(i))) << i;
    const std::vector<FylmoraFrameObservation> seen = rig.recorder.observations();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].startFrame);
    EXPECT_EQ(seen[2].quality, StitchQualityGood);
    EXPECT_NEAR(seen[2].position.x, 30, 0.1);
    EXPECT_EQ(rig.recorder.count(StitchEventError), 0u);
    EXPECT_TRUE(e.running());
}

}  // namespace
}  // namespace fylmora
