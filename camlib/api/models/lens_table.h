#pragma once
// The built-in table of known lenses: the lens-control object finds the
// attached lens by its identifier and the focus polynomial by the current
// focal length; hosts see the lens name. Built once at load, read-only after.
#include <cstdint>
#include <vector>

namespace vandrel {

constexpr int kFocusCoefficients = 7;

struct FocalLengthEntry {
    int32_t focalLengthMm;
    double coefficients[kFocusCoefficients];  // focus polynomial, lowest order first
};

struct LensEntry {
    uint16_t id;  // 0 ends the table
    uint16_t paramA;
    uint16_t paramB;
    const char* name;
    std::vector<FocalLengthEntry> focalLengths;
};

// Builds the table (idempotent).
void InitLensTable();
// The rows, ending with the row of identifier 0; empty before InitLensTable.
const std::vector<LensEntry>& LensTable();
// The row of a lens identifier, or null (0 is no lens).
const LensEntry* FindLens(uint16_t id);
// The focal-length entry of `lens` for `focalLengthMm`, or null.
const FocalLengthEntry* FindFocalLength(const LensEntry& lens, int32_t focalLengthMm);

}  // namespace vandrel
