#include "pipeline/pl_tables.h"

#include <algorithm>

#include "isp/wb_lut.h"
#include "isp/white_balance_arith.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

template <typename T>
void FillIdentityAndLuma(PlSampleTables<T>& t) {
    constexpr size_t n = PlSampleTables<T>::kEntries;
    static constexpr double kWeights[3] = {0.299, 0.587, 0.114};
    for (int c = 0; c < 3; ++c) {
        t.wbLut[c].resize(n);
        t.lumaWeight[c].resize(n);
        for (size_t v = 0; v < n; ++v) {
            t.wbLut[c][v] = static_cast<T>(v);
            t.lumaWeight[c][v] = static_cast<double>(v) * kWeights[c];
        }
    }
}

WbLutParams WbParams(const PlPipeline& p) {
    WbLutParams params{};
    std::copy(p.wbGain, p.wbGain + 3, params.wbGain);
    std::copy(p.initWbGain, p.initWbGain + 3, params.initWbGain);
    params.bitDepth = p.bitDepth;
    params.hardwareIsp = p.HasHardwareIsp();
    return params;
}

void DeriveWbGains(PlPipeline& p, bool fromState) {
    const PlState& s = p.settings;
    if (!p.cfg || p.cfg->temptint) {
        TempTint2Gain(s.wbTemp, s.wbTint, p.wbGain);
        return;
    }
    if (fromState) {
        const uint32_t packed = static_cast<uint32_t>(s.wbTemp);
        p.wbGain[0] = static_cast<int32_t>(packed & 0xFFFF);
        p.wbGain[1] = static_cast<int32_t>(packed >> 16);
        p.wbGain[2] = s.wbTint;
    }
    for (int32_t& g : p.wbGain) g = std::clamp(g, 1, 255);
}

}  // namespace

void FillCreationTables(PlPipeline& p) {
    if (p.sixteenBit)
        FillIdentityAndLuma(*p.tables16);
    else
        FillIdentityAndLuma(*p.tables8);
    for (int i = 0; i < 256; ++i) p.yScale[i] = static_cast<int32_t>(1.164 * (i - 16));
}

void UpdateWbLut(PlPipeline& p) {
    const WbLutParams params = WbParams(p);
    WbLutOutcome outcome;
    if (p.sixteenBit) {
        auto& t = *p.tables16;
        outcome =
            UpdateWbLutUshort(params, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data());
    } else {
        auto& t = *p.tables8;
        outcome = UpdateWbLutByte(params, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data());
    }
    p.wbLutOn = outcome.lutOn ? 1 : 0;
    if (outcome.sendHardware && p.callbacks.HwWbCallback)
        p.callbacks.HwWbCallback(outcome.hardwareGain, p.callbacks.cbContext);
}

void UpdateVignetTables(PlPipeline& p) {
    if (!p.settings.vignetEnable) return;
    p.vignet.Build({p.settings.vignetAmount, p.settings.vignetMidPoint}, p.width, p.height);
}

void RebuildTables(PlPipeline& p, bool fromState) {
    MapRectToImage(p, p.aeRect, p.settings.aeRectRel);
    MapRectToImage(p, p.awbRect, p.settings.awbRectRel);
    MapRectToImage(p, p.abbRect, p.settings.abbRectRel);
    DeriveWbGains(p, fromState);
    // The level-range tables come first; they join when CalcLevelRangeLut lands.
    UpdateWbLut(p);
    // The hue/saturation matrix and its tables, then the tone table, join here
    // when CalcHsbMatrix and UpdateToneLut land.
    UpdateVignetTables(p);
    // The pseudo-colour palettes come last; they join when UpdatePseudoColor lands.
}

}  // namespace vandrel
