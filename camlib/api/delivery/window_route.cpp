// The window-message route of the events: a start that names a host window
// (and no event callback) gets HWND_CALLBACK as its event callback, which
// posts each public event code to the window as (message, code, 0).
#include "api/camera/base_impl.h"
#include "api/camera/host_seams.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr uint32_t kFirstPrivateCode = 0x1000000u;
constexpr uint32_t kCodeCameraLost = 0x8007001Fu;

}  // namespace

StreamCallbacks BaseImpl::ChooseEventRoute(const StreamCallbacks& callbacks) {
    StreamCallbacks chosen = callbacks;
    window_ = nullptr;
    windowMessage_ = 0;
    if (chosen.event || !chosen.window) return chosen;
    if (win::WindowMessages* messages = InstalledHostSeams().messages) messages->Bind();
    chosen.event = &BaseImpl::HWND_CALLBACK;
    chosen.eventContext = this;
    window_ = chosen.window;
    windowMessage_ = chosen.message;
    return chosen;
}

void BaseImpl::HWND_CALLBACK(unsigned code, void* context) {
    static_cast<BaseImpl*>(context)->PostToWindow(code);
}

void BaseImpl::PostToWindow(uint32_t code) {
    VLOG_DEBUG("%s: 0x%x", "HWND_CALLBACK", code);
    if (code >= kFirstPrivateCode) {
        VLOG_DEBUG("%s: 0x%x", "PrivateEvent", code);
        if (code == kCodeCameraLost) cameraLost_ = 1;
        return;
    }
    // A window gone, or no binding: the message is lost, as the system
    // loses it.
    if (win::WindowMessages* messages = InstalledHostSeams().messages)
        messages->Post(window_, windowMessage_, code, 0);
}

}  // namespace vandrel
