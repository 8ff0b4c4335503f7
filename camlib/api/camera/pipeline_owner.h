#pragma once
// What the camera object asks of its pipeline object (the pipeline owner built
// next to it by the model's factory): the lazy device open, the frame
// geometry of a new raw frame, the device's pixel formats, and the values that
// first open loads from the settings and hands on.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "api/camera/delivery_pipeline.h"
#include "api/camera/front_buffer_ring.h"
#include "base/wide_path.h"
#include "pipeline/pl_corrections.h"
#include "settings/camera_settings.h"
#include "settings/stored_presets.h"
#include "usb/cam.h"
#include "vandrelcam.h"

namespace vandrel {

class ImplCallback;

// The two hooks a network camera's engine fills the front-buffer ring
// through; USB cameras get none.
struct FrameHooks {
    // A free record with its geometry filled, or null (the frame is dropped).
    std::function<FrameRecord*()> source;
    // Every record taken from the source comes back here exactly once: good
    // frames are queued for the pipeline, others return to the free list.
    std::function<void(FrameRecord*, bool good)> sink;
};

class PipelineOwner {
  public:
    virtual ~PipelineOwner() = default;

    // Completes the device open once; a failed open is not retried. The
    // result stays with the device (its open result).
    virtual void OpenDevice(const FrameHooks& hooks) = 0;
    // Copies the device's region and transfer rectangles and the current
    // pixel format into a record just taken from the free list.
    virtual void FillFrameInfo(FrameRecord& record) = 0;

    // ---- First open ----
    // Codes of the pixel formats the device delivers (of the 19); the generic
    // device delivers none it would list.
    virtual std::vector<uint8_t> DevicePixelFormats() const = 0;
    // The camera-level values the pipeline object holds (resolution index,
    // pixel format, speed, skip, cooling, sensor modes, precise frame rate and
    // bandwidth, mode exposure times). The binning byte is the device's.
    virtual void GetCameraSettings(CameraSettings& settings) const = 0;
    virtual void PutCameraSettings(const CameraSettings& settings) = 0;
    // Bit n set: the device delivers pixel format n.
    virtual void SetSupportedPixelFormats(uint32_t formats) = 0;
    // Reads the defect table from the camera once, unless it is loaded or the
    // camera corrects defects itself.
    virtual void InitDefectOnce() = 0;
    // Creates the pipeline for the current pixel format and resolution; its
    // own keys are read from the settings tree.
    virtual void CreatePipeline() = 0;
    // The 16-bit pipeline is the one in use.
    virtual bool IsUshortPipeline() const = 0;
    virtual ExposureRange ExposureRangeOf(uint32_t previewIndex) const = 0;
    // Bits of one sample of a pixel format (for the black-balance limits).
    virtual uint32_t PixelFormatBits(uint8_t pixelFormat) const = 0;
    virtual void ApplyBlackBalance(const std::array<uint16_t, 3>& offsets) = 0;

    // ---- Settings save, resolution change and factory reset ----
    // Writes the pipeline's own keys and the black balance of the current
    // pixel format into the settings tree (after the camera-level keys).
    virtual void SavePipelineKeys() {}
    // Re-creates the pipeline for the current pixel format after the
    // resolution index changed, keeping its state.
    virtual void ReinitPipeline() {}
    // Sets the flat-field, dark-field and fixed-pattern corrections to none.
    virtual void ResetFieldCorrections() {}
    // With a settings tree, applies the stored exposure time of the device's
    // present mode (trigger or video).
    virtual void ApplyModeExpoTime() {}
    // The delivered image is turned upside down (stored regions are mirrored).
    virtual bool UpsideDown() const { return false; }

    // ---- Stream ----
    // One raw frame into the record through the model's frame read: 1 a
    // frame, 0 none this time, 2 or more a frame that skips the exposure
    // step, -1 read error, -2 device gone, -3 no packet, other negatives
    // errors. `transfer` is the transfer rectangle, or null for the full frame.
    virtual int32_t GrabFrame(FrameRecord& record, uint32_t width, uint32_t height,
                              const PlRect* transfer, const RunFlag* running) {
        (void)record, (void)width, (void)height, (void)transfer, (void)running;
        return -1;
    }
    // One automatic-exposure step on a grabbed frame.
    virtual void AutoExposure(FrameRecord& record) { (void)record; }
    // Prepares the pipeline for the stream the camera has just started.
    virtual void InitPipeLineStep2() {}
    // The exposure and balance windows to the camera (after a region write).
    virtual void SendIspRects() {}
    // The focus position of the lens-status record; false when the pipeline
    // object has no lens status of its own.
    virtual bool GetLensFocusPosition(uint16_t& position) { return (void)position, false; }
    // Stream end: the pipeline stops its workers and is no longer running.
    virtual void Fini() {}
    // FourCC of the full frame's colour-filter order (raw stills).
    virtual uint32_t RawFourCC() const { return 0; }
    // The pipeline turns images by 90 or 270 degrees.
    virtual bool IsRotated90() const { return false; }
    // Bits per pixel of a processed frame (the RGB option's output).
    virtual uint32_t OutputBits() const { return 24; }
    // The live pipeline's exposure time, µs.
    virtual uint32_t CurrentExposureTime() const { return 0; }
    // The automatic exposure of the active pipeline is on.
    virtual bool AutoExposureOn() const { return false; }
    // The synchronous trigger's wait limits: percent of the exposure and
    // added milliseconds (0 each: unset).
    virtual void GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) const {
        if (percent) *percent = 0;
        if (addMs) *addMs = 0;
        if (third) *third = 0;
    }

