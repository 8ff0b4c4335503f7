// PlBase: the camera options on their way from the camera object to the
// device. Each setter checks the capability, then the value, keeps it, saves
// what is saved, and sends it once the stream was started (the cooler group
// whenever the device is open; the HDR values and the bandwidth always).
#include <algorithm>

#include "base/log.h"
#include "isp/tone/level_range_auto.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_setters.h"
#include "settings/camera_settings.h"
#include "settings/pipeline_keys.h"
#include "settings/settings_keys.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// Nine bits hold up to 511, enough for the largest accepted strength of 500. They sit at bits 20
// to 28 of the pipeline flags, so 500 (0x1F4) is stored as 0x1F400000.
constexpr uint32_t kUsmStrengthBits = 0x1FF;
constexpr uint32_t kUsmStrengthShift = 20;
constexpr uint32_t kLowNoiseBit = 0x4000;
constexpr uint32_t kCgLowBit = 0x40;
constexpr uint32_t kCgHighBit = 0x200;

const char* TrueFalse(bool v) {
    return v ? "true" : "false";
}

}  // namespace

// ---- Speed and bandwidth ----

HRESULT PlBase::PlbSetBandwidth(uint8_t percent, bool preciseFlag) {
    // Out-of-range requests are moved to the nearest limit and not refused: 0 becomes 1 and 255
    // becomes 100. The result is kept even without a device, which is then reported as S_FALSE.
    percent = std::clamp<uint8_t>(percent, 1, 100);
    VLOG_DEBUG("%s: %u, precise = %s", "PlbSetBandwidth", percent, TrueFalse(preciseFlag));
    bandwidth = percent;
    if (!device_) return S_FALSE;
    return device_->SetBandwidth(percent, preciseFlag ? 1 : 0);
}

HRESULT PlBase::SetBandwidthLoose(uint32_t percent) {
    VLOG_DEBUG("%s: %u", "SetBandwidthLoose", percent);
    if (percent == bandwidth) {
        VLOG_DEBUG("%s: sfalse, %u", "SetBandwidthLoose", percent);
        return S_FALSE;
    }
    // The cap at 255 comes before the narrowing to a byte. Without it a request of 256 would wrap
    // to 0 and be clamped to 1 percent; with it the request becomes 255 and is clamped to 100.
    const HRESULT hr =
        PlbSetBandwidth(static_cast<uint8_t>(std::min<uint32_t>(percent, 255)), preciseMode != 0);
    if (hr < 0) return hr;
    // The member is saved, not the argument, because PlbSetBandwidth may have clamped the value.
    // S_FALSE is not negative, so the setting is saved without a device too.
    if (HasTreeData()) cfg->putInt<uint8_t>(keys::kBandwidth, bandwidth);
    return hr;
}

// S_FALSE has two meanings here: the value was already set, or it was kept and saved but not sent
// because the stream has not started. SetGlobalReset answers in the same way.
HRESULT PlBase::SetOverclock(uint8_t value) {
    VLOG_DEBUG("%s: %d", "SetOverclock", value);
    if (value == overclock) {
        VLOG_DEBUG("%s: sfalse, %hhu", "SetOverclock", value);
        return S_FALSE;
    }
    overclock = value;
    if (HasTreeData()) cfg->putInt<uint8_t>(keys::kOverclock, value);
    if (!started || !device_) return S_FALSE;
    return device_->SetOverclockInternal(value);
}

HRESULT PlBase::SetGlobalReset(uint8_t value) {
    VLOG_DEBUG("%s: %d", "SetGlobalReset", value);
    if (value == globalReset) {
        VLOG_DEBUG("%s: sfalse, %u", "SetGlobalReset", value);
        return S_FALSE;
    }
    globalReset = value;
    if (HasTreeData()) cfg->putInt<uint32_t>(keys::kGlobalResetMode, value);
    if (!started || !device_) return S_FALSE;
    return device_->SetGlobalResetInternal(value);
}

// ---- Denoise and sharpening ----

HRESULT PlBase::SetDenoise(uint8_t value) {
    VLOG_DEBUG("%s: %hhu", "SetDenoise", value);
    if (value == denoise) return S_FALSE;
    denoise = value;
    if (HasTreeData()) cfg->putInt<uint8_t>(keys::kDenoise, value);
    return PlbSetDenoise(value);
}

