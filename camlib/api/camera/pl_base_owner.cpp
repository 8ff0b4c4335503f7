/*
 * Carries out the camera object's pipeline requests on one held object, base_, mostly by
 * forwarding, and converts or range-checks values where the two sides differ. BuildPlBaseRecord
 * first turns a model's description and table row into the limits and defaults of a record. Camera
 * settings are then copied out of and back into base_, and a pixel format is accepted there only
 * if SetSupportedPixelFormats has marked it. For measurements, a result hook is stored in base_, a
 * request flag is raised on the live pipeline, and small static functions carry the result back to
 * the camera object.
 */
#include "api/camera/pl_base_owner.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "api/camera/camera_interfaces.h"
#include "api/models/model_table.h"
#include "control/auto_exposure.h"
#include "control/correction_size.h"
#include "control/field_corrections.h"
#include "control/process_frame.h"
#include "pipeline/pl_intake.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_settings_io.h"
#include "pipeline/pl_switch.h"
#include "pipeline/pl_workers.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// Bits of the deepest raw format of the flags; 8 without one.
uint8_t SensorBitsOf(uint64_t flags) {
    // Tested from the deepest format down, so the first match wins: flags with both the 12-bit and
    // 10-bit formats give 12.
    if (flags & MF_DEPTH16) return 16;
    if (flags & MF_DEPTH14) return 14;
    if (flags & (MF_DEPTH12 | PixelFormatFlag(kFormatRaw12Pack))) return 12;
    if (flags & PixelFormatFlag(kFormatRaw11)) return 11;
    if (flags & MF_DEPTH10) return 10;
    return 8;
}

uint16_t Narrow16(uint32_t v) {
    // Clamped before the cast, because a plain cast would wrap: 70000 becomes 65535, not 4464.
    return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF));
}

// Lays the table row over values already derived from the model info. Bit depth, white-balance
// gains, the gain range and the speed keep their earlier value when the row holds zero; the other
// fields are overwritten even by a zero.
void FromEntry(const ModelEntry& e, PlBaseModel& m) {
    if (e.sensorBitDepth) m.sensorBits = e.sensorBitDepth;
    m.curveSupported = e.curveCapable;
    std::copy(e.colorMatrix, e.colorMatrix + 9, m.colorMatrix);
    // One nonzero gain makes the whole triple count as given, so a row of 0, 256, 0 copies its
    // zeros too.
    if (e.wbGains[0] || e.wbGains[1] || e.wbGains[2])
        for (int i = 0; i < 3; ++i) m.wbGain[i] = static_cast<int32_t>(e.wbGains[i]);
    m.aeInterval = e.aeSettleCount;
    // The maximum decides for all three gain values, which keeps minimum, maximum and default from
    // the same source.
    if (e.gainMax) {
        m.gainMin = e.gainMin;
        m.gainMax = e.gainMax;
        m.gainDefault = e.gainDefault;
    }
    m.maxHeat = Narrow16(e.heaterMax);
    m.maxLightSource = e.lightSourceMax;
    const ModelDefaults& d = e.defaults;
    m.defaultResolution = static_cast<uint8_t>(std::min<uint32_t>(d.defres, 0xFF));
    m.defaultPixelFormat = d.defpixelformat;
    m.defLowNoise = d.deflownoise;
    m.defConversionGain = d.defcg;
    m.defAntiShutterEffect = d.defAntiShutterEffect;
    m.defaultLowPower = d.deflowpower;
    m.defaultDenoise = d.defdenoise;
    m.defaultUsm = d.defusm;
    // Taken without a zero test, unlike the speed below: a row with 0 here replaces the highest
    // fan speed set earlier as the default.
    m.defaultFanSpeed = d.deffanspeed;
    m.defaultTecTarget = static_cast<int32_t>(d.deftectarget);
    m.defaultHdrK = d.defHdrK;
    m.defaultHdrB = d.defHdrB;
    m.defaultHdrThreshold = d.defHdrThreshold;
    m.defaultSkip = d.defskip;
    m.defaultTec = d.deftec;
    m.defaultHighFullwell = d.defhighfullwell;
    m.defaultReadoutMode = d.defReadoutMode;
    // A zero leaves the model's highest speed, set before this row was applied, as the default.
    if (d.defspeed) m.defaultSpeed = d.defspeed;
}

}  // namespace

