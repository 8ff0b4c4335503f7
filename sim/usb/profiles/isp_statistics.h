#pragma once
// The statistics that the image processor of the simulated Sony-sensor
// cameras (Model21, Model23) appends to every frame: per colour, the sum over
// the exposure window and over the white-balance window the host programmed,
// taken from the frame's own samples at the sensor's depth. The trailer
// starts with them: the exposure sums (red, green, blue) at 0, the
// white-balance sums at 24, each a little-endian i64.
//
// A window is four registers: first column / 4, first row counted up from
// the frame's lower edge, width / 4, height; the exposure window at 0x7200,
// 0x7400, 0x7600, 0x7800, the white-balance window at 0x3200 ... 0x3800.
// The part of a window outside the frame is not summed; a window of no
// pixels (as at power-up) sums to 0.
#include <cstdint>

#include "sim/usb/frame_stream.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class CameraCore;

// The frame the sums are taken from: its size, its samples (1 byte, or 2
// little-endian bytes of `bits` bits) and the colour filter at its first
// pixel (SceneColorOrder).
struct IspFrame {
    uint32_t width = 0, height = 0;
    uint32_t bytesPerSample = 1;
    uint32_t bits = 8;
    uint8_t colorOrder = 0;
};

// Rows [top, bottom) and columns [left, right) of the frame, top down.
struct IspArea {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

constexpr uint32_t kIspSumsBytes = 48;  // the two blocks of sums
constexpr uint32_t kIspSensorBits = 12;

// The window of the four registers from `first` on, clipped to the frame.
VANDREL_USBSIM_API IspArea IspWindow(const CameraCore& core, const uint16_t (&registers)[4],
                                     const IspFrame& frame);
// Red, green and blue sums of the area at kIspSensorBits: each colour's mean
// sample times the area's pixels, as the processor sums its full-colour pixels.
VANDREL_USBSIM_API void IspSums(const FrameBytes& bytes, const IspFrame& frame, const IspArea& area,
                                int64_t sums[3]);
// Both blocks of sums into the first kIspSumsBytes of `trailer`.
VANDREL_USBSIM_API void WriteIspSums(const CameraCore& core, const FrameBytes& bytes,
                                     const IspFrame& frame, uint8_t* trailer);

}  // namespace vandrel::usbsim
