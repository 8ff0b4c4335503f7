#pragma once
// Driving the depth-of-field engine as the camera wrapper does, for tests and
// benchmarks (no test framework here): a recorder that receives both
// callbacks on the worker, notes the calling thread and the frame's
// alignment, copies the result when asked, and can hold the worker inside its
// result callback; an engine built around it; a lockstep push.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fylmora/liveedf/edffuser/edfpro.h"

namespace fylmora {

struct EdfReport {
    int result = -1;
    const void* data = nullptr;
    int stride = 0;
    cv::Size size;
    int type = -1;
    std::thread::id thread;
    EdfAlignment alignment;
    cv::Mat image;  // a copy of the result, when the recorder keeps them
};

struct EdfEventRecord {
    eFylmoraEdfEvent code;
    std::thread::id thread;
};

class EdfRecorder {
  public:
    static void result(void* self, int result, void* outData, int stride, int outW, int outH,
                       int outType) {
        auto* r = static_cast<EdfRecorder*>(self);
        EdfReport report{result, outData, stride, {outW, outH}, outType, std::this_thread::get_id(),
                         {},     {}};
        if (r->engine) report.alignment = r->engine->lastAlignment();
        if (r->keepImages) {
            // The pixels stay put until the worker, which is calling, makes
            // the next result.
            report.image =
                cv::Mat(outH, outW, outType, outData, static_cast<size_t>(stride)).clone();
        }
        r->add(std::move(report));
    }
    static void event(void* self, eFylmoraEdfEvent code) {
        auto* r = static_cast<EdfRecorder*>(self);
        std::lock_guard<std::mutex> lock(r->m_mutex);
        r->m_events.push_back({code, std::this_thread::get_id()});
        r->m_changed.notify_all();
    }

    CEdfPro* engine = nullptr;  // whose alignment each report notes
    bool keepImages = true;     // set before the engine starts

    // While held, the worker waits inside each result callback; release()
    // lets it go on.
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
    // Something to do inside the next result callbacks (on the worker).
    void onResult(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_action = std::move(action);
    }

    // Waits until `count` results were reported, or an event came (false
    // after 30 s, or when the event came first).
    bool waitForResults(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, kPatience,
                           [&] { return m_reported >= count || !m_events.empty(); });
        return m_reported >= count;
    }
    bool waitForEvent() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return !m_events.empty(); });
    }
    // Whether the worker is inside a held callback.
    bool waitUntilHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_waiting; });
    }

    std::vector<EdfReport> reports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    std::vector<EdfEventRecord> events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    size_t reported() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reported;
    }
    // Forgets the reports (a long run keeps only the count).
    void clearReports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.clear();
    }

  private:
    static constexpr std::chrono::seconds kPatience{30};

    void add(EdfReport report) {
        std::function<void()> action;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_reports.push_back(std::move(report));
            ++m_reported;
            action = m_action;
            m_waiting = m_held;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_held; });
            m_waiting = false;
        }
        if (action) action();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<EdfReport> m_reports;
    std::vector<EdfEventRecord> m_events;
    size_t m_reported = 0;
    std::function<void()> m_action;
    bool m_held = false;
    bool m_waiting = false;
};

struct EdfSetup {
    int method = EdfMethodPyramidMax;
    eFylmoraFormat format = FormatRgb24;
    bool start = true;
    bool keepImages = true;
};

// An engine with its recorder; the recorder outlives the engine's worker.
struct EdfRig {
    explicit EdfRig(const EdfSetup& setup = EdfSetup()) {
        recorder.keepImages = setup.keepImages;
        engine = std::make_unique<CEdfPro>(setup.method, &EdfRecorder::result, &EdfRecorder::event,
                                           &recorder, setup.format);
        recorder.engine = engine.get();
        if (setup.start) engine->startProcess();
    }
    ~EdfRig() {
        recorder.release();
        engine.reset();
    }

    // An 8-bit RGB frame, as the camera hands it over (format 0).
    void push(const cv::Mat& rgb) {
        engine->pushBack(rgb.data, rgb.cols, rgb.rows, 8, static_cast<int>(rgb.step));
    }
    // One frame at a time, each pushed when the last was reported, so a run
    // does not depend on the threads' timing; false when it was not.
    bool pushInLockstep(const cv::Mat& rgb) {
        const size_t seen = recorder.reported();
        push(rgb);
        return recorder.waitForResults(seen + 1);
    }
    bool pushAllInLockstep(const std::vector<cv::Mat>& frames) {
        for (const cv::Mat& f : frames) {
            if (!pushInLockstep(f)) return false;
        }
        return true;
    }

    EdfRecorder recorder;
    std::unique_ptr<CEdfPro> engine;
};

}  // namespace fylmora