void BuildPlBaseRecord(const OrvixcamModelInfo* info, PlBaseRecord& record) {
    PlBaseModel& m = record.model;
    m = PlBaseModel{};
    // Without model info the record keeps a default-constructed model, and its resolution entries
    // are left as they were.
    if (!info) return;
    m.flags = info->flag;
    m.sensorBits = SensorBitsOf(info->flag);
    // At most 16 resolutions are taken; a model listing 20 gets its first 16, and the maxima below
    // cover just those.
    const uint32_t count = std::min<uint32_t>(info->preview, 16);
    for (uint32_t i = 0; i < count; ++i) {
        record.resolutions[i] = {static_cast<int32_t>(info->res[i].width),
                                 static_cast<int32_t>(info->res[i].height)};
        // Width and height are maximised separately, so the result need not be a real resolution:
        // 4000x2000 and 3000x3000 give 4000x3000.
        m.maxWidth = std::max<uint32_t>(m.maxWidth, info->res[i].width);
        m.maxHeight = std::max<uint32_t>(m.maxHeight, info->res[i].height);
    }
    m.resolutions = record.resolutions;
    m.resolutionCount = count;
    m.maxSpeed = Narrow16(info->maxspeed);
    m.defaultSpeed = m.maxSpeed;  // the highest speed unless the row says otherwise
    m.maxFanSpeed = Narrow16(info->maxfanspeed);
    m.defaultFanSpeed = m.maxFanSpeed;
    // The row comes last because it overrides values computed above, such as the sensor bits and
    // default speed. A model without a row keeps the computed ones.
    if (const ModelEntry* entry = Models().EntryOf(info)) FromEntry(*entry, m);
}

// ---- PipelineOwner ----

void PlBaseOwner::OpenDevice(const FrameHooks&) {
    base_.OpenDevice();
}

void PlBaseOwner::FillFrameInfo(FrameRecord& record) {
    vandrel::FillFrameInfo(base_, record);
}

std::vector<uint8_t> PlBaseOwner::DevicePixelFormats() const {
    std::vector<uint8_t> formats;
    // Walking the codes upward returns them in ascending order, whatever order the device reported
    // them in.
    for (uint8_t i = 0; i < kPixelFormatCount; ++i)
        if (base_.formatSupported[i]) formats.push_back(i);
    return formats;
}

// Fills the settings from base_ and leaves the fields it does not name, such as the binning byte,
// as the caller had them. The trip back is not an exact mirror: PutCameraSettings ignores
// pipeline16 and reduces skip and low power to 0 or 1.
void PlBaseOwner::GetCameraSettings(CameraSettings& s) const {
    const PlBase& b = base_;
    s.previewIndex = b.resIndex;
    s.skip = static_cast<int32_t>(b.binSkipMode);
    s.speed = b.speed;
    s.precise = b.precise;
    s.pipeline16 = b.IsUshortPipeline();
    s.bandwidth = b.bandwidth;
    s.fanSpeed = b.fanSpeed;
    s.tec = static_cast<int32_t>(b.tecOn);
    s.tecTarget = b.tecTarget;
    s.heat = b.heat;
    s.lightSource = b.lightSource;
    s.blackLevel = b.blackLevel;
    s.lowPower = b.lowPower;
    s.denoise = b.denoise;
    s.usmStrength = b.usmStrength;
    s.usmRadius = b.usmRadius;
    s.usmThreshold = b.usmThreshold;
    s.hdrK = b.hdrK;
    s.hdrB = b.hdrB;
    s.hdrThreshold = static_cast<uint16_t>(b.hdrThreshold);
    s.globalReset = b.globalReset != 0;
    s.overclock = b.overclock;
    s.pixelFormat = b.pixelFormat;
    s.triggerModeTime = b.triggerExpoTime;
    s.videoModeTime = b.videoExpoTime;
}

