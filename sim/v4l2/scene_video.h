#pragma once
// The pictures of a simulated camera: the photograph of the simulated
// sensors as three colour planes at the frame's size, lit frame by frame by
// the camera's exposure (reaching the picture two frames late, clipped, with
// a little shot noise, as the simulated bus renders it), and the pixel
// layouts a camera and libv4l2 give: Motion-JPEG, YUYV, packed RGB and BGR.
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/usb/scene/scene_frames.h"

namespace vandrel::v4l2sim::detail {

// Brings the photograph's white to full scale.
constexpr double kFullScaleExposure = 40000;

class SceneVideo {
  public:
    // Frame `n` at `width` x `height` of `camera`, lit by `exposure`
    // (microseconds at gain 1): packed R, G, B rows of 3 x width bytes.
    const std::vector<uint8_t>& Rgb(uint32_t n, uint32_t width, uint32_t height, double exposure,
                                    const usbsim::CameraCore& camera);

  private:
    std::unique_ptr<usbsim::SceneFrames> planes_[3];
    uint32_t width_ = 0, height_ = 0;
    double exposure_ = 0;  // what the planes' light reads as a frame begins
    std::vector<uint8_t> plane_, rgb_;
};

// One JPEG image of packed RGB rows (4:2:2, as cameras send), without its
// Huffman tables unless `huffmanTables`.
std::vector<uint8_t> EncodeJpeg(const uint8_t* rgb, uint32_t width, uint32_t height,
                                bool huffmanTables);
// Packed RGB rows to YUYV (ITU-R BT.601, video range) and back.
void RgbToYuyv(const uint8_t* rgb, uint32_t width, uint32_t height, uint8_t* yuyv);
void YuyvToRgb(const uint8_t* yuyv, uint32_t width, uint32_t height, uint8_t* rgb, bool bgr);

}  // namespace vandrel::v4l2sim::detail
