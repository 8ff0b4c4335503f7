/*
 * Hands frames from a source to a sink at a steady rate on a thread of its own, until the count is
 * reached or a stop is requested; the destructor requests that stop and then joins.
 */
#include "fylmora/support/producer.h"

#include <utility>

namespace fylmora::testkit {

FrameProducer::FrameProducer(double fps, size_t count, Source source, Sink sink)
    : m_source(std::move(source)), m_sink(std::move(sink)) {
    m_thread = std::thread(&FrameProducer::run, this, fps, count);
    m_id = m_thread.get_id();
}

FrameProducer::~FrameProducer() {
    stop();
    join();
}

void FrameProducer::join() {
    if (m_thread.joinable()) m_thread.join();
}

void FrameProducer::stop() {
    m_stop = true;
}

void FrameProducer::run(double fps, size_t count) {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto due = Clock::now();
    for (size_t i = 0; i < count && !m_stop; ++i) {
        const cv::Mat frame = m_source(i);
        if (Clock::now() > due + period) ++m_late;
        std::this_thread::sleep_until(due);
        m_sink(frame);
        ++m_pushed;
        // Stepping from the previous due time, not from now, lets overdue frames follow without
        // sleeping until the schedule is caught up.
        due += period;
    }
}

}  // namespace fylmora::testkit
