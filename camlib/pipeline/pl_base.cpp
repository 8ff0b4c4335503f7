// PlBase: construction, destruction, the device view and the two start-up
// steps of a stream.
#include "pipeline/pl_base.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_switch.h"
#include "pipeline/pl_tables.h"
#include "pipeline/pl_workers.h"
#include "settings/camera_settings.h"
#include "settings/pipeline_keys.h"
#include "settings/settings_keys.h"
#include "usb/cam.h"

namespace vandrel {

// The model entry is copied into entry_ first, so the monochrome flag is added to this object's
// own copy, and the flag tests further down see it. No device is attached yet, so the constructor
// only fills fields and sends nothing.
PlBase::PlBase(const PlBaseModel& entryModel, Implcfg* settings, uint8_t order,
               uint32_t resolutions, uint32_t frameBytes)
    : entry_(entryModel) {
    // Order code 4 is a sensor without a colour filter: the pipeline treats
    // the camera as monochrome, so no Bayer routine ever sees the code.
    if (order == kOrderMono) entry_.flags |= pbflag::kMono;
    // Presets first: a bad blob leaves the list empty and construction goes on.
    presetCfg = settings;
    // Without settings, rgbGain is false. The key has to be built before LoadPresets, which takes
    // it as an argument.
    const bool rgbGain = settings && !settings->temptint;
    BuildModelKey(settings ? settings->modelName : nullptr, rgbGain, modelKey);
    if (settings && settings->hasTree()) LoadPresets(*settings, modelKey, presets);

    // model points at the member copy, not at the caller's entry. settings is kept as a plain
    // pointer that later steps read, so it must stay alive for them.
    model = &entry_;
    cfg = settings;
    cam = &view_;
    bayerOrder = order;
    resolutionCount = resolutions;
    maxFrameBytes = frameBytes;
    VLOG_DEBUG("%s", "PlBase");

    std::copy(entry_.wbGain, entry_.wbGain + 3, defaultWbGain);
    std::copy(entry_.colorMatrix, entry_.colorMatrix + 9, defaultColorMatrix);
    resIndex = entry_.defaultResolution;
    lowPower = entry_.defaultLowPower;
    fanSpeed = entry_.defaultFanSpeed;
    speed = entry_.defaultSpeed;
    denoise = entry_.defaultDenoise;
    usmStrength = entry_.defaultUsm;
    tecTarget = entry_.defaultTecTarget;
    hdrK = entry_.defaultHdrK;
    hdrB = entry_.defaultHdrB;
    hdrThreshold = entry_.defaultHdrThreshold;
    tecOn = HasFlag(pbflag::kCoolerSwitch) ? 1 : 0;
    binSkipMode = HasFlag(pbflag::kBinSkip) ? 1 : 0;
    preciseMode = HasFlag(pbflag::kPreciseMode) ? 1 : 0;
    // Without a settings tree the software sharpening keeps its member defaults, radius 2 and
    // threshold 0.
    if (HasTreeData()) {
        softUsmRadius = cfg->getInt<uint8_t>(keys::kUsmRadius, softUsmRadius, 1, 10);
        softUsmThreshold = cfg->getInt<uint8_t>(keys::kUsmThreshold, softUsmThreshold, 0, 255);
    }

    ConstructFormats();
}

// A format whose flag is 0 counts as unsupported whatever the model's flags say. The count is
// rebuilt from zero, so it equals the number of ones in the table. The default format is picked
// last, once the table is filled.
void PlBase::ConstructFormats() {
    formatCount = 0;
    for (uint8_t i = 0; i < kPixelFormatCount; ++i) {
        const uint64_t flag = PixelFormatFlag(i);
        formatSupported[i] = flag && HasFlag(flag) ? 1 : 0;
        formatCount = static_cast<uint8_t>(formatCount + formatSupported[i]);
    }
    pixelFormat = GetDefaultPixelFormat();
}

// Both pipelines are given up here, in the body, while this class's members still exist. The
// derived part is already gone, so a virtual call made now reaches PlBase's own version.
PlBase::~PlBase() {
    VLOG_DEBUG("%s", "~PlBase");
    PL_Delete(std::move(pipeline8));
    PL_Delete(std::move(pipeline16));
}

// The pointer is borrowed: the destructor does not delete the device. Until it is set, the device
// view answers with false, 0 or an empty rectangle.
void PlBase::SetDevice(Cam* device) {
    device_ = device;
}

bool PlBase::DeviceOpen() const {
    return device_ && device_->IsOpen();
}

// Number of low bits a sensor value has above 8, needed only when the pixel format is 8-bit. A
// 12-bit sensor gives 4 with an 8-bit format and 0 with a deeper one.
uint8_t PlBase::DepthShift() const {
    if (entry_.sensorBits > 8 && PixelFormatBits(pixelFormat) <= 8)
        return static_cast<uint8_t>(entry_.sensorBits - 8);
    return 0;
}

// CreatePipeline calls this while it already holds the same lock, so that lock has to allow nested
// locking by one thread.
void PlBase::ReapplyOwnerValues() {
    PlLock frames(processing);
    if (PlPipeline* p = Live()) {
        p->usmRadius = softUsmRadius;
        p->usmThreshold = softUsmThreshold;
    }
}

// ---- Device view ----

namespace {
PlRect ToPlRect(const DeviceRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}
}  // namespace

bool PlBase::DeviceView::TriggerMode() const {
    return owner_.device_ && owner_.device_->TriggerMode() != 0;
}
PlRect PlBase::DeviceView::RegionRect() const {
    return owner_.device_ ? ToPlRect(owner_.device_->RegionRect()) : PlRect{};
}
PlRect PlBase::DeviceView::SensorRect() const {
    return owner_.device_ ? ToPlRect(owner_.device_->TransferRect()) : PlRect{};
}
// Reading the request also clears it, so one pending region is reported as true once. The caller
// that gets true has to act on it.
bool PlBase::DeviceView::TakeSensorRectPending() {
    if (!owner_.device_ || !owner_.device_->PendingRegion()) return false;
    owner_.device_->SetPendingRegion(false);
    return true;
}
HRESULT PlBase::DeviceView::bWriteRoi(const PlRect& r) {
    if (!owner_.device_) return E_NOTIMPL;
    const HRESULT hr = owner_.device_->bWriteRoi(DeviceRect{r.left, r.top, r.right, r.bottom});
    // The pending window is written on a stream thread, where no caller sees
    // the result: the host learns of the failure as a stream error.
    if (hr < 0 && owner_.onEvent) owner_.onEvent(VANDRELCAM_EVENT_ERROR);
    return hr;
}
uint8_t PlBase::DeviceView::QuerySoftwareTone() {
    // Device answer A is 0 when tone and curve stay in software.
    return owner_.device_ && owner_.device_->QueryDeviceA() == 0 ? 1 : 0;
}
uint8_t PlBase::DeviceView::QueryDeviceAe() {
    return owner_.device_ && owner_.device_->QueryHwPercent() ? 1 : 0;
}
uint8_t PlBase::DeviceView::QueryAntiShutter() {
    return owner_.device_ && owner_.device_->HasAntiShutter() ? 1 : 0;
}

// ---- Exposure limits ----

PlExposureLimits PlBase::ExposureLimits() const {
    // With a table, the range is the one InitPipeLineStep1 copied for its resolution. Otherwise
    // the values of the driver's factory apply.
    if (expoLimitTable) return {modeTimeMin, modeTimeMax, videoModeTime};
    return {expoMin, expoMax, expoDefault};
}

// ---- Start-up steps ----

HRESULT PlBase::InitPipeLineStep1(uint8_t res) {
    VLOG_DEBUG("%s: res = %hhu", "InitPipeLineStep1", res);
    // Set before the work below, because device writes such as SendHardwarePercent are skipped
    // while it is 0. StopPipeline clears it.
    started = 1;
    resIndex = res;
    // res indexes the table directly, so the caller must pass a resolution the table covers. The
    // limits are copied before GetModeExpoTime reads them through ExposureLimits.
    if (expoLimitTable) {
        modeTimeMin = expoLimitTable[res].minTime;
        modeTimeMax = expoLimitTable[res].maxTime;
        videoModeTime = expoLimitTable[res].videoTime;
    }
    // The first open made none when it kept the constructed values: the
    // stream gets its pipeline here.
    if (!Live())
        CreatePipeline();
    else
        ReinitPipeline();

    // Either trigger flag is enough. The video time is set only outside trigger mode, and a
    // missing device counts as outside it. If GetModeExpoTime finds no time, the pipeline keeps
    // its own.
    const bool triggerRow = HasFlag(pbflag::kTriggerSoft | pbflag::kTriggerExt);
    if (triggerRow && !(device_ && device_->TriggerMode())) {
        uint32_t time = 0;
        if (GetModeExpoTime(false, time)) PL_SetExpoTime(Live(), time);
    }
    if (HasFlag(pbflag::kHardwareIsp)) SetupIsp();

    if (PlPipeline* p = Live()) {
        if (device_ && device_->HasAntiShutter())
            PlbSetAntiShutterEffect(p->settings.antiShutterEffect);
        if (device_ && device_->HasHwDefect())
            device_->SetHwDefect((p->settings.pipeFlags & 0x1000) ? 1 : 0);
    }
    return S_OK;
}

void PlBase::CreatePipeline() {
    // Held over both calls, so code that takes this lock cannot meet the new pipeline before its
    // sharpening values are in place.
    PlLock frames(processing);
    PlbNew(*this, nullptr);
    ReapplyOwnerValues();
}

void PlBase::ReinitPipeline() {
    // The sharpening values are put back only when PlbInit returns true.
    if (PlbInit(*this, pixelFormat, false)) ReapplyOwnerValues();
}

// The pipeline objects stay alive. With precise at 0, the next InitPipeLineStep2 in precise mode
// lets FixPrecise choose 90 percent of the limit, unless a value is set in between.
void PlBase::StopPipeline() {
    started = 0;
    if (HasFlag(pbflag::kHardwareIsp)) ispActive = 0;
    if (HasFlag(pbflag::kBandwidthSpeed)) precise = 0;
}

void PlBase::SendHardwarePercent() {
    const PlPipeline* p = Live();
    const uint8_t percent = p ? p->settings.aePercent : 0;
    VLOG_DEBUG("%s: %hhu", "PlbSetHwPercent", percent);
    // Without a pipeline, or with a percentage above 100, nothing is sent and lastSend_ keeps its
    // earlier result.
    if (p && percent <= 100 && device_ && device_->QueryHwPercent() && started)
        lastSend_ = device_->SetHwPercent(percent);
}

void PlBase::SendPendingAndHdr() {
    if (!device_) return;
    // The word is not cleared here, and 0 means there is none to send.
    if (pendingDeviceWord) lastSend_ = SendDeviceWord(pendingDeviceWord);
    if (device_->HasHdr()) {
        if (hdrK != entry_.defaultHdrK && hdrB != entry_.defaultHdrB)
            PlbSetHdrKb(static_cast<uint16_t>(hdrK), static_cast<uint16_t>(hdrB));
        if (hdrThreshold != entry_.defaultHdrThreshold)
            PlbSetHdrThreshold(static_cast<uint16_t>(hdrThreshold));
    }
    // Sent whatever its value, 0 included, unlike the HDR threshold, which goes out only when it
    // differs from the model's default.
    if (device_->HasGlobalReset()) lastSend_ = device_->SetGlobalResetInternal(globalReset);
}

void PlBase::LoadNeutralIsp() {
    if (!device_ || !cfg) return;
    // The switch and ispActive are tested again before each of the four writes, so a change
    // between them stops the remaining ones.
    if (!cfg->getSwitch() && ispActive) {
        const int32_t gains[3] = {256, 256, 256};
        device_->IspSetWB(gains);
    }
    if (!cfg->getSwitch() && ispActive) {
        const uint16_t offsets[3] = {0, 0, 0};
        device_->IspSetBB(offsets);
    }
    if (!cfg->getSwitch() && ispActive) {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        device_->IspSetMatrix(identity);
    }
    if (!cfg->getSwitch() && ispActive) {
        // An identity table with one entry per sensor value: 12 bits give 4096 entries, 0 to 4095.
        // The size is capped at 16 bits, where the last entry, 65535, still fits its type.
        std::vector<uint16_t> table(size_t{1} << std::min<uint8_t>(entry_.sensorBits, 16));
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i);
        device_->IspSetGamma(table.data(), entry_.sensorBits);
    }
}

