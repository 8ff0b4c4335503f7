// Tone and orientation settings of the camera object: the negative image,
// mirroring, the level range (software and, on cameras that have one, the
// camera's), the host's curve and linear tables, the process switches and
// vignetting.
#include <algorithm>
#include <cmath>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/settings_ops/pipeline_reach.h"
#include "base/log.h"
#include "isp/output/mirror.h"
#include "pipeline/pl_setters.h"

namespace vandrel {
namespace {

// Every device of this library aligns the camera's level-range window to 4.
constexpr int64_t kLevelRangeAlignment = 4;
// The integer vignetting amount is in degrees, scaled by 0.6; the integer
// mid-point in 1/400.
constexpr double kAmountPerUnit = 3.14159265358979323846 / 180.0 * 0.6;
// Example: an integer mid-point of 200 is 0.5.
constexpr double kMidPointPerUnit = 0.0025;
// Absorbs the rounding of the way there and back, so 10 reads back as 10.
constexpr double kReadBackTolerance = 1e-9;

int32_t Truncated(double units) {
    return static_cast<int32_t>(
        std::trunc(units + (units < 0 ? -kReadBackTolerance : kReadBackTolerance)));
}

// Sets or clears `bit` of the mirror byte: 1 when it is so already.
HRESULT PutMirrorBit(const BaseImpl& camera, uint8_t bit, int32_t on) {
    // The old byte is read and the new one written under one frame lock. The two mirror directions
    // share this byte, so a change of one made at the same time as the other is not lost.
    return ChangeLive(camera, [&](PlBase&, PlPipeline& p) {
        const uint8_t old = p.settings.mirrorDirection;
        const uint8_t mirror =
            on ? static_cast<uint8_t>(old | bit) : static_cast<uint8_t>(old & ~bit);
        if (mirror == old) return S_FALSE;
        p.settings.mirrorDirection = mirror;
        return S_OK;
    });
}

HRESULT GetMirrorBit(const BaseImpl& camera, uint8_t bit, int32_t* on) {
    return ReadLiveValue(
        camera, on, [&](const PlPipeline& p) { return (p.settings.mirrorDirection & bit) != 0; });
}

// A host table of `entries` values as the library's own copy (empty for null).
template <class T>
std::vector<T> CopyOf(const T* table, size_t entries) {
    // The host's table must hold at least this many entries; its length cannot be checked here.
    return table ? std::vector<T>(table, table + entries) : std::vector<T>();
}

// An empty vector may return a pointer that is not null from data(), so emptiness is turned into
// null explicitly. The pipelines are then given null where there is no table.
template <class T>
const T* DataOf(const std::vector<T>& copy) {
    return copy.empty() ? nullptr : copy.data();
}

// Exactly one of the two tables given, on a model deeper than 8 bits.
bool OneTableMissing(const PlBase& pl, const void* table8, const void* table16) {
    // Both tables null is allowed and stands for no table at all. On an 8-bit model either one may
    // be missing.
    return pl.Entry().sensorBits > 8 && ((table8 == nullptr) != (table16 == nullptr));
}

// Copies the host's pair of tables into `slot8` and `slot16` and runs
// `install`, which points the pipelines at them, under the frame lock. The
// copies are made before the lock, so a frame waits only for the exchange;
// the old copies go when no frame reads them any more.
template <class Install>
HRESULT InstallCopies(PlBase& pl, const uint8_t* table8, const uint16_t* table16,
                      std::vector<uint8_t>& slot8, std::vector<uint16_t>& slot16,
                      Install&& install) {
    // Refused before anything is copied, so the tables in use stay as they are.
    if (OneTableMissing(pl, table8, table16)) return E_POINTER;
    // One entry for each value of 8 and of 16 bits. The second table therefore needs all 65536
    // entries, even on a sensor of 12 bits.
    std::vector<uint8_t> copy8 = CopyOf(table8, 256);
    std::vector<uint16_t> copy16 = CopyOf(table16, 65536);
    PlLock frames(pl.processing);
    // A failed lock leaves both slots untouched; the new copies are simply freed on return.
    if (!frames.locked()) return E_FAIL;
    // After the swap the locals own the old tables. They were declared before the lock, so they
    // are destroyed after it is released, by which time install has moved the pipelines on. The
    // old buffers therefore stay valid while install runs, which put_Linear relies on when it
    // compares addresses.
    slot8.swap(copy8);
    slot16.swap(copy16);
    return install();
}

}  // namespace

HRESULT BaseImpl::put_Negative(int32_t on) {
    VLOG_DEBUG("%s: %d", "SetNegative", on);
    // The flag shares its word with other pipeline flags, so a single bit is set or cleared under
    // the frame lock and the rest keep their values.
    return ChangeLive(*this, [&](PlBase&, PlPipeline& p) {
        VLOG_DEBUG("%s: %d", "PL_SetNegative", on);
        if (on)
            p.settings.pipeFlags |= kPlNegative;
        else
            p.settings.pipeFlags &= ~uint32_t{kPlNegative};
        return S_OK;
    });
}

HRESULT BaseImpl::get_Negative(int32_t* on) {
    return ReadLiveValue(
        *this, on, [](const PlPipeline& p) { return (p.settings.pipeFlags & kPlNegative) != 0; });
}

HRESULT BaseImpl::put_HFlip(int32_t on) {
    return PutMirrorBit(*this, kMirrorLeftRight, on);
}
HRESULT BaseImpl::get_HFlip(int32_t* on) {
    return GetMirrorBit(*this, kMirrorLeftRight, on);
}
HRESULT BaseImpl::put_VFlip(int32_t on) {
    return PutMirrorBit(*this, kMirrorRows, on);
}
HRESULT BaseImpl::get_VFlip(int32_t* on) {
    return GetMirrorBit(*this, kMirrorRows, on);
}

HRESULT BaseImpl::put_LevelRange(const uint16_t low[4], const uint16_t high[4]) {
    if (!low || !high) return E_POINTER;
    VLOG_DEBUG("%s: low = %hu, %hu, %hu, %hu; high = %hu, %hu, %hu, %hu", "put_LevelRange", low[0],
               low[1], low[2], low[3], high[0], high[1], high[2], high[3]);
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    uint8_t low8[4], high8[4];
    for (int i = 0; i < 4; ++i) {
        // The host interface carries 16 bits per level while the pipeline keeps 8; levels from 0
        // to 255 pass unchanged.
        low8[i] = static_cast<uint8_t>(low[i]);
        high8[i] = static_cast<uint8_t>(high[i]);
    }
    return pl->SetLevelRange(low8, high8);
}

HRESULT BaseImpl::get_LevelRange(uint16_t low[4], uint16_t high[4]) {
    if (!low || !high) return E_POINTER;
    return ReadLive(*this, [&](const PlPipeline& p) {
        // The settings hold eight levels in a row: the four low ones at 0 to 3, the four high ones
        // at 4 to 7.
        for (int i = 0; i < 4; ++i) {
            low[i] = p.settings.LevelRange[i];
            high[i] = p.settings.LevelRange[i + 4];
        }
        return S_OK;
    });
}

HRESULT BaseImpl::put_LevelRangeV2(uint16_t mode, const OrvixcamRect* window, const uint16_t low[4],
                                   const uint16_t high[4]) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    int32_t rect[4] = {};
    if (window) {
        // Computed in 64 bits, because the difference of two 32-bit edges can exceed 32 bits with
        // sign, for instance with a left edge far below zero.
        const int64_t width = int64_t{window->right} - window->left;
        // Left edge and width must both be multiples of 4: left 8 and right 108 give a width of
        // 100 and pass, right 110 gives 102 and is refused. Top and bottom are not tested here.
        if (window->left % kLevelRangeAlignment != 0 || width % kLevelRangeAlignment != 0)
            return E_INVALIDARG;
        rect[0] = window->left;
        rect[1] = window->top;
        rect[2] = window->right;
        rect[3] = window->bottom;
    }
    // A missing window is passed on as null, not as a rectangle of zeros, so PlBase can tell the
    // two apart.
    return pl->SetLevelRangeV2(static_cast<int16_t>(mode), window ? rect : nullptr, low, high);
}

