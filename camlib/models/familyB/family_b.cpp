#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

using modelids::Model;

// clang-format off
// model, raw buffer, transfer, endpoint, transfers, bridge, colour filter, readout modes,
// min exposure, default exposure, linear table, legacy open, pause after open,
// max exposure, video-mode and trigger-mode exposure (the default and the maximum)
constexpr ModelConstants kConstants[] = {
    {Model::kModel13, 9128608, 0x80000, 1, 14, 1, 1, 3, 200, 70000, nullptr, false, false, 2000000, 70000, 2000000},
    {Model::kModel14, 7994048, 0x80000, 1, 14, 1, 1, 3, 200, 70000, nullptr, false, false, 2000000, 70000, 2000000},
    {Model::kModel16, 5041952, 0x80000, 1, 14, 1, 1, 5, 50, 70000, nullptr, false, false, 2000000, 70000, 2000000},
};
// clang-format on

}  // namespace

const ModelConstants* FamilyBConstantsOf(modelids::Model model) {
    for (const ModelConstants& c : kConstants)
        if (c.model == model) return &c;
    return nullptr;
}

}  // namespace vandrel