// A failed write does not stop the next one. Each result overwrites lastSend_, so afterwards it
// holds the result of SendIspRects alone. The defect table is read before ReloadDefects prepares
// the current resolution's list from it.
void PlBase::ResendDeviceState() {
    lastSend_ = CallExpoProcBoth();
    if (DeviceFlag()) ReadDefectsOnce();
    ReloadDefects();
    lastSend_ = SetBlackLevel(blackLevel);
    lastSend_ = SetTecTarget(tecTarget);
    lastSend_ = SetFan(fanSpeed);
    lastSend_ = SetTec(tecOn);
    lastSend_ = SetHeat(heat);
    lastSend_ = SetLightSource(lightSource);
    lastSend_ = PL_SetCG(GetCG());
    lastSend_ = SendIspRects();
}

void PlBase::ApplyStoredLevelRange() {
    if (!HasFlag(pbflag::kHardwareLevelRange) || !HasTreeData()) return;
    const LevelRangeSetting stored = LoadLevelRange(*cfg);
    // An identity range would change nothing, so levelRangeMode is left alone and nothing is sent.
    if (stored.IsIdentity()) return;
    uint16_t low[4], high[4];
    for (int i = 0; i < 4; ++i) {
        low[i] = stored.low[i];
        high[i] = stored.high[i];
    }
    levelRangeMode = static_cast<int16_t>(stored.mode);
    lastSend_ = SetLevelRangeV2(levelRangeMode, nullptr, low, high);
}

