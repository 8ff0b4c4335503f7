#pragma once
// Driving the engine as the camera wrapper does, for tests and benchmarks: a
// recorder that receives both callbacks and the observer (it maps every
// reported position back to a view position inside the callback, notes the
// calling threads, and can hold the worker inside its stitch callback), an
// engine built around it, and a lockstep driver that makes a run
// deterministic.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fylmora/livestitch/zxprocessor.h"
#include "fylmora/support/sequences.h"

namespace fylmora {

struct StitchReport {
    cv::Point canvas;  // as reported
    cv::Point view;    // mapped back by the canvas inside the callback
    cv::Size canvasSize;
    cv::Size frameSize;
    int frameType = 0;
    eFylmoraStitchQuality quality = StitchQualityGood;
    float sharpness = 0;
    int bupdate = 0;
    int bsize = 0;
    std::thread::id thread;
};

struct EventRecord {
    eFylmoraStitchEvent code;
    std::thread::id thread;
};

class StitchRecorder {
  public:
    static void stitch(void* self, void* outData, int outStep, int outW, int outH, int curW,
                       int curH, int curType, int posX, int posY, eFylmoraStitchQuality quality,
                       float sharpness, int bupdate, int bsize) {
        (void)outData;
        (void)outStep;
        static_cast<StitchRecorder*>(self)->addReport({{posX, posY},
                                                       {posX, posY},
                                                       {outW, outH},
                                                       {curW, curH},
                                                       curType,
                                                       quality,
                                                       sharpness,
                                                       bupdate,
                                                       bsize,
                                                       std::this_thread::get_id()});
    }
    static void event(void* self, eFylmoraStitchEvent code) {
        auto* r = static_cast<StitchRecorder*>(self);
        std::lock_guard<std::mutex> lock(r->m_mutex);
        r->m_events.push_back({code, std::this_thread::get_id()});
        r->m_changed.notify_all();
    }
    static void observe(void* self, const FylmoraFrameObservation& o) {
        auto* r = static_cast<StitchRecorder*>(self);
        std::lock_guard<std::mutex> lock(r->m_mutex);
        r->m_observations.push_back(o);
        ++r->m_observed;
        r->m_changed.notify_all();
    }

    // The engine whose canvas maps positions back; set before it starts.
    CZxProcessor* engine = nullptr;

    // While held, the worker waits inside each stitch callback; step() lets
    // one waiting callback go on, release() all.
    void hold() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    void step() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_permits;
        }
        m_changed.notify_all();
    }
    // Waits until `count` reports were made (false after 20 s).
    bool waitForReports(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_reports.size() >= count; });
    }
    // Something to do inside the next callbacks (on the worker), e.g. throw.
    void onReport(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_action = std::move(action);
    }

    bool waitForObservations(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_observations.size() >= count; });
    }
    bool waitForEvent(eFylmoraStitchEvent code, size_t count = 1) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return countLocked(code) >= count; });
    }

    std::vector<StitchReport> reports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    std::vector<EventRecord> events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<eFylmoraStitchEvent> eventCodes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<eFylmoraStitchEvent> codes;
        for (const EventRecord& e : m_events) codes.push_back(e.code);
        return codes;
    }
    size_t count(eFylmoraStitchEvent code) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return countLocked(code);
    }
    std::vector<FylmoraFrameObservation> observations() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_observations;
    }
    void clearEvents() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // Forgets what was recorded (a long run keeps only the counts).
    void clearRecords() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.clear();
        m_observations.clear();
    }
    size_t observed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_observed;
    }

  private:
    static constexpr std::chrono::seconds kPatience{20};

    void addReport(StitchReport report) {
        // The canvas's bookkeeping belongs to the worker, which is calling.
        if (engine) engine->canvas().offsetFromView(report.view.x, report.view.y);
        std::function<void()> action;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_reports.push_back(report);
            action = m_action;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_held || m_permits > 0; });
            if (m_held) --m_permits;
        }
        if (action) action();
    }
    size_t countLocked(eFylmoraStitchEvent code) const {
        size_t n = 0;
        for (const EventRecord& e : m_events) n += e.code == code;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<StitchReport> m_reports;
    std::vector<EventRecord> m_events;
    std::vector<FylmoraFrameObservation> m_observations;
    size_t m_observed = 0;
    std::function<void()> m_action;
    bool m_held = false;
    int m_permits = 0;
};

struct EngineSetup {
    cv::Size frame{640, 480};
    cv::Size canvas{0, 0};  // 0: eight frames in each direction, as the camera asks
    uint32_t seed = 57;
    bool start = true;
};

// An engine with its recorder; the recorder outlives the engine's threads.
struct StitchRig {
    explicit StitchRig(const EngineSetup& setup = EngineSetup()) {
        const cv::Size canvas = setup.canvas.empty() ? setup.frame * 8 : setup.canvas;
        engine = std::make_unique<CZxProcessor>(setup.frame.width, setup.frame.height, canvas.width,
                                                canvas.height, 0, &StitchRecorder::stitch,
                                                &StitchRecorder::event, &recorder, FormatRgb24);
        engine->setSeed(setup.seed);
        engine->setObserver(&StitchRecorder::observe, &recorder);
        recorder.engine = engine.get();
        if (setup.start) engine->startProcess();
    }
    ~StitchRig() {
        recorder.release();
        engine.reset();
    }

    void push(const cv::Mat& rgb) {
        engine->pushBack(rgb.data, rgb.cols, rgb.rows, 8, static_cast<int>(rgb.step));
    }

    // Waits until the canvas has blended every frame handed to it.
    bool waitForBlends() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine->blendedFrames() < engine->handedOffFrames()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One frame at a time: each is pushed when the last was processed and
    // blended, so the run does not depend on the threads' timing.
    bool pushInLockstep(const cv::Mat& rgb) {
        const size_t seen = recorder.observations().size();
        push(rgb);
        return recorder.waitForObservations(seen + 1) && waitForBlends();
    }

    StitchRecorder recorder;
    std::unique_ptr<CZxProcessor> engine;
};

// Frames [from, to) of a sequence one at a time; false when a frame was not
// processed (the worker ended, or took longer than 20 s).
inline bool pushAllInLockstep(StitchRig& rig, const testkit::FrameSequence& sequence, size_t from,
                              size_t to, size_t* failedAt = nullptr) {
    to = std::min(to, sequence.size());
    for (size_t i = from; i < to; ++i) {
        if (!rig.pushInLockstep(sequence.frame(i))) {
            if (failedAt) *failedAt = i;
            return false;
        }
    }
    return true;
}

}  // namespace fylmora
