// Colour settings of the camera object: hue, saturation and brightness (one
// triple in the pipeline), contrast and gamma (one pair), the monochrome view
// of a colour sensor, the colour matrix, the initial white-balance gains, the
// colour temperature and tint, the RGB white-balance gains and the black
// balance. Colour operations refuse a monochrome model before anything else.
#include <algorithm>
#include <mutex>

#include "api/camera/base_impl.h"
#include "api/settings_ops/pipeline_reach.h"
#include "base/log.h"
#include "control/black_balance_limits.h"
#include "isp/balance/init_wb_gain.h"
#include "isp/balance/white_balance_arith.h"
#include "isp/colour/color_matrix.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_tables.h"
#include "settings/settings_keys.h"

namespace vandrel {
namespace {

// The values index the hsb arrays below, whose order is the one handed to PL_SetHSB. Renumbering
// them would exchange the settings.
enum class Hsb { kHue = 0, kSaturation = 1, kBrightness = 2 };

struct Range {
    int32_t low, high;
    // Both ends belong to the range: hue accepts 180 and refuses 181.
    bool Holds(int32_t v) const { return v >= low && v <= high; }
};

constexpr Range kHueRange{-180, 180};
constexpr Range kSaturationRange{0, 255};
constexpr Range kBrightnessRange{-128, 128};
constexpr Range kContrastRange{-150, 150};
constexpr Range kGammaRange{20, 180};
constexpr Range kTemperatureRange{1000, 25000};
constexpr Range kTintRange{100, 2500};
// Together with the bias below, the limit keeps a gain set by the user between 1 and 255 in the
// pipeline: -127 gives 1, 0 gives 128 and 127 gives 255.
constexpr int32_t kWbGainLimit = 127;
constexpr int32_t kWbGainBias = 128;  // the pipeline keeps gain + 128

// Replaces one member of the hue/saturation/brightness triple and applies all
// three, so the other two stay as they are.
HRESULT PutHsbMember(const BaseImpl& camera, Hsb member, int32_t value, Range range,
                     const char* tag) {
    if (camera.HasModelFlag(MF_MONO)) return E_NOTIMPL;
    VLOG_DEBUG("%s: %d", tag, value);
    // Tested before the pipeline is reached, so a value out of range gets E_INVALIDARG whether or
    // not a pipeline exists.
    if (!range.Holds(value)) return E_INVALIDARG;
    return ChangeLive(camera, [&](PlBase&, PlPipeline& p) {
        // The triple is read inside the callback, from the pipeline about to be changed, because a
        // copy taken earlier could write back outdated neighbours. With 10, 128, 0 in place,
        // setting saturation to 200 applies 10, 200, 0.
        int32_t hsb[3] = {p.settings.hue, p.settings.saturation, p.settings.brightness};
        hsb[static_cast<int>(member)] = value;
        return PL_SetHSB(&p, hsb);
    });
}

HRESULT GetHsbMember(const BaseImpl& camera, Hsb member, int32_t* value) {
    if (camera.HasModelFlag(MF_MONO)) return E_NOTIMPL;
    if (!value) return E_POINTER;
    return ReadLive(camera, [&](const PlPipeline& p) {
        const int32_t hsb[3] = {p.settings.hue, p.settings.saturation, p.settings.brightness};
        *value = hsb[static_cast<int>(member)];
        return S_OK;
    });
}

// Contrast (first) or gamma (second) of the pair, the other kept.
HRESULT PutToneMember(const BaseImpl& camera, bool gamma, int32_t value, Range range,
                      const char* tag) {
    // There is no MF_MONO test on this path: contrast and gamma are not colour settings, so
    // monochrome models may change them as well.
    VLOG_DEBUG("%s: %d", tag, value);
    if (!range.Holds(value)) return E_INVALIDARG;
    return ChangeLive(camera, [&](PlBase&, PlPipeline& p) {
        return gamma ? PL_SetContrastGamma(&p, p.settings.contrast, value)
                     : PL_SetContrastGamma(&p, value, p.settings.gamma);
    });
}

HRESULT GetToneMember(const BaseImpl& camera, bool gamma, int32_t* value) {
    return ReadLiveValue(camera, value, [&](const PlPipeline& p) {
        return gamma ? p.settings.gamma : p.settings.contrast;
    });
}

// White balance as temperature/tint is the open parameter "wb"'s default.
bool TempTintMode(const BaseImpl& camera) {
    // A camera without settings counts as being in temperature/tint mode. The two white-balance
    // interfaces exclude each other: put_TempTint and get_TempTint need this to be true, the gain
    // pair needs it to be false, and the wrong pair answers E_NOTIMPL.
    return !camera.Settings() || camera.Settings()->temptint;
}

}  // namespace

// The public setters and getters from here to get_Gamma only pick the member, its range and the
// log tag; the checks and the pipeline access sit in the four helpers above.
HRESULT BaseImpl::put_Hue(int32_t hue) {
    return PutHsbMember(*this, Hsb::kHue, hue, kHueRange, "SetHue");
}
HRESULT BaseImpl::get_Hue(int32_t* hue) {
    return GetHsbMember(*this, Hsb::kHue, hue);
}
HRESULT BaseImpl::put_Saturation(int32_t saturation) {
    return PutHsbMember(*this, Hsb::kSaturation, saturation, kSaturationRange, "SetSaturation");
}
HRESULT BaseImpl::get_Saturation(int32_t* saturation) {
    return GetHsbMember(*this, Hsb::kSaturation, saturation);
}
HRESULT BaseImpl::put_Brightness(int32_t brightness) {
    return PutHsbMember(*this, Hsb::kBrightness, brightness, kBrightnessRange, "SetBrightness");
}
HRESULT BaseImpl::get_Brightness(int32_t* brightness) {
    return GetHsbMember(*this, Hsb::kBrightness, brightness);
}
HRESULT BaseImpl::put_Contrast(int32_t contrast) {
    return PutToneMember(*this, false, contrast, kContrastRange, "SetContrast");
}
HRESULT BaseImpl::get_Contrast(int32_t* contrast) {
    return GetToneMember(*this, false, contrast);
}
HRESULT BaseImpl::put_Gamma(int32_t gamma) {
    return PutToneMember(*this, true, gamma, kGammaRange, "SetGamma");
}
HRESULT BaseImpl::get_Gamma(int32_t* gamma) {
    return GetToneMember(*this, true, gamma);
}

HRESULT BaseImpl::put_Chrome(int32_t mono) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    VLOG_DEBUG("%s: %d", "SetMonochrome", mono);
    // Stays null if ChangeLive returns without running the lambda, so a change that never reached
    // the pipeline is not announced. Once the lambda runs, the announcement follows even if the
    // setting already had that value.
    PlBase* notify = nullptr;
    const HRESULT hr = ChangeLive(*this, [&](PlBase& pl, PlPipeline& p) {
        VLOG_DEBUG("%s: %d", "PL_SetMono", mono);
        if (!p.IsMonoModel()) p.settings.monochrome = mono != 0 ? 1 : 0;
        notify = &pl;
        return S_OK;
    });
    // Event 3 and the chrome callback run after the frame lock is released:
    // the host may call back into the camera from its callback.
    if (notify && notify->onChrome) notify->onChrome();
    return hr;
}