// A limit absent from the settings keeps its present value, and both are then sent together. cfg
// is used without a test, so call this only when HasTreeData() is true.
HRESULT PlBase::ApplyStoredAeMaximum() {
    const AeMaximum stored = LoadAeMaximum(*cfg, entry_.HasGainRange());
    if (stored.time) aeMaxTime = *stored.time;
    if (stored.gain) aeMaxGain = *stored.gain;
    return SetMaxAutoExpoTimeGain(aeMaxTime, aeMaxGain);
}

HRESULT PlBase::InitPipeLineStep2() {
    VLOG_DEBUG("%s", "InitPipeLineStep2");
    // Cleared so that a result from an earlier run is not returned when nothing is sent.
    lastSend_ = S_OK;
    ReapplyOwnerValues();
    // Has to come before LoadNeutralIsp, which sends nothing while ispActive is 0.
    if (HasFlag(pbflag::kHardwareIsp)) ispActive = 1;

    if (HasFlag(pbflag::kPreciseMode)) {
        if (preciseMode) {
            lastSend_ = PlbSetBandwidth(bandwidth, false);
            lastSend_ = SetPrecise(FixPrecise(precise));
        } else {
            // Adding 1 to both sides gives the lowest speed a share above zero and the top speed
            // exactly 100: speed 1 of maximum 3 gives 2 * 100 / 4 = 50. The cap at 255 keeps the
            // value within its 8-bit parameter.
            const uint32_t percent = (uint32_t{speed} + 1) * 100 / (uint32_t{entry_.maxSpeed} + 1);
            lastSend_ =
                PlbSetBandwidth(static_cast<uint8_t>(std::min<uint32_t>(percent, 255)), false);
            lastSend_ = SetPrecise(GetFrameRateLimit());
        }
    }
    // A strength of 0 is not sent, here and for sharpening below.
    if (device_ && device_->HasDenoise() && denoise) lastSend_ = PlbSetDenoise(denoise);
    if (device_ && device_->HasHwSharpening() && usmStrength)
        lastSend_ = PlbSetUsm(usmStrength, usmRadius, usmThreshold);

    if (PlPipeline* p = Live()) {
        VLOG_DEBUG("%s", "PL_Start");
        PL_Start(*this, p);
        SetAutoExpoEnable(p->settings.aeEnable);
    }
    SendHardwarePercent();
    SendPendingAndHdr();

    if (HasFlag(pbflag::kHardwareIsp)) {
        LoadNeutralIsp();
        // The tone table belongs to the live pipeline, so it is changed under the frame lock.
        PlLock frames(processing);
        if (PlPipeline* p = Live()) UpdateToneLut(*p);
    }
    ResendDeviceState();
    ApplyStoredLevelRange();
    // With a settings tree the caller gets the result of the exposure limits, otherwise that of
    // the last write. Earlier failures do not show in either.
    if (HasTreeData()) return ApplyStoredAeMaximum();
    return lastSend_;
}

