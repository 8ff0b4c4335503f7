#pragma once
// The camera device as the settings panels see it.
namespace vandrel::twain {

class CameraPanelDevice;

class PanelDevice {
  public:
    // A camera is open.
    virtual bool HasCamera() const = 0;
    // The device's face for the camera panel; null when it has none.
    virtual CameraPanelDevice* AsCameraPanelDevice() { return nullptr; }

  protected:
    ~PanelDevice() = default;
};

}  // namespace vandrel::twain
