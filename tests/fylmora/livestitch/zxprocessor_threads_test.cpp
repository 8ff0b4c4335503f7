// The engine's threads together, as the camera drives them: a producer at 30
// frames per second, a viewer copying the visible canvas out meanwhile, the
// worker and the blend worker, and the repair and restart operations from yet
// another thread; then stop and delete while the worker is busy.
// Run under ThreadSanitizer (build-fylmora-tsan): ctest -R EngineThreads.
// The soak (FYLMORA_SOAK_SECONDS=600) checks that memory stays flat.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "engine_fixture.h"
#include "engine_sequences.h"
#include "fylmora/support/producer.h"
#include "fylmora/support/resident.h"

namespace fylmora {
namespace {

constexpr double kFps = 30;

// Copies the canvas around the last reported frame, zoomed out by two, as
// the stitching view does, until told to stop.
class Viewer {
  public:
    explicit Viewer(StitchRig& rig) : m_rig(rig), m_thread([this] { run(); }) {}
    ~Viewer() { stop(); }
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    size_t copies() const { return m_copies; }

  private:
    void run() {
        const cv::Size frame = sequences::kFrame;
        std::vector<uchar> buffer(static_cast<size_t>(defaultStride(frame.width, 24)) *
                                  frame.height);
        while (!m_stop) {
            const std::vector<StitchReport> reports = m_rig.recorder.reports();
            if (!reports.empty()) {
                const StitchReport& last = reports.back();
                const cv::Rect visible =
                    cv::Rect(last.canvas - cv::Point(frame.width / 2, frame.height / 2),
                             frame * 2) &
                    cv::Rect(cv::Point(0, 0), last.canvasSize);
                if (!visible.empty() && m_rig.engine->canvas().getData(
                                            buffer.data(), frame.width, frame.height, visible.x,
                                            visible.y, visible.width, visible.height)) {
                    ++m_copies;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    StitchRig& m_rig;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_copies{0};
    std::thread m_thread;
};

std::vector<cv::Mat> framesOf(const testkit::FrameSequence& s, size_t count) {
    std::vector<cv::Mat> frames;
    for (size_t i = 0; i < count; ++i) frames.push_back(s.frame(i));
    return frames;
}

TEST(EngineThreads, ThirtyFramesPerSecondBesideAViewerThenStopAndDeleteWhileBusy) {
    const std::vector<cv::Mat> frames = framesOf(sequences::steadyPan(), 90);
    for (const bool stopFirst : {true, false}) {
        auto rig = std::make_unique<StitchRig>();
        Viewer viewer(*rig);
        // Someone at the repair and restart controls meanwhile.
        std::atomic<bool> operating{true};
        std::thread operatorThread([&] {
            const cv::Point centre(sequences::kFrame.width * 4, sequences::kFrame.height * 4);
            for (int i = 0; operating; ++i) {
                if (i % 2 == 0) {
                    rig->engine->setRestartMode(true);
                    rig->engine->setRefPos(centre.x + 40 * (i % 5), centre.y);
                    rig->engine->setRestartMode(false);
                } else {
                    rig->engine->setMRepairMode(true);
                    rig->engine->setRefPos(centre.x, centre.y);
                    rig->engine->doMRepair(i % 4 == 1);
                    rig->engine->setMRepairMode(false);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        });
        testkit::FrameProducer producer(
            kFps, frames.size(), [&](size_t i) { return frames[i]; },
            [&](const cv::Mat& f) { rig->push(f); });
        producer.join();
        operating = false;
        const std::thread::id operatorId = operatorThread.get_id();
        operatorThread.join();
        // The frames still queued keep the worker busy.
        if (stopFirst) {
            rig->engine->stopProcess();
            EXPECT_FALSE(rig->engine->running());
            int x = 0, y = 0, w = 0, h = 0;
            rig->engine->getCropParams(x, y, w, h);
            ASSERT_GT(w, 0);
            ASSERT_GT(h, 0);
            std::vector<uchar> image(static_cast<size_t>(defaultStride(w, 24)) * h);
            EXPECT_TRUE(rig->engine->canvas().getData(image.data(), w, h, x, y, w, h));
        }
        viewer.stop();
        const std::vector<StitchReport> reports = rig->recorder.reports();
        const std::vector<EventRecord> events = rig->recorder.events();
        const uint64_t pushed = rig->engine->pushedFrames();
        rig.reset();  // deletes the engine, busy unless stopped

        EXPECT_EQ(pushed, frames.size());
        ASSERT_GT(reports.size(), 10u);
        EXPECT_GT(viewer.copies(), 10u);
        // Every report comes from the one worker thread, neither the
        // producer's (the camera's) nor this one.
        const std::thread::id worker = reports.front().thread;
        EXPECT_NE(worker, producer.threadId());
        EXPECT_NE(worker, std::this_thread::get_id());
        for (const StitchReport& r : reports) EXPECT_EQ(r.thread, worker);
        // The operations report on their caller's thread (repair off may also
        // come from the worker, when an armed repair succeeds).
        const std::set<eFylmoraStitchEvent> fromOperations{
            StitchEventRepairOn, StitchEventRestartOn, StitchEventRestartOff,
            StitchEventRefSet,   StitchEventRefFailed, StitchEventRefPos};
        for (const EventRecord& e : events) {
            EXPECT_NE(e.code, StitchEventError);
            EXPECT_NE(e.code, StitchEventNoMemory);
            if (fromOperations.count(e.code) > 0) {
                EXPECT_EQ(e.thread, operatorId) << "event " << e.code;
            } else if (e.code != StitchEventRepairOff) {
                EXPECT_EQ(e.thread, worker) << "event " << e.code;
            }
        }
    }
}

TEST(EngineSoak, ThirtyFramesPerSecondForMinutesWithoutMemoryGrowth) {
    const char* seconds = std::getenv("FYLMORA_SOAK_SECONDS");
    if (seconds == nullptr) GTEST_SKIP() << "set FYLMORA_SOAK_SECONDS to run";
    const double duration = std::atof(seconds);
    // Back and forth over the serpentine: the canvas never has to grow.
    const testkit::FrameSequence s = sequences::serpentine();
    const size_t cycle = 2 * s.size() - 2;
    const auto frameOf = [&](size_t i) {
        const size_t k = i % cycle;
        return s.frame(k < s.size() ? k : cycle - k);
    };
    StitchRig rig;
    testkit::FrameProducer producer(kFps, static_cast<size_t>(duration * kFps), frameOf,
                                    [&](const cv::Mat& f) { rig.push(f); });
    // Memory after two cycles, when every buffer has been used; the records
    // of the callbacks are dropped as the run goes.
    const auto start = std::chrono::steady_clock::now();
    const size_t before = testkit::residentWhenWarm(
        [&] { return producer.pushed() < static_cast<size_t>(duration * kFps); },
        std::chrono::duration<double>(2.0 * cycle / kFps), [&] { rig.recorder.clearRecords(); });
    producer.join();
    rig.waitForBlends();
    const size_t after = testkit::residentBytes();
    ASSERT_GT(before, 0u) << "shorter than two cycles";
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("resident_before_mb", static_cast<int>(before >> 20));
    RecordProperty("resident_after_mb", static_cast<int>(after >> 20));
    RecordProperty("frames_processed_per_second",
                   static_cast<int>(static_cast<double>(rig.recorder.observed()) / elapsed));
    // A canvas that grew (positions drifting when frames are dropped) holds
    // more memory by right: said beside the figures.
    const size_t growths = rig.recorder.count(StitchEventExpanded);
    RecordProperty("canvas_growths", static_cast<int>(growths));
    EXPECT_LT(after, before + (size_t{16} << 20)) << (before >> 20) << " MB, then " << (after >> 20)
                                                  << " MB; the canvas grew " << growths << " times";
    EXPECT_EQ(rig.recorder.count(StitchEventError), 0u);
}

}  // namespace
}  // namespace fylmora
