#pragma once
// Model21: the 20-megapixel Sony-sensor camera whose FPGA carries an image
// processor (gamma, colour filter order, sharpening on newer FPGAs). Three
// resolutions: 5440 x 3648, 2736 x 1824 (bin 2), 1824 x 1216 (bin 3). The
// FPGA version word read at open steers the frame trailer, the window
// values, the start extras and the sharpening: FPGAs 513 to 4095 append a
// timestamp counter and a sequence number to every frame.
#include "models/sony/sony_device.h"

namespace vandrel {

namespace model21 {
constexpr uint16_t kReadyIdentity = 0x183A;
constexpr uint32_t kShortTrailerBytes = 52;
constexpr uint32_t kStampedTrailerBytes = 60;
// Offsets from the frame's end of the stamped trailer's fields.
constexpr uint32_t kTimestampFromEnd = 12;
constexpr uint32_t kSequenceFromEnd = 4;

// The FPGA generations, by version word.
constexpr bool StampsFrames(uint16_t fpga) {
    return fpga >= 513 && fpga <= 4095;
}
constexpr bool NewWindow(uint16_t fpga) {
    return fpga >= 516 && fpga <= 4095;
}
// Ticks of the timestamp counter per microsecond.
constexpr double TimestampTicksPerUs(uint16_t fpga) {
    return fpga <= 1279 ? 85.092 : 98.18;
}
}  // namespace model21

class CModel21 : public SonyDevice, public PlUsb<CModel21> {
  public:
    CModel21(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    // ---- Pipeline adapter ----
    // The USB open, the ready wait (identity 0x183A), the image processor's
    // version and the FPGA version word, whose read is the open result.
    HRESULT OpenSequence();
    // The whole frame (the region is cropped on the host) at the pipeline's
    // depth, and the trailer.
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;
    // The frame at the record's depth; the trailer's length goes into the
    // record, and a stamped trailer's sequence number and timestamp (µs) into
    // its frame information.
    int32_t ReadFrameRecord(FrontBuffer& frame, int32_t width, int32_t height,
                            const DeviceRect* region, const RunFlag* running);

    // ---- Device operations ----
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    void SetBitDepthInternal(uint8_t above8Bits) override;
    bool HasHwSharpening() override;
    // strength / 3 to both sharpening registers; radius and threshold are not sent.
    HRESULT SetSharpening(uint16_t strength, uint8_t radius, uint8_t threshold) override;
    HRESULT GetFpgaVersion(uint16_t* version) override;

    // ---- Camera-object hooks ----
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    uint16_t FpgaVersion() const { return fpgaWord_; }
    uint32_t TrailerBytes() const;
    int32_t LinePeriodFor(uint16_t level) const;
    sony::FrameTiming TimingAt(uint8_t resolution, uint32_t* offset) const;

  private:
    // Readout mode, window and binning of the current resolution, then the speed.
    void ModeSetUp();
    HRESULT StreamOn();
    HRESULT StreamOff();
};

}  // namespace vandrel