    // ---- Frame delivery ----
    // The sensor's colour-filter order code (0 GBRG, 1 RGGB, 2 BGGR, 3 GRBG).
    virtual uint8_t BayerOrder() const { return 0; }
    // Corrects the defective pixels of a frame just unpacked.
    virtual void CorrectFrameDefects(FrameRecord& record) { (void)record; }

    // ---- Field corrections, defect table, production record ----
    // A field correction's one-shot start, status switch, correction files
    // and status report; 0x8000FFFF (a report of 0) without a pipeline.
    virtual HRESULT CorrectionOnce(FieldKind kind) { return (void)kind, E_UNEXPECTED; }
    virtual HRESULT CorrectionStatus(FieldKind kind, uint32_t value) {
        return (void)kind, (void)value, E_UNEXPECTED;
    }
    virtual HRESULT CorrectionImport(FieldKind kind, const FilePath& path) {
        return (void)kind, (void)path, E_UNEXPECTED;
    }
    virtual HRESULT CorrectionExport(FieldKind kind, const FilePath& path) {
        return (void)kind, (void)path, E_UNEXPECTED;
    }
    virtual int32_t CorrectionReport(FieldKind kind) { return (void)kind, 0; }
    // Drops the camera's defect table and reads it again.
    virtual HRESULT ReloadDefectTable() { return E_NOTIMPL; }
    // "20" and the date digits of the production record (10 bytes).
    virtual HRESULT ProductionDate(char* out) { return (void)out, E_NOTIMPL; }
    // The camera's 32-byte identity block: a network camera's serial-number
    // text, else the production record; 0x80004001 when there is none.
    virtual HRESULT IdentityBlock(uint8_t out[32]) { return (void)out, E_NOTIMPL; }
    // The sensor temperature in tenths of a degree, never during a cooler
    // switch; 1 with nothing read while the device is not open.
    virtual HRESULT ReadTemperature(int16_t* tenths) { return (void)tenths, E_NOTIMPL; }

    // ---- Presets (the list and the current name are the pipeline object's) ----
    virtual uint32_t PresetCount() const { return 0; }
    // Record `index` of the list; false beyond it.
    virtual bool CopyPreset(uint32_t index, uint8_t record[kPresetRecordBytes]) const {
        return (void)index, (void)record, false;
    }
    // The current preset's name with its terminator (at most 128 bytes).
    virtual void CopyPresetName(char name[128]) const { name[0] = '\0'; }
    // A new record of the present settings under `name` (the camera's high
    // full-well mode is the camera object's, so it comes along); its result.
    virtual HRESULT SavePreset(const char* name, uint8_t highFullwell) {
        return (void)name, (void)highFullwell, E_NOTIMPL;
    }
    // The pipeline object takes preset `index` (-1: the factory settings)
    // into its own values; the pixel format it brings is switched to later
    // (InitPixelFormat). A negative result changed nothing.
    virtual HRESULT ApplyPreset(int32_t index) { return (void)index, E_NOTIMPL; }
    // Record `index` overwritten with the present settings, its name kept.
    virtual HRESULT UpdatePreset(uint32_t index, uint8_t highFullwell) {
        return (void)index, (void)highFullwell, E_NOTIMPL;
    }
    // The list replaced by `count` records and stored in the settings tree.
    virtual HRESULT PutPresetTable(const uint8_t* records, uint32_t count) {
        return (void)records, (void)count, E_NOTIMPL;
    }
    // Re-creates the pipeline for the pixel format a preset brought, coming
    // from `oldFormat` (the stream threads are down, the camera runs).
    virtual void InitPixelFormat(uint8_t oldFormat) { (void)oldFormat; }
    // Processes one raw frame into the output image (and the second one);
    // false when the pipeline object cannot, and the frame is not delivered.
    virtual bool ProcessFrame(const FrameProcessCall& call) { return (void)call, false; }
    // A live pipeline exists (8-bit or 16-bit), and its model is monochrome.
    virtual bool HasLivePipeline() const { return false; }
    virtual bool LiveIsMono() const { return false; }
    // Installs the result hook of a measurement on `target`: its OnTempTint,
    // OnWBGain or OnBlackBalance is called when the measurement completes.
    virtual void InstallResultHook(Measurement kind, ImplCallback* target) {
        (void)kind, (void)target;
    }
    // Raises the request flag of a measurement on the live pipeline.
    virtual void RequestMeasurement(Measurement kind) { (void)kind; }
    // The stream start's hooks into the camera object: exposure and colour
    // mode changed, correction captures finished (through `target`), and any
    // other code the pipeline posts (through `post`).
    virtual void SetEventHooks(ImplCallback* target, std::function<void(uint32_t)> post) {
        (void)target, (void)post;
    }
};

}  // namespace vandrel