HRESULT BaseImpl::get_Chrome(int32_t* mono) {
    if (!mono) return E_POINTER;
    // Answered from the model flag alone, so it needs no pipeline. S_FALSE marks the 1 as a fixed
    // property of the camera rather than a setting.
    if (HasModelFlag(MF_MONO)) {
        *mono = 1;
        return S_FALSE;
    }
    return ReadLive(*this, [&](const PlPipeline& p) {
        *mono = p.settings.monochrome != 0 ? 1 : 0;
        return S_OK;
    });
}

HRESULT BaseImpl::get_MonoMode() {
    // The answer is the return code: S_OK for a monochrome model, S_FALSE for a colour one. Both
    // are success codes, so a test for failure cannot tell them apart.
    return HasModelFlag(MF_MONO) ? S_OK : S_FALSE;
}

HRESULT BaseImpl::put_ChromeCallback(PVANDRELCAM_CHROME_CALLBACK callback, void* context) {
    // Function and context are replaced under one lock, so code that reads them under the same
    // mutex cannot pair a new function with an old context.
    std::lock_guard<std::mutex> lock(resultCallbackMutex_);
    chromeCallback_ = callback;
    chromeContext_ = context;
    return S_OK;
}

HRESULT BaseImpl::put_ColorMatrix(const double matrix[9]) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // Null means going back to the model's own matrix, which then passes through the same check
    // and the same storage.
    const double* chosen = matrix ? matrix : pl->Entry().colorMatrix;
    // A matrix the pipeline could not use (a coefficient not finite, a row
    // summing to 0) is refused rather than stored for the next pipeline.
    ColorMatrixChoice check;
    // The result in check is dropped and only the return code counts. The check comes before the
    // store so that a refused matrix leaves the previous default in place.
    if (SetColorMatrix(chosen, true, check) < 0) return E_INVALIDARG;
    {
        // The block releases the frame lock before ChangeLive, which runs its callback under that
        // lock itself. The default is stored first, so it remains for a later pipeline even if the
        // live change fails.
        PlLock frames(pl->processing);
        if (!frames.locked()) return E_FAIL;
        std::copy_n(chosen, 9, pl->defaultColorMatrix);
    }
    return ChangeLive(*this, [&](PlBase& owner, PlPipeline& p) {
        ColorMatrixChoice choice;
        // Starts from the stored default and the colorMatrixOn switch, so a new matrix is
        // remembered while the switch is off, and MatrixActive follows the resulting choice.
        SetColorMatrix(owner.defaultColorMatrix, owner.colorMatrixOn != 0, choice);
        std::copy_n(choice.matrix, 9, p.ColorMatrix);
        p.MatrixActive = choice.active ? 1 : 0;
        UpdateHsbMatrix(p);
        return S_OK;
    });
}

