#pragma once
// A camera device for the protocol core's tests: an image of a settable size
// in the test pattern, copies that can be made to fail, a full-screen flag,
// and a log of what the source asked of it that outlives the device.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "twain/device/ctwain.h"

namespace vandrel::twain::testing {

struct DeviceLog {
    std::vector<std::string> calls;  // "EndUserInterface(0)", "CloseCamera", "~device" ...
    std::vector<WindowMessage> dialogMessages;
    int devicesMade = 0;
    int copies = 0;
};

struct DeviceKnobs {
    ImageSize size{64, 48};
    bool failCopy = false;
    bool fullScreen = false;
    intptr_t dialogResult = 0;
    // Runs inside every copy, as the messages a real copy dispatches would.
    std::function<void()> duringCopy;
};

class FakeDevice final : public CTWAIN {
  public:
    FakeDevice(std::shared_ptr<DeviceLog> log, std::shared_ptr<DeviceKnobs> knobs)
        : log_(std::move(log)), knobs_(std::move(knobs)) {}
    ~FakeDevice() override { log_->calls.push_back("~device"); }

    ImageSize GetImageSize() override { return knobs_->size; }
    void EndUserInterface(bool closeCamera) override;
    void CloseCamera() override { log_->calls.push_back("CloseCamera"); }
    bool CopyImage(const ImageRequest& request) override;
    intptr_t OnDialogMessage(const WindowMessage& message) override;
    bool ExitFullScreen() override;

  private:
    std::shared_ptr<DeviceLog> log_;
    std::shared_ptr<DeviceKnobs> knobs_;
};

}  // namespace vandrel::twain::testing
