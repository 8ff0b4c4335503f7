/*
 * Turns a pipeline's live settings into a portable record and back. Reading copies the settings
 * block, then overwrites its three rectangles with fractions worked out afresh from the pipeline's
 * pixel rectangles. Applying clamps a private copy, takes the processing lock and then the state
 * lock, stores the block, and rebuilds the tables with the processing lock still held.
 */
#include "pipeline/pl_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "isp/balance/white_balance_arith.h"
#include "pipeline/pl_guard.h"
#include "pipeline/pl_pipeline.h"
#include "pipeline/pl_tables.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

constexpr uint8_t kPseudoIndexMax = 23;  // palettes 0..23, or -1

// Also true without a configuration. When false, wbTemp and wbTint carry gains instead of a
// temperature and a tint.
bool TempTintMode(const PlPipeline& p) {
    return !p.cfg || p.cfg->temptint;
}

void DefaultRect(int32_t rect[4]) {
    rect[0] = rect[1] = kRelRectLow;
    rect[2] = rect[3] = kRelRectHigh;
}

// Rectangles run left, top, right, bottom, so even indexes scale by the width and odd ones by the
// height.
uint32_t Extent(const PlPipeline& p, int coordinate) {
    return static_cast<uint32_t>(coordinate % 2 == 0 ? p.width : p.height);
}

// The setter's rule: a pair with low >= high becomes 0/255.
void ApplyLevelRangeRule(uint8_t range[8]) {
    for (int i = 0; i < 4; ++i) {
        // Equal ends count as inverted: 80/80 becomes 0/255, so high minus low is at least 1
        // afterwards.
        if (range[i] >= range[i + 4]) {
            range[i] = 0;
            range[i + 4] = 255;
        }
    }
}

// A state comes from a preset in camera memory or from a file: every field
// the pipeline indexes or divides by is brought into its range.
void ClampState(const PlPipeline& p, PlState& s) {
    s.aeTarget = std::clamp<uint8_t>(s.aeTarget, 16, 220);
    s.contrast = std::clamp(s.contrast, -150, 150);
    s.gamma = std::clamp(s.gamma, 20, 180);
    s.vignetAmount = std::clamp(s.vignetAmount, -100.0, 100.0);
    s.vignetMidPoint = std::clamp(s.vignetMidPoint, 0.0, 0.25);
    // Not a number fails every comparison above and stays; use the defaults.
    if (std::isnan(s.vignetAmount)) s.vignetAmount = 0.0;
    if (std::isnan(s.vignetMidPoint)) s.vignetMidPoint = 0.125;
    if (p.IsMonoModel()) {
        s.hue = 0;
        s.saturation = 128;
        s.brightness = 0;
        s.wbTemp = kWbNeutralTemp;
        s.wbTint = kWbNeutralTint;
        s.monochrome = 1;
    } else {
        s.hue = std::clamp(s.hue, -180, 180);
        s.saturation = std::clamp(s.saturation, 0, 255);
        s.brightness = std::clamp(s.brightness, -128, 128);
        // Packed gains must skip this clamp: forcing the number into a temperature range would
        // scramble red and green.
        if (TempTintMode(p)) {
            s.wbTemp = std::clamp(s.wbTemp, kWbTempMin, kWbTempMax);
            s.wbTint = std::clamp(s.wbTint, kWbTintMin, kWbTintMax);
        }
    }
    if (s.abbRectRel[2] <= s.abbRectRel[0] || s.abbRectRel[3] <= s.abbRectRel[1])
        DefaultRect(s.abbRectRel);
    ApplyLevelRangeRule(s.LevelRange);
    // std::clamp is undefined when its low bound exceeds the high one, so inverted limits leave
    // the time as it came.
    if (p.expoMin <= p.expoMax) s.expoTime = std::clamp(s.expoTime, p.expoMin, p.expoMax);
    if (p.model && p.model->HasGainRange())
        s.expoGain = std::clamp(s.expoGain, p.model->gainMin, p.model->gainMax);
    // An unknown method goes back to 0, not to the nearest limit: 9 becomes 0, not 4.
    if (s.VideoDemosaic > 4) s.VideoDemosaic = 0;
    if (s.StillDemosaic > 4) s.StillDemosaic = 0;
    s.mirrorDirection &= 3;
    if (s.lightFrequency > 2) s.lightFrequency = 2;
    if (s.aePolicy > 3) s.aePolicy = 0;
    if (s.aePercent > 100) s.aePercent = 0;
    if (s.pseudoIndex < -1 || s.pseudoIndex > kPseudoIndexMax) s.pseudoIndex = 0;
}

}  // namespace

