// The callback thread: with CALLBACK_THREAD the host's event callback runs
// on one library thread, in posting order (the stream start creates it).
#include "api/camera/base_impl.h"
#include "base/log.h"

namespace vandrel {

void BaseImpl::thread_callback() {
    VLOG_DEBUG("%s: <--", "thread_callback");
    while (callbackLoopRun_.load()) {
        uint32_t code = 0;
        {
            std::unique_lock<std::mutex> lock(eventMutex_);
            if (eventQueue_.empty()) {
                lock.unlock();
                if (callbackFlag_) callbackFlag_->Wait();
                continue;
            }
            code = eventQueue_.front();
            eventQueue_.pop_front();
        }
        if (callbacks_.event) callbacks_.event(code, callbacks_.eventContext);
    }
    VLOG_DEBUG("%s: -->", "thread_callback");
}

}  // namespace vandrel
