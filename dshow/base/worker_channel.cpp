/*
 * Carries one command at a time from a sender to the worker thread and brings its result back.
 * callers_ is held for the whole exchange, while state_ makes a reply and a time-out's withdrawal
 * exclude each other. The worker reads a command with GetRequest or CheckRequest and must then
 * call Reply to release the sender.
 */
#include "dshow/base/worker_channel.h"

namespace vandrel::dshow {
namespace {

constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);

}  // namespace

WorkerChannel::WorkerChannel(win::Events& events)
    : events_(events), commandEvent_(events, true, false), replyEvent_(events, false, false) {}

WorkerChannel::~WorkerChannel() = default;

int32_t WorkerChannel::CallWorker(WorkerCommand command) {
    int32_t result = kFail;
    CallWorkerFor(command, win::kInfinite, &result);
    return result;
}

bool WorkerChannel::CallWorkerFor(WorkerCommand command, uint32_t timeoutMs, int32_t* result) {
    // Missing events count as an answered failure, not a time-out, hence true.
    if (!Ready()) {
        if (result) *result = kFail;
        return true;
    }
    std::lock_guard<std::mutex> turn(callers_);
    {
        std::lock_guard<std::mutex> hold(state_);
        // Written before the pending flag, so a worker that sees the flag also reads this command.
        command_ = command;
        pending_ = true;
        events_.Set(commandEvent_.get());
    }
    if (events_.Wait(replyEvent_.get(), timeoutMs) != win::kWaitObject0) {
        std::lock_guard<std::mutex> hold(state_);
        // Still pending under the lock means no reply was made; once withdrawn, a late Reply
        // returns false.
        if (pending_.load()) {
            pending_ = false;
            events_.Reset(commandEvent_.get());
            return false;
        }
        // The reply came meanwhile: its event is set, or is being set.
        events_.Wait(replyEvent_.get(), win::kInfinite);
    }
    if (result) *result = reply_.load();
    return true;
}

WorkerCommand WorkerChannel::GetRequest() {
    // Without events there is nothing to wait on, so the worker is told to exit.
    if (!Ready()) return WorkerCommand::kExit;
    while (!pending_.load()) events_.Wait(commandEvent_.get(), win::kInfinite);
    return command_.load();
}

bool WorkerChannel::CheckRequest(WorkerCommand* command) const {
    if (!pending_.load()) return false;
    if (command) *command = command_.load();
    return true;
}

bool WorkerChannel::Reply(int32_t result) {
    {
        std::lock_guard<std::mutex> hold(state_);
        if (!pending_.load()) return false;
        reply_ = result;
        // The flag and its event drop before the sender is released, so its
        // next command finds them clear.
        pending_ = false;
        events_.Reset(commandEvent_.get());
    }
    events_.Set(replyEvent_.get());
    return true;
}

}  // namespace vandrel::dshow
