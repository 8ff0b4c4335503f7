// The engine's threads together, as the camera drives them: a producer at 30
// frames per second, a viewer copying the result out with readData whenever
// one is reported, the worker with the fuser's channel threads; then stop and
// delete while the worker is busy.
// Run under ThreadSanitizer (build-fylmora-tsan): ctest -R EdfEngineThreads.
// The soak (FYLMORA_SOAK_SECONDS=600) checks that memory stays flat.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "edf_fixture.h"
#include "fylmora/support/producer.h"
#include "fylmora/support/resident.h"

namespace fylmora {
namespace {

constexpr double kFps = 30;

const std::vector<cv::Mat>& liveFrames() {
    static const std::vector<cv::Mat> frames = [] {
        edfstacks::StackSpec spec = edfstacks::smallDrifting();
        spec.size = cv::Size(640, 480);
        return edfstacks::makeStack(spec).frames;
    }();
    return frames;
}

// Forth and back through the series, as the focus goes up and down.
cv::Mat liveFrame(size_t i) {
    const std::vector<cv::Mat>& frames = liveFrames();
    const size_t cycle = 2 * frames.size() - 2;
    const size_t k = i % cycle;
    return frames[k < frames.size() ? k : cycle - k];
}

// Copies every reported result out with readData, as the view does.
class Viewer {
  public:
    explicit Viewer(EdfRig& rig) : m_rig(rig), m_thread([this] { run(); }) {}
    ~Viewer() { stop(); }
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    size_t copies() const { return m_copies; }

  private:
    void run() {
        size_t seen = 0;
        std::vector<uchar> image;
        while (!m_stop) {
            const size_t reported = m_rig.recorder.reported();
            if (reported > seen) {
                seen = reported;
                const cv::Size size = liveFrames().front().size();
                image.resize(static_cast<size_t>(size.area()) * 3);
                m_rig.engine->readData(image.data(), size.width * 3);
                ++m_copies;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    EdfRig& m_rig;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_copies{0};
    std::thread m_thread;
};

TEST(EdfEngineThreads, ThirtyFramesPerSecondBesideAViewerThenStopAndDeleteWhileBusy) {
    liveFrames();
    for (const int method : {0, 1, 2}) {
        for (const bool stopFirst : {true, false}) {
            auto rig = std::make_unique<EdfRig>(EdfSetup{method, FormatRgb24, true, false});
            Viewer viewer(*rig);
            testkit::FrameProducer producer(kFps, 30, liveFrame,
                                            [&](const cv::Mat& f) { rig->push(f); });
            producer.join();
            // A slow worker (a sanitizer, a loaded machine) may still be on
            // the second frame: the test asks for a fusion, not for a speed.
            ASSERT_TRUE(rig->recorder.waitForResults(2)) << method;
            // The frames still queued keep the worker busy.
            if (stopFirst) {
                rig->engine->stopProcess();
                EXPECT_FALSE(rig->engine->running());
            }
            viewer.stop();
            const std::vector<EdfReport> reports = rig->recorder.reports();
            const std::vector<EdfEventRecord> events = rig->recorder.events();
            rig.reset();  // deletes the engine, busy unless stopped

            ASSERT_GE(reports.size(), 2u) << method;
            EXPECT_GE(viewer.copies(), 1u) << method;
            EXPECT_TRUE(events.empty()) << method << ": event " << events.front().code;
            // Every result comes from the one worker thread, neither the
            // producer's (the camera's) nor this one.
            const std::thread::id worker = reports.front().thread;
            EXPECT_NE(worker, producer.threadId());
            EXPECT_NE(worker, std::this_thread::get_id());
            for (const EdfReport& r : reports) EXPECT_EQ(r.thread, worker) << method;
        }
    }
}

TEST(EdfEngineSoak, ThirtyFramesPerSecondForMinutesWithoutMemoryGrowth) {
    const char* seconds = std::getenv("FYLMORA_SOAK_SECONDS");
    if (seconds == nullptr) GTEST_SKIP() << "set FYLMORA_SOAK_SECONDS to run";
    const double duration = std::atof(seconds);
    const int method =
        std::getenv("FYLMORA_SOAK_METHOD") ? std::atoi(std::getenv("FYLMORA_SOAK_METHOD")) : 0;
    liveFrames();
    EdfRig rig(EdfSetup{method, FormatRgb24, true, false});
    Viewer viewer(rig);
    const auto total = static_cast<size_t>(duration * kFps);
    testkit::FrameProducer producer(kFps, total, liveFrame, [&](const cv::Mat& f) { rig.push(f); });
    // Memory after the first 20 s, when every buffer has been used; the
    // records of the callbacks are dropped as the run goes.
    const auto start = std::chrono::steady_clock::now();
    const size_t before =
        testkit::residentWhenWarm([&] { return producer.pushed() < total; },
                                  std::chrono::seconds(20), [&] { rig.recorder.clearReports(); });
    producer.join();
    viewer.stop();
    const size_t after = testkit::residentBytes();
    ASSERT_GT(before, 0u) << "shorter than 20 s";
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("resident_before_mb", static_cast<int>(before >> 20));
    RecordProperty("resident_after_mb", static_cast<int>(after >> 20));
    RecordProperty("results_per_second",
                   static_cast<int>(static_cast<double>(rig.recorder.reported()) / elapsed));
    EXPECT_LT(after, before + (size_t{16} << 20))
        << (before >> 20) << " MB, then " << (after >> 20) << " MB";
    EXPECT_TRUE(rig.recorder.events().empty());
}

}  // namespace
}  // namespace fylmora
