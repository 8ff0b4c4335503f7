#pragma once
// The simulated Model23: the second-generation Sony-sensor FPGA camera. The
// host writes control registers singly or as bulk triples (request 0x22);
// the FPGA:
//   - forwards writes of 0x1000, 0x1003, 0x1005 and 0x1006 to the sensor
//     (page = the register's low byte; value = sensor register << 8 | data);
//     the sensor is in standby while bit 0 of its register 0x00 is set;
//   - answers its identity 0x183A at 0xFF00 once ready, its version at
//     0xFE00 and 0xFEFF, the temperature (tenths of a degree) at 0x4000 and
//     the cooler voltage at 0x4600 and 0x7200; with the cooler power (0x4200)
//     off each converter answers 0x8000 until two zero writes woke it;
//   - streams while the host's stream is on and the stream register 0x0100
//     is not 0 (0xFFFF continuously, n: n frames): frames of the window
//     0x0800 x 4 by 0x0900 at (0x0A00 x 4 - offset, 0x0B00 - offset) inside
//     the readout mode of 0x0400 (full, bin 2, bin 3; the sensor's mode
//     registers must agree), 2 bytes a pixel while 0x0200 = 1, packed as
//     0x5A00 says (whole 1024-byte packets of a line in the low byte, the last
//     packet's 16-byte units in the high byte) in 0x5C00 packets, then a
//     68-byte trailer: its image processor's sums (isp_statistics.h), the
//     sequence number (u32, 20 from the end) and the timestamp counter (u64,
//     12 from the end, 100.04 ticks a microsecond). A
//     window or packet layout that disagrees sends nothing;
//   - in trigger mode (0xEC00 = 1) sends 0xEC03 frames (at least 1) for each
//     software pulse (0xEC0A going from 0 to 1);
//   - the I/O unit: a read of 0xEAxx answers what was last written to 0xECxx,
//     except the input levels (0xEA4B) and the serial line (0xEA60), which the
//     test sets.
// With ShowScene the frames show the built-in photograph through the window,
// lit by (VMAX - SHS) lines of HMAX (0x0700) clocks of 49.005 MHz and the gain.
#include <chrono>
#include <cstdint>
#include <map>

#include "sim/usb/profiles/sony_sensor.h"
#include "sim/usb/sim_export.h"
#include "sim/usb/streaming_profile.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API Model23Profile : public StreamingProfile {
  public:
    Model23Profile();

    std::string Name() const override { return "Model23"; }
    void Configure(CameraCore& core) override;
    void OnRegisterWrite(CameraCore& core, const RegisterWrite& write) override;
    bool ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override;

    // The identity answered once `reads` identity reads went unanswered; an
    // identity of 0 never shows.
    void SetReadyAfterReads(int reads) { readyAfterReads_ = reads; }
    void SetIdentity(uint16_t identity) { identity_ = identity; }
    void SetFpgaVersion(uint16_t version) { fpgaVersion_ = version; }
    void SetIspVersion(uint8_t version) { ispVersion_ = version; }
    void SetTemperature(int16_t tenths) { temperature_ = tenths; }
    void SetInputLevels(uint16_t bits) { inputLevels_ = bits; }
    void SetUartData(uint16_t data) { uartData_ = data; }

    uint8_t SensorRegister(uint8_t page, uint8_t reg) const { return sensor_.Get(page, reg); }
    bool SensorStandby() const { return sensor_.Standby(); }
    bool TriggerMode(const CameraCore& core) const;
    // Software pulses seen since the plug.
    int Pulses() const { return pulses_; }

    uint32_t Width(const CameraCore& core) const { return FrameOf(core).width; }
    uint32_t Height(const CameraCore& core) const { return FrameOf(core).height; }
    uint32_t BytesPerPixel(const CameraCore& core) const { return FrameOf(core).bytesPerPixel; }
    uint32_t TrailerBytes() const { return kTrailerBytes; }
    uint32_t FrameLength(const CameraCore& core) const;

    void SetPattern(PatternKind kind) {
        patternKind_ = kind;
        scene_ = false;
    }
    void ShowScene() { scene_ = true; }
    SceneGeometry SceneGeometryOf(const CameraCore& core) const;
    // Exposure time x gain, µs.
    double SceneExposure(const CameraCore& core) const;

    static constexpr uint32_t kTrailerBytes = 68;

  protected:
    FrameStreamSpec StreamSpec(const CameraCore& core) const override;

  private:
    SonyFrame FrameOf(const CameraCore& core) const;
    // The readout mode the sensor registers select (0 full, 1 bin 2, 2 bin 3), or -1.
    int SensorMode() const;
    bool Streams(const CameraCore& core) const;
    void WriteTrailer(const CameraCore& core, const SonyFrame& frame, const FrameBytes& bytes,
                      uint8_t* trailer) const;
    void OnPulseRegister(CameraCore& core, uint16_t value);

    uint16_t identity_ = 0x183A;
    int readyAfterReads_ = 0;
    mutable int identityReads_ = 0;
    uint16_t fpgaVersion_ = 0x0210;
    uint8_t ispVersion_ = 0;
    int16_t temperature_ = 250;
    uint16_t coolerVoltage_ = 61;
    uint16_t inputLevels_ = 0;
    uint16_t uartData_ = 0;
    uint16_t lastPulse_ = 0;
    int pulses_ = 0;
    SonySensorRegisters sensor_;
    SonyConverters converters_{{0x4000, 0x4600, 0x7200}, 0x4200};
    mutable uint32_t sequence_ = 0;
    std::chrono::steady_clock::time_point epoch_;
    PatternKind patternKind_ = PatternKind::kOffsetHash;
    bool scene_ = false;
};

}  // namespace vandrel::usbsim
