/*
 * Passes images from the offering threads to writer threads through a bounded deque. An offer is
 * accepted or refused without waiting for room; a worker takes the oldest job, writes it with the
 * mutex released, then signals that it is done. The mutex guards the deque, the byte total, the
 * writing count and the closing flag.
 */
#include "files/save_queue.h"

#include <QThread>
#include <algorithm>
#include <utility>

namespace {
std::size_t imageBytes(const QImage& image) {
    return static_cast<std::size_t>(std::max<qsizetype>(image.sizeInBytes(), 0));
}
}  // namespace

ZxSaveQueue::Limits ZxSaveQueue::defaultLimits() {
    const int cores = std::max(1, QThread::idealThreadCount());
    // Half the cores, from 1 to 4: 6 cores give 3 workers, 16 give 4.
    return {24, std::size_t(512) << 20, std::clamp(cores / 2, 1, 4)};
}

ZxSaveQueue::ZxSaveQueue(Writer writer, FailureSink failed, Limits limits)
    : m_writer(std::move(writer)), m_failed(std::move(failed)), m_limits(limits) {
    const int workers = std::max(1, m_limits.workers);
    for (int i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
}

ZxSaveQueue::~ZxSaveQueue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so a worker between its test and its sleep cannot miss the wake-up.
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

bool ZxSaveQueue::fits(const ZxSaveJob& job) const {
    if (m_jobs.size() >= m_limits.jobs) return false;
    return m_jobs.empty() || m_queuedBytes + imageBytes(job.image) <= m_limits.bytes;
}

bool ZxSaveQueue::offer(ZxSaveJob&& job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closing || !fits(job)) return false;
        // Counted before the move, which takes the image out of the job.
        m_queuedBytes += imageBytes(job.image);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

std::size_t ZxSaveQueue::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.size() + m_writing;
}

void ZxSaveQueue::waitIdle() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && m_writing == 0; });
}

// Each worker takes the oldest job; on closing the queue is emptied first.
void ZxSaveQueue::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
        // Awake with no jobs means closing, with the queue drained.
        if (m_jobs.empty()) return;
        ZxSaveJob job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The byte limit covers waiting images only; those being written come on top.
        m_queuedBytes -= imageBytes(job.image);
        // Raised under the same lock as the pop, so waitIdle cannot see the job as gone before it
        // is written.
        ++m_writing;
        lock.unlock();
        const bool written = m_writer(job);
        if (!written && m_failed) m_failed(job.path);
        // The image's memory goes before the job counts as done.
        job = ZxSaveJob();
        lock.lock();
        --m_writing;
        m_idle.notify_all();
    }
}