// ---- Mode exposure times ----

bool PlBase::GetModeExpoTime(bool trigger, uint32_t& time) const {
    // The current mode's range: the driver's per-resolution record, else
    // the model's exposure range.
    const PlExposureLimits limits = ExposureLimits();
    // Without a tree only the god setting yields a time. In the false case `time` is left
    // untouched.
    if (!HasTreeData()) {
        if (cfg && cfg->god) {
            time = trigger ? 5000000 : limits.defaultTime;
            return true;
        }
        return false;
    }
    const ExposureRange range{limits.min, limits.max, limits.defaultTime};
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    return vandrel::GetModeExpoTime(*cfg, trigger, range, time);
}

HRESULT PlBase::ApplyModeExpoTime() {
    if (!HasTreeData()) return S_FALSE;
    const bool trigger = device_ && device_->TriggerMode();
    return SetExpoTime(trigger ? triggerExpoTime : videoExpoTime);
}

// ---- Frame rate ----

uint32_t PlBase::GetFrameRateLimit() {
    if (!device_) return 0;
    const uint32_t max = device_->GetPreciseFrameRateMax();
    const uint32_t min = std::max<uint32_t>(device_->GetPreciseFrameRateMin(), 1);
    // The result is above the minimum whenever a device is present: a maximum of 5 with a minimum
    // of 8 gives 9. So 0 can only mean that there is no device, which FixPrecise relies on.
    return max > min ? max : min + 1;
}

