#pragma once
// A camera device without a camera: its image is the test pattern at a fixed
// size. The data source carries it until the camera device proper takes its
// place; the Wine tests of the data source drive it.
#include "twain/device/ctwain.h"

namespace vandrel::twain {

class TestPatternDevice final : public CTWAIN {
  public:
    explicit TestPatternDevice(ImageSize size) : size_(size) {}

    ImageSize GetImageSize() override { return size_; }
    void EndUserInterface(bool) override {}
    void CloseCamera() override {}
    bool CopyImage(const ImageRequest& request) override;
    intptr_t OnDialogMessage(const WindowMessage&) override { return 0; }
    bool ExitFullScreen() override { return false; }

  private:
    ImageSize size_;
};

}  // namespace vandrel::twain
