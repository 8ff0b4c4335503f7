#pragma once
// Model22: the cooled 20-megapixel Sony-sensor camera with a software
// trigger and a frame memory. Four preview resolutions: 5440 x 3648, a
// centred 4096 x 2160 crop, 2736 x 1824 (bin 2) and 1824 x 1216 (bin 3).
// Its FPGA reads a window of the sensor's output and packs its lines into
// 512-byte USB packets; every window change stops the stream, rewrites the
// window and the packet layout and (outside trigger mode) restarts it.
// Exposures above 5 s run as single armed frames.
#include "models/sony/sony_device.h"

namespace vandrel {

namespace model22 {
constexpr uint16_t kReadyIdentity = 0x230B;
constexpr uint32_t kReadyExtraPauseMs = 30;
constexpr uint32_t kFrameTrailerBytes = 20;
constexpr uint32_t kLongExposureUs = 5000000;
// The cooler-voltage range the adapter reports: 61 to 61.
constexpr uint32_t kCoolerVoltageRange = 0x003D003D;
// The smallest region at full resolution.
constexpr int32_t kMinRegionSide = 240;
}  // namespace model22

class CModel22 : public SonyDevice, public PlUsb<CModel22> {
  public:
    CModel22(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    // ---- Pipeline adapter ----
    // The USB open and the ready wait (identity 0x230B); 0 on success.
    HRESULT OpenSequence();
    // Pixels of the region (else of the frame) at the record's pixel depth,
    // and the 20 trailing bytes the camera appends.
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region,
                               uint8_t pixelFormat) const;
    FrameReadShape FrameReadOf(int32_t width, int32_t height, const DeviceRect* region) const;
    int32_t ReadFrameRecord(FrontBuffer& frame, int32_t width, int32_t height,
                            const DeviceRect* region, const RunFlag* running);
    uint32_t PipelineValue() { return model22::kCoolerVoltageRange; }

    // ---- Device operations ----
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetSpeedInternal(uint16_t level) override;
    void SetBitDepthInternal(uint8_t above8Bits) override;
    void ApplyTriggerMode(int32_t ignored) override;
    // 0 stops, 0xFFFF streams, n > 0 delivers n frames (one armed frame for
    // an exposure above 5 s).
    HRESULT TriggerInternal(uint16_t n) override;
    DeviceRect AlignRoi(const DeviceRect& rect) const override;
    HRESULT bSetTec(uint16_t on) override;
    HRESULT bSetTecTarget(int32_t target) override;
    // Tenths of a degree; 0x80004005 for a failed read or a value at or
    // below absolute zero.
    HRESULT bGetTemperature(int16_t* tenths) override;
    HRESULT DdrFlush() override;
    HRESULT bSetDdrRealtime(uint8_t on) override;
    // Read from the camera at every call.
    HRESULT GetFpgaVersion(uint16_t* version) override;
    HRESULT SetRoiInternal(const DeviceRect& rect) override;

    // ---- Camera-object hooks ----
    HRESULT StartCamera(int32_t resolution);
    HRESULT StopCamera();
    HRESULT StillCapture(int32_t resolution, uint8_t on, uint8_t raw);

    // ---- State ----
    uint16_t WindowWidth() const { return window_.width; }
    uint16_t WindowHeight() const { return window_.height; }
    uint16_t WindowX() const { return window_.x; }
    uint16_t WindowY() const { return window_.y; }
    uint16_t FullFrameWindowHeight() const { return fullFrameHeight_; }
    bool LongExposureArmed() const { return longExposureArmed_ != 0; }
    // The line period of `level` at the current resolution and window.
    int32_t LinePeriodFor(uint16_t level) const;
    sony::FrameTiming TimingAt(uint8_t resolution) const;

  private:
    struct Window {
        uint16_t width = 0, height = 0, x = 0, y = 0;
    };

    // Readout mode, the full window of the resolution and the speed again.
    HRESULT ModeSetUp();
    // Stops the stream, writes the window and the packet layout, restarts
    // the stream outside trigger mode.
    HRESULT WriteWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y);
    HRESULT WriteWindowRegisters(const Window& w);
    HRESULT WritePacketLayout(const Window& w);
    // The stream register's stop, continuous and restart sequences.
    HRESULT StopOrStream(uint16_t n);
    HRESULT RestartTail(uint16_t n);
    HRESULT ArmLongExposure();
    bool LongExposure();

    Window window_;
    uint16_t fullFrameHeight_ = 0;
    uint8_t longExposureArmed_ = 0;
};

}  // namespace vandrel
