// Rows of family B (Model10 to Model20): USB 2 models, one row each.
#include "api/models/family_b_factories.h"
#include "api/models/model_table_rows.h"

namespace vandrel {
namespace {

using modelids::Model;

// No row below adds MF_USB3 to this set, so RegisterRow stores each model once, with its plain
// name and the USB 2 product ids.
constexpr uint64_t kCamera = MF_SENSOR0 | MF_DDR_ALIAS | MF_RAW8_DEFAULT;

// clang-format off
constexpr ResolutionRow kModel10Res[] = {{3264, 2448, 5, 1, 1}, {1600, 1200, 10, 2, 1}, {800, 600, 52, 4, 1}};
constexpr ResolutionRow kModel11Res[] = {{3488, 2616, 5, 1, 1}, {1744, 1308, 10, 2, 1}, {872, 654, 52, 4, 1}};
constexpr ResolutionRow kModel12Res[] = {{3584, 2748, 5, 1, 1}, {1792, 1374, 15, 2, 1}, {896, 684, 48, 4, 1}};
constexpr ResolutionRow kModel13Res[] = {{3488, 2616, 7, 1, 1}, {1744, 1308, 40, 2, 1}, {872, 654, 100, 4, 1}};
constexpr ResolutionRow kModel14Res[] = {{3264, 2448, 7, 1, 1}, {1600, 1200, 40, 2, 1}, {800, 600, 100, 4, 1}};
// Model16 has the same full frame but other binned modes: at binning 2 this list has 1280 x 960,
// the other the exact half, 1296 x 972. Read a mode's size from its entry instead of dividing the
// frame by the binning.
constexpr ResolutionRow kModel15Res[] = {{2592, 1944, 7, 1, 1}, {1280, 960, 20, 2, 1}, {640, 480, 56, 4, 1}};
constexpr ResolutionRow kModel16Res[] = {{2592, 1944, 7, 1, 1}, {1296, 972, 27, 2, 1}, {648, 486, 100, 4, 1}};
// The smallest mode bins by 3, not 4, so the position of an entry does not tell its binning
// factor.
constexpr ResolutionRow kModel17Res[] = {{2048, 1536, 13, 1, 1}, {1024, 768, 33, 2, 1}, {680, 510, 45, 3, 1}};
constexpr ResolutionRow kModel18Res[] = {{1600, 1200, 12, 1, 1}, {800, 600, 30, 2, 1}};
constexpr ResolutionRow kModel19Res[] = {{1280, 1024, 15, 1, 1}, {640, 512, 26, 2, 1}, {320, 256, 50, 4, 1}};
// Both modes have width 1280 and binning 1 and differ only in height, 960 against 720 lines. A
// lookup by width or binning alone cannot tell them apart.
constexpr ResolutionRow kModel20Res[] = {{1280, 960, 20, 1, 1}, {1280, 720, 20, 1, 1}};

// Model13, Model14 and Model17 carry MF_HW_ROI without MF_BINSKIP, and Model18 to Model20 carry
// neither, so those rows do not use this set.
constexpr uint64_t kRoiBinSkip = kCamera | MF_HW_ROI | MF_BINSKIP;

// model, flags, speed, preview, still, resolutions, pixel µm, gain min/max/default,
// matrix, WB gain, fan, heater, cooler on, factory
const ModelRowSpec kRows[] = {
    {Model::kModel10, kRoiBinSkip, 5, 3, 3, kModel10Res, 1.4f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel10},
    {Model::kModel11, kRoiBinSkip, 5, 3, 3, kModel11Res, 1.4f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel11},
    {Model::kModel12, kRoiBinSkip, 5, 3, 3, kModel12Res, 1.67f, 100, 300, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel12},
    {Model::kModel13, kCamera | MF_HW_ROI, 2, 3, 3, kModel13Res, 1.4f, 100, 5000, 100, kMatrixSony, 256, 0, 0, 0, CreateModel13},
    {Model::kModel14, kCamera | MF_HW_ROI, 2, 3, 3, kModel14Res, 1.4f, 100, 5000, 100, kMatrixSony, 256, 0, 0, 0, CreateModel14},
    {Model::kModel15, kRoiBinSkip, 6, 3, 3, kModel15Res, 2.2f, 100, 300, 100, kMatrixOmni, 256, 0, 0, 0, CreateModel15},
    {Model::kModel16, kRoiBinSkip, 2, 3, 3, kModel16Res, 2.2f, 100, 500, 100, kMatrixAptina, 256, 0, 0, 0, CreateModel16},
    {Model::kModel17, kCamera | MF_HW_ROI, 5, 3, 3, kModel17Res, 3.2f, 100, 500, 100, kMatrixOmni, 256, 0, 0, 0, CreateModel17},
    {Model::kModel18, kCamera, 5, 2, 2, kModel18Res, 4.2f, 100, 300, 100, kMatrixOmni, 256, 0, 0, 0, CreateModel18},
    {Model::kModel19, kCamera, 2, 3, 3, kModel19Res, 5.2f, 100, 300, 100, kMatrixOmni, 256, 0, 0, 0, CreateModel19},
    {Model::kModel20, kCamera, 2, 2, 2, kModel20Res, 3.75f, 100, 500, 100, kMatrixOmni, 256, 0, 0, 0, CreateModel20},
};
// clang-format on

}  // namespace

void RegisterFamilyBRows(ModelTable& table) {
    // The loop ends at the first row that finds the table full. Nothing is returned, so
    // RegisterModelRows still goes on to the next family.
    for (const ModelRowSpec& row : kRows)
        if (!RegisterRow(table, row)) return;
}

}  // namespace vandrel
