// What tells the bridge models apart, and Model24's construction values
// (those of family A and B live with their families).
#include "models/bridge/bridge_device.h"
#include "models/familyA/family_a.h"
#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

using modelids::Model;

// clang-format off
// Line lengths of the first kind, by resolution (rows) and speed level 0, 1, 2.
constexpr LineLengthTable kModel03Usb2 = {
    {{9, 1440}, {6, 3600}, {4, 3600}},
    {{2, 2280}, {2, 2280}, {4, 2500}},
    {{10, 680}, {6, 680}, {2, 2500}}};
constexpr LineLengthTable kModel03Usb3 = {
    {{9, 1440}, {6, 960}, {4, 2640}},
    {{6, 680}, {4, 520}, {2, 2280}},
    {{6, 680}, {4, 520}, {2, 2280}}};
// Model13, Model14 and Model24 are USB 2 models.
constexpr LineLengthTable kModel13 = {
    {{9, 1440}, {6, 3600}, {4, 3600}},
    {{9, 2500}, {6, 2500}, {4, 2500}},
    {{10, 680}, {6, 680}, {2, 2500}}};

using Kind = BridgeSensorKind;

// model, kind, start columns and rows by resolution, rounded rows,
// line lengths USB 2 / USB 3, first row at resolution 0 (second kind)
constexpr BridgeModel kModels[] = {
    {Model::kModel03, Kind::kByteRegisters, {192, 192, 192}, {144, 144, 144}, false, &kModel03Usb2, &kModel03Usb3, 0},
    {Model::kModel05, Kind::kByteRegisters, {360, 360, 360}, {244, 244, 244}, false, &kModel03Usb2, &kModel03Usb3, 0},
    {Model::kModel07, Kind::kWordRegisters, {}, {}, false, nullptr, nullptr, 8},
    {Model::kModel13, Kind::kByteRegisters, {280, 280, 280}, {210, 210, 210}, true, &kModel13, &kModel13, 0},
    {Model::kModel14, Kind::kByteRegisters, {392, 424, 424}, {294, 318, 318}, true, &kModel13, &kModel13, 0},
    {Model::kModel16, Kind::kWordRegisters, {}, {}, false, nullptr, nullptr, 4},
    {Model::kModel24, Kind::kByteRegisters, {232, 232, 232}, {144, 144, 144}, true, &kModel13, &kModel13, 0},
};

// model, raw buffer, transfer, endpoint, transfers, bridge, colour filter, readout modes,
// min exposure, default exposure, linear table, legacy open, pause after open,
// max exposure, video-mode and trigger-mode exposure
constexpr ModelConstants kModel24Constants = {
    Model::kModel24, 9852928, 0x80000, 1, 14, 1, 1, 3, 200, 70000, nullptr, false, false,
    2000000, 70000, 2000000};
// clang-format on

}  // namespace

const BridgeModel* BridgeModelOf(modelids::Model model) {
    for (const BridgeModel& m : kModels)
        if (m.model == model) return &m;
    return nullptr;
}

const ModelConstants* BridgeConstantsOf(modelids::Model model) {
    if (!BridgeModelOf(model)) return nullptr;
    if (model == Model::kModel24) return &kModel24Constants;
    if (const ModelConstants* a = FamilyAConstantsOf(model)) return a;
    return FamilyBConstantsOf(model);
}

}  // namespace vandrel
