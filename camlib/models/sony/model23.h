#pragma once
// Model23: the cooled 20-megapixel Sony-sensor camera of the second FPGA
// generation, with a window heater, a frame memory, four input/output lines
// (its CIoUsb part), a camera image processor, frame stamps and a precise
// frame rate set through a USB bandwidth share. Three resolutions: 5440 x
// 3648, 2736 x 1824 (bin 2), 1824 x 1216 (bin 3).
//
// Its FPGA takes register groups as bulk writes of (tag, register, value)
// triples and has its own map: stream 0x0100, readout mode 0x0400, VMAX
// 0x0500/0x0600, line length (HMAX, 49.005 MHz clocks) 0x0700, window
// 0x0800..0x0B00. Exposure and frame length follow from the precise frame
// rate, the line length from the bandwidth share.
#include "models/sony/sony_device.h"
#include "usb/cio_usb.h"

namespace vandrel {

namespace model23 {
constexpr uint16_t kRegIdentity = 0xFF00;
constexpr uint16_t kRegVersion = 0xFE00;
constexpr uint16_t kReadyIdentity = 0x183A;
constexpr double kPixelClockMHz = 49.005;
constexpr uint32_t kClockTenthsHz = 490050000;  // frame-rate numerator, tenths of a frame a second
constexpr uint32_t kFrameTrailerBytes = 68;
// Offsets from the frame's end of the trailer's sequence number and timestamp.
constexpr uint32_t kSequenceFromEnd = 20;
constexpr uint32_t kTimestampFromEnd = 12;
constexpr double kTimestampTicksPerUs = 100.04;
constexpr uint32_t kFrameMemoryBytes = 512000000;
constexpr uint32_t kCoolerVoltageRange = 0x003D003D;  // 61 to 61
// The smallest region the camera reads.
constexpr int32_t kMinRegionWidth = 256;
constexpr int32_t kMinRegionHeight = 32;
// The longest frame length the line-length limits are derived from.
constexpr uint32_t kLongestFrameLines = 65520;
// The I/O exposure time in clocks is sent as two 16-bit halves.
constexpr uint64_t kMaxIoExposureClocks = 0xFFFFFFFF;
}  // namespace model23

class CModel23 : public SonyDevice, public CIoUsb, public PlUsb<CModel23> {
  public:
    CModel23(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    // ---- Pipeline adapter ----
    // The USB open, the ready wait (identity 0x183A at 0xFF00), the image
    // processor's version and the FPGA version word (0xFE00), whose read is
    // the open result.
    HRESULT OpenSequence();
    // Pixels of the region (else of the frame) at the pipeline's depth, and
    // the 68-byte trailer.
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;
    // The frame at the record's depth; the trailer's sequence number and
    // timestamp (µs) go into the record's frame information.
    int32_t ReadFrameRecord(FrontBuffer& frame, int32_t width, int32_t height,
                            const DeviceRect* region, const RunFlag* running);
    uint32_t PipelineValue() { return model23::kCoolerVoltageRange; }

    // ---- Device operations ----
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    void SetBitDepthInternal(uint8_t above8Bits) override;
    void ApplyTriggerMode(int32_t ignored) override;
    // 0xFFFF streams, 0 restarts the triggered frames, n > 0 triggers n frames.
    HRESULT TriggerInternal(uint16_t n) override;
    DeviceRect AlignRoi(const DeviceRect& rect) const override;
    HRESULT bSetHeat(uint16_t level) override;
    HRESULT bSetTec(uint16_t on) override;
    HRESULT bSetTecTarget(int32_t target) override;
    HRESULT bSetFan(uint16_t speed) override;
    // Tenths of a degree; 0x80004005 for a failed read or a value at or
    // below absolute zero.
    HRESULT bGetTemperature(int16_t* tenths) override;
    HRESULT bSetDdrRealtime(uint8_t on) override;
    uint32_t GetPreciseFrameRateMax() override;
    uint32_t GetPreciseFrameRateMin() override;
    // Line length = the resolution's base x 100 / percent; with `reapply`
    // the precise frame rate (and so the exposure) is applied again.
    HRESULT SetBandwidth(uint8_t percent, uint8_t reapply) override;
    bool HasReload() override { return true; }
    HRESULT GetFpgaVersion(uint16_t* version) override;
    HRESULT SetRoiInternal(const DeviceRect& rect) override;

    // ---- Camera-object hooks ----
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    // ---- State ----
    uint32_t Hmax() const { return hmax_; }
    uint32_t BaseHmax() const { return baseHmax_; }
    uint32_t MinVmax() const { return minVmax_; }
    uint32_t WindowWidth() const { return windowWidth_; }
    uint32_t WindowHeight() const { return windowHeight_; }
    uint16_t FrameMemoryDepth() const { return ddrDepth_; }
    uint16_t FpgaVersion() const { return fpgaWord_; }

  private:
    // Sensor and FPGA writes of a list as one bulk write (pauses as pause triples).
    HRESULT WriteBulk(const sony::SonyList& list);
    HRESULT WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
    HRESULT WriteFrameMemoryLayout(uint32_t width, uint32_t height);
    // Readout mode, the resolution's full window, the bandwidth and the exposure.
    HRESULT ModeSetUp();
    HRESULT SelectSoftwareTrigger();

    uint32_t hmax_ = 690;
    uint32_t windowWidth_ = 5440;
    uint32_t windowHeight_ = 3648;
    uint32_t minVmax_ = 3728;
    uint32_t baseHmax_ = 690;
    uint16_t ddrDepth_ = 0;
};

}  // namespace vandrel
