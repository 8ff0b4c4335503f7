#include "base/signalled_thread.h"

namespace vandrel {

SignalledThread::~SignalledThread() {
    Join();
}

void SignalledThread::Start(std::function<void()> body) {
    auto exited = std::make_shared<ExitSignal>();
    thread_ = std::thread([exited, body = std::move(body)] {
        body();
        exited->Set();
    });
    exited_ = std::move(exited);
}

void SignalledThread::Join() {
    if (thread_.joinable()) thread_.join();
}

bool SignalledThread::EndWithin(uint32_t ms) {
    if (!thread_.joinable()) return true;
    const bool ended = exited_->WaitFor(ms);
    thread_.detach();
    return ended;
}

}  // namespace vandrel