HRESULT BaseImpl::get_LevelRangeV2(uint16_t* mode, OrvixcamRect* window, uint16_t low[4],
                                   uint16_t high[4]) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // On models without the camera's own level range, mode and window are left untouched although
    // the call returns S_OK.
    if (HasModelFlag(MF_HW_LEVELRANGE)) {
        if (mode) *mode = static_cast<uint16_t>(pl->levelRangeMode);
        if (window)
            *window = OrvixcamRect{pl->levelRangeRect[0], pl->levelRangeRect[1],
                                   pl->levelRangeRect[2], pl->levelRangeRect[3]};
    }
    // Zeros are the answer when the levels cannot be read: the result of the read is dropped, and
    // the call succeeds with every requested level at 0.
    uint8_t range[8] = {};
    (void)ReadLive(*this, [&](const PlPipeline& p) {
        std::copy_n(p.settings.LevelRange, 8, range);
        return S_OK;
    });
    for (int i = 0; i < 4; ++i) {
        if (low) low[i] = range[i];
        if (high) high[i] = range[i + 4];
    }
    return S_OK;
}

HRESULT BaseImpl::LevelRangeAuto() {
    if (!Started()) return E_UNEXPECTED;
    VLOG_DEBUG("%s", "LevelRangeAuto");
    // Nothing is calculated on models whose camera has its own level range; the call just reports
    // success.
    if (HasModelFlag(MF_HW_LEVELRANGE)) return S_OK;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    (void)pl->CalcLevelRangeAuto();
    return S_OK;
}

