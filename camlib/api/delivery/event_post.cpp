// EvtCallback: the one way an event code reaches the host.
#include "api/camera/base_impl.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr uint32_t kPrivateCodeMask = 0xFF000000u;
constexpr uint32_t kCodeCameraLost = 0x8007001Fu;

}  // namespace

void BaseImpl::EvtCallback(uint32_t code) {
    VLOG_DETAIL("%s: 0x%x", "EvtCallback", code);
    if (code == VANDRELCAM_EVENT_IMAGE) {
        counters_.imageEvents.fetch_add(1);
    } else if (code == VANDRELCAM_EVENT_STILLIMAGE) {
        // Codes with any of the top eight bits set end here and never reach the host.
        counters_.stillEvents.fetch_add(1);
    } else if (code & kPrivateCodeMask) {
        VLOG_DEBUG("%s: 0x%x", "PrivateEvent", code);
        if (code == kCodeCameraLost) cameraLost_ = 1;
        return;
    }
    // With the callback thread running, codes are queued in order and the caller returns at once.
    // Otherwise the host's function runs on the calling thread. The lock covers just the push, not
    // the signal.
    if (threads_.Runs(StreamThread::kCallback)) {
        {
            std::lock_guard<std::mutex> lock(eventMutex_);
            eventQueue_.push_back(code);
        }
        if (callbackFlag_) callbackFlag_->Signal();
        return;
    }
    if (callbacks_.event) callbacks_.event(code, callbacks_.eventContext);
}

}  // namespace vandrel