void DefaultPipelineState(const PlPipeline& p, PlState* s) {
    // Fields not set below rely on this zeroing, such as the low ends of LevelRange and the
    // reserved bytes.
    std::memset(s, 0, sizeof(*s));
    const PlModelInfo* m = p.model;
    s->vignetAmount = 0.0;
    s->vignetMidPoint = 0.125;
    s->aeTarget = 120;
    s->aeEnable = p.cfg ? (p.cfg->aeEnable ? 1 : 0) : 1;
    s->expoTime = p.expoDefault;
    s->expoGain = m ? m->gainDefault : 0;
    if (TempTintMode(p)) {
        s->wbTemp = kWbNeutralTemp;
        s->wbTint = kWbNeutralTint;
    } else {
        // Red 128 in the low half and green 128 in the high half, matched by blue 128 in wbTint:
        // equal gains.
        s->wbTemp = 0x00800080;
        s->wbTint = 128;
    }
    s->saturation = 128;
    s->gamma = 100;
    s->monochrome = p.IsMonoModel() ? 1 : 0;
    s->aeThreshold = 5;
    DefaultRect(s->aeRectRel);
    DefaultRect(s->awbRectRel);
    DefaultRect(s->abbRectRel);
    s->aePolicy = m && m->HasGainRange() ? 1 : 0;
    s->lightFrequency = 2;
    uint32_t flags = 0;
    if (m && m->Has(plflag::kConversionGain)) {
        if (m->defConversionGain & 1) flags |= kPlCg1;
        if (m->defConversionGain & 2) flags |= kPlCg2;
    }
    if (m && m->Has(plflag::kLowNoise) && m->defLowNoise) flags |= kPlLowNoise;
    // 0x1100 is kPlStaticDefect with kPlCurve2.
    s->pipeFlags = flags | 0x1100;
    for (int i = 0; i < 4; ++i) s->LevelRange[4 + i] = 255;
    if (p.hasAntiShutter && m) s->antiShutterEffect = m->defAntiShutterEffect;
}

HRESULT GetPipelineState(const PlPipeline* p, PlState* s) {
    if (!p) return E_UNEXPECTED;
    if (!s) return E_POINTER;
    // Stops at byte 172, so the caller's recordOnly keeps whatever it held.
    std::memcpy(s, &p->settings, kPlSettingsBytes);
    RectToRelative(*p, p->aeRect, s->aeRectRel);
    RectToRelative(*p, p->awbRect, s->awbRectRel);
    RectToRelative(*p, p->abbRect, s->abbRectRel);
    if (!TempTintMode(*p)) {
        s->wbTemp = static_cast<int32_t>((static_cast<uint32_t>(p->wbGain[0]) & 0xFFFF) |
                                         (static_cast<uint32_t>(p->wbGain[1]) << 16));
        s->wbTint = p->wbGain[2];
    }
    return S_OK;
}

HRESULT SetPipelineState(PlPipeline* p, const PlState* s) {
    if (!p) return E_UNEXPECTED;
    if (!s) return E_POINTER;
    return PlGuarded([&]() -> HRESULT {
        PlState copy = *s;
        ClampState(*p, copy);
        // Taken before the state lock and held until the lambda returns, so RebuildTables runs
        // under it after the state lock is released.
        PlLock frames(*p->processing);
        if (!frames.locked()) return E_FAIL;
        {
            PlLock state(p->stateMutex);
            if (!state.locked()) return E_FAIL;
            std::memcpy(&p->settings, &copy, kPlSettingsBytes);
            p->frameCounter = 0;
            p->aeStatus = 0;
            p->curExpoTime = p->settings.expoTime;
            p->curGain = p->settings.expoGain;
        }
        RebuildTables(*p, true);
        return S_OK;
    });
}

void RectToRelative(const PlPipeline& p, const int32_t pixels[4], int32_t relative[4]) {
    for (int i = 0; i < 4; ++i) {
        const uint64_t d = Extent(p, i);
        if (d == 0) {
            relative[i] = 0;
            continue;
        }
        // A negative pixel becomes a huge unsigned value whose quotient passes 32 bits, which
        // yields 0 below. Adding d / 2 rounds to nearest: pixel 2 of 3 gives 20000001 / 3 =
        // 6666667.
        const uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(pixels[i]));
        const uint64_t q = (v * kRelFull + d / 2) / d;
        relative[i] = q > 0xFFFFFFFFu ? 0 : static_cast<int32_t>(static_cast<uint32_t>(q));
    }
}

void MapRectToImage(const PlPipeline& p, int32_t pixels[4], const int32_t relative[4]) {
    for (int i = 0; i < 4; ++i) {
        const uint64_t d = Extent(p, i);
        const uint64_t f = static_cast<uint64_t>(static_cast<int64_t>(relative[i]));
        const uint64_t q = (f * d + kRelFull / 2) / kRelFull;
        int64_t v = q > 0xFFFFFFFFu ? 0 : static_cast<int64_t>(q);
        // The full fraction lands one past the end: 10000000 of 1280 pixels gives 1280, cut to
        // 1279.
        const int64_t last = d > 0 ? static_cast<int64_t>(d) - 1 : 0;
        pixels[i] = static_cast<int32_t>(std::clamp<int64_t>(v, 0, last));
    }
    if (pixels[0] > pixels[2]) std::swap(pixels[0], pixels[2]);
    if (pixels[1] > pixels[3]) std::swap(pixels[1], pixels[3]);
}

}  // namespace vandrel
