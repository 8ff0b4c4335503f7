#pragma once
// The camera device as the settings panels see it.
namespace vandrel::twain {

class PanelDevice {
  public:
    // A camera is open.
    virtual bool HasCamera() const = 0;

  protected:
    ~PanelDevice() = default;
};

}  // namespace vandrel::twain
