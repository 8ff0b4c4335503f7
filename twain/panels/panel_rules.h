#pragma once
// The behaviour of one settings panel apart from its window: what a click, a
// slider move, a timer tick or a notification code does to the camera and to
// the panel's controls. The Win32 panel routes its dialog's messages here
// after the shared conventions (disable on 18, enable and re-read on 5).
#include "api/camera/camera_interfaces.h"
#include "twain/panels/control_view.h"
#include "twain/panels/panel_device.h"

namespace vandrel::twain {

class PanelRules {
  public:
    PanelRules(PanelDevice* device, ControlView& view) : device_(device), view_(view) {}
    virtual ~PanelRules() = default;
    PanelRules(const PanelRules&) = delete;
    PanelRules& operator=(const PanelRules&) = delete;

    // WM_INITDIALOG, after the captions and code 18.
    virtual void OnInit() {}
    // WM_COMMAND from a control: its id and notification code.
    virtual void OnCommand(int, int) {}
    // WM_HSCROLL from the trackbar with this id.
    virtual void OnScroll(int) {}
    virtual void OnTimer(int) {}
    // Enter in a hooked edit field (the panel's message 0x8003).
    virtual void OnEnter() {}
    // A notification code, after the shared conventions.
    virtual void OnCode(int) {}

  protected:
    // The open camera; null while none is open.
    ICam* camera() const { return device_ ? device_->Camera() : nullptr; }
    PanelDevice* device() const { return device_; }
    ControlView& view() const { return view_; }

  private:
    PanelDevice* device_;
    ControlView& view_;
};

// Button clicks arrive with this notification code.
constexpr int kClicked = 0;

}  // namespace vandrel::twain
