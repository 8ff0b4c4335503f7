#pragma once
// The window-message seam as a recorder: every posted message in order, a
// count of the binds, and a binding that can be made to fail.
#include <mutex>
#include <vector>

#include "win/window_messages.h"

namespace vandrel::winsim {

struct PostedMessage {
    void* window = nullptr;
    win::UINT message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class FakeWindowMessages final : public win::WindowMessages {
  public:
    // From now on Bind fails and nothing is posted.
    void FailBind(bool fail);
    std::vector<PostedMessage> Posted() const;
    size_t Binds() const;

    bool Bind() override;
    bool Post(void* window, win::UINT message, uintptr_t wParam, intptr_t lParam) override;

  private:
    mutable std::mutex mutex_;
    std::vector<PostedMessage> posted_;
    size_t binds_ = 0;
    bool failBind_ = false;
};

}  // namespace vandrel::winsim
