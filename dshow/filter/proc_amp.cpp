/*
 * Serves get, set and range requests for a property by finding its row in a constant table and
 * branching on the row's kind. Colour and plain rows carry the camera's getter and setter as
 * member pointers; the other kinds have branches of their own that convert values or read more
 * camera state. Each entry point looks the row up first, and colour properties are tested for a
 * monochrome camera before their value is touched. Camera errors go back to the caller, except
 * where a branch takes them as a sign that the property is missing.
 */
#include "dshow/filter/proc_amp.h"

namespace vandrel::dshow {
namespace {

// kColour and kPlain run through the same branches; they differ only in that a monochrome camera
// refuses or neutralises the first.
enum class Kind : uint8_t {
    kNone,
    kColour,
    kPlain,
    kColorEnable,
    kWhiteBalance,
    kGain,
    kPowerline
};

// The member pointers are set only in kColour and kPlain rows. The other kinds hold null there, so
// they must not reach a branch that calls through `get` or `put`.
struct PropertyRow {
    Kind kind;
    int32_t min, max, step, def, caps;
    HRESULT (ICam::*get)(int32_t*);
    HRESULT (ICam::*put)(int32_t);
    int32_t monoValue;  // what a monochrome camera reads under a lenient host
};

// Fills the gaps in the table so that a row's index equals its property value, and also stands for
// values outside the table.
constexpr PropertyRow kNoRow{Kind::kNone, 0, 0, 0, 0, 0, nullptr, nullptr, 0};

// By property value; white balance is advertised manual only, since a
// request for automatic balance could not be honoured.
const PropertyRow kRows[] = {
    {Kind::kColour, -128, 128, 1, 0, kFlagsManual, &ICam::get_Brightness, &ICam::put_Brightness, 0},
    {Kind::kPlain, -150, 150, 1, 0, kFlagsManual, &ICam::get_Contrast, &ICam::put_Contrast, 0},
    {Kind::kColour, -180, 180, 1, 0, kFlagsManual, &ICam::get_Hue, &ICam::put_Hue, 0},
    {Kind::kColour, 0, 255, 1, 128, kFlagsManual, &ICam::get_Saturation, &ICam::put_Saturation,
     128},
    kNoRow,
    {Kind::kPlain, 20, 180, 1, 100, kFlagsManual, &ICam::get_Gamma, &ICam::put_Gamma, 0},
    {Kind::kColorEnable, 0, 1, 1, 1, kFlagsManual, nullptr, nullptr, 0},
    {Kind::kWhiteBalance, 1000, 25000, 1, 6503, kFlagsManual, nullptr, nullptr, 0},
    kNoRow,
    {Kind::kGain, 0, 0, 1, 0, kFlagsAuto | kFlagsManual, nullptr, nullptr, 0},
    kNoRow,
    kNoRow,
    kNoRow,
    {Kind::kPowerline, 0, 2, 1, 0, kFlagsManual, nullptr, nullptr, 0},
};

// The same number is the default in the white balance row, so the two must change together.
constexpr int32_t kNeutralTemperature = 6503;
constexpr int32_t kNeutralTint = 1000;

// The table ends at kPowerlineFrequency (13), so this check keeps the index inside its 14 rows. A
// property added after it needs both a row and a new bound.
const PropertyRow& RowOf(int32_t property) {
    if (property < 0 || property > kPowerlineFrequency) return kNoRow;
    return kRows[property];
}

bool TakesColour(Kind kind) {
    return kind == Kind::kColour || kind == Kind::kColorEnable;
}

// A call through the owner's camera interface, which answers E_UNEXPECTED
// without an open camera.
template <typename Call>
HRESULT Through(ICam* camera, Call call) {
    return camera ? call(*camera) : E_UNEXPECTED;
}

// Monochrome only when the camera says so; an error lets the call go on.
bool IsMonochrome(ICam* camera) {
    return Through(camera, [](ICam& c) { return c.get_MonoMode(); }) == S_OK;
}

// Reading the setting is the test for having it. A null camera also gives false, so its callers
// answer kPropertyNotFound rather than E_UNEXPECTED.
bool HasPowerline(ICam* camera) {
    int32_t mode = 0;
    return Through(camera, [&](ICam& c) { return c.get_HZ(&mode); }) == S_OK;
}

void Write(int32_t* out, int32_t value) {
    if (out) *out = value;
}

// ProcAmpGet deals with gain and monochrome cameras before it comes here. `value` may be null: the
// colour and plain getters receive it as it is, while the other branches test it themselves.
HRESULT GetValue(ICam* camera, bool lenient, const PropertyRow& row, int32_t* value) {
    switch (row.kind) {
        case Kind::kColour:
        case Kind::kPlain:
            return Through(camera, [&](ICam& c) { return (c.*row.get)(value); });
        case Kind::kColorEnable: {
            // A request for the flags alone ends here without a camera call.
            if (!value) return S_OK;
            // The camera's setting runs the other way: 0 reads as 1 (enabled), anything else as 0.
            int32_t mono = 0;
            const HRESULT hr = Through(camera, [&](ICam& c) { return c.get_Chrome(&mono); });
            if (hr < 0) return hr;
            *value = mono == 0 ? 1 : 0;
            return S_OK;
        }
        case Kind::kWhiteBalance: {
            if (!value) return S_OK;
            int32_t temperature = kNeutralTemperature, tint = kNeutralTint;
            const HRESULT hr =
                Through(camera, [&](ICam& c) { return c.get_TempTint(&temperature, &tint); });
            // Tested before the general failure check, because E_NOTIMPL is itself negative and
            // would otherwise be returned as it stands.
            if (hr == E_NOTIMPL) {
                if (!lenient) return kPropertyNotFound;
                *value = kNeutralTemperature;
                return S_OK;
            }
            if (hr < 0) return hr;
            *value = temperature;
            return S_OK;
        }
        case Kind::kPowerline: {
            int32_t mode = 0;
            if (Through(camera, [&](ICam& c) { return c.get_HZ(&mode); }) != S_OK)
                return kPropertyNotFound;
            Write(value, PowerlineFromCamera(mode));
            return S_OK;
        }
        default:
            return kPropertyNotFound;
    }
}

// Each output costs a camera call only when it is wanted. The value is written before the flags
// are read, so it stays set if the second call fails.
HRESULT GetGain(ICam* camera, int32_t* value, int32_t* flags) {
    if (value) {
        uint16_t gain = 0;
        const HRESULT hr = Through(camera, [&](ICam& c) { return c.get_ExpoAGain(&gain); });
        if (hr < 0) return hr;
        *value = gain;
    }
    // The gain's mode follows auto exposure: nonzero reports automatic, 0 manual.
    if (flags) {
        int32_t autoExposure = 1;
        const HRESULT hr =
            Through(camera, [&](ICam& c) { return c.get_AutoExpoEnable(&autoExposure); });
        if (hr < 0) return hr;
        *flags = autoExposure ? kFlagsAuto : kFlagsManual;
    }
    return S_OK;
}

}  // namespace

// The two scales are mirror images: 0 becomes 2, 1 stays 1 and 2 becomes 0.
int32_t PowerlineFromCamera(int32_t mode) {
    return 2 - mode;
}

// The same mirror the other way; ProcAmpSet checks that the value is 0 to 2 before converting it.
int32_t PowerlineToCamera(int32_t value) {
    return 2 - value;
}

// Gain branches off early because its flags come from the camera; the others report manual. The
// flags are written last, so a failed read leaves them untouched.
HRESULT ProcAmpGet(ICam* camera, bool lenient, int32_t property, int32_t* value, int32_t* flags) {
    const PropertyRow& row = RowOf(property);
    if (row.kind == Kind::kNone) return kPropertyNotFound;
    if (row.kind == Kind::kGain) return GetGain(camera, value, flags);
    if (TakesColour(row.kind) && IsMonochrome(camera)) {
        if (!lenient) return kPropertyNotFound;
        Write(value, row.monoValue);
    } else {
        const HRESULT hr = GetValue(camera, lenient, row, value);
        if (hr < 0) return hr;
    }
    Write(flags, kFlagsManual);
    return S_OK;
}

HRESULT ProcAmpSet(ICam* camera, bool lenient, int32_t property, int32_t value, int32_t flags) {
    const PropertyRow& row = RowOf(property);
    if (row.kind == Kind::kNone) return kPropertyNotFound;
    // A lenient host is told the set succeeded, though the camera is left as it was.
    if (TakesColour(row.kind) && IsMonochrome(camera)) return lenient ? S_OK : kPropertyNotFound;
    switch (row.kind) {
        case Kind::kColour:
        case Kind::kPlain:
            return Through(camera, [&](ICam& c) { return (c.*row.put)(value); });
        case Kind::kColorEnable:
            return Through(camera, [&](ICam& c) { return c.put_Chrome(value == 0 ? 1 : 0); });
        case Kind::kWhiteBalance: {
            // The camera takes temperature and tint together, so the present tint is read first
            // and written back unchanged. The temperature read is dropped in favour of `value`.
            int32_t temperature = value, tint = kNeutralTint;
            const HRESULT hr =
                Through(camera, [&](ICam& c) { return c.get_TempTint(&temperature, &tint); });
            if (hr == E_NOTIMPL) return lenient ? S_OK : kPropertyNotFound;
            if (hr < 0) return hr;
            // A null camera has already returned E_UNEXPECTED above, so the direct call is reached
            // only with a camera.
            return camera->put_TempTint(value, tint);
        }
        case Kind::kGain:
            return Through(camera, [&](ICam& c) {
                return c.put_ExpoAGain(static_cast<uint16_t>(value & 0xFFFF));
            });
        case Kind::kPowerline:
            if (flags & kFlagsAuto) return kPropertyNotFound;
            // The unsigned cast lets one comparison reject both ends: 3 is too large, and -1
            // becomes 4294967295.
            if (static_cast<uint32_t>(value) > 2) return E_INVALIDARG;
            // Success here also proves the camera is not null, which the direct call below relies
            // on.
            if (!HasPowerline(camera)) return kPropertyNotFound;
            return camera->put_HZ(PowerlineToCamera(value));
        default:
            return kPropertyNotFound;
    }
}

// The outputs are written only after the last check, so a failed request changes none of them.
// Only gain replaces the table's limits with the camera's own.
HRESULT ProcAmpGetRange(ICam* camera, bool lenient, int32_t property, RangeOut range) {
    const PropertyRow& row = RowOf(property);
    if (row.kind == Kind::kNone) return kPropertyNotFound;
    int32_t min = row.min, max = row.max, def = row.def;
    if (TakesColour(row.kind) && !lenient && IsMonochrome(camera)) return kPropertyNotFound;
    // Asks for temperature support without wanting the values. Only E_NOTIMPL hides the property;
    // after other errors, a null camera's included, the table's range is still given.
    if (row.kind == Kind::kWhiteBalance && !lenient &&
        Through(camera, [](ICam& c) { return c.get_TempTint(nullptr, nullptr); }) == E_NOTIMPL)
        return kPropertyNotFound;
    if (row.kind == Kind::kGain) {
        uint16_t low = 0, high = 0, standard = 0;
        const HRESULT hr =
            Through(camera, [&](ICam& c) { return c.get_ExpoAGainRange(&low, &high, &standard); });
        if (hr < 0) return hr;
        min = low;
        max = high;
        def = standard;
    }
    if (row.kind == Kind::kPowerline && !HasPowerline(camera)) return kPropertyNotFound;
    Write(range.min, min);
    Write(range.max, max);
    Write(range.step, row.step);
    Write(range.def, def);
    Write(range.caps, row.caps);
    return S_OK;
}

}  // namespace vandrel::dshow