// Sends without keeping or saving anything, and without the comparison in SetDenoise, so a value
// equal to the kept one still reaches the device.
HRESULT PlBase::PlbSetDenoise(uint8_t value) {
    VLOG_DEBUG("%s: %hhu", "PlbSetDenoise", value);
    if (!started || !device_) return S_FALSE;
    return device_->SetDenoiseInternal(value);
}

HRESULT PlBase::PlbSetUsm(uint16_t strength, uint8_t radius, uint8_t threshold) {
    VLOG_DEBUG("%s: %hu, %hhu, %hhu", "PlbSetUsm", strength, radius, threshold);
    if (!started || !device_) return S_FALSE;
    return device_->SetSharpening(strength, radius, threshold);
}

// The packed value holds the strength in bits 0 to 15, the radius in bits 16 to 23 and the
// threshold above them. For example, 0x0503012C is strength 300, radius 3, threshold 5. Devices
// with their own sharpening get the three values; for the others they go to the pipeline.
HRESULT PlBase::SetUSM(uint32_t packed) {
    VLOG_DEBUG("%s: %d", "SetUSM", static_cast<int>(packed));
    const uint16_t strength = static_cast<uint16_t>(packed & 0xFFFF);
    uint8_t radius = static_cast<uint8_t>((packed >> 16) & 0xFF);
    const uint8_t threshold = static_cast<uint8_t>(packed >> 24);
    // A radius of 0 stands for the default of 2, so a caller that packs only a strength passes the
    // range check below.
    if (radius == 0) radius = 2;
    const bool bad = strength > 500 || radius < 1 || radius > 10;

    if (device_ && device_->HasHwSharpening()) {
        if (bad) return E_INVALIDARG;
        if (strength == usmStrength && radius == usmRadius && threshold == usmThreshold)
            return S_FALSE;
        usmStrength = strength;
        usmRadius = radius;
        usmThreshold = threshold;
        // The members are already set when the device is called. A failure returns before the
        // settings are saved, whereas S_FALSE from a stream that has not started counts as
        // success, so the values are saved and S_OK is returned.
        const HRESULT hr = PlbSetUsm(strength, radius, threshold);
        if (hr < 0) return hr;
        if (HasTreeData()) {
            cfg->putInt<uint16_t>(keys::kUsmStrength, strength);
            cfg->putInt<uint8_t>(keys::kUsmRadius, radius);
            cfg->putInt<uint8_t>(keys::kUsmThreshold, threshold);
        }
        return S_OK;
    }

    // Software sharpening: the strength travels in the pipeline's flags; the
    // radius and threshold are kept here, so that a re-created pipeline and
    // the next open get them back.
    if (!Live()) return E_UNEXPECTED;
    VLOG_DEBUG("%s: 0x%08x", "PL_SetUSM", packed);
    if (bad) return E_INVALIDARG;
    {
        PlLock frames(processing);
        // The pipeline is looked up again under the lock, since the earlier check was made without
        // it and the pipeline may have gone in between.
        PlPipeline* p = Live();
        if (!p) return E_UNEXPECTED;
        p->usmRadius = radius;
        p->usmThreshold = threshold;
        // The old nine bits are cleared before the new ones are put in; a plain OR would mix both
        // strengths. The other flags in the same word, such as low noise and conversion gain, are
        // left as they are.
        p->settings.pipeFlags = (p->settings.pipeFlags & ~(kUsmStrengthBits << kUsmStrengthShift)) |
                                ((strength & kUsmStrengthBits) << kUsmStrengthShift);
    }
    softUsmRadius = radius;
    softUsmThreshold = threshold;
    if (HasTreeData()) {
        cfg->putInt<uint8_t>(keys::kUsmRadius, radius);
        cfg->putInt<uint8_t>(keys::kUsmThreshold, threshold);
    }
    return S_OK;
}

// ---- Sensor modes ----

HRESULT PlBase::SetReadoutMode(uint8_t mode) {
    // Without a device the mode is refused and not kept, unlike the setters above, which keep
    // their value and return S_FALSE.
    if (!device_ || !device_->HasReadoutMode()) return E_NOTIMPL;
    VLOG_DEBUG("%s: %hhu", "SetReadoutMode", mode);
    readoutMode = mode;
    if (!started) return S_FALSE;
    return device_->SetReadoutModeInternal(mode);
}

