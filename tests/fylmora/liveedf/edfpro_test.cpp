// The engine: construction, start and stop, the queue of three, the first
// result, readData, errors ending the worker, the destructor waiting for the
// frame in hand, the frame formats, the scene-change test, and a drifting
// series fused end to end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "edf_fixture.h"
#include "fylmora/support/metrics.h"

namespace fylmora {
namespace {

void ignoreResult(void*, int, void*, int, int, int, int) {}

TEST(EdfEngineConstruction, RefusesUnknownMethodsAndANullResultCallback) {
    EdfRecorder r;
    for (const int method : {-1, 3, 42}) {
        EXPECT_THROW(CEdfPro(method, &EdfRecorder::result, &EdfRecorder::event, &r, FormatRgb24),
                     std::invalid_argument)
            << method;
    }
    EXPECT_THROW(CEdfPro(0, nullptr, &EdfRecorder::event, &r, FormatRgb24), std::invalid_argument);
    // Without an event callback events are dropped.
    CEdfPro quiet(2, &ignoreResult, nullptr, nullptr, FormatRgb24);
    EXPECT_FALSE(quiet.running());
}

TEST(EdfEngineLife, PushesCountOnlyWhileRunningAndTheFirstResultIsTheFirstFrame) {
    EdfRig rig(EdfSetup{0, FormatRgb24, false});
    const cv::Mat first = randomImage({33, 21}, 1);
    rig.push(first);
    EXPECT_EQ(rig.engine->queuedFrames(), 0u) << "pushed before the start";
    std::vector<uchar> buffer(33 * 3 * 21, 0xAB);
    rig.engine->readData(buffer.data(), 33 * 3);
    EXPECT_EQ(buffer, std::vector<uchar>(33 * 3 * 21, 0xAB)) << "read before any result";

    rig.engine->startProcess();
    rig.engine->startProcess();  // a second start while running changes nothing
    EXPECT_TRUE(rig.engine->running());
    ASSERT_TRUE(rig.pushInLockstep(first));
    const EdfReport report = rig.recorder.reports().at(0);
    EXPECT_EQ(report.result, 0);
    EXPECT_EQ(report.size, first.size());
    EXPECT_EQ(report.type, CV_8UC3);
    EXPECT_EQ(report.stride, 33 * 3);
    EXPECT_TRUE(sameImage(report.image, first));
    EXPECT_NE(report.thread, std::this_thread::get_id());

    // Rows `len` bytes apart; a longer len copies each row's own bytes only.
    rig.engine->readData(buffer.data(), report.stride);
    EXPECT_TRUE(sameImage(cv::Mat(21, 33, CV_8UC3, buffer.data()), first));
    const int wide = report.stride + 5;
    std::vector<uchar> padded(static_cast<size_t>(wide) * 21, 0xCD);
    rig.engine->readData(padded.data(), wide);
    EXPECT_TRUE(sameImage(cv::Mat(21, 33, CV_8UC3, padded.data(), wide), first));
    EXPECT_EQ(padded[static_cast<size_t>(wide) - 1], 0xCD);

    EXPECT_THROW(rig.engine->processBuffer(first), std::logic_error);
    rig.engine->stopProcess();
    EXPECT_FALSE(rig.engine->running());
    rig.push(first);
    EXPECT_EQ(rig.engine->queuedFrames(), 0u) << "pushed after the stop";
    // Stopped, the step runs on the caller (and leaves the caller's frame alone).
    cv::Mat frame = randomImage({33, 21}, 2);
    const cv::Mat before = frame.clone();
    rig.engine->processBuffer(frame);
    EXPECT_TRUE(sameImage(frame, before));
    EXPECT_EQ(rig.recorder.reports().size(), 2u);
}

// Frame k carries a fine checkerboard patch at its own place on a ground of
// half the specimen's contrast that every frame shows (so that each aligns
// to the fused image and is fused): the fused result shows the patch of
// every frame that was fused.
cv::Mat patchFrame(int k) {
    static const cv::Mat ground = specimen({240, 64}, 9) * 0.5 + cv::Scalar::all(64);
    cv::Mat frame = ground.clone();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            frame.at<cv::Vec3b>(24 + y, 12 + 44 * k + x) =
                cv::Vec3b::all((x + y) % 2 == 0 ? 40 : 216);
        }
    }
    return frame;
}

