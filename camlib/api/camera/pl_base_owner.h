#pragma once
// The camera object's view of a PlBase (PipelineOwner), and the model record
// a PlBase is built from: the public row, completed from the model table.
#include <cstdint>

#include "api/camera/pipeline_owner.h"
#include "pipeline/pl_base.h"
#include "vandrelcam.h"

namespace vandrel {

// The model entry of a PlBase and the frame sizes it points at; kept alive
// for as long as the PlBase built from it.
struct PlBaseRecord {
    PlBaseModel model;
    PlResolution resolutions[16] = {};
};

// Fills `record` from the public row and, when the row is one of the model
// table's, its sensor depth, gains, colour matrix and "def…" defaults.
void BuildPlBaseRecord(const OrvixcamModelInfo* info, PlBaseRecord& record);

class PlBaseOwner : public PipelineOwner {
  public:
    explicit PlBaseOwner(PlBase& base) : base_(base) {}

    void OpenDevice(const FrameHooks& hooks) override;
    void FillFrameInfo(FrameRecord& record) override;
    std::vector<uint8_t> DevicePixelFormats() const override;
    void GetCameraSettings(CameraSettings& settings) const override;
    void PutCameraSettings(const CameraSettings& settings) override;
    void SetSupportedPixelFormats(uint32_t formats) override;
    void InitDefectOnce() override;
    void CreatePipeline() override;
    bool IsUshortPipeline() const override;
    ExposureRange ExposureRangeOf(uint32_t previewIndex) const override;
    uint32_t PixelFormatBits(uint8_t pixelFormat) const override;
    void ApplyBlackBalance(const std::array<uint16_t, 3>& offsets) override;
    void SavePipelineKeys() override;
    void ReinitPipeline() override;
    void ApplyModeExpoTime() override;
    bool UpsideDown() const override;
    int32_t GrabFrame(FrameRecord& record, uint32_t width, uint32_t height, const PlRect* transfer,
                      const RunFlag* running) override;
    void AutoExposure(FrameRecord& record) override;
    void InitPipeLineStep2() override;
    void SendIspRects() override;
    void Fini() override;
    uint32_t RawFourCC() const override;
    bool IsRotated90() const override;
    uint32_t OutputBits() const override;
    uint32_t CurrentExposureTime() const override;
    bool AutoExposureOn() const override;
    void GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) const override;
    // ---- Frame delivery ----
    uint8_t BayerOrder() const override;
    bool ProcessFrame(const FrameProcessCall& call) override;
    bool HasLivePipeline() const override;
    bool LiveIsMono() const override;
    void InstallResultHook(Measurement kind, ImplCallback* target) override;
    void RequestMeasurement(Measurement kind) override;
    void SetEventHooks(ImplCallback* target, std::function<void(uint32_t)> post) override;
    void CorrectFrameDefects(FrameRecord& record) override;
    void ResetFieldCorrections() override;
    // ---- Field corrections, defect table, production record ----
    HRESULT CorrectionOnce(FieldKind kind) override;
    HRESULT CorrectionStatus(FieldKind kind, uint32_t value) override;
    HRESULT CorrectionImport(FieldKind kind, const FilePath& path) override;
    HRESULT CorrectionExport(FieldKind kind, const FilePath& path) override;
    int32_t CorrectionReport(FieldKind kind) override;
    HRESULT ReloadDefectTable() override;
    HRESULT ProductionDate(char* out) override;
    HRESULT IdentityBlock(uint8_t out[32]) override;
    HRESULT ReadTemperature(int16_t* tenths) override;
    // ---- Presets: the list the stored-presets reader filled ----
    uint32_t PresetCount() const override;
    bool CopyPreset(uint32_t index, uint8_t record[kPresetRecordBytes]) const override;
    // The table name: the model name, "@WBRGB" after it in the RGB form.
    void CopyPresetName(char name[128]) const override;
    HRESULT SavePreset(const char* name, uint8_t highFullwell) override;
    HRESULT ApplyPreset(int32_t index) override;
    HRESULT UpdatePreset(uint32_t index, uint8_t highFullwell) override;
    HRESULT PutPresetTable(const uint8_t* records, uint32_t count) override;
    void InitPixelFormat(uint8_t oldFormat) override;

    PlBase& Base() const { return base_; }

  private:
    PlBase& base_;
};

}  // namespace vandrel
