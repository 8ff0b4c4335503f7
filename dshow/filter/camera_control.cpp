/*
 * Converts the exposure between the standard interfaces' values and the camera's microseconds. The
 * Exposure functions go through a table of powers of two, and the ExposureRelative ones pass
 * microseconds, capped to a signed 32-bit value when read. Setting writes the time before the auto
 * mode, and the getters and range functions skip null outputs. No state is kept here besides the
 * constant table.
 */
#include "dshow/filter/camera_control.h"

namespace vandrel::dshow {
namespace {

constexpr uint32_t kOneSecondUs = 1000000;

constexpr std::array<uint32_t, 31> MakeTable() {
    std::array<uint32_t, 31> table{};
    // Entry 19 is one second. Entry 13 is 1000000 >> 6 = 15625, entry 0 is 1000000 >> 19 = 1 with
    // the fraction dropped, and entry 30 is 1000000 << 11 = 2048000000, which still fits 32 bits.
    for (int k = 0; k < 31; ++k)
        table[k] = k >= 19 ? kOneSecondUs << (k - 19) : kOneSecondUs >> (19 - k);
    return table;
}

constexpr std::array<uint32_t, 31> kTable = MakeTable();
static_assert(kTable[0] == 1 && kTable[13] == 15625 && kTable[30] == 2048000000u,
              "t(k) = floor(10^6 x 2^(k - 19))");

// Microseconds in the interfaces' signed 32-bit values: longer times read
// as the longest one they can carry.
int32_t Microseconds(uint32_t us) {
    return us > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(us);
}

// The time and the auto flag, each read when asked; `asExponent` gives the
// time as its exponent.
HRESULT GetExposure(ICam* camera, int32_t* value, int32_t* flags, bool asExponent) {
    if (!camera) return E_UNEXPECTED;
    if (value) {
        uint32_t time = 0;
        const HRESULT hr = camera->get_ExpoTime(&time);
        if (hr < 0) return hr;
        *value = asExponent ? ExponentOfMicroseconds(time) : Microseconds(time);
    }
    // If this read fails, `*value` has already been written.
    if (flags) {
        int32_t autoExposure = 1;
        const HRESULT hr = camera->get_AutoExpoEnable(&autoExposure);
        if (hr < 0) return hr;
        *flags = autoExposure ? kFlagsAuto : kFlagsManual;
    }
    return S_OK;
}

// The first failure of the time and the mode, else the mode's result.
HRESULT FirstFailure(HRESULT time, HRESULT mode) {
    // A success code of the time is dropped: S_FALSE for the time and S_OK for the mode give S_OK.
    return time < 0 ? time : mode;
}

void Write(int32_t* out, int32_t value) {
    if (out) *out = value;
}

}  // namespace

const std::array<uint32_t, 31>& ExposureExponentTable() {
    return kTable;
}

int32_t ExponentOfMicroseconds(uint32_t us) {
    // Rounds up to the next table entry: 15625 gives -6, but 16000 passes entry 13 and stops at
    // entry 14 (31250), giving -5. Zero gives -19.
    for (int k = 0; k < 31; ++k)
        if (kTable[k] >= us) return k - 19;
    return kHighestExponent;
}

bool MicrosecondsOfExponent(int32_t exponent, uint32_t* us) {
    // At 12 the time is 4096000000, which still fits 32 unsigned bits; 13 would not. From -20 down
    // the shift leaves 0.
    if (exponent < kLowestSetExponent || exponent > kHighestSetExponent) return false;
    const uint64_t second = kOneSecondUs;
    *us = static_cast<uint32_t>(exponent >= 0 ? second << exponent : second >> -exponent);
    return true;
}

HRESULT ExposureGet(ICam* camera, int32_t* value, int32_t* flags) {
    return GetExposure(camera, value, flags, true);
}

HRESULT ExposureSet(ICam* camera, int32_t value, int32_t flags) {
    uint32_t time = 0;
    // Checked before the camera, so a bad exponent is E_INVALIDARG even when no camera is open.
    if (!MicrosecondsOfExponent(value, &time)) return E_INVALIDARG;
    if (!camera) return E_UNEXPECTED;
    // Kept in a local because the order in which arguments are evaluated is not fixed: the time
    // must be written before the mode. The mode is written even when the time fails.
    const HRESULT timeResult = camera->put_ExpoTime(time);
    return FirstFailure(timeResult, camera->put_AutoExpoEnable((flags & kFlagsAuto) ? 1 : 0));
}

HRESULT ExposureGetRange(ICam* camera, RangeOut range) {
    // Flags and step do not depend on the camera, so they are filled in even when the call then
    // fails.
    Write(range.caps, kFlagsAuto | kFlagsManual);
    Write(range.step, 1);
    if (!camera) return E_UNEXPECTED;
    uint32_t min = 0, max = 0, def = 0;
    const HRESULT hr = camera->get_ExpTimeRange(&min, &max, &def);
    if (hr < 0) return hr;
    // The limits round up as well: a minimum of 100 becomes -13 (122 microseconds), and a maximum
    // of 2000000 becomes 1.
    Write(range.min, ExponentOfMicroseconds(min));
    Write(range.max, ExponentOfMicroseconds(max));
    Write(range.def, ExponentOfMicroseconds(def));
    return S_OK;
}

HRESULT ExposureRelativeGet(ICam* camera, int32_t* value, int32_t* flags) {
    return GetExposure(camera, value, flags, false);
}

HRESULT ExposureRelativeSet(ICam* camera, int32_t value, int32_t flags) {
    if (!camera) return E_UNEXPECTED;
    const bool automatic = flags & kFlagsAuto;
    // Automatic exposure keeps the time unless one is given.
    HRESULT timeResult = S_OK;
    // With the auto flag, a value of 0 changes only the mode, while 20000 writes the time too.
    if (!automatic || value > 0) timeResult = camera->put_ExpoTime(static_cast<uint32_t>(value));
    return FirstFailure(timeResult, camera->put_AutoExpoEnable(automatic ? 1 : 0));
}

HRESULT ExposureRelativeGetRange(ICam* camera, RangeOut range) {
    if (!camera) return E_UNEXPECTED;
    uint32_t min = 0, max = 0, def = 0;
    const HRESULT hr = camera->get_ExpTimeRange(&min, &max, &def);
    // Unlike ExposureGetRange, a failure here leaves all the outputs untouched.
    if (hr < 0) return hr;
    Write(range.min, Microseconds(min));
    Write(range.max, Microseconds(max));
    Write(range.def, Microseconds(def));
    Write(range.step, 1);
    Write(range.caps, kFlagsAuto | kFlagsManual);
    return S_OK;
}

}  // namespace vandrel::dshow
