#pragma once
// The seam for the windows the protocol core handles itself: the main
// dialog (created modeless from its resource with the main dialog
// procedure), the application's parent window and the desktop's work area.
#include <cstdint>

#include "twain/device/window_types.h"

namespace vandrel::twain {

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

class DialogWindows {
  public:
    virtual ~DialogWindows() = default;
    // The main dialog, owned by `owner` (null: none), hidden; null when it
    // cannot be made. Its messages reach CDataSource::OnMainDialogMessage,
    // WM_INITDIALOG already before this returns.
    virtual WindowHandle CreateMainDialog(WindowHandle owner) = 0;
    // Destroys a window; WM_DESTROY and WM_NCDESTROY arrive before it returns.
    virtual void Destroy(WindowHandle window) = 0;
    // Offers a message of the application's loop to the dialog
    // (IsDialogMessage): true when the dialog took it.
    virtual bool TakeDialogMessage(WindowHandle dialog, const void* message) = 0;
    // The window and its ancestors are visible (IsWindowVisible); false for null.
    virtual bool IsVisible(WindowHandle window) = 0;
    // The window's own style has WS_VISIBLE and not WS_MINIMIZE.
    virtual bool IsShownAndNotMinimized(WindowHandle window) = 0;
    virtual WindowRect Rect(WindowHandle window) = 0;
    // The primary desktop's work area (SPI_GETWORKAREA).
    virtual WindowRect WorkArea() = 0;
    // Moves without resizing, without changing the Z order or activating.
    virtual void Move(WindowHandle window, int32_t left, int32_t top) = 0;
    virtual void Show(WindowHandle window) = 0;
};

}  // namespace vandrel::twain