HRESULT PlBase::SetLowPower(uint8_t on) {
    if (!device_ || !device_->HasLowPower()) return E_NOTIMPL;
    VLOG_DEBUG("%s: %d", "SetLowPower", on);
    lowPower = on;
    if (!started) return S_FALSE;
    return device_->SetLowPowerInternal(on);
}

HRESULT PlBase::PL_SetLowNoise(uint8_t on) {
    if (!HasFlag(pbflag::kLowNoise)) return E_NOTIMPL;
    {
        // The flag is changed under the processing lock, in a block of its own so that the lock is
        // released before the device call below. Without a live pipeline this step is skipped and
        // the device part still runs.
        PlLock frames(processing);
        if (PlPipeline* p = Live()) {
            VLOG_DEBUG("%s: %d", "PL_SetLowNoise", on);
            if (on)
                p->settings.pipeFlags |= kLowNoiseBit;
            else
                p->settings.pipeFlags &= ~kLowNoiseBit;
        }
    }
    if (!started || !device_) return S_FALSE;
    // The device's low-noise programme; switching it off is the next
    // start's normal programme.
    return on ? device_->ApplyLowNoise() : S_FALSE;
}

// Bit 0 of the mode selects flag 0x40 and bit 1 selects 0x200, so mode 3 sets both and mode 0
// neither. GetCG turns the flags back into the same number. The pipeline's own model must have
// conversion gain too, or its flags stay untouched, but PlbCG is called either way.
HRESULT PlBase::PL_SetCG(uint8_t mode) {
    if (!HasFlag(pbflag::kConversionGain)) return E_NOTIMPL;
    VLOG_DEBUG("%s: %hhu", "PL_SetCG", mode);
    {
        PlLock frames(processing);
        PlPipeline* p = Live();
        if (p && p->model && p->model->Has(plflag::kConversionGain)) {
            uint32_t flags = p->settings.pipeFlags & ~(kCgLowBit | kCgHighBit);
            if (mode & 1) flags |= kCgLowBit;
            if (mode & 2) flags |= kCgHighBit;
            p->settings.pipeFlags = flags;
        }
    }
    return PlbCG(mode);
}

HRESULT PlBase::PlbCG(uint8_t mode) {
    if (!HasFlag(pbflag::kConversionGain)) return E_NOTIMPL;
    VLOG_DEBUG("%s: %hhu", "PlbCG", mode);
    if (!started || !device_) return S_FALSE;
    return device_->SetConversionGain(mode);
}

HRESULT PlBase::SetAntiShutterEffect(uint8_t value) {
    VLOG_DEBUG("%s: %hhu", "SetAntiShutterEffect", value);
    if (value <= 1) {
        PlLock frames(processing);
        if (PlPipeline* p = Live()) p->settings.antiShutterEffect = value;
    }
    return PlbSetAntiShutterEffect(value);
}

HRESULT PlBase::PlbSetAntiShutterEffect(uint8_t value) {
    VLOG_DEBUG("%s: %hhu", "PlbSetAntiShutterEffect", value);
    if (!started || !device_) return S_FALSE;
    return device_->SetAntiShutter(value);
}

HRESULT PlBase::SetAePercent(uint8_t percent) {
    VLOG_DEBUG("%s: %hhu", "SetAePercent", percent);
    if (percent <= 100) {
        PlLock frames(processing);
        if (PlPipeline* p = Live()) p->settings.aePercent = percent;
    }
    // Without a hardware percentage there is nothing to send, so the pipeline's setting is the
    // whole job and the answer is S_OK. With one, S_FALSE tells the caller that the stream has not
    // started.
    if (!device_ || !device_->QueryHwPercent()) return S_OK;
    if (!started) return S_FALSE;
    return device_->SetHwPercent(percent);
}

