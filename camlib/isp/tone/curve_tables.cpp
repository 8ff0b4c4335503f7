/*
 * Picks the tone curve for a pipeline and keeps computed or reduced curves in its CurveTable.
 * UpdateCurveTable has to run after a settings change and before the getters, which only hand out
 * pointers and compute nothing. A caller's curve outranks the flag bits. The pointers refer to the
 * caller's curve, the built-in table or the CurveTable, and last no longer than that storage.
 */
#include "isp/tone/curve_tables.h"

#include "isp/tone/builtin_curve.h"
#include "isp/tone/tone_curve.h"

namespace vandrel {

bool UpdateCurveTable(const CurveSettings& settings, CurveTable& table) {
    const uint8_t b = settings.bitDepth;
    if (b < 8 || b > 16) return false;
    const int setting = CurveSetting(settings.pipeFlags);
    if (b == 8) {
        // Only curve 2 needs storage at depth 8; GetCurveTableByte returns the other curves
        // directly.
        if (setting == 2) CalcBuiltinCurve(table.part8.data());
        return true;
    }
    const uint16_t* source = nullptr;
    if (settings.userCurve16) {
        source = settings.userCurve16;
    } else if (setting == 1) {
        source = BuiltinCurve16();
    } else if (setting != 2) {
        return true;
    }
    if (source && b == 16) return true;  // used in place
    // Depth 12 makes 4096 entries, the size GetCurveTableUshort later checks. Resizing can move
    // the storage, so a part16 pointer fetched earlier must not be kept.
    table.part16.assign(size_t{1} << b, 0);
    if (source) return ScaleLutToDepth(table.part16.data(), source, b);
    return CalcBuiltinCurve(table.part16.data(), b);
}

const uint8_t* GetCurveTableByte(const CurveSettings& settings, const CurveTable& table) {
    if (settings.userCurve8) return settings.userCurve8;
    switch (CurveSetting(settings.pipeFlags)) {
        case 1:
            return BuiltinCurve8();
        case 2:
            return table.part8.data();
        default:
            return nullptr;
    }
}

const uint16_t* GetCurveTableUshort(const CurveSettings& settings, const CurveTable& table,
                                    uint8_t bitDepth) {
    if (bitDepth < 9 || bitDepth > 16) return nullptr;
    // The size shows the depth the area was filled for, not which curve filled it.
    const uint16_t* ownPart =
        table.part16.size() == (size_t{1} << bitDepth) ? table.part16.data() : nullptr;
    const int setting = CurveSetting(settings.pipeFlags);
    if (settings.userCurve16) return bitDepth == 16 ? settings.userCurve16 : ownPart;
    if (setting == 1) return bitDepth == 16 ? BuiltinCurve16() : ownPart;
    if (setting == 2) return ownPart;
    return nullptr;
}

int GetCurve(bool hasPipeline, bool curveSupported, uint32_t pipeFlags) {
    if (!hasPipeline || !curveSupported) return 0;
    return CurveSetting(pipeFlags);
}

}  // namespace vandrel
