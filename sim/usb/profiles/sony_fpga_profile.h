#pragma once
// The simulated Sony-sensor cameras behind their FPGA (Model21, Model22).
// The host writes only control registers; the FPGA:
//   - forwards writes of 0x1000, 0x1003, 0x1005 and 0x1006 to the sensor
//     (page = the register's low byte; value = sensor register << 8 | data)
//     and keeps the sensor's registers; the sensor is in standby while bit 0
//     of its register 0x00 is set (as at power-up);
//   - answers its identity at 0xFFFF (Model21 0x183A, Model22 0x230B) once
//     ready, its version at 0xFEFF, the temperature (tenths of a degree) at
//     0x6000 and the cooler voltage at 0x7200 and 0x4600; with the cooler
//     power (0x2700) off, each of these converters answers 0x8000 until two
//     zero writes to its register have woken it;
//   - streams while the host's stream is on (0x8A, or legacy mode 3), the
//     stream register 0x0A00 is not 0 (0xFFFF: continuously, n: n frames,
//     counted afresh at every write) and the sensor runs;
//   - Model21: frames of its readout mode (sensor 0x03/0x04: full, bin 2,
//     bin 3, matching the binning register 0x2000), 0xA400 rows, 2 bytes a
//     pixel while 0x0200 = 1, then a trailer of 60 bytes (FPGA versions 513
//     to 4095: the timestamp counter, u64 at 12 from the end, and the
//     sequence number, u32 at the end, least significant byte first) or 52,
//     either starting with its image processor's sums (isp_statistics.h);
//   - Model22: frames from its frame memory (on while 0xE800 = 1; writing it
//     restarts the frames) of the window 0xA200 x 4 by 0xA400 inside the
//     readout mode of 0x2000 (full, crop, bin 2, bin 3; the sensor's mode
//     registers and, at full resolution, its depth registers must agree),
//     packed as 0x5A00 says (whole packets of a line in the low byte, the
//     last packet's bytes / 8 in the high byte) in 0x5C00 | 0x5E00 << 16
//     512-byte packets, then 20 trailing bytes. A window, depth or packet
//     count that disagrees sends nothing.
// With ShowScene the frames show the built-in photograph through the window,
// lit by VMAX - SHS lines of the line period 0x8000 (1/48 µs) and the gain code.
#include <chrono>
#include <cstdint>
#include <map>

#include "sim/usb/profiles/sony_sensor.h"
#include "sim/usb/sim_export.h"
#include "sim/usb/streaming_profile.h"
#include "usb/model_ids.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API SonyFpgaProfile : public StreamingProfile {
  public:
    explicit SonyFpgaProfile(modelids::Model model);

    std::string Name() const override;
    void Configure(CameraCore& core) override;
    void OnRegisterWrite(CameraCore& core, const RegisterWrite& write) override;
    bool ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override;

    // The identity answered once `reads` identity reads went unanswered (0
    // by default); an identity of 0 never shows.
    void SetReadyAfterReads(int reads) { readyAfterReads_ = reads; }
    void SetIdentity(uint16_t identity) { identity_ = identity; }
    int IdentityReads() const { return identityReads_; }
    void SetFpgaVersion(uint16_t version) { fpgaVersion_ = version; }
    uint16_t FpgaVersion() const { return fpgaVersion_; }
    // The image processor's version byte (request 0x10), set at plugging.
    void SetIspVersion(uint8_t version) { ispVersion_ = version; }
    void SetTemperature(int16_t tenths) { temperature_ = tenths; }
    void SetCoolerVoltage(uint16_t value) { coolerVoltage_ = value; }

    // A sensor register as last written (its power-up value before).
    uint8_t SensorRegister(uint8_t page, uint8_t reg) const { return sensor_.Get(page, reg); }
    bool SensorStandby() const { return sensor_.Standby(); }
    // The single-frame long exposure is set up (sensor 0x08 = 1 and 0xB600 = 1).
    bool LongExposureArmed(const CameraCore& core) const;

    // Width, height and bytes per pixel of the frames the registers now
    // describe (all 0 when they describe none), and the trailer.
    uint32_t Width(const CameraCore& core) const;
    uint32_t Height(const CameraCore& core) const;
    uint32_t BytesPerPixel(const CameraCore& core) const;
    uint32_t TrailerBytes() const;
    uint32_t FrameLength(const CameraCore& core) const;

    void SetPattern(PatternKind kind) {
        patternKind_ = kind;
        scene_ = false;
    }
    void ShowScene() { scene_ = true; }
    SceneGeometry SceneGeometryOf(const CameraCore& core) const;
    // Exposure time x gain, µs.
    double SceneExposure(const CameraCore& core) const;

  protected:
    FrameStreamSpec StreamSpec(const CameraCore& core) const override;

  private:
    // The frame the registers describe.
    SonyFrame FrameOf(const CameraCore& core) const;
    SonyFrame Model21Frame(const CameraCore& core) const;
    SonyFrame Model22Frame(const CameraCore& core) const;
    // The readout mode the sensor registers select (0 full ... 3 bin 3), or -1.
    int SensorMode() const;
    bool Streams(const CameraCore& core) const;
    // The trailer of `frame` starting now (sequence numbers count frames).
    void WriteTrailer(const CameraCore& core, const SonyFrame& frame, const FrameBytes& bytes,
                      uint8_t* trailer) const;

    modelids::Model model_;
    uint16_t identity_;
    int readyAfterReads_ = 0;
    mutable int identityReads_ = 0;
    uint16_t fpgaVersion_;
    uint8_t ispVersion_ = 0;
    int16_t temperature_ = 250;
    uint16_t coolerVoltage_ = 61;
    SonySensorRegisters sensor_;
    SonyConverters converters_{{0x6000, 0x7200, 0x4600}, 0x2700};
    mutable uint32_t sequence_ = 0;
    std::chrono::steady_clock::time_point epoch_;  // the timestamp counter's zero
    PatternKind patternKind_ = PatternKind::kOffsetHash;
    bool scene_ = false;
};

}  // namespace vandrel::usbsim
