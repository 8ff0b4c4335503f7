#pragma once
// What the pipeline thread and the pull calls ask of the camera's pipeline
// object: the output format, the geometry switches that change what a host
// receives, the per-frame processing and the one-shot measurements. The
// model's factory hands it to the camera object with SetDeliveryPipeline.
#include <cstdint>

#include "api/front_buffer_ring.h"
#include "vandrelcam.h"

namespace vandrel {

class ImplCallback;

// One raw frame for the per-frame processing.
struct FrameProcessCall {
    uint8_t* data = nullptr;  // the raw frame, cropped and binned in place
    uint8_t pixelFormat = 0;
    void* output = nullptr;
    void* second = nullptr;               // a second output image, or null
    const int32_t* regionPair = nullptr;  // left, top, right, bottom, or null
    uint8_t binFactor = 1;
    bool still = false;
};

// The one-shot measurements of the live pipeline.
enum class Measurement { kTempTint, kWhiteBalanceGain, kBlackBalance };

class DeliveryPipeline {
  public:
    virtual ~DeliveryPipeline() = default;

    // The RGB option of the output image: 0 RGB24, 1 RGB48, 2 RGB32, 3 grey 8,
    // 4 grey 16, 5 RGB64.
    virtual uint32_t OutputRgb() const = 0;
    // The sensor's colour-filter order code (0 GBRG, 1 RGGB, 2 BGGR, 3 GRBG).
    virtual uint8_t BayerOrder() const = 0;
    // The output is rotated by 90 or 270 degrees.
    virtual bool IsRotated90() const = 0;
    // The output is flipped vertically.
    virtual bool IsUpsideDown() const = 0;

    // Corrects the defective pixels of a frame just unpacked.
    virtual void CorrectFrameDefects(FrameRecord& record) = 0;
    // Processes one raw frame into the output image (and the second one).
    virtual void ProcessFrame(const FrameProcessCall& call) = 0;

    // A live pipeline exists (8-bit or 16-bit).
    virtual bool HasLivePipeline() const = 0;
    // The live pipeline's model is monochrome.
    virtual bool LiveIsMono() const = 0;
    // Installs the result hook of a measurement on `target` (its OnTempTint,
    // OnWBGain or OnBlackBalance is called when the measurement completes).
    virtual void InstallResultHook(Measurement kind, ImplCallback* target) = 0;
    // Raises the request flag of a measurement on the live pipeline.
    virtual void RequestMeasurement(Measurement kind) = 0;
};

}  // namespace vandrel
