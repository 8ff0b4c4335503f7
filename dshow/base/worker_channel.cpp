#include "dshow/base/worker_channel.h"

namespace vandrel::dshow {
namespace {

constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);

}  // namespace

WorkerChannel::WorkerChannel(win::Events& events)
    : events_(events), commandEvent_(events, true, false), replyEvent_(events, false, false) {}

WorkerChannel::~WorkerChannel() = default;

int32_t WorkerChannel::CallWorker(WorkerCommand command) {
    if (!Ready()) return kFail;
    std::lock_guard<std::mutex> turn(callers_);
    command_ = command;
    pending_ = true;
    events_.Set(commandEvent_.get());
    events_.Wait(replyEvent_.get(), win::kInfinite);
    return reply_.load();
}

WorkerCommand WorkerChannel::GetRequest() {
    if (!Ready()) return WorkerCommand::kExit;
    while (!pending_.load()) events_.Wait(commandEvent_.get(), win::kInfinite);
    return command_.load();
}

bool WorkerChannel::CheckRequest(WorkerCommand* command) const {
    if (!pending_.load()) return false;
    if (command) *command = command_.load();
    return true;
}

void WorkerChannel::Reply(int32_t result) {
    reply_ = result;
    // The flag and its event drop before the sender is released, so its next
    // command finds them clear.
    pending_ = false;
    events_.Reset(commandEvent_.get());
    events_.Set(replyEvent_.get());
}

}  // namespace vandrel::dshow
