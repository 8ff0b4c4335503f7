/*
 * Holds the construction constants of the nine family A models and finds a model's row by a linear
 * search. The device constructor looks its row up and hands it to the CMOS base class. A separate
 * helper fits long exposures into a 16-bit row register by trading rows for line length.
 */
#include "models/familyA/family_a.h"

#include "models/driver/linear_tables.h"

namespace vandrel {
namespace {

using modelids::Model;

// clang-format off
// model, raw buffer, transfer, endpoint, transfers, bridge, colour filter, readout modes,
// min exposure, default exposure, linear table, legacy open, pause after open
constexpr FamilyAConstants kConstants[] = {
    {Model::kModel01, 13464064, 131072, 1, 4, 0, 0, 5, 100, 85000, kLinearModel01, false, true},
    {Model::kModel02, 9845760, 114688, 1, 4, 0, 0, 5, 100, 150000, kLinearModel02, false, true},
    {Model::kModel03, 10072848, 524288, 1, 14, 1, 1, 3, 200, 70000, nullptr, false, false},
    {Model::kModel04, 8490240, 212992, 1, 4, 0, 0, 3, 100, 150000, kLinearModel02, false, true},
    {Model::kModel05, 8483584, 524288, 1, 14, 1, 1, 2, 200, 70000, nullptr, false, false},
    {Model::kModel06, 4923392, 81920, 1, 4, 0, 1, 5, 50, 70000, kLinearModel06, false, true},
    {Model::kModel07, 5041952, 524288, 1, 14, 1, 1, 5, 50, 70000, nullptr, false, false},
    {Model::kModel08, 3144192, 65536, 1, 4, 0, 0, 2, 100, 94000, kLinearModel08, false, true},
    {Model::kModel09, 1230592, 81920, 2, 4, 0, 0, 2, 400, 85000, kLinearModel01, true, false},
};
// clang-format on

}  // namespace

const FamilyAConstants* FamilyAConstantsOf(modelids::Model model) {
    for (const FamilyAConstants& c : kConstants)
        if (c.model == model) return &c;
    return nullptr;
}

// Rows times line length stays the same, less one old row whenever an odd count is halved: 150000
// rows of 4500 become 75000 of 9000, then 37500 of 18000. Zero rows pass through unchanged.
StretchedRows StretchRows(uint64_t rows, uint32_t lineLength) {
    while (rows > 0xFFFF) {
        rows /= 2;
        lineLength *= 2;
    }
    return {static_cast<uint32_t>(rows), lineLength};
}

// The model must have a row in kConstants, because the lookup result is dereferenced at once.
FamilyADevice::FamilyADevice(modelids::Model model, const char* identifier,
                             const OrvixcamModelInfo* info, Implcfg* settings,
                             ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyAConstantsOf(model), identifier, info, settings, pipeline) {}

}  // namespace vandrel
