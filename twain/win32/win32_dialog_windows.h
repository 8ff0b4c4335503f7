#pragma once
// The Win32 body of the dialog seam: the main dialog made from the data
// source's resource with its dialog procedure.
#if defined(_WIN32)
#include <windows.h>

#include "twain/source/dialog_windows.h"

namespace vandrel::twain {

class Win32DialogWindows final : public DialogWindows {
  public:
    Win32DialogWindows(HINSTANCE module, DLGPROC procedure)
        : module_(module), procedure_(procedure) {}

    WindowHandle CreateMainDialog(WindowHandle owner) override;
    void Destroy(WindowHandle window) override;
    bool TakeDialogMessage(WindowHandle dialog, const void* message) override;
    bool IsVisible(WindowHandle window) override;
    bool IsShownAndNotMinimized(WindowHandle window) override;
    WindowRect Rect(WindowHandle window) override;
    WindowRect WorkArea() override;
    void Move(WindowHandle window, int32_t left, int32_t top) override;
    void Show(WindowHandle window) override;

  private:
    HINSTANCE module_;
    DLGPROC procedure_;
};

}  // namespace vandrel::twain
#endif
