/*
 * Runs a pin's streaming thread and steers it by commands, each answered with a result. Activate
 * starts the thread and sends init, then pause; ThreadProc answers them and enters the buffer
 * loop. Deactivate sends stop, which brings the thread out of that loop, then exit, and joins it.
 */
#include "dshow/base/stream_worker.h"

namespace vandrel::dshow {
namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);

}  // namespace

StreamWorker::StreamWorker(win::Events& events, win::Threads& threads)
    : threads_(threads), channel_(events) {}

StreamWorker::~StreamWorker() {
    Deactivate();
}

int32_t StreamWorker::Activate(StreamThreadHooks& hooks) {
    if (ThreadExists()) return kOk;
    if (!channel_.Ready()) return kFail;
    // The thread keeps a reference to the hooks, so they must outlive it.
    win::Handle thread = threads_.Start([this, &hooks] { ThreadProc(hooks); });
    if (!thread) return kFail;
    thread_ = thread;
    const int32_t created = channel_.CallWorker(WorkerCommand::kInit);
    if (created < 0) {
        // After a failed init the thread has already left ThreadProc, so it is joined without an
        // exit command, which nobody would answer.
        Close();
        return created;
    }
    return channel_.CallWorker(WorkerCommand::kPause);
}

void StreamWorker::Deactivate() {
    if (!ThreadExists()) return;
    channel_.CallWorker(WorkerCommand::kStop);
    channel_.CallWorker(WorkerCommand::kExit);
    Close();
}

void StreamWorker::Close() {
    // The exchange lets only one caller get the handle, so the thread is joined once.
    win::Handle thread = thread_.exchange(nullptr);
    if (thread) threads_.Join(thread);
}

void StreamWorker::ThreadProc(StreamThreadHooks& hooks) {
    if (channel_.GetRequest() != WorkerCommand::kInit) {
        channel_.Reply(kUnexpected);
        return;
    }
    const int32_t created = hooks.OnThreadCreate();
    if (created < 0) {
        hooks.OnThreadDestroy();
        channel_.Reply(created);
        return;
    }
    channel_.Reply(kOk);
    for (;;) {
        const WorkerCommand command = channel_.GetRequest();
        if (command == WorkerCommand::kExit) {
            hooks.OnThreadDestroy();
            channel_.Reply(kOk);
            return;
        }
        const bool deliver = command == WorkerCommand::kPause || command == WorkerCommand::kRun;
        // The reply goes out before the loop starts; otherwise the caller would wait until
        // streaming ended.
        channel_.Reply(command == WorkerCommand::kStop || deliver ? kOk : kUnexpected);
        // Paused and running alike: the loop delivers until a stop comes.
        if (deliver) hooks.DoBufferProcessingLoop();
    }
}

}  // namespace vandrel::dshow
