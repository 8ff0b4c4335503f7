/*
 * Records posted messages in order under one mutex and counts bind attempts, with a switch that
 * makes both binding and posting fail.
 */
#include "sim/win/fake_window_messages.h"

namespace vandrel::winsim {

void FakeWindowMessages::FailBind(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failBind_ = fail;
}

std::vector<PostedMessage> FakeWindowMessages::Posted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_;
}

size_t FakeWindowMessages::Binds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return binds_;
}

bool FakeWindowMessages::Bind() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the result is decided, so failed binds are included.
    ++binds_;
    return !failBind_;
}

bool FakeWindowMessages::Post(void* window, win::UINT message, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A refused message is not recorded. Post does not require an earlier Bind.
    if (failBind_ || !window) return false;
    posted_.push_back(PostedMessage{window, message, wParam, lParam});
    return true;
}

}  // namespace vandrel::winsim