void PlBaseOwner::PutCameraSettings(const CameraSettings& s) {
    PlBase& b = base_;
    // The index is held in one byte, so 300 is stored as 255 instead of wrapping to 44, which
    // could pass for a valid resolution.
    b.resIndex = static_cast<uint8_t>(std::min<uint32_t>(s.previewIndex, 0xFF));
    b.binSkipMode = s.skip != 0 ? 1 : 0;
    b.speed = s.speed;
    b.precise = s.precise;
    b.bandwidth = s.bandwidth;
    b.fanSpeed = s.fanSpeed;
    b.tecOn = static_cast<uint32_t>(s.tec);
    b.tecTarget = s.tecTarget;
    b.heat = s.heat;
    b.lightSource = s.lightSource;
    b.blackLevel = s.blackLevel;
    b.lowPower = static_cast<uint8_t>(s.lowPower != 0);
    b.denoise = s.denoise;
    b.usmStrength = s.usmStrength;
    b.usmRadius = s.usmRadius;
    b.usmThreshold = s.usmThreshold;
    b.hdrK = s.hdrK;
    b.hdrB = s.hdrB;
    b.hdrThreshold = s.hdrThreshold;
    b.globalReset = s.globalReset ? 1 : 0;
    b.overclock = s.overclock;
    // The range test must come first because the code then indexes the support table. A format out
    // of range or unsupported leaves the current one in place, while the remaining settings are
    // still taken.
    if (s.pixelFormat < kPixelFormatCount && b.formatSupported[s.pixelFormat])
        b.pixelFormat = s.pixelFormat;
    b.triggerExpoTime = s.triggerModeTime;
    b.videoExpoTime = s.videoModeTime;
}

// Rebuilds the support table and its count from the mask: 0b101 marks formats 0 and 2 and gives a
// count of 2. Bits at or above kPixelFormatCount are ignored.
void PlBaseOwner::SetSupportedPixelFormats(uint32_t formats) {
    PlBase& b = base_;
    b.formatCount = 0;
    for (uint8_t i = 0; i < kPixelFormatCount; ++i) {
        b.formatSupported[i] = (formats >> i) & 1;
        b.formatCount = static_cast<uint8_t>(b.formatCount + b.formatSupported[i]);
    }
    // Checked after the table is complete, so a current format that has just lost its support is
    // replaced by the default. The current format is used as an index here and must be below
    // kPixelFormatCount.
    if (!b.formatSupported[b.pixelFormat]) b.pixelFormat = b.GetDefaultPixelFormat();
}

void PlBaseOwner::InitDefectOnce() {
    // Without a device this test does not return, and the call goes on to ReadDefectsOnce.
    if (base_.Device() && base_.Device()->HasHwDefect()) return;
    base_.ReadDefectsOnce();
}

void PlBaseOwner::CreatePipeline() {
    base_.CreatePipeline();
}

bool PlBaseOwner::IsUshortPipeline() const {
    return base_.IsUshortPipeline();
}

ExposureRange PlBaseOwner::ExposureRangeOf(uint32_t previewIndex) const {
    // Limits of the given resolution come first; without a table, or with an index at or past the
    // resolution count, the general range applies. The third value is the video time in one case
    // and the default time in the other.
    if (base_.expoLimitTable && previewIndex < base_.resolutionCount) {
        const PlExpoLimit& l = base_.expoLimitTable[previewIndex];
        return {l.minTime, l.maxTime, l.videoTime};
    }
    return {base_.expoMin, base_.expoMax, base_.expoDefault};
}

uint32_t PlBaseOwner::PixelFormatBits(uint8_t pixelFormat) const {
    return vandrel::PixelFormatBits(pixelFormat);
}

void PlBaseOwner::ApplyBlackBalance(const std::array<uint16_t, 3>& offsets) {
    PL_SetBlackBalance(base_, offsets.data());
}

void PlBaseOwner::SavePipelineKeys() {
    // The lock is taken before Live() is asked, so the pipeline pointer is fetched and used under
    // the same hold. Without a live pipeline nothing is written.
    PlLock frames(base_.processing);
    if (const PlPipeline* p = base_.Live()) {
        PlSaveSettings(*p);
        SaveBlackBalance(base_, base_.pixelFormat);
    }
}

void PlBaseOwner::ReinitPipeline() {
    base_.ReinitPipeline();
}

void PlBaseOwner::ApplyModeExpoTime() {
    base_.ApplyModeExpoTime();
}

bool PlBaseOwner::UpsideDown() const {
    return base_.upsideDown != 0;
}

// ---- Stream ----

int32_t PlBaseOwner::GrabFrame(FrameRecord& record, uint32_t width, uint32_t height,
                               const PlRect* transfer, const RunFlag* running) {
    return PlbGrabFrame(base_, record, width, height, transfer, running);
}

void PlBaseOwner::AutoExposure(FrameRecord& record) {
    PL_AutoExposure(base_, record);
}

void PlBaseOwner::InitPipeLineStep2() {
    base_.InitPipeLineStep2();
}

void PlBaseOwner::SendIspRects() {
    base_.SendIspRects();
}

void PlBaseOwner::Fini() {
    PL_Stop(base_.Live());
    base_.StopPipeline();
}