HRESULT PlBase::SetBinSkipMode(int32_t mode) {
    if (!HasFlag(pbflag::kBinSkip)) return E_NOTIMPL;
    VLOG_DEBUG("%s: %d", "SetBinSkipMode", mode);
    // Only zero against non-zero counts: going from mode 1 to mode 2 is no change and returns
    // S_FALSE. The member is therefore kept as 0 or 1.
    if ((mode != 0) == (binSkipMode != 0)) return S_FALSE;
    binSkipMode = mode != 0 ? 1 : 0;
    // At resolution index 0 the mode is kept but not sent, even while streaming.
    if (!started || resIndex == 0 || !device_) return S_FALSE;
    device_->SetBinSkipInternal(mode);
    return S_OK;
}

// ---- Black level ----

HRESULT PlBase::SetBlackLevel(uint16_t level) {
    if (!HasFlag(pbflag::kBlackLevel)) return E_NOTIMPL;
    if (level > LargestBlackLevel(entry_.flags)) return E_INVALIDARG;
    // The level is kept unshifted and shifted only on its way out, so a later change of depth
    // starts from the full value. With a shift of 4, a level of 160 would be sent as 10, and
    // GetBlackLevel would report 10 as well.
    blackLevel = level;
    if (!started || !device_) return S_FALSE;
    return device_->SetBlackLevelInternal(static_cast<uint16_t>(level >> DepthShift()));
}

HRESULT PlBase::GetBlackLevel(uint32_t* out) const {
    if (!out) return E_POINTER;
    if (!HasFlag(pbflag::kBlackLevel)) return E_NOTIMPL;
    *out = blackLevel >> DepthShift();
    return S_OK;
}

// ---- Cooler group ----

HRESULT PlBase::SetTecTarget(int32_t tenths) {
    if (!HasFlag(pbflag::kCooler) || !HasFlag(pbflag::kCoolerSwitch)) return E_NOTIMPL;
    // The target is in tenths of a degree, so the accepted range runs from -50.0 to 40.0, both
    // limits included.
    if (tenths < -500 || tenths > 400) return E_INVALIDARG;
    tecTarget = tenths;
    if (!DeviceOpen()) return S_FALSE;
    return device_->bSetTecTarget(tenths);
}

HRESULT PlBase::SetFan(uint16_t value) {
    if (!HasFlag(pbflag::kFan)) return E_NOTIMPL;
    if (value > entry_.maxFanSpeed) return E_INVALIDARG;
    fanSpeed = value;
    // SetTec takes tecLock_ itself, so this call must be made without holding it. With 0 it does
    // not come back to SetFan. On a model without a switchable cooler it just returns E_NOTIMPL,
    // which is ignored.
    if (value == 0) SetTec(0);  // no cooling without the fan
    if (!DeviceOpen()) return S_FALSE;
    return device_->bSetFan(value);
}

HRESULT PlBase::SetTec(uint32_t on) {
    if (!HasFlag(pbflag::kCooler) || !HasFlag(pbflag::kCoolerSwitch)) return E_NOTIMPL;
    // One cooler switch at a time: a second caller waits until the first one
    // has made its device call. The fan it may start never switches the
    // cooler back (its speed is not 0), so the lock is not taken twice.
    std::lock_guard<std::mutex> hold(tecLock_);
    tecOn = on;
    // The test for a maximum above 0 matters for the lock as well: SetFan(0) would call SetTec
    // again, which would then wait for a mutex this thread already holds.
    if (on && fanSpeed == 0 && entry_.maxFanSpeed > 0) SetFan(entry_.maxFanSpeed);
    if (!DeviceOpen()) return S_FALSE;
    return device_->bSetTec(static_cast<uint16_t>(on));
}

// Reports the state last asked for, not one read from the device.
uint32_t PlBase::GetTec() const {
    if (!HasFlag(pbflag::kCooler)) return 0;
    if (HasFlag(pbflag::kCoolerSwitch)) return tecOn;
    return 1;  // a cooler without a switch is always on
}

HRESULT PlBase::ReadTemperature(int16_t* tenths) {
    // The lock is taken only on models with a cooler switch, where it keeps the temperature read
    // from overlapping SetTec's device call. It is held until the return. If the device is not
    // open, the caller's variable is left unwritten.
    std::unique_lock<std::mutex> hold(tecLock_, std::defer_lock);
    if (HasFlag(pbflag::kCooler) && HasFlag(pbflag::kCoolerSwitch)) hold.lock();
    if (!DeviceOpen()) return S_FALSE;
    return device_->bGetTemperature(tenths);
}

