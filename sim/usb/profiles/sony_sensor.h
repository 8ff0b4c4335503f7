#pragma once
// What the simulated Sony-sensor FPGA cameras share: the sensor's registers
// written through the FPGA's register window, the converters that answer
// only once woken while the cooler is unpowered, and the stream of frames of
// a window on the pixel array followed by the camera's trailer.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "sim/usb/frame_stream.h"
#include "sim/usb/profiles/isp_statistics.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class CameraCore;

// A frame the registers describe: size, bytes per pixel and where it lies on
// the pixel array (its first pixel and the readout's step); all 0: none.
struct SonyFrame {
    uint32_t width = 0, height = 0, bytesPerPixel = 0;
    uint32_t x0 = 0, y0 = 0, step = 1;

    uint32_t PixelBytes() const { return width * height * bytesPerPixel; }
};

// The sensor's 8-bit registers behind the window registers 0x1000, 0x1003,
// 0x1005 and 0x1006 (page = the register's low byte; value = sensor
// register << 8 | data). At power-up the sensor is in standby.
class VANDREL_USBSIM_API SonySensorRegisters {
  public:
    // Keeps a write of a window register; false for any other register.
    bool OnWrite(uint16_t reg, uint16_t value);
    uint8_t Get(uint8_t page, uint8_t reg) const;
    bool Standby() const { return (Get(0, 0x00) & 0x01) != 0; }
    // Shutter start line (0x0B, 0x0C).
    uint32_t Shs() const { return Get(0, 0x0B) | (Get(0, 0x0C) << 8); }
    // The analogue gain of the code in 0x09 and 0x0A: 2048 / (2048 - code).
    double Gain() const;

  private:
    std::map<uint16_t, uint8_t> registers_;  // page << 8 | register -> data
};

// Converters (temperature, cooler voltage) that answer 0x8000 while the
// cooler power register is 0, until two zero writes to their register since
// the power last changed have woken them.
class VANDREL_USBSIM_API SonyConverters {
  public:
    static constexpr uint16_t kAsleep = 0x8000;

    SonyConverters(std::vector<uint16_t> registers, uint16_t powerRegister)
        : registers_(std::move(registers)), power_(powerRegister) {}

    void OnWrite(uint16_t reg, uint16_t value);
    bool Has(uint16_t reg) const;
    bool Awake(const CameraCore& core, uint16_t reg) const;

  private:
    std::vector<uint16_t> registers_;
    uint16_t power_;
    std::map<uint16_t, int> wakes_;
};

// How the stream of a Sony-sensor camera looks: the scene (lit by
// `exposure`, µs x gain, against `fullScaleUs`) or a pattern.
struct SonyStreamLook {
    bool scene = false;
    PatternKind pattern = PatternKind::kOffsetHash;
    uint8_t colorOrder = 0;
    std::function<double(const CameraCore&)> exposure;
    double fullScaleUs = 0;
};

// The stream of `frames` frames (-1: no end) of `frame` followed by the
// trailer of `trailerBytes` that `trailer` writes.
FrameStreamSpec SonyFrameStream(const SonyFrame& frame, int64_t frames, uint32_t trailerBytes,
                                std::function<void(uint32_t, const FrameBytes&, uint8_t*)> trailer,
                                const SonyStreamLook& look);
SceneGeometry SonySceneGeometry(const SonyFrame& frame, uint8_t colorOrder);
// The frame as the image processor reads its samples.
IspFrame SonyIspFrame(const SonyFrame& frame, uint8_t colorOrder);

void PutLittleEndian(uint8_t* out, uint64_t value, size_t bytes);

}  // namespace vandrel::usbsim
