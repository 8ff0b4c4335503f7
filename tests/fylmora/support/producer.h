#pragma once
// A stand-in for the camera's frame thread: a thread that hands frames to an
// engine at a fixed rate, as the camera wrapper does with every live frame.
#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

namespace fylmora::testkit {

class FrameProducer {
  public:
    using Source = std::function<cv::Mat(size_t index)>;
    using Sink = std::function<void(const cv::Mat& frame)>;

    // Starts pushing frames 0 .. count - 1, one every 1 / fps seconds.
    FrameProducer(double fps, size_t count, Source source, Sink sink);
    ~FrameProducer();
    FrameProducer(const FrameProducer&) = delete;
    FrameProducer& operator=(const FrameProducer&) = delete;

    void join();
    void stop();  // no further frames; join() waits for the one in hand
    std::thread::id threadId() const { return m_id; }
    size_t pushed() const { return m_pushed; }
    // Pushes that began after the next one was due (the source was too slow).
    size_t late() const { return m_late; }

  private:
    void run(double fps, size_t count);

    Source m_source;
    Sink m_sink;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_pushed{0};
    std::atomic<size_t> m_late{0};
    std::thread m_thread;
    std::thread::id m_id;
};

}  // namespace fylmora::testkit
