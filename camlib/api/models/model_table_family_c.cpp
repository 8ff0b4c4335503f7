// Rows of Model24, Model25 and Model26: USB 2 models, one row each.
#include "api/models/family_c_factories.h"
#include "api/models/model_table_rows.h"

namespace vandrel {
namespace {

using modelids::Model;

constexpr uint64_t kCamera = MF_SENSOR0 | MF_DDR_ALIAS | MF_RAW8_DEFAULT;

// clang-format off
constexpr ResolutionRow kModel24Res[] = {{3584, 2748, 3, 1, 1}, {1792, 1374, 12, 2, 1}, {896, 684, 50, 4, 1}};
constexpr ResolutionRow kModel25Res[] = {{1280, 1024, 15, 1, 1}};
constexpr ResolutionRow kModel26Res[] = {{4096, 3288, 3, 1, 1}, {2048, 1644, 11, 2, 1}, {1024, 822, 46, 4, 1}};

// model, flags, speed, preview, still, resolutions, pixel µm, gain min/max/default,
// matrix, WB gain, fan, heater, cooler on, factory
const ModelRowSpec kRows[] = {
    {Model::kModel24, kCamera | MF_HW_ROI, 2, 3, 3, kModel24Res, 1.67f, 100, 5000, 100, kMatrixSony, 256, 0, 0, 0, CreateModel24},
    // Monochrome: no colour matrix and no white-balance gains.
    {Model::kModel25, MF_SENSOR0 | MF_MONO | MF_RAW8_DEFAULT, 1, 1, 0, kModel25Res, 5.2f, 100, 300, 100, nullptr, 0, 0, 0, 0, CreateModel25},
    {Model::kModel26, kCamera | MF_BINSKIP, 5, 3, 3, kModel26Res, 1.4f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel26},
};
// clang-format on

}  // namespace

void RegisterFamilyCRows(ModelTable& table) {
    for (const ModelRowSpec& row : kRows)
        if (!RegisterRow(table, row)) return;
}

}  // namespace vandrel