HRESULT PlBase::SetHeat(uint16_t level) {
    if (!HasFlag(pbflag::kHeater)) return E_NOTIMPL;
    if (level > entry_.maxHeat) return E_INVALIDARG;
    heat = level;
    if (!DeviceOpen()) return S_FALSE;
    return device_->bSetHeat(level);
}

HRESULT PlBase::SetLightSource(uint16_t level) {
    if (!HasFlag(pbflag::kLightSource)) return E_NOTIMPL;
    if (level > entry_.maxLightSource) return E_INVALIDARG;
    lightSource = level;
    if (!DeviceOpen()) return S_FALSE;
    return device_->SetLightSourceInternal(level);
}

// ---- HDR ----

HRESULT PlBase::SetHdrThreshold(uint32_t value) {
    VLOG_DEBUG("%s: %d", "SetHdrThreshold", static_cast<int>(value));
    // The limit also makes the narrowing to 16 bits below lossless. PlbSetHdrThreshold does no
    // check of its own, so its direct callers must keep to the range.
    if (value > 4094) return E_INVALIDARG;
    return PlbSetHdrThreshold(static_cast<uint16_t>(value));
}

HRESULT PlBase::PlbSetHdrThreshold(uint16_t value) {
    VLOG_DEBUG("%s: %hu", "PlbSetHdrThreshold", value);
    hdrThreshold = value;
    if (HasTreeData()) cfg->putInt<uint16_t>(keys::kHdrThreshold, value);
    if (!device_) return S_FALSE;
    return device_->SetHdrThresholdInternal(value);
}

HRESULT PlBase::SetHdrKb(uint32_t packed) {
    if (!device_ || !device_->HasHdr()) return E_NOTIMPL;
    VLOG_DEBUG("%s: %d", "SetHdrKb", static_cast<int>(packed));
    // The factor is in the upper half and the second value in the lower: 0x00640010 gives 100 and
    // 16. Only the upper half is range-checked.
    const uint16_t k = static_cast<uint16_t>(packed >> 16);
    if (k < 1 || k > 25500) return E_INVALIDARG;
    return PlbSetHdrKb(k, static_cast<uint16_t>(packed & 0xFFFF));
}

HRESULT PlBase::PlbSetHdrKb(uint16_t k, uint16_t b) {
    VLOG_DEBUG("%s: %hu, %hu", "PlbSetHdrKb", k, b);
    hdrK = k;
    hdrB = b;
    if (HasTreeData()) {
        cfg->putInt<uint16_t>(keys::kHdrK, k);
        cfg->putInt<uint16_t>(keys::kHdrB, b);
    }
    if (!device_) return S_FALSE;
    return device_->SetHdrKbInternal(k, b);
}

// ---- Conversion gain and low noise, read back ----

uint8_t PlBase::GetCG() const {
    const PlPipeline* p = Live();
    // Before a pipeline exists the model's default is reported. Once there is one, its flags
    // decide, and a pipeline model without conversion gain reads as 0.
    if (!p) return entry_.defConversionGain;
    if (!p->model || !p->model->Has(plflag::kConversionGain)) return 0;
    const uint32_t f = p->settings.pipeFlags;
    return static_cast<uint8_t>(((f & kCgHighBit) ? 2 : 0) + ((f & kCgLowBit) ? 1 : 0));
}

uint8_t PlBase::GetLowNoise() const {
    const PlPipeline* p = Live();
    if (!p) return entry_.defLowNoise;
    return (p->settings.pipeFlags & kLowNoiseBit) ? 1 : 0;
}

// ---- Level range ----

HRESULT PlBase::CalcLevelRangeAuto() {
    PlLock frames(processing);
    PlPipeline* p = Live();
    if (!p) return E_UNEXPECTED;
    PlHistogram h;
    {
        // The histogram is copied under its own mutex, which is released before the range is
        // worked out, so whoever fills the histogram is not held up by the calculation. The
        // processing lock is taken first and stays held throughout.
        std::lock_guard<std::mutex> hold(p->histoMutex);
        h = p->histogram;
    }
    const float* const arrays[4] = {h.luma, h.red, h.green, h.blue};
    uint8_t levels[8];
    LevelRangeFromPair(vandrel::CalcLevelRangeAuto(arrays), levels);
    // The first four entries are the low limits and the last four the high ones.
    PL_SetLevelRange(p, levels, levels + 4);
    return S_OK;
}

