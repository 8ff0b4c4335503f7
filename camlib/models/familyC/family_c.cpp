#include "models/familyC/family_c.h"

#include "models/driver/linear_tables.h"

namespace vandrel {
namespace {

using modelids::Model;

// clang-format off
// model, raw buffer, transfer, endpoint, transfers, bridge, colour filter, readout modes,
// min exposure, default exposure, linear table, legacy open, pause after open,
// max exposure, video-mode and trigger-mode exposure
constexpr ModelConstants kConstants[] = {
    {Model::kModel25, 1312512, 81920, 2, 4, 0, 4, 1, 96, 6400, nullptr, true, false, 500000, 6400, 500000},
    {Model::kModel26, 13472256, 0x20000, 2, 4, 0, 0, 5, 400, 85000, kLinearModel01, true, false, 2000000, 85000, 2000000},
};
// clang-format on

}  // namespace

const ModelConstants* FamilyCConstantsOf(modelids::Model model) {
    for (const ModelConstants& c : kConstants)
        if (c.model == model) return &c;
    return nullptr;
}

}  // namespace vandrel
