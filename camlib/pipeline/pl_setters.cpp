/*
 * Changes pipeline settings one call at a time: a new value goes into the settings block, and
 * whatever is computed from it is refreshed before the lock is released. Two locks divide the
 * work: exposure values are changed under the pipeline's state mutex, while image tables, process
 * flags and rotation are changed under the processing lock. Functions given a PlPipeline pointer
 * use it directly, and those given a PlOwner ask it for the live pipeline. The table builders read
 * the stored settings, so a value must be stored before its builder is called.
 */
#include "pipeline/pl_setters.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "isp/bayer_order.h"
#include "pipeline/pl_guard.h"
#include "pipeline/pl_tables.h"

namespace vandrel {
namespace {

// The bits are tested in a fixed order, so 90 wins over 180 and 180 over 270 if several are set.
// No bit at all means 0.
int32_t RotationOf(uint32_t flags) {
    if (flags & kPlRotate90) return 90;
    if (flags & kPlRotate180) return 180;
    if (flags & kPlRotate270) return 270;
    return 0;
}

}  // namespace

void PL_SetByteOrder(PlPipeline* p, bool bgr) {
    if (!p) return;
    VLOG_DEBUG("%s: ColorBGR = %s", "PL_SetByteOrder", bgr ? "true" : "false");
    p->ColorBGR = bgr ? 1 : 0;
    // RunDemosaic passes this map together with ColorBGR, so the two have to change as a pair.
    std::copy_n(BayerChannelMapFor(bgr), 16, p->BayerChannelMap);
}

HRESULT PL_SetExpoTime(PlPipeline* p, uint32_t time) {
    if (!p) return E_UNEXPECTED;
    VLOG_DEBUG("%s: %u", "PL_SetExpoTime", time);
    // With a range of 100 to 5000, a request of 20 becomes 100 and 9000 becomes 5000. The upper
    // limit is applied last, so it decides if the two limits ever cross.
    time = std::min(std::max(time, p->expoMin), p->expoMax);
    PlLock state(p->stateMutex);
    if (!state.locked()) return E_FAIL;
    // The value in use and the stored setting are written together under the lock; saving reads
    // the stored one.
    p->curExpoTime = time;
    p->settings.expoTime = time;
    p->frameCounter = 0;
    p->aeStatus = 0;
    return S_OK;
}

void PL_ApplyAeLimits(PlPipeline& p, const AeLimits& limits) {
    if (limits.maxTime) {
        // Each limit is clamped on its own side and then tested against the other end of the
        // range. With a range of 100 to 5000, a maximum of 9000 is applied as 5000, while a
        // maximum of 50 stays 50, fails the test and is dropped.
        const uint32_t time = std::min(limits.maxTime, p.expoMax);
        if (time >= p.expoMin) p.aeMaxTime = time;
    }
    if (limits.minTime) {
        const uint32_t time = std::max(limits.minTime, p.expoMin);
        if (time <= p.expoMax) p.aeMinTime = time;
    }
    const PlModelInfo* m = p.model;
    // The time limits above are already applied here; without a gain range only the gain limits
    // are ignored.
    if (!m || !m->HasGainRange()) return;
    if (limits.maxGain) {
        const uint16_t gain = std::min(limits.maxGain, m->gainMax);
        if (gain >= m->gainMin) p.aeMaxGain = gain;
    }
    if (limits.minGain) {
        const uint16_t gain = std::max(limits.minGain, m->gainMin);
        if (gain <= m->gainMax) p.aeMinGain = gain;
    }
}

void PL_SetAutoExpoRange(PlPipeline* p, uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                         uint16_t minGain) {
    if (!p) return;
    // The grab thread's exposure step reads the range under the state lock.
    PlLock state(p->stateMutex);
    PL_ApplyAeLimits(*p, {maxTime, minTime, maxGain, minGain});
    // This logs the limits now in force, which can differ from the requested ones because of
    // clamping or a dropped limit.
    VLOG_DEBUG("%s: %u, %u, %hu, %hu", "PL_SetAutoExpoRange", p->aeMinTime, p->aeMaxTime,
               p->aeMinGain, p->aeMaxGain);
}

void PL_SetLevelRange(PlPipeline* p, const uint8_t low[4], const uint8_t high[4]) {
    PlGuarded([&]() -> HRESULT {
        if (!p || !low || !high) return S_OK;
        PlLock frames(*p->processing);
        if (!frames.locked()) return S_OK;
        uint8_t* range = p->settings.LevelRange;
        for (int i = 0; i < 4; ++i) {
            // Each channel is judged alone. A pair of 10 and 200 is stored as it is, while 200 and
            // 200 is not ordered and opens that channel to the full 0 to 255. Lows fill entries 0
            // to 3 and highs entries 4 to 7.
            const bool ordered = low[i] < high[i];
            range[i] = ordered ? low[i] : 0;
            range[i + 4] = ordered ? high[i] : 255;
        }
        UpdateLevelLut(*p);
        return S_OK;
    });
}

HRESULT PL_SetContrastGamma(PlPipeline* p, int32_t contrast, int32_t gamma) {
    return PlGuarded([&]() -> HRESULT {
        if (!p) return E_UNEXPECTED;
        VLOG_DEBUG("%s: %d, %d", "PL_SetContrastGamma", contrast, gamma);
        contrast = std::clamp(contrast, -150, 150);
        gamma = std::clamp(gamma, 20, 180);
        PlLock frames(*p->processing);
        if (!frames.locked()) return E_FAIL;
        // The comparison follows the clamping, so asking for contrast 200 while 150 is stored,
        // with gamma unchanged, counts as no change and skips the rebuild.
        if (contrast == p->settings.contrast && gamma == p->settings.gamma) return S_FALSE;
        p->settings.contrast = contrast;
        p->settings.gamma = gamma;
        UpdateToneLut(*p);
        return S_OK;
    });
}

HRESULT PL_SetHSB(PlPipeline* p, const int32_t hsb[3]) {
    return PlGuarded([&]() -> HRESULT {
        if (!p) return E_UNEXPECTED;
        if (!hsb) return E_POINTER;
        if (p->IsMonoModel()) return S_OK;
        PlLock frames(*p->processing);
        if (!frames.locked()) return E_FAIL;
        PlState& s = p->settings;
        if (hsb[0] == s.hue && hsb[1] == s.saturation && hsb[2] == s.brightness) return S_OK;
        VLOG_DEBUG("%s: %d, %d, %d", "PL_SetHSB", hsb[0], hsb[1], hsb[2]);
        const int32_t oldBrightness = s.brightness;
        s.hue = std::clamp(hsb[0], -180, 180);
        s.saturation = std::clamp(hsb[1], 0, 255);
        s.brightness = std::clamp(hsb[2], -128, 128);
        UpdateHsbMatrix(*p);
        // Brightness feeds the tone table as well as the matrix, so only a changed brightness
        // needs the second rebuild. The clamped value is compared: with 128 stored, a request for
        // 140 leaves the tone table alone.
        if (s.brightness != oldBrightness) UpdateToneLut(*p);
        return S_OK;
    });
}

HRESULT PL_SetVignet(PlPipeline* p, double amount, double midPoint) {
    return PlGuarded([&]() -> HRESULT {
        if (!p) return E_UNEXPECTED;
        // NaN has to be refused here because std::clamp would pass it through into the settings.
        // Infinities need no such test, as they clamp to the nearest bound.
        if (std::isnan(amount) || std::isnan(midPoint)) return E_INVALIDARG;
        PlLock frames(*p->processing);
        if (!frames.locked()) return E_FAIL;
        p->settings.vignetAmount = std::clamp(amount, -100.0, 100.0);
        p->settings.vignetMidPoint = std::clamp(midPoint, 0.0, 0.25);
        UpdateVignetTables(*p);
        return S_OK;
    });
}

HRESULT PL_SetVignetEnable(PlPipeline* p, bool on) {
    return PlGuarded([&]() -> HRESULT {
        if (!p) return E_UNEXPECTED;
        PlLock frames(*p->processing);
        if (!frames.locked()) return E_FAIL;
        p->settings.vignetEnable = on ? 1 : 0;
        if (on)
            UpdateVignetTables(*p);
        else
            p->vignet.Reset();
        return S_OK;
    });
}

HRESULT PL_SetCurveTable(PlPipeline* p, const uint8_t* curve8, const uint16_t* curve16) {
    return PlGuarded([&]() -> HRESULT {
        if (!p) return E_UNEXPECTED;
        PlLock frames(*p->processing);
        if (!frames.locked()) return E_FAIL;
        p->UserCurve8 = curve8;
        p->UserCurve16 = curve16;
        // A camera that applies the tone itself takes the curve inside its tone table.
        if (p->HasHardwareIsp() && !p->SoftwareTone)
            UpdateToneLut(*p);
        else
            UpdateCurveTable(*p);
        return S_OK;
    });
}

HRESULT PlbSetProcessFlags(PlOwner& owner, uint8_t flags) {
    return PlGuarded([&]() -> HRESULT {
        PlLock frames(owner.processing);
        if (!frames.locked()) return E_FAIL;
        // The live pipeline is looked up only once the lock is held, so the lookup and the change
        // belong to one locked section.
        PlPipeline* p = owner.Live();
        if (!p) return E_UNEXPECTED;
        p->settings.processFlags = flags;
        UpdateToneLut(*p);
        UpdateWbLut(*p);
        return S_OK;
    });
}

uint8_t PlbGetProcessFlags(const PlOwner& owner) {
    const PlPipeline* p = owner.Live();
    return p ? p->settings.processFlags : 0;
}

HRESULT PL_SetRotate(PlOwner& owner, int32_t degrees) {
    VLOG_DEBUG("%s: %d", "PL_SetRotate", degrees);
    PlLock frames(owner.processing);
    if (!frames.locked()) return E_FAIL;
    PlPipeline* p = owner.Live();
    if (!p) return E_UNEXPECTED;
    // All rotation bits are cleared first, so going from 90 to 180 leaves only the 180 bit. Any
    // other angle, such as 0 or 360, sets no bit and means no rotation. The remaining flags are
    // carried over, so the comparison below reacts to rotation alone.
    uint32_t flags = p->settings.pipeFlags & ~kPlRotateBits;
    if (degrees == 90) flags |= kPlRotate90;
    if (degrees == 180) flags |= kPlRotate180;
    if (degrees == 270) flags |= kPlRotate270;
    if (flags == p->settings.pipeFlags) return S_FALSE;
    p->settings.pipeFlags = flags;
    return S_OK;
}

int32_t GetRotation(const PlOwner& owner) {
    const PlPipeline* p = owner.Live();
    return p ? RotationOf(p->settings.pipeFlags) : 0;
}

// Holds for the quarter turns, which swap a frame's width and height.
bool IsRotated90(const PlOwner& owner) {
    const int32_t r = GetRotation(owner);
    return r == 90 || r == 270;
}

}  // namespace vandrel
