#pragma once
// The curve tables of a pipeline: which curve applies at a bit depth (a user
// curve, the built-in curve 1 or the computed curve 2) and the pipeline's own
// curve area that holds curves fitted to its depth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vandrel {

// Curve-setting bits of the pipeline flag word.
constexpr uint32_t kPipeFlagCurveBuiltin = 0x80;
constexpr uint32_t kPipeFlagCurveComputed = 0x100;

// The curve setting 0 (none), 1 or 2 of a flag word.
inline int CurveSetting(uint32_t pipeFlags) {
    if (pipeFlags & kPipeFlagCurveBuiltin) return 1;
    if (pipeFlags & kPipeFlagCurveComputed) return 2;
    return 0;
}

// The pipeline fields the curve routines read.
struct CurveSettings {
    uint8_t bitDepth = 8;                   // the pipeline's depth, 8..16
    uint32_t pipeFlags = 0;                 // curve bits 0x80 / 0x100
    const uint8_t* userCurve8 = nullptr;    // caller's 256-entry curve
    const uint16_t* userCurve16 = nullptr;  // caller's 65536-entry curve
};

// The pipeline's own curve area.
struct CurveTable {
    std::array<uint8_t, 256> part8{};  // curve 2 at depth 8
    std::vector<uint16_t> part16;      // 2^bitDepth entries once filled
};

// Refreshes `table` for the settings' depth (curve 2, or a curve reduced to a
// depth of 9..15 bits). False for a depth outside 8..16.
bool UpdateCurveTable(const CurveSettings& settings, CurveTable& table);

// The curve to use at depth 8, or null.
const uint8_t* GetCurveTableByte(const CurveSettings& settings, const CurveTable& table);

// The curve to use at `bitDepth` (9..16), or null. A table of the pipeline's
// curve area is returned only when it was filled for that depth.
const uint16_t* GetCurveTableUshort(const CurveSettings& settings, const CurveTable& table,
                                    uint8_t bitDepth);

// The CURVE option's read side: 0 without a pipeline or curve support, else
// the curve setting of the pipeline's flag word.
int GetCurve(bool hasPipeline, bool curveSupported, uint32_t pipeFlags);

}  // namespace vandrel
