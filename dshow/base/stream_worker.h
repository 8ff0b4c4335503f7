#pragma once
// The streaming thread of a source pin and its protocol: the pin's
// activation starts the thread and sends it init (the thread's own set-up,
// whose result the activation returns) and pause; from a pause or run
// command on the thread runs the pin's buffer loop, which returns when it
// finds a stop pending; stop and exit end the thread at deactivation.
#include <atomic>
#include <cstdint>

#include "dshow/base/worker_channel.h"
#include "win/threads.h"

namespace vandrel::dshow {

// What the pin does on its thread.
class StreamThreadHooks {
  public:
    // The thread's set-up, answered to init (a failure ends the thread).
    virtual int32_t OnThreadCreate() = 0;
    // The thread's clean-up, also after a failed set-up.
    virtual int32_t OnThreadDestroy() = 0;
    // Delivers until a command needs the thread procedure (a stop, left
    // pending) or the stream ends.
    virtual int32_t DoBufferProcessingLoop() = 0;

  protected:
    ~StreamThreadHooks() = default;
};

class StreamWorker {
  public:
    StreamWorker(win::Events& events, win::Threads& threads);
    ~StreamWorker();  // ends a thread still there
    StreamWorker(const StreamWorker&) = delete;
    StreamWorker& operator=(const StreamWorker&) = delete;

    // Starts the thread on `hooks`, then init and pause: 0, the set-up's
    // failure (the thread has then ended and is closed), or 0x80004005 when
    // no thread could start. A thread already there: 0 at once.
    int32_t Activate(StreamThreadHooks& hooks);
    // Stop and exit, then the thread's end; nothing without a thread.
    void Deactivate();
    bool ThreadExists() const { return thread_.load() != nullptr; }
    // Takes the thread (leaving none) and waits for its end; without one,
    // nothing.
    void Close();

    WorkerChannel& Channel() { return channel_; }

  private:
    void ThreadProc(StreamThreadHooks& hooks);

    win::Threads& threads_;
    WorkerChannel channel_;
    std::atomic<win::Handle> thread_{nullptr};
};

}  // namespace vandrel::dshow