HRESULT PlBase::SetLevelRange(const uint8_t low[4], const uint8_t high[4]) {
    PlLock frames(processing);
    PlPipeline* p = Live();
    if (!p) return E_UNEXPECTED;
    PL_SetLevelRange(p, low, high);
    return S_OK;
}

// Without the hardware flag only modes 0 (given limits) and 1 (automatic, once) exist, and the
// rectangle is ignored. With it, 0 and -2 take limits from the caller, 1 and 2 leave them to the
// device, and -1 is passed on without being kept as the current mode.
HRESULT PlBase::SetLevelRangeV2(int16_t mode, const int32_t* rect, const uint16_t* low,
                                const uint16_t* high) {
    uint8_t low8[4] = {}, high8[4] = {};
    // Reads both arrays, so each use must come after the null check on low and high.
    auto narrow = [&] {
        for (int i = 0; i < 4; ++i) {
            low8[i] = static_cast<uint8_t>(low[i]);
            high8[i] = static_cast<uint8_t>(high[i]);
        }
    };
    if (!HasFlag(pbflag::kHardwareLevelRange)) {
        if (mode == 0) {
            if (!low || !high) return E_POINTER;
            narrow();
            return SetLevelRange(low8, high8);
        }
        if (mode == 1) {
            CalcLevelRangeAuto();
            return S_OK;
        }
        return E_INVALIDARG;
    }

    DeviceRect window;
    const DeviceRect* windowPtr = nullptr;
    if (rect) {
        const PlResolution frame = CurrentFrame();
        // The rectangle is given as left, top, right, bottom edges, and the last two may equal the
        // frame size: in a 1920 x 1080 frame, a right edge of 1920 passes and 1921 is refused. A
        // null rectangle skips this block, and the device gets a null window.
        if (rect[0] < 0 || rect[1] < 0 || rect[2] > frame.width || rect[3] > frame.height)
            return E_INVALIDARG;
        std::copy(rect, rect + 4, levelRangeRect);
        window = DeviceRect{rect[0], rect[1], rect[2], rect[3]};
        windowPtr = &window;
    }

    switch (mode) {
        case 0:
        case -2: {
            if (!low || !high) return E_POINTER;
            levelRangeMode = mode;
            narrow();
            SetLevelRange(low8, high8);
            // The mode is saved unsigned, so -2 is stored as 65534.
            if (HasTreeData())
                SaveLevelRangeSetting(*cfg, static_cast<uint16_t>(mode), low8, high8);
            VLOG_DEBUG("%s: %hu, low = (%hu, %hu, %hu, %hu), high = (%hu, %hu, %hu, %hu)",
                       "SetLevelRangeV2", static_cast<uint16_t>(mode), low[0], low[1], low[2],
                       low[3], high[0], high[1], high[2], high[3]);
            if (!started || !device_) return S_FALSE;
            if (mode == 0) return device_->bWriteLevelRange(0, windowPtr, low, high);
            // The camera's own range stays neutral; the software applies it.
            static const uint16_t kLow[4] = {0, 0, 0, 0};
            static const uint16_t kHigh[4] = {255, 255, 255, 255};
            return device_->bWriteLevelRange(0, windowPtr, kLow, kHigh);
        }
        case 1:
        case 2: {
            levelRangeMode = mode;
            VLOG_DEBUG("%s: %hu", "SetLevelRangeV2", static_cast<uint16_t>(mode));
            if (started && device_) {
                // A device failure returns here, before the auxiliary value is reset or mode 2 is
                // saved, though levelRangeMode has already changed. If the stream has not started
                // the call is skipped and the rest still happens.
                const HRESULT hr = device_->bWriteLevelRange(mode, windowPtr, nullptr, nullptr);
                if (hr < 0) return hr;
            }
            if (mode == 1) levelRangeAux = 0;
            if (mode == 2 && HasTreeData()) cfg->putInt<uint16_t>(keys::kLevelRange, 2);
            return S_OK;
        }
        case -1:
            if (!started || !device_) return S_FALSE;
            return device_->bWriteLevelRange(-1, windowPtr, nullptr, nullptr);
        default:
            return E_INVALIDARG;
    }
}