HRESULT BaseImpl::put_InitWBGain(const uint16_t gains[3]) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    if (!gains) return E_POINTER;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    {
        // Same two steps as in put_ColorMatrix: the default is stored under the frame lock, the
        // lock is released, and the live pipeline then derives its gains from that default.
        PlLock frames(pl->processing);
        if (!frames.locked()) return E_FAIL;
        std::copy_n(gains, 3, pl->defaultWbGain);
    }
    return ChangeLive(*this, [&](PlBase& owner, PlPipeline& p) {
        // The white-balance table is rebuilt only when SetInitWbGain returns true.
        if (SetInitWbGain(owner.defaultWbGain, owner.useModelWbGain != 0, p.initWbGain))
            UpdateWbLut(p);
        return S_OK;
    });
}

HRESULT BaseImpl::put_TempTint(int32_t temperature, int32_t tint) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    VLOG_DEBUG("%s: %d, %d", "SetTempTint", temperature, tint);
    if (!TempTintMode(*this)) return E_NOTIMPL;
    if (!kTemperatureRange.Holds(temperature) || !kTintRange.Holds(tint)) return E_INVALIDARG;
    const HRESULT hr = ChangeLive(*this, [&](PlBase&, PlPipeline& p) -> HRESULT {
        VLOG_DEBUG("%s: %d, %d", "PL_SetWhiteBalanceTempTint", temperature, tint);
        if (p.IsMonoModel()) return E_NOTIMPL;
        // Both values must match to skip the work; a new tint at the same temperature still
        // recomputes the gains.
        if (p.settings.wbTemp == temperature && p.settings.wbTint == tint) return S_FALSE;
        p.settings.wbTemp = temperature;
        p.settings.wbTint = tint;
        // The gains are written into p.wbGain before UpdateWbLut, which receives only the pipeline
        // and so has to find them there.
        TempTint2Gain(temperature, tint, p.wbGain);
        UpdateWbLut(p);
        return S_OK;
    });
    // S_FALSE leaves here along with the errors, so the settings store is written only after a
    // pair was really applied.
    if (hr != S_OK) return hr;
    if (Implcfg* store = SettingsStoreOf(*this)) {
        store->putInt<int32_t>(keys::kWhiteBalanceTemp, temperature);
        store->putInt<int32_t>(keys::kWhiteBalanceTint, tint);
    }
    return S_OK;
}

