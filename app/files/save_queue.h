#pragma once
// A bounded queue of images waiting to be written, and the worker threads
// that write them: the thread that offers an image only hands it over, and
// an image the queue has no room for is refused, for the caller to count.
#include <QImage>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct ZxSaveJob {
    QString path;
    QImage image;
    QString watermark;  // burnt into the image by the writer, if it does so
};

class ZxSaveQueue {
  public:
    // Writes one job; false when the file could not be written. Runs on a
    // worker thread, several at once for different jobs.
    using Writer = std::function<bool(ZxSaveJob& job)>;
    // Told on a worker thread of each job that could not be written.
    using FailureSink = std::function<void(const QString& path)>;

    struct Limits {
        std::size_t jobs;   // queued at most, besides those being written
        std::size_t bytes;  // image bytes queued at most (one job always fits)
        int workers;
    };
    // A few workers on a machine with cores to spare; room for about a
    // third of a second at a fast camera's rate, within a memory budget
    // that large sensors reach with a handful of frames.
    static Limits defaultLimits();

    ZxSaveQueue(Writer writer, FailureSink failed, Limits limits = defaultLimits());
    // Writes what is queued, then joins the workers: an accepted image is
    // never lost.
    ~ZxSaveQueue();
    ZxSaveQueue(const ZxSaveQueue&) = delete;
    ZxSaveQueue& operator=(const ZxSaveQueue&) = delete;

    // False, the job left untouched, when the queue is full.
    bool offer(ZxSaveJob&& job);
    // Jobs queued or being written.
    std::size_t pending() const;
    // Blocks until nothing is pending.
    void waitIdle() const;
    const Limits& limits() const { return m_limits; }

  private:
    void work();
    bool fits(const ZxSaveJob& job) const;

    const Writer m_writer;
    const FailureSink m_failed;
    const Limits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;          // a job came, or the queue closes
    mutable std::condition_variable m_idle;  // a job was finished
    std::deque<ZxSaveJob> m_jobs;            // oldest first
    std::size_t m_queuedBytes = 0;
    std::size_t m_writing = 0;
    bool m_closing = false;
    std::vector<std::thread> m_workers;  // last: started when the rest is set
};