uint32_t PlBase::FixPrecise(uint32_t value) {
    const uint32_t max = GetFrameRateLimit();
    const uint32_t min = device_ ? std::max<uint32_t>(device_->GetPreciseFrameRateMin(), 1) : 1;
    VLOG_DEBUG("%s: %u, min = %u, max = %u", "FixPrecise", value, min, max);
    if (max == 0) return 0;
    // 0 asks for the default, 90 percent of the limit: 60 gives 54. The product is formed in 64
    // bits so that a large limit cannot overflow.
    if (value == 0) value = static_cast<uint32_t>(uint64_t{max} * 90 / 100);
    // std::clamp needs its lower bound not to exceed the upper one, which the inner std::max
    // ensures.
    value = std::clamp(value, min, std::max(min, max));
    VLOG_DEBUG("%s: %u", "FixPrecise", value);
    return value;
}

// ---- Speed and light frequency ----

HRESULT PlBase::SetSpeed(uint16_t level, bool force) {
    VLOG_DEBUG("%s: %hu, bForce = %d", "SetSpeed", level, force ? 1 : 0);
    if (level == speed && !force) {
        VLOG_DEBUG("%s: sfalse", "SetSpeed");
        return S_FALSE;
    }
    // Stored before the test for a running device, so a level chosen while stopped is kept
    // although the call returns S_FALSE.
    speed = level;
    if (HasFlag(pbflag::kBandwidthSpeed)) {
        const uint32_t percent = (uint32_t{level} + 1) * 100 / (uint32_t{entry_.maxSpeed} + 1);
        SetBandwidthLoose(percent);
        SetPrecise(GetFrameRateLimit());
    } else {
        if (!started || !device_) return S_FALSE;
        VLOG_DEBUG("%s: SetSpeedInternal, %hu", "SetSpeed", level);
        const HRESULT hr = device_->SetSpeedInternal(level);
        if (hr < 0) return hr;
    }
    // The exposure time is applied again by force after a speed change, even if its value is the
    // same.
    CallExpoProcTime();
    return S_OK;
}

HRESULT PlBase::SetLightFrequency(uint8_t mode) {
    return PL_SetLightFrquency(mode);
}

void PlBase::SendBitDepth(uint8_t high) {
    if (device_) device_->SetBitDepthInternal(high);
}

HRESULT PlBase::CopyExtraBlock(uint8_t out[32]) const {
    // `out` is left untouched when no valid block is held.
    if (!extraBlockValid) return E_NOTIMPL;
    std::memcpy(out, extraBlock, sizeof extraBlock);
    return S_OK;
}

}  // namespace vandrel