HRESULT BaseImpl::put_Curve(const uint8_t* table8, const uint16_t* table16) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    if (!pl->Entry().curveSupported) return E_NOTIMPL;
    return InstallCopies(*pl, table8, table16, hostTables_.curve8, hostTables_.curve16, [&] {
        // PlBase and the pipelines hold bare pointers into hostTables_, which owns the memory. The
        // vectors may therefore be replaced only through InstallCopies, under the frame lock.
        pl->userCurve8 = DataOf(hostTables_.curve8);
        pl->userCurve16 = DataOf(hostTables_.curve16);
        // Both pipelines are updated, not just the live one, because either could still point at
        // the table about to be freed. One that does not exist is skipped.
        for (PlPipeline* p : {pl->pipeline8.get(), pl->pipeline16.get()})
            if (p) PL_SetCurveTable(p, pl->userCurve8, pl->userCurve16);
        return S_OK;
    });
}

HRESULT BaseImpl::put_Linear(const uint8_t* table8, const uint16_t* table16) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // The copies being replaced; a pipeline still pointing at one (a null
    // table installs nothing) is pointed at its successor instead.
    const uint8_t* old8 = DataOf(hostTables_.linear8);
    // Both old addresses must be taken before InstallCopies swaps the vectors; afterwards the
    // slots already hold the new tables.
    const uint16_t* old16 = DataOf(hostTables_.linear16);
    return InstallCopies(*pl, table8, table16, hostTables_.linear8, hostTables_.linear16, [&] {
        const uint8_t* new8 = DataOf(hostTables_.linear8);
        const uint16_t* new16 = DataOf(hostTables_.linear16);
        const HRESULT hr = pl->SetLinearLut(new8, new16);
        for (PlPipeline* p : {pl->pipeline8.get(), pl->pipeline16.get()}) {
            // Example: the host passes null tables while a pipeline uses the old 8-bit copy.
            // SetLinearLut installs nothing, the addresses still match, and the pointer becomes
            // null before the old copy is freed. A pipeline pointing at some other table is left
            // alone.
            if (p && old8 && p->linearLut8 == old8) p->linearLut8 = new8;
            if (p && old16 && p->linearLut16 == old16) p->linearLut16 = new16;
        }
        return hr;
    });
}

HRESULT BaseImpl::put_ProcessFlags(uint8_t flags) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    return PlbSetProcessFlags(*pl, flags);
}

HRESULT BaseImpl::get_ProcessFlags(uint8_t* flags) {
    return ReadLiveValue(*this, flags, [](const PlPipeline& p) { return p.settings.processFlags; });
}

HRESULT BaseImpl::put_VignetEnable(int32_t on) {
    return ChangeLive(*this,
                      [&](PlBase&, PlPipeline& p) { return PL_SetVignetEnable(&p, on != 0); });
}

HRESULT BaseImpl::get_VignetEnable(int32_t* on) {
    return ReadLiveValue(*this, on,
                         [](const PlPipeline& p) { return p.settings.vignetEnable != 0; });
}

HRESULT BaseImpl::put_VignetAmount(double amount) {
    // PL_SetVignet takes amount and mid-point together. The one not being changed is read from the
    // same pipeline under the same lock, so a change of one does not bring back an outdated value
    // of the other.
    return ChangeLive(*this, [&](PlBase&, PlPipeline& p) {
        return PL_SetVignet(&p, amount, p.settings.vignetMidPoint);
    });
}

HRESULT BaseImpl::get_VignetAmount(double* amount) {
    return ReadLiveValue(*this, amount,
                         [](const PlPipeline& p) { return p.settings.vignetAmount; });
}

HRESULT BaseImpl::put_VignetMidPoint(double midPoint) {
    return ChangeLive(*this, [&](PlBase&, PlPipeline& p) {
        return PL_SetVignet(&p, p.settings.vignetAmount, midPoint);
    });
}

HRESULT BaseImpl::get_VignetMidPoint(double* midPoint) {
    return ReadLiveValue(*this, midPoint,
                         [](const PlPipeline& p) { return p.settings.vignetMidPoint; });
}

HRESULT BaseImpl::put_VignetAmountInt(int32_t amount) {
    // Example: 50 stands for 30 degrees, which is stored as about 0.5236 radians.
    return put_VignetAmount(amount * kAmountPerUnit);
}

HRESULT BaseImpl::get_VignetAmountInt(int32_t* amount) {
    return ReadLiveValue(*this, amount, [](const PlPipeline& p) {
        // Undoes the scaling of put_VignetAmountInt. An amount set as a double may lie between two
        // units and is cut towards zero.
        return Truncated(p.settings.vignetAmount / kAmountPerUnit);
    });
}

HRESULT BaseImpl::put_VignetMidPointInt(int32_t midPoint) {
    return put_VignetMidPoint(midPoint * kMidPointPerUnit);
}

HRESULT BaseImpl::get_VignetMidPointInt(int32_t* midPoint) {
    return ReadLiveValue(*this, midPoint, [](const PlPipeline& p) {
        // Example: 0.5 reads back as 200, and 0.501 also gives 200 because the fraction is cut.
        return Truncated(p.settings.vignetMidPoint / kMidPointPerUnit);
    });
}

}  // namespace vandrel
