#pragma once
// What the canvas tests share: an event log that can hold the blend worker
// inside its callback (so the queue can be filled deterministically), and
// plain frames.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "fylmora/livestitch/zxblend.h"

namespace fylmora {

#if defined(__SANITIZE_THREAD__)
// OpenCV's worker pool is not built with ThreadSanitizer, which would report
// its inner workings; under it, OpenCV works on the calling threads, where the
// canvas's own locks order the work.
inline const bool kOpenCvOnCallingThreads = (cv::setNumThreads(1), true);
#endif

class EventLog {
  public:
    static void callback(void* self, eFylmoraStitchEvent code) {
        static_cast<EventLog*>(self)->add(code);
    }

    // While held, the reporting thread waits inside its callback.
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

    // Waits until `code` was reported `count` times; false after 20 s.
    bool waitFor(eFylmoraStitchEvent code, size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return countLocked(code) >= count; });
    }
    size_t count(eFylmoraStitchEvent code) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return countLocked(code);
    }

  private:
    void add(eFylmoraStitchEvent code) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_events.push_back(code);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
    }
    size_t countLocked(eFylmoraStitchEvent code) const {
        size_t n = 0;
        for (eFylmoraStitchEvent e : m_events) n += e == code;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<eFylmoraStitchEvent> m_events;
    bool m_held = false;
};

struct CanvasGeometry {
    int frameWidth = 100;
    int frameHeight = 80;
    int canvasWidth = 800;
    int canvasHeight = 640;
    int background = 0;
    cv::Point origin() const { return {canvasWidth / 2, canvasHeight / 2}; }
};

// A canvas with its event log; the log outlives the canvas's worker.
struct Canvas {
    explicit Canvas(const CanvasGeometry& g = CanvasGeometry())
        : geometry(g),
          blend(std::make_unique<CZxBlend>(FormatRgb24, g.frameWidth, g.frameHeight, g.canvasWidth,
                                           g.canvasHeight, g.origin(), g.background,
                                           &EventLog::callback, &events)) {}
    ~Canvas() {
        events.release();
        blend.reset();
    }

    // The whole canvas as it is now, read through getData.
    cv::Mat image() {
        const CZxBlend::CanvasLayout layout = blend->canvasLayout();
        const int stride = defaultStride(layout.width, 24);
        std::vector<uchar> buffer(static_cast<size_t>(stride) * layout.height);
        EXPECT_TRUE(blend->getData(buffer.data(), layout.width, layout.height, 0, 0, 0, 0));
        return cv::Mat(layout.height, layout.width, CV_8UC3, buffer.data(), stride).clone();
    }

    CanvasGeometry geometry;
    EventLog events;
    std::unique_ptr<CZxBlend> blend;
};

inline cv::Mat flatFrame(const CanvasGeometry& g, cv::Scalar colour) {
    return cv::Mat(g.frameHeight, g.frameWidth, CV_8UC3, colour);
}

}  // namespace fylmora