bool showsPatch(const cv::Mat& image, int k) {
    cv::Scalar mean, deviation;
    cv::meanStdDev(image(cv::Rect(12 + 44 * k, 24, 16, 16)), mean, deviation);
    return deviation[0] > 40;
}

TEST(EdfEngineQueue, TheFourthPushDropsTheOldestQueuedFrame) {
    EdfRig rig;
    rig.recorder.hold();
    rig.push(patchFrame(0));
    ASSERT_TRUE(rig.recorder.waitUntilHeld());
    for (int k = 1; k <= 4; ++k) rig.push(patchFrame(k));
    EXPECT_EQ(rig.engine->queuedFrames(), 3u);
    EXPECT_EQ(rig.engine->droppedFrames(), 1u);
    rig.recorder.release();
    ASSERT_TRUE(rig.recorder.waitForResults(4));
    const cv::Mat fused = rig.recorder.reports().back().image;
    EXPECT_TRUE(showsPatch(fused, 0));
    EXPECT_FALSE(showsPatch(fused, 1)) << "the oldest queued frame was dropped";
    for (int k = 2; k <= 4; ++k) EXPECT_TRUE(showsPatch(fused, k)) << k;
    EXPECT_EQ(rig.engine->processedFrames(), 4u);
}

TEST(EdfEngineErrors, AnErrorWhileProcessingEndsTheWorkerWithItsEvent) {
    struct Case {
        const char* what;
        std::function<void()> inResult;  // thrown inside the result callback
        cv::Size second;                 // the size of the second frame
        eFylmoraEdfEvent event;
    };
    const auto noMemory = [] { CV_Error(cv::Error::StsNoMem, "out of memory"); };
    const auto otherCv = [] { CV_Error(cv::Error::StsBadArg, "bad"); };
    const auto badAlloc = [] { throw std::bad_alloc(); };
    const auto runtime = [] { throw std::runtime_error("bad"); };
    const cv::Size size(64, 48);
    const Case cases[] = {
        {"OpenCV out of memory", noMemory, size, EdfEventNoMemory},
        {"another OpenCV error", otherCv, size, EdfEventError},
        {"standard out of memory", badAlloc, size, EdfEventNoMemory},
        {"a standard exception", runtime, size, EdfEventError},
        {"a frame of another size", nullptr, {65, 48}, EdfEventError},
    };
    for (const int method : {0, 1, 2}) {
        for (const Case& c : cases) {
            EdfRig rig(EdfSetup{method});
            const cv::Mat first = randomImage(size, 3);
            ASSERT_TRUE(rig.pushInLockstep(first)) << c.what;
            if (c.inResult) rig.recorder.onResult(c.inResult);
            rig.push(randomImage(c.second, 4));
            ASSERT_TRUE(rig.recorder.waitForEvent()) << c.what;
            const std::vector<EdfEventRecord> events = rig.recorder.events();
            ASSERT_EQ(events.size(), 1u) << c.what;
            EXPECT_EQ(events[0].code, c.event) << method << ": " << c.what;
            EXPECT_EQ(events[0].thread, rig.recorder.reports().at(0).thread) << c.what;
            EXPECT_FALSE(rig.engine->running()) << c.what;
            rig.push(first);
            EXPECT_EQ(rig.engine->queuedFrames(), 0u)
                << c.what << ": a frame taken after the error";
            // The last result stays readable: the first frame, or the failed
            // frame's own result when the callback threw.
            std::vector<uchar> out(static_cast<size_t>(size.area()) * 3);
            rig.engine->readData(out.data(), size.width * 3);
            EXPECT_TRUE(
                sameImage(cv::Mat(size, CV_8UC3, out.data()), rig.recorder.reports().back().image))
                << c.what;
        }
    }
}

