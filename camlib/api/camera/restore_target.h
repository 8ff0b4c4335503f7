#pragma once
// Where the stored settings of a camera are installed when they are read back
// (first open, a change of resolution): the camera's pipeline object, its
// region setter and its I/O lines.
#include "api/camera/base_impl.h"
#include "settings/camera_settings.h"

namespace vandrel {

class RestoreTarget : public FirstOpenTarget {
  public:
    explicit RestoreTarget(BaseImpl& camera) : camera_(camera) {}
    ExposureRange ExposureRangeOf(uint32_t previewIndex) override {
        return camera_.Pipeline()->ExposureRangeOf(previewIndex);
    }
    uint32_t PixelFormatBits(uint8_t pixelFormat) override {
        return camera_.Pipeline()->PixelFormatBits(pixelFormat);
    }
    void ApplyBlackBalance(const std::array<uint16_t, 3>& offsets) override {
        camera_.Pipeline()->ApplyBlackBalance(offsets);
    }
    // A stored region goes through the camera's region checks and alignment;
    // one it refuses leaves the full frame.
    HRESULT PutRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override {
        return camera_.SetRegion(x, y, width, height);
    }
    IoLines* Io() override { return camera_.Io(); }

  private:
    BaseImpl& camera_;
};

}  // namespace vandrel
