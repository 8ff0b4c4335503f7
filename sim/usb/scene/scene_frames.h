#pragma once
// Frames of a sensor looking at the built-in photograph. The photograph
// covers the whole pixel array; a frame reads the window the host programmed
// (first pixel, binning or skipping step), behind the model's colour filter,
// at the model's depth. Its brightness follows the exposure the host wrote
// (time x gain), reaching the sensor a model's number of frames late, clips
// at full scale and carries a little shot noise.
//
// Thread safety: like the frame stream that owns it, BeginFrame and Render
// run under the simulator lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/usb/scene/scene_photo.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class CameraCore;

// Colour filter at the window's first pixel, as the library codes it (the
// letters column by column: GBRG is G R over B G). The last three take one
// channel of the photograph at every pixel: the planes of a colour image, as
// a camera that gives finished pictures sees the scene.
enum SceneColorOrder : uint8_t {
    kSceneGBRG = 0,
    kSceneRGGB,
    kSceneBGGR,
    kSceneGRBG,
    kSceneMono,
    kSceneRed,
    kSceneGreen,
    kSceneBlue
};

// Which photograph channel (0 R, 1 G, 2 B) the colour filter `order` puts at
// frame pixel (x, y), rows counted from the top.
VANDREL_USBSIM_API int SceneChannelAt(uint8_t order, uint32_t x, uint32_t y);

struct SceneGeometry {
    uint32_t width = 0, height = 0;              // pixels of a frame
    uint32_t sensorWidth = 0, sensorHeight = 0;  // the pixel array the photograph covers
    uint32_t x0 = 0, y0 = 0;                     // the window's first pixel on the array
    uint32_t stepX = 1, stepY = 1;               // array pixels per frame pixel
    uint8_t colorOrder = kSceneGBRG;
    uint8_t bytesPerSample = 1;  // 1, or 2 (little-endian)
    uint8_t bits = 8;            // full scale is 2^bits - 1

    bool operator==(const SceneGeometry& o) const;
    bool operator!=(const SceneGeometry& o) const { return !(*this == o); }
};

struct SceneLight {
    // Exposure time x gain the registers now ask for, in microseconds at gain 1.
    std::function<double(const CameraCore&)> exposure;
    double fullScaleExposure = 100000;  // brings the photograph's white to full scale
    uint32_t delayFrames = 2;           // frames between a register write and its effect
    double fullWellElectrons = 10000;   // sets the shot noise: sigma = sqrt(electrons)
};

// The photograph resampled onto a frame's pixels through the colour filter:
// 0..65535 per pixel. Built once per geometry.
class VANDREL_USBSIM_API SceneRadiance {
  public:
    SceneRadiance(const ScenePhoto& photo, const SceneGeometry& geometry);
    const SceneGeometry& Geometry() const { return geometry_; }
    uint16_t At(size_t pixel) const { return radiance_[pixel]; }
    size_t Pixels() const { return radiance_.size(); }

  private:
    SceneGeometry geometry_;
    std::vector<uint16_t> radiance_;
};

class VANDREL_USBSIM_API SceneFrames {
  public:
    SceneFrames(std::shared_ptr<const SceneRadiance> radiance, SceneLight light);

    const SceneGeometry& Geometry() const { return radiance_->Geometry(); }
    // Samples the exposure as frame `frame` starts.
    void BeginFrame(uint32_t frame, const CameraCore* core);
    // Bytes [offset, offset + length) of frame `frame` (begun before); bytes
    // past the image (a trailer) are 0.
    void Render(uint32_t frame, size_t offset, uint8_t* out, size_t length) const;
    // The exposure (time x gain) that frame `frame` was taken with.
    double ExposureOf(uint32_t frame) const;
    // The noiseless level of pixel `pixel` at exposure `exposure`.
    uint32_t Level(size_t pixel, double exposure) const;

  private:
    static constexpr uint32_t kRemembered = 16;

    std::shared_ptr<const SceneRadiance> radiance_;
    SceneLight light_;
    uint32_t fullScale_;
    std::vector<double> sampled_;  // exposures sampled at recent frame starts, oldest first
    uint32_t frames_[kRemembered] = {};
    double exposures_[kRemembered] = {};
};

}  // namespace vandrel::usbsim