// Deleting the engine while a frame is being fused waits for that frame,
// whose result callback still arrives before the destructor returns.
TEST(EdfEngineLife, TheDestructorWaitsForTheFrameInHandAndItsCallback) {
    auto rig = std::make_unique<EdfRig>();
    const cv::Mat frame = randomImage({64, 48}, 5);
    ASSERT_TRUE(rig->pushInLockstep(frame));
    std::atomic<bool> callbackEnded{false};
    rig->recorder.onResult([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        callbackEnded = true;
    });
    rig->recorder.hold();
    rig->push(frame);
    ASSERT_TRUE(rig->recorder.waitUntilHeld());
    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        rig->engine.reset();
        deleted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(deleted) << "the destructor returned while a callback was running";
    rig->recorder.release();
    deleter.join();
    EXPECT_TRUE(callbackEnded);
    EXPECT_EQ(rig->recorder.reports().size(), 2u);
}

// Tiny and odd frames go through every step (balance samples every pixel
// under 100 px, the grid is one cell under 8 px, the pyramid stops at 1 px).
TEST(EdfEngineFrames, TinyAndOddFramesFuseWithoutAnEvent) {
    const cv::Size sizes[] = {{1, 1}, {2, 1}, {5, 3}, {7, 7}, {9, 8}, {99, 101}, {67, 33}};
    for (const int method : {0, 1, 2}) {
        for (const cv::Size size : sizes) {
            EdfRig rig(EdfSetup{method});
            const std::vector<cv::Mat> frames{randomImage(size, 1), randomImage(size, 2),
                                              randomImage(size, 3), randomImage(size, 1)};
            EXPECT_TRUE(rig.pushAllInLockstep(frames)) << method << ", " << size;
            EXPECT_TRUE(rig.recorder.events().empty()) << method << ", " << size;
            EXPECT_EQ(rig.recorder.reports().back().size, size);
        }
    }
}

// The result is laid out as the engine's format; frames come in that format.
TEST(EdfEngineFormats, ResultsAreLaidOutAsTheFormat) {
    const cv::Size size(20, 10);
    const cv::Mat rgb = randomImage(size, 6);
    struct Case {
        eFylmoraFormat format;
        int type;
    };
    for (const Case c :
         {Case{FormatRgb24, CV_8UC3}, Case{FormatRgb48, CV_16UC3}, Case{FormatRgba32, CV_8UC4},
          Case{FormatRgba64, CV_16UC4}, Case{static_cast<eFylmoraFormat>(7), CV_8UC3}}) {
        EdfRig rig(EdfSetup{0, c.format});
        const cv::Mat raw = outfmtmat(c.format, rgb, true);  // the camera's layout
        const size_t seen = rig.recorder.reported();
        rig.engine->pushBack(raw.data, size.width, size.height, 8, static_cast<int>(raw.step));
        ASSERT_TRUE(rig.recorder.waitForResults(seen + 1)) << c.format;
        const EdfReport report = rig.recorder.reports().back();
        EXPECT_EQ(report.type, c.type) << c.format;
        EXPECT_EQ(report.stride, static_cast<int>(raw.step)) << c.format;
        EXPECT_TRUE(sameImage(report.image, raw)) << c.format;
        std::vector<uchar> out(raw.total() * raw.elemSize());
        rig.engine->readData(out.data(), report.stride);
        EXPECT_EQ(std::memcmp(out.data(), raw.data, out.size()), 0) << c.format;
    }
}

