#pragma once
// The main dialog's side as the camera device reaches it: its panel host,
// its preview, its message boxes and the nested wait for a still.
#include <chrono>
#include <functional>
#include <vector>

#include "twain/device/window_types.h"
#include "twain/panels/panel_entry.h"
#include "twain/preview/zoom.h"

namespace vandrel::twain {

enum class StillWait { kArrived, kCameraGone, kTimedOut, kQuit };

class DeviceHost {
  public:
    virtual ~DeviceHost() = default;

    // The panel host's entries and its visibility bookkeeping.
    virtual std::vector<PanelEntry>& PanelEntries() = 0;
    virtual void TakeVisibilitySnapshot() = 0;
    virtual void UpdateIfVisibilityChanged() = 0;
    virtual void HidePanel(PanelEntry& entry) = 0;
    virtual void PostToPanel(const PanelEntry& entry, int code) = 0;

    // The main dialog exists.
    virtual bool HasDialog() const = 0;
    virtual WindowHandle Dialog() const = 0;
    // A warning (`error` false) or error box with the caption "Error".
    virtual void ShowMessage(const win::WideString& text, bool error) = 0;
    // The system's text for a result code; empty when it has none.
    virtual win::WideString SystemMessageText(uint32_t code) = 0;

    // The preview: its client area with any scroll bar's room given back,
    // and the screen's height; its scroll bars; a repaint; the end of the
    // user interface (full screen left, the window procedure put back).
    virtual ClientArea PreviewArea() = 0;
    virtual int ScreenHeight() = 0;
    virtual void UpdatePreviewScrollBars() = 0;
    virtual void RedrawPreview() = 0;
    virtual void PaintPreviewNow() = 0;
    virtual void EndPreview() = 0;
    // The preview filling the nearest monitor, and back; its client area
    // there (with any bar's room) for the full-screen zoom.
    virtual bool FullScreen() const = 0;
    virtual ClientArea EnterFullScreen() = 0;
    virtual void LeaveFullScreen() = 0;

    // Runs the thread's messages until the still event reaches the main
    // dialog (taken out, not dispatched), `cameraGone` holds, the time-out
    // passes or WM_QUIT comes (which is posted again for the outer loop).
    virtual StillWait WaitForStill(std::chrono::milliseconds timeout,
                                   const std::function<bool()>& cameraGone) = 0;

    // The main dialog's messages the device leaves to its windows
    // (initialisation, layout, drawing, panel toggles).
    virtual intptr_t OnDialogWindowMessage(const WindowMessage& message) = 0;
};

}  // namespace vandrel::twain
