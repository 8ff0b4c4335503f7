// Rows of family A (Model01 to Model09): eight USB 3 models with USB 2 twins
// and the USB 2 Model09.
#include "api/models/family_a_factories.h"
#include "api/models/model_table_rows.h"

namespace vandrel {
namespace {

using modelids::Model;

// MF_USB3 is not in this shared set, because RegisterRow reads it to decide whether a model gets a
// USB 2 twin. Rows that need the twin add it themselves; Model09 uses the set bare and registers
// one row.
constexpr uint64_t kCamera = MF_SENSOR0 | MF_DDR_ALIAS | MF_RAW8_DEFAULT;

// clang-format off
constexpr ResolutionRow kModel01Res[] = {{4096, 3286, 14, 1, 1}, {2048, 1644, 45, 2, 1}, {1024, 822, 80, 4, 1}};
// Entry 0 must be the full frame, since RegisterOne copies its width and height as the sensor
// size, here 3584 x 2746. Binned sizes are listed, not computed: 2746 / 4 is 686.5, yet the height
// at binning 4 is 680.
constexpr ResolutionRow kModel02Res[] = {{3584, 2746, 20, 1, 1}, {1792, 1372, 50, 2, 1}, {896, 680, 90, 4, 1}};
constexpr ResolutionRow kModel03Res[] = {{3664, 2748, 15, 1, 1}, {1832, 1374, 40, 2, 1}, {912, 686, 70, 4, 1}};
// With two modes here, the row's preview and still counts must be 2; a higher count would reach
// past the end of the array.
constexpr ResolutionRow kModel04Res[] = {{3328, 2548, 25, 1, 1}, {1664, 1272, 60, 2, 1}};
constexpr ResolutionRow kModel05Res[] = {{3328, 2548, 20, 1, 1}, {1664, 1272, 50, 2, 1}};
constexpr ResolutionRow kModel06Res[] = {{2560, 1922, 30, 1, 1}, {1280, 960, 60, 2, 1}, {640, 480, 120, 4, 1}};
constexpr ResolutionRow kModel07Res[] = {{2592, 1944, 25, 1, 1}, {1296, 972, 50, 2, 1}, {648, 486, 100, 4, 1}};
constexpr ResolutionRow kModel08Res[] = {{2048, 1534, 55, 1, 1}, {1024, 770, 110, 2, 1}};
constexpr ResolutionRow kModel09Res[] = {{1280, 960, 30, 1, 1}, {640, 480, 60, 2, 1}};

// model, flags, speed, preview, still, resolutions, pixel µm, gain min/max/default,
// matrix, WB gain, fan, heater, cooler on, factory
const ModelRowSpec kRows[] = {
    {Model::kModel01, kCamera | MF_BINSKIP | MF_USB3, 3, 3, 3, kModel01Res, 1.4f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel01},
    {Model::kModel02, kCamera | MF_BINSKIP | MF_USB3, 3, 3, 3, kModel02Res, 1.67f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel02},
    {Model::kModel03, kCamera | MF_HW_ROI | MF_USB3, 2, 3, 3, kModel03Res, 1.67f, 100, 5000, 100, kMatrixSony, 256, 0, 0, 0, CreateModel03},
    {Model::kModel04, kCamera | MF_BINSKIP | MF_USB3, 3, 2, 2, kModel04Res, 1.85f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel04},
    {Model::kModel05, kCamera | MF_HW_ROI | MF_USB3, 2, 2, 2, kModel05Res, 1.85f, 100, 5000, 100, kMatrixSony, 256, 0, 0, 0, CreateModel05},
    {Model::kModel06, kCamera | MF_BINSKIP | MF_USB3, 6, 3, 3, kModel06Res, 2.2f, 100, 300, 100, kMatrixOmni, 256, 0, 0, 0, CreateModel06},
    {Model::kModel07, kCamera | MF_HW_ROI | MF_BINSKIP | MF_USB3, 2, 3, 3, kModel07Res, 2.2f, 100, 500, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel07},
    {Model::kModel08, kCamera | MF_USB3, 2, 2, 2, kModel08Res, 3.2f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel08},
    {Model::kModel09, kCamera, 5, 2, 2, kModel09Res, 3.75f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel09},
};
// clang-format on

}  // namespace

void RegisterFamilyARows(ModelTable& table) {
    // A false result means that no slot is left. Rows stored before it stay, so a USB 3 model can
    // end up with its USB 3 row but no twin.
    for (const ModelRowSpec& row : kRows)
        if (!RegisterRow(table, row)) return;
}

}  // namespace vandrel
