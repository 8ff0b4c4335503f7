// Options of the software image pipeline: tables and switches of the
// pipeline object and of its live pipeline (the 8-bit one when it exists,
// else the 16-bit one; none: 0x8000FFFF).
#include <algorithm>

#include "api/options/option_rows.h"
#include "base/log.h"
#include "control/auto_exposure.h"
#include "isp/balance/init_wb_gain.h"
#include "isp/colour/color_matrix.h"
#include "isp/demosaic/demosaic_setting.h"
#include "isp/tone/curve_tables.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_tables.h"

namespace vandrel {
namespace {

// Switch options take any non-zero number as on, so 1, 5 and -1 all mean the same. Setters compare
// and store this result, not the raw number.
bool Bool(int32_t value) {
    return value != 0;
}

// The model's sensor delivers no more than 8 bits.
bool EightBitSensor(const PlBase& pl) {
    return pl.Entry().sensorBits <= 8;
}

// Stores `value` in a byte or word of the live pipeline's settings; 1 when
// it is there already.
template <class Field, class Value>
HRESULT StoreLive(OptionCall& call, Field PlState::*field, Value value) {
    // The value is narrowed to the field's type before the comparison, so that a repeated put is
    // recognised in the form it was stored. Callers check the range first; a number too big for
    // the field would be cut without notice.
    return call.OnLive([&](PlPipeline& p) -> HRESULT {
        const auto stored = static_cast<Field>(value);
        if (p.settings.*field == stored) return S_FALSE;
        p.settings.*field = stored;
        return S_OK;
    });
}

// Without a live pipeline the output is left untouched and the call fails, unlike getters such as
// GetRgb, which answer 0 and succeed.
template <class Field>
HRESULT ReadLive(OptionCall& call, Field PlState::*field, int32_t* value) {
    const PlPipeline* p = call.Live();
    if (!p) return E_UNEXPECTED;
    *value = static_cast<int32_t>(p->settings.*field);
    return S_OK;
}

// Whether the rotation `degrees` turns the image by a quarter.
bool QuarterTurn(int32_t degrees) {
    // Only the difference between quarter turns and the rest matters to PutRotate, as 0 and 180
    // keep the image's width and height.
    return degrees == 90 || degrees == 270;
}

// Reads through a small copy of the two methods, so nothing in the pipeline can change. The
// setters below use which = 1 for the video method and 2 for the still method.
HRESULT DemosaicOf(OptionCall& call, int which, int32_t* out) {
    const PlPipeline* p = call.Live();
    if (!p) return E_UNEXPECTED;
    const DemosaicMethods live{p->settings.VideoDemosaic, p->settings.StillDemosaic};
    return GetDemosaic(&live, which, out);
}

// Sets the video and/or still method of the live pipeline (0 to 4).
HRESULT SetDemosaic(OptionCall& call, int32_t value, bool video, bool still) {
    // The range test sits inside the callback, so with no live pipeline the caller gets
    // E_UNEXPECTED even for a bad method. A refused method changes neither field.
    return call.OnLive([&](PlPipeline& p) -> HRESULT {
        const auto method = static_cast<uint8_t>(value);
        if (method > 4) return E_INVALIDARG;
        if (video) p.settings.VideoDemosaic = method;
        if (still) p.settings.StillDemosaic = method;
        return S_OK;
    });
}

// Pseudo colour needs more than one sample per pixel.
HRESULT PseudoColourCheck(const PlPipeline& p) {
    return p.channels == 1 ? E_NOTIMPL : S_OK;
}

// Shared by the start and end colour; the field pointer says which one is written, and the tag
// names it in the log.
HRESULT PutPseudoColour(OptionCall& call, int32_t value, int32_t PlState::*field, const char* tag) {
    const auto colour = static_cast<uint32_t>(value);
    // Colours are 24 bits wide. Seen as unsigned, a negative number is far above the limit and is
    // refused too, which also keeps bit 31 free for the mark below.
    if (colour > 0xFFFFFFu) return E_INVALIDARG;
    return call.OnLive([&](PlPipeline& p) -> HRESULT {
        // Checked before the store, so a single-channel pipeline keeps its old colour when the put
        // is refused.
        const HRESULT check = PseudoColourCheck(p);
        if (check < 0) return check;
        VLOG_DEBUG("%s: 0x%08x", tag, colour);
        // Bit 31 marks a colour that was set.
        p.settings.*field = static_cast<int32_t>(colour | 0x80000000u);
        // Must follow the store, since the update receives only the pipeline and has to find the
        // new colour there.
        UpdatePseudoColor(p);
        return S_OK;
    });
}

HRESULT GetPseudoColour(OptionCall& call, int32_t PlState::*field, int32_t* value) {
    const PlPipeline* p = call.Live();
    if (!p) return E_UNEXPECTED;
    const auto stored = static_cast<uint32_t>(p->settings.*field);
    // A colour that was never put is reported as E_NOTIMPL, not as black. A stored 0x80FF8000
    // reads back as 0xFF8000, while a stored 0x80000000 is a real black and reads back as 0.
    if (!(stored & 0x80000000u)) return E_NOTIMPL;
    *value = static_cast<int32_t>(stored & 0xFFFFFFu);
    return S_OK;
}

HRESULT PutDamp(OptionCall& call, int32_t value, uint16_t PlState::*field, const char* tag,
                const char* plTag) {
    // One unsigned comparison covers both ends: 0 to 1000 pass, and -1 turns into 4294967295 and
    // is refused. The limit also keeps the value inside the 16-bit field.
    if (static_cast<uint32_t>(value) > 1000) return E_INVALIDARG;
    VLOG_DEBUG("%s: %hhu", tag, static_cast<unsigned char>(value));
    VLOG_DEBUG("%s: %hhu", plTag, static_cast<unsigned char>(value));
    return StoreLive(call, field, value);
}

}  // namespace

HRESULT PutLinear(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    // The flags byte is read, changed in one bit and written back, so the other process flags keep
    // their state.
    uint8_t flags = PlbGetProcessFlags(*pl);
    flags = Bool(value) ? (flags | kPlProcessLinear) : (flags & ~kPlProcessLinear);
    return PlbSetProcessFlags(*pl, flags);
}

HRESULT GetLinear(OptionCall& call, int32_t* value) {
    // A missing pipeline object reads as off and still succeeds.
    const PlBase* pl = call.Pl();
    *value = pl && (PlbGetProcessFlags(*pl) & kPlProcessLinear) ? 1 : 0;
    return S_OK;
}

// Tests run from the model to the value to the present state, and only a real change reaches the
// pipeline. The S_FALSE for a repeated value comes before OnLive, so it can be returned even when
// no pipeline is live.
HRESULT PutCurve(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    // A put on a model without curves gives E_INVALIDARG, while GateCurve answers a get on the
    // same model with E_NOTIMPL.
    if (!pl->Entry().curveSupported) return E_INVALIDARG;
    if (static_cast<uint32_t>(value) > 2) return E_INVALIDARG;
    const PlPipeline* live = pl->Live();
    // With no live pipeline the flags are passed as 0 and the first argument says that none is
    // there, so GetCurve never needs a pointer.
    if (GetCurve(live != nullptr, true, live ? live->settings.pipeFlags : 0) == value)
        return S_FALSE;
    return call.OnLive([&](PlPipeline& p) -> HRESULT {
        VLOG_DEBUG("%s: %d", "PL_SetCurve", value);
        // Both curve bits are cleared before one is set, so at most one of them is ever on after a
        // put. Value 0 sets neither, which is how the curve is switched off.
        uint32_t flags = p.settings.pipeFlags & ~(kPlCurve1 | kPlCurve2);
        if (value == 1) flags |= kPlCurve1;
        if (value == 2) flags |= kPlCurve2;
        if (flags == p.settings.pipeFlags) return S_FALSE;
        // The flags go in first because both updates below take only the pipeline and must find
        // the new curve choice in it. Skipping the updates would leave tables built for the old
        // curve.
        p.settings.pipeFlags = flags;
        UpdateCurveTable(p);
        UpdateToneLut(p);
        return S_OK;
    });
}

// Runs before a get only; PutCurve therefore repeats the model test for itself.
HRESULT GateCurve(OptionCall& call) {
    const PlBase* pl = call.Pl();
    return pl && pl->Entry().curveSupported ? S_OK : E_NOTIMPL;
}

HRESULT GetCurveOption(OptionCall& call, int32_t* value) {
    const PlPipeline* live = call.Live();
    *value = GetCurve(live != nullptr, true, live ? live->settings.pipeFlags : 0);
    return S_OK;
}

HRESULT PutRgb(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    const auto format = static_cast<uint32_t>(value);
    // Range first, then what the sensor and model can deliver, then whether now is a good time. A
    // format the camera lacks is thus refused with the same code whether or not it is streaming.
    if (format > 5) return E_INVALIDARG;
    // Together with the next test this leaves, for a colour camera, formats 0, 1, 2 and 5 with a
    // deeper sensor and only 0 and 2 with an 8-bit one. A mono camera with an 8-bit sensor keeps
    // 0, 2 and 3.
    if (EightBitSensor(*pl) && (format == 1 || format == 4 || format == 5)) return E_NOTIMPL;
    if (!call.Has(MF_MONO) && (format == 3 || format == 4)) return E_NOTIMPL;
    // Comes before the comparison, so during streaming even a put of the present format fails with
    // E_UNEXPECTED instead of giving S_FALSE.
    if (call.Streaming()) return E_UNEXPECTED;
    if (pl->outputFormat == format) return S_FALSE;
    pl->outputFormat = format;
    return S_OK;
}

HRESULT GetRgb(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl ? static_cast<int32_t>(pl->outputFormat) : 0;
    return S_OK;
}

// Shared by the get sides of the colour-only options. The put sides do not pass through it and
// test MF_MONO themselves.
HRESULT GateColour(OptionCall& call) {
    return call.Has(MF_MONO) ? E_NOTIMPL : S_OK;
}

// The switch lives in the pipeline object and the matrix it selects is copied into the live
// pipeline, if there is one.
HRESULT PutColorMatrix(OptionCall& call, int32_t value) {
    if (call.Has(MF_MONO)) return E_NOTIMPL;
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    // Both sides are compared as on or off, so putting 5 when the switch is on counts as no
    // change.
    if ((pl->colorMatrixOn != 0) == Bool(value)) return S_FALSE;
    pl->colorMatrixOn = Bool(value) ? 1 : 0;
    // The live pipeline takes the matrix the switch now selects.
    const HRESULT applied = call.OnLive([&](PlPipeline& p) -> HRESULT {
        ColorMatrixChoice choice;
        SetColorMatrix(pl->defaultColorMatrix, pl->colorMatrixOn != 0, choice);
        // All nine entries are copied, together with the flag that says whether the matrix is to
        // be used. Only then is the HSB matrix updated, as it is given nothing but the pipeline.
        std::copy_n(choice.matrix, 9, p.ColorMatrix);
        p.MatrixActive = choice.active ? 1 : 0;
        UpdateHsbMatrix(p);
        return S_OK;
    });
    // E_UNEXPECTED here means that no pipeline is live. The switch is already stored in the
    // pipeline object, so the put has done its work and reports success.
    return applied == E_UNEXPECTED ? S_OK : applied;
}

HRESULT GetColorMatrix(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl && pl->colorMatrixOn ? 1 : 0;
    return S_OK;
}

// Same pattern as PutColorMatrix: store the switch first, then bring a live pipeline into line
// with it.
HRESULT PutWbGain(OptionCall& call, int32_t value) {
    if (call.Has(MF_MONO)) return E_NOTIMPL;
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    if ((pl->useModelWbGain != 0) == Bool(value)) return S_FALSE;
    pl->useModelWbGain = Bool(value) ? 1 : 0;
    const HRESULT applied = call.OnLive([&](PlPipeline& p) -> HRESULT {
        // The starting gains are chosen from the switch just stored. The lookup table has to be
        // updated afterwards, or it would still hold the old gains.
        SetInitWbGain(pl->defaultWbGain, pl->useModelWbGain != 0, p.initWbGain);
        UpdateWbLut(p);
        return S_OK;
    });
    return applied == E_UNEXPECTED ? S_OK : applied;
}

HRESULT GetWbGain(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl && pl->useModelWbGain ? 1 : 0;
    return S_OK;
}

HRESULT PutAutoExpPolicy(OptionCall& call, int32_t value) {
    const PlBase* pl = call.Pl();
    // Without a gain range policy 0 is the only one, so putting it changes nothing and anything
    // else is invalid. A missing pipeline object passes this test and is left to StoreLive.
    if (pl && !pl->Entry().HasGainRange()) return value == 0 ? S_FALSE : E_INVALIDARG;
    if (static_cast<uint32_t>(value) > 3) return E_INVALIDARG;
    VLOG_DEBUG("%s: %hhd", "SetAePolicy", static_cast<signed char>(value));
    VLOG_DEBUG("%s: %hhu", "PL_SetAePolicy", static_cast<unsigned char>(value));
    return StoreLive(call, &PlState::aePolicy, value);
}

HRESULT GetAutoExpPolicy(OptionCall& call, int32_t* value) {
    return ReadLive(call, &PlState::aePolicy, value);
}

HRESULT PutDemosaic(OptionCall& call, int32_t value) {
    if (call.Has(MF_MONO)) return E_NOTIMPL;
    int32_t video = -1, still = -1;
    // S_FALSE needs both methods to match. With video at 2 and still at 3, a put of 2 goes on and
    // sets both to 2. If nothing is live, the reads fail and SetDemosaic reports the error.
    if (DemosaicOf(call, 1, &video) >= 0 && DemosaicOf(call, 2, &still) >= 0 && video == value &&
        still == value)
        return S_FALSE;
    return SetDemosaic(call, value, true, true);
}

HRESULT GetDemosaicOption(OptionCall& call, int32_t* value) {
    const OrvixcamModelInfo* model = call.camera.ModelInfo();
    // One option stands for two methods, so the model decides which is reported: models with still
    // capture ask with 0, the rest with 1 for the video method.
    return DemosaicOf(call, model && model->still ? 0 : 1, value);
}

HRESULT PutDemosaicVideo(OptionCall& call, int32_t value) {
    if (call.Has(MF_MONO)) return E_NOTIMPL;
    int32_t video = -1;
    if (DemosaicOf(call, 1, &video) >= 0 && video == value) return S_FALSE;
    // Only the video method is written; the still method keeps its value.
    return SetDemosaic(call, value, true, false);
}

HRESULT GetDemosaicVideo(OptionCall& call, int32_t* value) {
    return DemosaicOf(call, 1, value);
}

HRESULT PutDemosaicStill(OptionCall& call, int32_t value) {
    if (call.Has(MF_MONO)) return E_NOTIMPL;
    int32_t still = -1;
    if (DemosaicOf(call, 2, &still) >= 0 && still == value) return S_FALSE;
    return SetDemosaic(call, value, false, true);
}

HRESULT GetDemosaicStill(OptionCall& call, int32_t* value) {
    return DemosaicOf(call, 2, value);
}

HRESULT PutMultiThread(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    // Compared before the streaming test, so repeating the present setting is harmless during
    // streaming and gives S_FALSE. Only a real change is refused then.
    if ((pl->multiThread != 0) == Bool(value)) return S_FALSE;
    if (call.Streaming()) return E_UNEXPECTED;
    pl->multiThread = Bool(value) ? 1 : 0;
    return S_OK;
}

HRESULT GetMultiThread(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl ? pl->multiThread : 0;
    return S_OK;
}

HRESULT PutRotate(OptionCall& call, int32_t value) {
    if (value != 0 && value != 90 && value != 180 && value != 270) return E_INVALIDARG;
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    // A quarter turn more or less swaps width and height: the stream's
    // buffers are made anew around the change.
    if (IsRotated90(*pl) != QuarterTurn(value)) {
        // The change runs inside the restart, so no frame meets buffers of the wrong shape. Going
        // from 0 to 90 takes this path; 0 to 180 or 90 to 270 keeps the shape and is set directly
        // below.
        const HRESULT hr = call.camera.RestartInPlace([&] { return PL_SetRotate(*pl, value); });
        return hr < 0 ? hr : S_OK;
    }
    const HRESULT hr = PL_SetRotate(*pl, value);
    // Other success codes, such as S_FALSE for an unchanged angle, are folded into S_OK.
    return hr < 0 ? hr : S_OK;
}

HRESULT GetRotate(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    if (!pl || !pl->Live()) return E_UNEXPECTED;
    *value = GetRotation(*pl);
    return S_OK;
}

// A status code of FFC, DFC and FPNC: 0 off, 1 on, -1 clear, or 0xFF000000
// with 1 to 255 frames for the next one-shot capture.
bool CorrectionStatusValid(int32_t value) {
    // -1 has to be listed by itself: as 0xFFFFFFFF it fails the mask test below. Of the one-shot
    // codes, 0xFF000005 asks for 5 frames and passes, while 0xFF000000 asks for none and is
    // refused.
    if (value == 0 || value == 1 || value == -1) return true;
    const auto code = static_cast<uint32_t>(value);
    const uint32_t frames = code & 0xFFu;
    return (code & 0xFFFFFF00u) == 0xFF000000u && frames >= 1;
}

namespace {

// The correction of a status option's id.
FieldKind CorrectionOf(uint32_t id) {
    if (id == VANDRELCAM_OPTION_DFC) return FieldKind::kDark;
    if (id == VANDRELCAM_OPTION_FPNC) return FieldKind::kPattern;
    // Flat is the fallback because FFC is the only other option whose row uses PutCorrection. A
    // further correction option needs its own line above, or it would act on the flat field.
    return FieldKind::kFlat;
}

}  // namespace

// One put side serves three rows, so the option's own id tells which correction is meant.
HRESULT PutCorrection(OptionCall& call, int32_t value) {
    if (!CorrectionStatusValid(value)) return E_INVALIDARG;
    return call.camera.PutCorrectionStatus(CorrectionOf(call.id), value);
}

HRESULT GetFfc(OptionCall& call, int32_t* value) {
    *value = call.camera.GetCorrectionStatus(FieldKind::kFlat);
    return S_OK;
}

HRESULT GetDfc(OptionCall& call, int32_t* value) {
    *value = call.camera.GetCorrectionStatus(FieldKind::kDark);
    return S_OK;
}

HRESULT GetFpnc(OptionCall& call, int32_t* value) {
    *value = call.camera.GetCorrectionStatus(FieldKind::kPattern);
    return S_OK;
}

HRESULT PutSharpening(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    // The value is passed on packed, with the layout that GetSharpening builds.
    return pl->SetUSM(static_cast<uint32_t>(value));
}

HRESULT GetSharpening(OptionCall& call, int32_t* value) {
    PlBase* pl = call.Pl();
    Cam* device = call.Device();
    // When the camera sharpens in hardware, the settings come from the pipeline object; otherwise
    // they come from the live pipeline, where strength is held inside the pipe flags.
    if (pl && device && device->HasHwSharpening()) {
        *value = static_cast<int32_t>(pl->usmStrength | (uint32_t{pl->usmRadius} << 16) |
                                      (uint32_t{pl->usmThreshold} << 24));
        return S_OK;
    }
    const PlPipeline* p = pl ? pl->Live() : nullptr;
    if (!p) {
        *value = 0;
        return S_OK;
    }
    // Mask and shift take the strength out of the flags. With strength 80, radius 2 and threshold
    // 1 the result is 0x01020050: strength in the low bits, radius from bit 16, threshold from bit
    // 24.
    const uint32_t strength = (p->settings.pipeFlags & kPlUsmMask) >> kPlUsmShift;
    *value = static_cast<int32_t>(strength | (static_cast<uint32_t>(p->usmRadius) << 16) |
                                  (static_cast<uint32_t>(p->usmThreshold) << 24));
    return S_OK;
}

HRESULT PutUpsideDown(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    // Tested before the comparison, so any put during streaming fails, even one that repeats the
    // present setting.
    if (call.Streaming()) return E_UNEXPECTED;
    if ((pl->upsideDown != 0) == Bool(value)) return S_FALSE;
    pl->upsideDown = Bool(value) ? 1 : 0;
    return S_OK;
}

HRESULT GetUpsideDown(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl ? pl->upsideDown : 0;
    return S_OK;
}

HRESULT PutAutoExpThreshold(OptionCall& call, int32_t value) {
    if (value < 2 || value > 15) return E_INVALIDARG;
    VLOG_DEBUG("%s: %d", "SetAeThreshold", value);
    VLOG_DEBUG("%s: %d", "PL_SetAeThreshold", value);
    return StoreLive(call, &PlState::aeThreshold, value);
}

HRESULT GetAutoExpThreshold(OptionCall& call, int32_t* value) {
    return ReadLive(call, &PlState::aeThreshold, value);
}

HRESULT PutByteOrder(OptionCall& call, int32_t value) {
    // A mono camera has no colour order to change, so the put is accepted without effect and
    // without a log line. A get on the same camera is refused by GateColour.
    if (call.Has(MF_MONO)) return S_FALSE;
    VLOG_DEBUG("%s: %s = %d", "putOption", "BYTEORDER", value);
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    if ((pl->colorBgr != 0) == Bool(value)) return S_FALSE;
    // Both the stored order and the live pipeline change while the stream is held for the restart,
    // so frames do not mix the two orders. The live pipeline is looked up inside the callback and
    // may be absent.
    return call.camera.RestartInPlace([&]() -> HRESULT {
        pl->colorBgr = Bool(value) ? 1 : 0;
        VLOG_DEBUG("%s: %d", "SetByteOrder", Bool(value) ? 1 : 0);
        if (PlPipeline* live = pl->Live()) PL_SetByteOrder(live, Bool(value));
        return S_OK;
    });
}

HRESULT GetByteOrder(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl ? pl->colorBgr : 0;
    return S_OK;
}

HRESULT PutDefectPixel(OptionCall& call, int32_t value) {
    VLOG_DEBUG("%s: %d", "SetDefectEanble", value);
    Cam* device = call.Device();
    // Hardware correction is switched only on an open camera that has it. The software flag below
    // is set in either case.
    if (device && device->IsOpen() && device->HasHwDefect()) device->SetHwDefect(Bool(value));
    // The result is dropped on purpose of the return value: the put gives S_OK even when no
    // pipeline is live to take the flag.
    call.OnLive([&](PlPipeline& p) -> HRESULT {
        if (Bool(value))
            p.settings.pipeFlags |= kPlStaticDefect;
        else
            p.settings.pipeFlags &= ~kPlStaticDefect;
        return S_OK;
    });
    return S_OK;
}

HRESULT GetDefectPixel(OptionCall& call, int32_t* value) {
    // With no live pipeline the option reads as on.
    const PlPipeline* p = call.Live();
    *value = !p || (p->settings.pipeFlags & kPlStaticDefect) ? 1 : 0;
    return S_OK;
}

HRESULT PutAutoExposurePercent(OptionCall& call, int32_t value) {
    // The unsigned comparison refuses negative numbers as well, so the value fits the byte it is
    // cast to.
    if (static_cast<uint32_t>(value) > 100) return E_INVALIDARG;
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    return pl->SetAePercent(static_cast<uint8_t>(value));
}

HRESULT GetAutoExposurePercent(OptionCall& call, int32_t* value) {
    return ReadLive(call, &PlState::aePercent, value);
}

// Stable once the automatic exposure's search reported a step in band.
HRESULT GetAutoExpStable(OptionCall& call, int32_t* value) {
    PlBase* pl = call.Pl();
    *value = pl && PL_GetAeStable(*pl) == 1 ? 1 : 0;
    return S_OK;
}

// The automatic exposure's step reads the switch from the pipeline object.
HRESULT PutAutoExpoTrigger(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    if ((pl->autoExpoTrigger != 0) == Bool(value)) return S_FALSE;
    pl->autoExpoTrigger = Bool(value) ? 1 : 0;
    return S_OK;
}

HRESULT GetAutoExpoTrigger(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    *value = pl->autoExpoTrigger;
    return S_OK;
}

HRESULT PutDynamicDefect(OptionCall& call, int32_t value) {
    const auto packed = static_cast<uint32_t>(value);
    const uint32_t t1 = packed >> 16;
    const uint32_t t2 = packed & 0xFFFF;
    // The high half must be 10 to 100 and the low half 0 to 100. For example 0x00320014 unpacks to
    // 50 and 20 and passes, while 0x00050014 fails because 5 is below 10. These limits also make
    // the later casts to bytes lossless.
    if (t1 < 10 || t1 > 100 || t2 > 100) return E_INVALIDARG;
    VLOG_DEBUG("%s: %hu, %hu", "SetDynamicDefect", static_cast<unsigned short>(t1),
               static_cast<unsigned short>(t2));
    return call.OnLive([&](PlPipeline& p) -> HRESULT {
        if (p.settings.dynDefectT1 == t1 && p.settings.dynDefectT2 == t2) return S_FALSE;
        VLOG_DEBUG("%s: %hu, %hu", "PL_SetDynamicDefect", static_cast<unsigned short>(t1),
                   static_cast<unsigned short>(t2));
        p.settings.dynDefectT1 = static_cast<uint8_t>(t1);
        p.settings.dynDefectT2 = static_cast<uint8_t>(t2);
        return S_OK;
    });
}

HRESULT GetDynamicDefect(OptionCall& call, int32_t* value) {
    // Packs the halves the way PutDynamicDefect takes them. The 0 given without a live pipeline
    // cannot be mistaken for a setting, since a put demands at least 10 in the high half.
    const PlPipeline* p = call.Live();
    *value = p ? static_cast<int32_t>((uint32_t{p->settings.dynDefectT1} << 16) |
                                      p->settings.dynDefectT2)
               : 0;
    return S_OK;
}

HRESULT PutExpoTimeDamp(OptionCall& call, int32_t value) {
    return PutDamp(call, value, &PlState::expoTimeDamp, "SetExpoTimeDamp", "PL_SetExpoTimeDamp");
}

HRESULT GetExpoTimeDamp(OptionCall& call, int32_t* value) {
    return ReadLive(call, &PlState::expoTimeDamp, value);
}

HRESULT PutExpoGainDamp(OptionCall& call, int32_t value) {
    return PutDamp(call, value, &PlState::expoGainDamp, "SetExpoGainDamp", "PL_SetExpoGainDamp");
}

HRESULT GetExpoGainDamp(OptionCall& call, int32_t* value) {
    return ReadLive(call, &PlState::expoGainDamp, value);
}

HRESULT PutPseudoStart(OptionCall& call, int32_t value) {
    return PutPseudoColour(call, value, &PlState::pseudoStart, "SetPseudoStart");
}

HRESULT GetPseudoStart(OptionCall& call, int32_t* value) {
    return GetPseudoColour(call, &PlState::pseudoStart, value);
}

HRESULT PutPseudoEnd(OptionCall& call, int32_t value) {
    return PutPseudoColour(call, value, &PlState::pseudoEnd, "SetPseudoEnd");
}

HRESULT GetPseudoEnd(OptionCall& call, int32_t* value) {
    return GetPseudoColour(call, &PlState::pseudoEnd, value);
}

HRESULT PutPseudoEnable(OptionCall& call, int32_t value) {
    const auto index = static_cast<int8_t>(value);
    if (index < -1 || index > 23) return E_INVALIDARG;
    return call.OnLive([&](PlPipeline& p) -> HRESULT {
        // Checked before the index is stored, so a refused put leaves the old index and its
        // colours alone.
        const HRESULT check = PseudoColourCheck(p);
        if (check < 0) return check;
        VLOG_DEBUG("%s: %hhu", "SetPseudoEnable", static_cast<unsigned char>(index));
        // Stored before the update, which is given only the pipeline and has to read the new index
        // from it.
        p.settings.pseudoIndex = index;
        UpdatePseudoColor(p);
        return S_OK;
    });
}

HRESULT GetPseudoEnable(OptionCall& call, int32_t* value) {
    return ReadLive(call, &PlState::pseudoIndex, value);
}

// The policy lives in the live pipeline, whose search reads it at each step.
HRESULT PutOverExpPolicy(OptionCall& call, int32_t value) {
    const auto policy = static_cast<uint32_t>(value);
    VLOG_DEBUG("%s: %u", "SetOverPolicy", policy);
    return call.OnLive([&](PlPipeline& p) -> HRESULT {
        // A repeated policy stops here, so the second log line appears only when the policy really
        // changes.
        if (p.overPolicy == policy) return S_FALSE;
        VLOG_DEBUG("%s: %u", "PL_SetOverPolicy", policy);
        p.overPolicy = policy;
        return S_OK;
    });
}

HRESULT GetOverExpPolicy(OptionCall& call, int32_t* value) {
    const PlPipeline* p = call.Live();
    if (!p) return E_UNEXPECTED;
    *value = static_cast<int32_t>(p->overPolicy);
    return S_OK;
}

}  // namespace vandrel
