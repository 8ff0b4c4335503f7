#pragma once
// Model36: a USB light-source accessory. It opens and lists like a camera but
// delivers no image: the open waits for its FPGA to report ready and reads
// the FPGA version word; every streaming hook does nothing.
#include <cstdint>

#include "models/driver/model_pipeline.h"
#include "models/driver/usb_adapter.h"
#include "usb/ccmos.h"

namespace vandrel {

// Construction values of the accessory.
namespace model36 {
constexpr uint32_t kRawBufferBytes = 512;
constexpr uint32_t kTransferBytes = 0x20000;
constexpr uint8_t kEndpoint = 2;
constexpr uint32_t kTransfers = 4;
constexpr uint8_t kColorFilterNone = 4;
// The FPGA answers this in register 0xFFFF once it is ready; 0xFEFF holds
// its version.
constexpr uint16_t kReadyRegister = 0xFFFF;
constexpr uint16_t kReadyValue = 0x326A;
constexpr uint16_t kVersionRegister = 0xFEFF;
constexpr uint32_t kReadyPollMs = 100;
constexpr uint32_t kReadyLimitMs = 2000;
}  // namespace model36

class CModel36 : public CCmos, public PlUsb<CModel36> {
  public:
    CModel36(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
             ModelPipeline& pipeline);

    ModelPipeline& Pipeline() const { return pipeline_; }
    // The open of the pipeline adapter: the USB open, then the FPGA ready
    // wait (0x8007001F after about 2 s) and the version read, whose result
    // is the open result.
    HRESULT OpenSequence();
    // No frames: every read answers -1 at once.
    int32_t ReadRawFrame(uint8_t* data, int32_t width, int32_t height, const DeviceRect* region,
                         const RunFlag* running);
    FrameReadShape FrameReadOf(int32_t, int32_t, const DeviceRect*) const { return {0, 0}; }
    // The version word read at open; sends nothing.
    HRESULT GetFpgaVersion(uint16_t* version) override;

    // Camera-object hooks: nothing to start, stop or switch.
    HRESULT StartCamera(int32_t) { return S_OK; }
    HRESULT StopCamera() { return S_OK; }
    HRESULT StillCapture(int32_t, uint8_t, uint8_t) { return S_OK; }

  private:
    ModelPipeline& pipeline_;
};

}  // namespace vandrel
