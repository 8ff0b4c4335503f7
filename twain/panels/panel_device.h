#pragma once
// The camera device as the settings panels see it.
#include "api/camera/camera_interfaces.h"

namespace vandrel::twain {

class CameraPanelDevice;
class SourceSwitches;

class PanelDevice {
  public:
    // A camera is open.
    virtual bool HasCamera() const = 0;
    // The open camera's object, through which the panels set and read it;
    // null while no camera is open.
    virtual ICam* Camera() { return nullptr; }
    // The device's face for the camera panel; null when it has none.
    virtual CameraPanelDevice* AsCameraPanelDevice() { return nullptr; }
    // The format panel the open camera gets (0 none, 1 bit depth, 2 three
    // choices, 3 the list).
    virtual int FormatKind() const { return 0; }
    // After a panel changed automatic exposure: the exposure rectangle over
    // the preview follows.
    virtual void UpdateExposureRect() {}
    // Posts the code to every visible panel.
    virtual void NotifyPanels(int code) { (void)code; }
    // The data source's own settings, which the Global panel changes; null
    // when the device was given none.
    virtual SourceSwitches* Switches() { return nullptr; }

  protected:
    ~PanelDevice() = default;
};

}  // namespace vandrel::twain
