#pragma once
// A save-queue writer that writes nothing until it is let go: a test fills
// the queue while the workers wait, then lets them write and reads what
// came, in the order the workers took it.
#include <QStringList>
#include <condition_variable>
#include <mutex>

#include "files/save_queue.h"

namespace apptest {

class HeldSaveWriter {
  public:
    // The writer a queue calls; it fails the jobs whose path ends in "!".
    ZxSaveQueue::Writer writer() {
        return [this](ZxSaveJob& job) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_started;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            m_written.append(job.path);
            return !job.path.endsWith(QLatin1Char('!'));
        };
    }
    // Until `count` jobs wait in the writer.
    void waitStarted(int count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    QStringList written() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    bool m_released = false;
    QStringList m_written;
};

}  // namespace apptest
