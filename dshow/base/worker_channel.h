#pragma once
// The command channel between a pin and its streaming thread: the filter's
// threads send a command (init, pause, run, stop, exit) and wait for the
// thread's reply; the thread takes commands when it is ready for them.
//
// A command stays pending, as a flag beside a manual-reset event, from the
// moment it is sent until the thread replies. So any wait on the command
// event (the thread may hand it to the camera library as the event that cuts
// a frame wait short) sees it set and never takes the command away: a
// command sent while the thread waits elsewhere is never lost.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "win/events.h"

namespace vandrel::dshow {

enum class WorkerCommand : uint32_t { kNone = 0, kInit, kPause, kRun, kStop, kExit };

class WorkerChannel {
  public:
    explicit WorkerChannel(win::Events& events);
    ~WorkerChannel();
    WorkerChannel(const WorkerChannel&) = delete;
    WorkerChannel& operator=(const WorkerChannel&) = delete;

    // Both events could be made.
    bool Ready() const { return commandEvent_.get() && replyEvent_.get(); }

    // ---- The sending side (one command at a time; callers take turns) ----
    // Sends `command` and waits for the reply: the thread's result, or
    // 0x80004005 when the channel has no events.
    int32_t CallWorker(WorkerCommand command);
    // As CallWorker, waiting at most `timeoutMs` for the reply: false when
    // none came in time, the command then withdrawn (a thread busy elsewhere
    // finds nothing pending); else true with the thread's result.
    bool CallWorkerFor(WorkerCommand command, uint32_t timeoutMs, int32_t* result);

    // ---- The thread's side ----
    // Waits until a command is pending and gives it; it stays pending.
    WorkerCommand GetRequest();
    // The pending command in `*command`, without waiting or taking it;
    // false when none is pending.
    bool CheckRequest(WorkerCommand* command) const;
    // Answers the pending command: its sender's wait ends with `result`.
    // False when the sender withdrew the command after its time-out: the
    // thread then goes on as if it had not come.
    bool Reply(int32_t result);
    // Set while a command is pending.
    win::Handle CommandEvent() const { return commandEvent_.get(); }

  private:
    win::Events& events_;
    win::EventHolder commandEvent_;  // manual reset: the pending flag's event
    win::EventHolder replyEvent_;    // auto reset
    std::mutex callers_;             // one command in flight
    std::mutex state_;               // a reply against a withdrawal
    std::atomic<bool> pending_{false};
    std::atomic<WorkerCommand> command_{WorkerCommand::kNone};
    std::atomic<int32_t> reply_{0};
};

}  // namespace vandrel::dshow
