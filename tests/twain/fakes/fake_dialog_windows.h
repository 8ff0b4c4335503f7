#pragma once
// Windows for the protocol core's tests: the application's windows as the
// test describes them, and main dialogs whose creation and destruction send
// the messages a real dialog gets (WM_INITDIALOG; WM_DESTROY, WM_NCDESTROY)
// through the source's routes.
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "twain/source/dialog_windows.h"

namespace vandrel::twain::testing {

class FakeDialogWindows final : public DialogWindows {
  public:
    struct Window {
        WindowRect rect;
        bool visible = true;  // IsWindowVisible
        bool minimized = false;
        bool shown = false;  // Show was called
        std::optional<WindowHandle> owner;
        int moves = 0;
    };

    // Where the dialogs' messages go (CDataSource::OnMainDialogMessage).
    std::function<intptr_t(const WindowMessage&)> route;
    bool failCreate = false;
    bool takeMessages = true;               // what TakeDialogMessage answers
    WindowRect dialogRect{0, 0, 400, 300};  // a new dialog's rectangle
    WindowRect workArea{0, 0, 1920, 1040};

    WindowHandle AddWindow(const WindowRect& rect, bool visible = true, bool minimized = false);
    const Window* Find(WindowHandle window) const;
    // Dialogs created and not destroyed.
    std::vector<WindowHandle> LiveDialogs() const;
    std::vector<const void*> takenMessages;

    WindowHandle CreateMainDialog(WindowHandle owner) override;
    void Destroy(WindowHandle window) override;
    bool TakeDialogMessage(WindowHandle dialog, const void* message) override;
    bool IsVisible(WindowHandle window) override;
    bool IsShownAndNotMinimized(WindowHandle window) override;
    WindowRect Rect(WindowHandle window) override;
    WindowRect WorkArea() override { return workArea; }
    void Move(WindowHandle window, int32_t left, int32_t top) override;
    void Show(WindowHandle window) override;

  private:
    void Send(WindowHandle window, uint32_t message);

    std::map<WindowHandle, Window> windows_;
    uintptr_t next_ = 0x500;
};

}  // namespace vandrel::twain::testing
