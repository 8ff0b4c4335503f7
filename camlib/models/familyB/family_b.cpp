#include "models/familyB/family_b.h"

#include "models/driver/linear_tables.h"

namespace vandrel {
namespace {

using modelids::Model;

// clang-format off
// model, raw buffer, transfer, endpoint, transfers, bridge, colour filter, readout modes,
// min exposure, default exposure, linear table, legacy open, pause after open,
// max exposure, video-mode and trigger-mode exposure (the default and the maximum)
constexpr ModelConstants kConstants[] = {
    {Model::kModel10, 7994048, 0x19800, 2, 4, 0, 0, 5, 400, 6400, kLinearModel02, true, false, 2000000, 6400, 2000000},
    {Model::kModel11, 9128608, 0x1B400, 2, 4, 0, 0, 5, 400, 6400, kLinearModel02, true, false, 2000000, 6400, 2000000},
    {Model::kModel12, 9852928, 0x1C000, 2, 4, 0, 0, 5, 400, 300000, kLinearModel02, true, false, 2000000, 300000, 2000000},
    {Model::kModel13, 9128608, 0x80000, 1, 14, 1, 1, 3, 200, 70000, nullptr, false, false, 2000000, 70000, 2000000},
    {Model::kModel14, 7994048, 0x80000, 1, 14, 1, 1, 3, 200, 70000, nullptr, false, false, 2000000, 70000, 2000000},
    {Model::kModel15, 5041952, 0x14400, 2, 4, 0, 0, 5, 294, 70000, kLinearModel06, true, false, 2000000, 70000, 2000000},
    {Model::kModel16, 5041952, 0x80000, 1, 14, 1, 1, 5, 50, 70000, nullptr, false, false, 2000000, 70000, 2000000},
    {Model::kModel17, 3148288, 0x20000, 2, 4, 0, 0, 3, 244, 94000, kLinearModel08, true, false, 2000000, 94000, 2000000},
    {Model::kModel18, 1922112, 0x19000, 2, 4, 0, 0, 2, 128, 1280, kLinearModel08, true, false, 2000000, 1280, 2000000},
    {Model::kModel19, 1312512, 0x14000, 2, 4, 0, 0, 3, 140, 44000, kLinearModel19, true, false, 2000000, 44000, 2000000},
    {Model::kModel20, 1230592, 0x10000, 2, 4, 0, 1, 2, 100, 10000, nullptr, false, false, 2000000, 10000, 2000000},
};
// clang-format on

}  // namespace

const ModelConstants* FamilyBConstantsOf(modelids::Model model) {
    for (const ModelConstants& c : kConstants)
        if (c.model == model) return &c;
    return nullptr;
}

}  // namespace vandrel