// A change counts when the truncated cell quotients (cell sum / (pixels / 64))
// of the thresholded difference add up to more than 2.
TEST(EdfEngineScene, SceneChangesAreCountedInAnEightByEightGrid) {
    CEdfPro engine(0, &ignoreResult, nullptr, nullptr, FormatRgb24);
    const cv::Mat still(64, 64, CV_8UC1, cv::Scalar(0));
    EXPECT_TRUE(engine.sceneChanged(still)) << "the first frame";
    EXPECT_FALSE(engine.sceneChanged(still)) << "the same frame";
    struct Case {
        const char* what;
        int value;  // of the changed pixels, one per cell
        int cells;  // how many cells have one
        bool changed;
    };
    // a = 64: one pixel of 128 gives 2, of 192 gives 3.
    const Case cases[] = {
        {"one pixel of 128", 128, 1, false},
        {"one pixel of 192", 192, 1, true},
        {"two pixels of 100", 100, 2, false},  // 1 + 1
        {"three pixels of 100", 100, 3, true},
        {"a faint change everywhere", 1, 64, false},  // under the threshold
    };
    for (const Case& c : cases) {
        cv::Mat frame = still.clone();
        for (int k = 0; k < c.cells; ++k)
            frame.at<uchar>(8 * (k / 8) + 3, 8 * (k % 8) + 3) = c.value;
        EXPECT_EQ(engine.sceneChanged(frame), c.changed) << c.what;
        if (c.changed) {
            EXPECT_TRUE(engine.sceneChanged(still)) << c.what << ": back";
        }
    }
    // Colour frames are compared as grey; a frame of another size is a new scene.
    EXPECT_TRUE(engine.sceneChanged(flatImage({64, 64}, 0)) == false);
    EXPECT_TRUE(engine.sceneChanged(flatImage({80, 64}, 0)));
    // Frames under 8 x 8 have no grid.
    for (const cv::Size tiny : {cv::Size(7, 64), cv::Size(64, 7), cv::Size(1, 1)}) {
        EXPECT_FALSE(engine.sceneChanged(cv::Mat(tiny, CV_8UC1, cv::Scalar(200)))) << tiny;
    }
}

// A series through the engine, the camera still but for brightness steps:
// sharper than every slice, nearer the truth than the best slice, the
// brightness kept. (Drifting series: edf_series_test.)
TEST(EdfEngineSeries, ASeriesFusesSharperThanEverySlice) {
    const edfstacks::StackSpec drifting = edfstacks::smallDrifting();
    edfstacks::StackSpec steps = edfstacks::still(drifting);
    steps.gainStep = drifting.gainStep;
    const testkit::FocusStack still = edfstacks::makeStack(steps);
    const cv::Rect inner =
        edfstacks::interior(drifting.size, drifting.maxDrift, drifting.scaleSpan);
    double bestSlice = 0, meanSlice = 0, sharpestSlice = 0;
    for (const cv::Mat& f : still.frames) {
        const double psnr = testkit::psnr(f(inner), still.sharp(inner));
        bestSlice = std::max(bestSlice, psnr);
        meanSlice += psnr / static_cast<double>(still.frames.size());
        sharpestSlice = std::max(sharpestSlice, testkit::tenengrad(f(inner)));
    }
    for (const int method : {0, 1, 2}) {
        EdfRig rig(EdfSetup{method});
        ASSERT_TRUE(rig.pushAllInLockstep(still.frames)) << method;
        const cv::Mat fused = rig.recorder.reports().back().image;
        const double psnr = testkit::psnr(fused(inner), still.sharp(inner));
        if (method == EdfMethodPyramidWeighted) {
            // Mixing by weight softens: better than a slice on average.
            EXPECT_GT(psnr, meanSlice + 2) << method;
        } else {
            EXPECT_GT(psnr, bestSlice + 2) << method;
            EXPECT_GT(testkit::tenengrad(fused(inner)), sharpestSlice) << method;
        }
        EXPECT_NEAR(meanLevel(fused(inner)) / meanLevel(still.sharp(inner)), 1.0, 0.01) << method;
    }
}

}  // namespace
}  // namespace fylmora
