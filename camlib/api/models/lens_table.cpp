/*
 * Holds the lens rows and finds one by identifier, then its focus polynomial by focal length.
 * InitLensTable must run before the lookups; until then they find nothing. After it the vector is
 * not changed, so the pointers handed out stay valid.
 */
#include "api/models/lens_table.h"

#include <mutex>

namespace vandrel {
namespace {

std::vector<LensEntry>& Table() {
    static std::vector<LensEntry> table;
    return table;
}

// Focus polynomials: motor position from the distance, fitted per focal length.
std::vector<LensEntry> BuildTable() {
    std::vector<LensEntry> rows;
    // A lens of fixed focal length has a single entry, here 50 mm; the zoom below has one per
    // fitted length. Each entry holds seven coefficients, thus degree six.
    rows.push_back({241,
                    45,
                    255,
                    "Canon EF 50mm f/1.2L USM",
                    {{50, {1.215e3, -3.842e2, 6.571e1, -5.903, 2.774e-1, -6.431e-3, 5.812e-5}}}});
    rows.push_back({36912,
                    42,
                    272,
                    "Canon EF-S 18-135mm f/3.5-5.6 IS USM",
                    {{18, {3.120e2, -9.604e1, 1.482e1, -1.216, 5.268e-2, -1.131e-3, 9.417e-6}},
                     {24, {4.386e2, -1.327e2, 2.054e1, -1.688, 7.305e-2, -1.566e-3, 1.302e-5}},
                     {35, {6.412e2, -1.934e2, 2.998e1, -2.462, 1.066e-1, -2.285e-3, 1.899e-5}},
                     {50, {9.158e2, -2.761e2, 4.281e1, -3.516, 1.522e-1, -3.263e-3, 2.712e-5}},
                     {85, {1.557e3, -4.693e2, 7.277e1, -5.977, 2.587e-1, -5.547e-3, 4.610e-5}},
                     {135, {2.473e3, -7.452e2, 1.155e2, -9.491, 4.108e-1, -8.808e-3, 7.321e-5}}}});
    // The closing row: its id 0 ends the search in FindLens, so new lenses go above it.
    rows.push_back({0, 0, 0, nullptr, {}});
    return rows;
}

}  // namespace

void InitLensTable() {
    static std::once_flag once;
    std::call_once(once, [] { Table() = BuildTable(); });
}

const std::vector<LensEntry>& LensTable() {
    return Table();
}

const LensEntry* FindLens(uint16_t id) {
    if (id == 0) return nullptr;
    for (const LensEntry& lens : Table()) {
        if (lens.id == 0) break;
        if (lens.id == id) return &lens;
    }
    return nullptr;
}

// Exact match only, with no interpolation: the zoom row has 35 and 50, so 40 gives null.
const FocalLengthEntry* FindFocalLength(const LensEntry& lens, int32_t focalLengthMm) {
    for (const FocalLengthEntry& entry : lens.focalLengths)
        if (entry.focalLengthMm == focalLengthMm) return &entry;
    return nullptr;
}

}  // namespace vandrel