uint32_t PlBaseOwner::RawFourCC() const {
    const char* name = base_.RawFormatName();
    // The first character goes into the lowest byte, the usual FourCC order: "GBRG" gives
    // 0x47524247. The cast to uint8_t stops a negative char from spreading sign bits over the
    // higher bytes. The name must have at least four characters.
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

bool PlBaseOwner::IsRotated90() const {
    return vandrel::IsRotated90(base_);
}

uint32_t PlBaseOwner::OutputBits() const {
    // RGB24, RGB48, RGB32, grey 8, grey 16, RGB64.
    static const uint32_t kBits[] = {24, 48, 32, 8, 16, 64};
    // The format number indexes the table, so 1 gives 48 bits; a number of 6 or more falls back to
    // 24.
    return base_.outputFormat < 6 ? kBits[base_.outputFormat] : 24;
}

uint32_t PlBaseOwner::CurrentExposureTime() const {
    const PlPipeline* p = base_.Live();
    // The live pipeline's own time has priority; base_ supplies its value while no pipeline
    // exists.
    return p ? p->curExpoTime : base_.curExpoTime;
}

bool PlBaseOwner::AutoExposureOn() const {
    const PlPipeline* p = base_.Live();
    return p && p->settings.aeEnable != 0;
}

void PlBaseOwner::GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) const {
    base_.GetTriggerLimits(percent, addMs, third);
}

// ---- Frame delivery ----

namespace {

// The pipeline's one-shot results reach the camera object's hooks.
void TempTintToCamera(int32_t temperature, int32_t tint, void* camera) {
    // The context must have been stored as an ImplCallback pointer, since a void pointer made from
    // a derived class could be off after this cast. InstallResultHook ensures it through its
    // parameter type. The two functions below rely on the same rule.
    static_cast<ImplCallback*>(camera)->OnTempTint(temperature, tint);
}
void GainToCamera(const int32_t* gains, void* camera) {
    static_cast<ImplCallback*>(camera)->OnWBGain(gains);
}
void BlackToCamera(const uint16_t* offsets, void* camera) {
    static_cast<ImplCallback*>(camera)->OnBlackBalance(offsets);
}

}  // namespace

uint8_t PlBaseOwner::BayerOrder() const {
    return base_.bayerOrder;
}

bool PlBaseOwner::ProcessFrame(const FrameProcessCall& call) {
    // The still flag is passed as 1 or 0. True tells the caller that this object can process
    // frames; it is not a result of the processing.
    PlbProcessFrame(base_, call.data, call.pixelFormat, static_cast<uint8_t*>(call.output),
                    call.second, call.regionPair, call.binFactor, call.still ? 1 : 0);
    return true;
}

bool PlBaseOwner::HasLivePipeline() const {
    return base_.Live() != nullptr;
}

bool PlBaseOwner::LiveIsMono() const {
    // With no model set the answer is false, so the camera object treats the pipeline as colour
    // and does raise white-balance requests.
    return base_.model && base_.model->IsMono();
}

void PlBaseOwner::InstallResultHook(Measurement kind, ImplCallback* target) {
    // Each measurement kind has its own slot, so installing one leaves the others alone, while
    // installing the same kind again replaces its target.
    switch (kind) {
        case Measurement::kTempTint:
            base_.tempTintResult = {&TempTintToCamera, target};
            break;
        case Measurement::kWhiteBalanceGain:
            base_.gainResult = {&GainToCamera, target};
            break;
        case Measurement::kBlackBalance:
            base_.blackResult = {&BlackToCamera, target};
            break;
    }
}

void PlBaseOwner::RequestMeasurement(Measurement kind) {
    PlPipeline* live = base_.Live();
    // Without a live pipeline the request is dropped, not kept for a later one.
    if (!live) return;
    // Both white-balance kinds share one flag. Storing 1 again before it is taken does not queue a
    // second measurement.
    if (kind == Measurement::kBlackBalance)
        live->bbRequest.store(1);
    else
        live->wbRequest.store(1);
}

void PlBaseOwner::SetEventHooks(ImplCallback* target, std::function<void(uint32_t)> post) {
    // These functions hold the bare target pointer, so the camera object must outlive their use.
    // The values the pipeline passes along are dropped, as the target's hooks take none.
    base_.onExposure = [target](uint16_t) { target->OnExposure(); };
    base_.onChrome = [target] { target->OnChrome(); };
    base_.ffcHook = [target](int, int, int, int, int) { target->OnFfcDone(); };
    base_.dfcHook = [target](int, int, int, int, int) { target->OnDfcDone(); };
    base_.fpncHook = [target](int, int, int, int, int) { target->OnFpncDone(); };
    base_.onEvent = std::move(post);
}

