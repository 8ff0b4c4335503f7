#pragma once
// What a model driver asks of its camera's pipeline object: the pipeline
// state it reads (resolution, speed, skip switch, exposure) and the pipeline
// steps its start, still and bin/skip sequences call. The pipeline object
// implements it; the driver holds a reference for its whole life.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

class ModelPipeline {
  public:
    // The current resolution index; the device reads it through this pointer.
    virtual uint8_t* ResolutionByte() = 0;
    virtual void SetResolutionIndex(uint8_t index) = 0;
    virtual uint16_t SpeedLevel() const = 0;
    // Stores the level without programming it (the models whose line length
    // follows the window write it with the next window).
    virtual void StoreSpeedLevel(uint16_t level) = 0;
    // Non-zero: skip readout; zero: binning.
    virtual bool SkipMode() const = 0;
    // The current exposure time of the live pipeline (8-bit, else 16-bit), µs.
    virtual uint32_t CurrentExposureTime() const = 0;
    // The exposure time the device takes now (the anti-flicker step applied):
    // 0, or a failure with `time` unchanged when no pipeline is live.
    virtual HRESULT GetRealExpoTime(uint32_t* time) {
        if (time) *time = CurrentExposureTime();
        return S_OK;
    }
    // The default exposure time of the current resolution, µs.
    virtual uint32_t DefaultExposureTime() const = 0;
    // The model's default pixel format when supported, else the first supported.
    virtual uint8_t DefaultPixelFormat() const = 0;
    // Read time-out of one frame, ms (0xFFFFFFFF: none).
    virtual uint32_t GetGrabTimeout() const = 0;
    // The 16-bit pipeline is in use.
    virtual bool IsUshortPipeline() const = 0;

    // Marks the pipeline running at `index` and prepares it (result not used
    // by the drivers).
    virtual HRESULT InitPipeLineStep1(uint8_t index) = 0;
    // Stores the level and, while streaming, programmes it (SetSpeedInternal)
    // and re-applies the exposure time, or runs the model's own speed change
    // where it has one. 1 when unchanged and not forced.
    virtual HRESULT SetSpeed(uint16_t level, bool force) = 0;
    // Re-applies the current exposure time (gain) to the device while streaming.
    virtual HRESULT CallExpoProcTime() = 0;
    virtual HRESULT CallExpoProcGain() = 0;
    // Reloads the defect list of the readout mode when the index is not 0.
    virtual void ReloadDefectsForRes() = 0;
    // The light-frequency mode (0..2) of the automatic exposure.
    virtual HRESULT SetLightFrequency(uint8_t mode) = 0;

    // ---- Models with a precise frame rate ----
    // The precise frame rate (tenths of a frame a second) and the USB
    // bandwidth share (1..100 %) the pipeline holds.
    virtual uint32_t PreciseFrameRate() const { return 0; }
    virtual uint8_t Bandwidth() const { return 100; }
    // Stores the precise frame rate within the device's limits and re-applies
    // the exposure time, which carries the frame length.
    virtual HRESULT SetPrecise(uint32_t value) { return (void)value, S_OK; }
    // Re-applies the current exposure time, then the gain.
    virtual HRESULT CallExpoProcBoth() {
        const HRESULT hr = CallExpoProcTime();
        return hr < 0 ? hr : CallExpoProcGain();
    }

  protected:
    ~ModelPipeline() = default;
};

}  // namespace vandrel