// ---- Linear tables and defects ----

HRESULT PlBase::SetLinearLut(const uint8_t* table8, const uint16_t* table16) {
    // Only the pointers are kept, so the tables must outlive their use by the pipeline.
    linearLut8 = table8;
    linearLut16 = table16;
    PlLock frames(processing);
    if (pipeline8 && table8)
        pipeline8->linearLut8 = table8;
    else if (pipeline16 && table16)
        pipeline16->linearLut16 = table16;
    return S_OK;
}

void PlBase::ReloadDefectsForRes() {
    if (resIndex != 0) ReloadDefects();
}

// ---- Rectangles of the camera's image processor ----

namespace {

// The right and lower edges lie one past the last pixel, as the whole-frame window of 0, 0, width,
// height shows.
struct Window {
    int32_t x0, y0, x1, y1;
};

// The rectangle relative to the window, its vertical offset counted from the
// window's lower edge; false when it does not lie inside.
bool ToSensor(const Window& w, const int32_t r[4], uint16_t out[4]) {
    // The result is horizontal offset, width, vertical offset, height. In a window of 0, 0, 1920,
    // 1080 the rectangle 100, 200, 300, 500 becomes 100, 200, 580, 300. Checking the bounds first
    // keeps the offsets from going negative before they are cast to unsigned.
    if (r[0] < w.x0 || r[2] > w.x1 || r[1] < w.y0 || r[3] > w.y1) return false;
    out[0] = static_cast<uint16_t>(r[0] - w.x0);
    out[1] = static_cast<uint16_t>(r[2] - r[0]);
    out[2] = static_cast<uint16_t>(w.y1 - r[3]);
    out[3] = static_cast<uint16_t>(r[3] - r[1]);
    return true;
}

}  // namespace

static Window SensorWindow(const Cam& device, const PlResolution& frame, bool upsideDown) {
    const DeviceRect& r = device.RegionRect();
    Window w = r.IsZero() ? Window{0, 0, frame.width, frame.height}
                          : Window{r.left, r.top, r.right, r.bottom};
    // Mirrors the window vertically, swapping the edges so that y0 stays the smaller: in a frame
    // 1080 high, 100 to 400 becomes 680 to 980.
    if (upsideDown) w = {w.x0, frame.height - w.y1, w.x1, frame.height - w.y0};
    return w;
}

HRESULT PlBase::SendAeRect() {
    if (!device_) return S_FALSE;
    // The exposure rectangle goes out while the camera's image processor is active, or on a
    // started stream of a model that takes the rectangle regardless. The white-balance rectangle
    // has only the first way.
    if (!(ispActive || (started && HasFlag(pbflag::kAeRectToCamera)))) return S_FALSE;
    const PlPipeline* p = Live();
    if (!p) return S_FALSE;
    uint16_t v[4];
    // A rectangle that reaches outside the sensor window is not cut to fit; nothing is sent and
    // the result is S_FALSE.
    if (!ToSensor(SensorWindow(*device_, CurrentFrame(), upsideDown), p->aeRect, v)) return S_FALSE;
    return device_->IspSetAERect(v[0], v[1], v[2], v[3]);
}

HRESULT PlBase::SendAwbRect() {
    if (!device_ || !ispActive) return S_FALSE;
    const PlPipeline* p = Live();
    if (!p) return S_FALSE;
    uint16_t v[4];
    if (!ToSensor(SensorWindow(*device_, CurrentFrame(), upsideDown), p->awbRect, v))
        return S_FALSE;
    return device_->IspSetAWBRect(v[0], v[1], v[2], v[3]);
}

HRESULT PlBase::SendIspRects() {
    if (!HasFlag(pbflag::kHardwareIsp))
        return HasFlag(pbflag::kAeRectToCamera) ? SendAeRect() : S_FALSE;
    HRESULT hr = SendAeRect();
    // Monochrome models have no white balance to measure, so they get the exposure rectangle
    // alone.
    if (!entry_.IsMono()) hr = SendAwbRect();
    return hr;
}

}  // namespace vandrel