void PlBaseOwner::CorrectFrameDefects(FrameRecord& record) {
    base_.CorrectFrameDefects(record);
}

void PlBaseOwner::ResetFieldCorrections() {
    ClearFields(base_);
}

// ---- Field corrections, defect table, production record ----

HRESULT PlBaseOwner::CorrectionOnce(FieldKind kind) {
    return OnceField(base_, kind);
}

HRESULT PlBaseOwner::CorrectionStatus(FieldKind kind, uint32_t value) {
    return SetFieldStatus(base_, kind, value);
}

HRESULT PlBaseOwner::CorrectionImport(FieldKind kind, const FilePath& path) {
    // The size is worked out at the time of the call, in the same way as for the export, so both
    // follow the present state of base_.
    return ImportField(base_, kind, path, GetCorrectionSize(base_));
}

HRESULT PlBaseOwner::CorrectionExport(FieldKind kind, const FilePath& path) {
    return ExportField(base_, kind, path, GetCorrectionSize(base_));
}

int32_t PlBaseOwner::CorrectionReport(FieldKind kind) {
    return FieldReport(base_, kind);
}

HRESULT PlBaseOwner::ReloadDefectTable() {
    return base_.ReloadDefectTable();
}

HRESULT PlBaseOwner::ProductionDate(char* out) {
    return base_.GetProductionDate(out);
}

HRESULT PlBaseOwner::IdentityBlock(uint8_t out[32]) {
    // A successful copy of the extra block ends the search; any other result falls through to the
    // production record.
    if (base_.CopyExtraBlock(out) == S_OK) return S_OK;
    // The lock covers both the validity test and the copy, so the record cannot be replaced
    // between them by code that holds this mutex.
    std::lock_guard<std::mutex> lock(base_.defects.mutex);
    if (!base_.defects.recordValid) return E_NOTIMPL;
    std::memcpy(out, base_.defects.record, kProductionRecordBytes);
    return S_OK;
}

HRESULT PlBaseOwner::ReadTemperature(int16_t* tenths) {
    return base_.ReadTemperature(tenths);
}

uint32_t PlBaseOwner::PresetCount() const {
    return static_cast<uint32_t>(base_.presets.size());
}

bool PlBaseOwner::CopyPreset(uint32_t index, uint8_t record[kPresetRecordBytes]) const {
    // An index equal to the list size is already refused, which also covers an empty list; the
    // caller's record is then untouched.
    if (index >= base_.presets.size()) return false;
    std::memcpy(record, base_.presets[index].bytes, kPresetRecordBytes);
    return true;
}

void PlBaseOwner::CopyPresetName(char name[128]) const {
    std::memcpy(name, base_.modelKey, kModelKeyBytes);
    // The last copied byte is overwritten so the name ends even when the key fills its whole
    // field; such a key loses its final character.
    name[kModelKeyBytes - 1] = '\0';
}

HRESULT PlBaseOwner::SavePreset(const char* name, uint8_t highFullwell) {
    return base_.PlbSavePreset(name, highFullwell);
}

HRESULT PlBaseOwner::ApplyPreset(int32_t index) {
    return base_.PlbLoadPreset(index);
}

HRESULT PlBaseOwner::UpdatePreset(uint32_t index, uint8_t highFullwell) {
    return base_.PlbUpdatePreset(index, highFullwell);
}

HRESULT PlBaseOwner::PutPresetTable(const uint8_t* records, uint32_t count) {
    return base_.PlbPutPresetTable(records, count);
}

void PlBaseOwner::InitPixelFormat(uint8_t oldFormat) {
    const uint8_t next = base_.pixelFormat;
    // Nothing is switched when the format is unchanged, out of range or unsupported by the device.
    // The range test guards the table index after it.
    if (next == oldFormat || next >= kPixelFormatCount || !base_.formatSupported[next]) return;
    // The preset left its format in the pipeline object: the format road
    // switches the pipelines from the old one, as a host's change does.
    base_.pixelFormat = oldFormat;
    base_.SetPixelFormat(next, true);
    // Stored again so that the field ends on the preset's format whatever the switch left there.
    // Coming from 0 to 3, it goes 3, 0, then 3 at the end.
    base_.pixelFormat = next;
}

}  // namespace vandrel