HRESULT BaseImpl::get_TempTint(int32_t* temperature, int32_t* tint) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    // One null pointer is allowed, for a caller that wants just the other value; only two nulls
    // are an error.
    if (!temperature && !tint) return E_POINTER;
    if (!TempTintMode(*this)) return E_NOTIMPL;
    return ReadLive(*this, [&](const PlPipeline& p) {
        if (temperature) *temperature = p.settings.wbTemp;
        if (tint) *tint = p.settings.wbTint;
        return S_OK;
    });
}

HRESULT BaseImpl::put_WhiteBalanceGain(const int32_t gains[3]) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    if (!gains) return E_POINTER;
    if (TempTintMode(*this)) return E_NOTIMPL;
    int32_t clamped[3];
    // Out-of-range gains are limited rather than refused, unlike the other settings here: 300
    // becomes 127 and is kept as 255, -500 becomes -127 and is kept as 1. The limited values are
    // also the ones saved.
    for (int c = 0; c < 3; ++c) clamped[c] = std::clamp(gains[c], -kWbGainLimit, kWbGainLimit);
    // Kept apart from hr because a monochrome pipeline also returns S_OK without taking the gains,
    // and hr alone could not show whether there is something to save.
    bool changed = false;
    const HRESULT hr = ChangeLive(*this, [&](PlBase&, PlPipeline& p) {
        VLOG_DEBUG("%s: %d, %d, %d", "PL_SetWhiteBalanceGain", gains[0], gains[1], gains[2]);
        if (p.IsMonoModel()) return S_OK;
        for (int c = 0; c < 3; ++c) p.wbGain[c] = clamped[c] + kWbGainBias;
        UpdateWbLut(p);
        changed = true;
        return S_OK;
    });
    if (changed) {
        if (Implcfg* store = SettingsStoreOf(*this)) {
            store->putInt<int32_t>(keys::kWbGainR, clamped[0]);
            store->putInt<int32_t>(keys::kWbGainG, clamped[1]);
            store->putInt<int32_t>(keys::kWbGainB, clamped[2]);
        }
    }
    return hr;
}

HRESULT BaseImpl::get_WhiteBalanceGain(int32_t gains[3]) {
    if (HasModelFlag(MF_MONO) || TempTintMode(*this)) return E_NOTIMPL;
    if (!gains) return E_POINTER;
    return ReadLive(*this, [&](const PlPipeline& p) {
        if (p.IsMonoModel()) return S_OK;
        // Takes the bias off again, so a stored 255 reads back as 127 and a stored 128 as 0.
        for (int c = 0; c < 3; ++c) gains[c] = p.wbGain[c] - kWbGainBias;
        return S_OK;
    });
}

HRESULT BaseImpl::put_BlackBalance(const uint16_t offsets[3]) {
    if (!offsets) return E_POINTER;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // Only the null pointer and the absent pipeline object are handled here; the result of
    // PutBlackBalance goes to the caller unchanged.
    return PutBlackBalance(*pl, offsets);
}

HRESULT BaseImpl::get_BlackBalance(uint16_t offsets[3]) {
    if (!offsets) return E_POINTER;
    return ReadLive(*this, [&](const PlPipeline& p) {
        std::copy_n(p.settings.blackOffset, 3, offsets);
        return S_OK;
    });
}

}  // namespace vandrel
