// Rows of the Sony-sensor cameras (Model21, Model22, Model23): USB 3 models
// with USB 2 twins.
#include "api/models/model_table_rows.h"
#include "api/models/sony_factories.h"

namespace vandrel {
namespace {

using modelids::Model;

constexpr uint64_t kCamera = MF_SENSOR0 | MF_DDR_ALIAS | MF_RAW8_DEFAULT | MF_USB3 | MF_DEPTH12;
constexpr uint64_t kCooled = MF_TEC_ONOFF | MF_TEMPERATURE | MF_FAN | MF_TEC;
constexpr uint64_t kModel22Flags =
    kCamera | kCooled | MF_HW_ROI | MF_TRIGGER_SOFT | MF_TRIGGER_SINGLE | MF_DDR;
constexpr uint64_t kModel23Flags = (kModel22Flags & ~MF_TRIGGER_SINGLE) | MF_ISP | MF_SENSOR_ALT |
                                   MF_PRECISE_FRAMERATE | MF_HEAT | MF_EVENT_HARDWARE;

// clang-format off
constexpr ResolutionRow kModel21Res[] = {{5440, 3648, 15, 1, 1}, {2736, 1824, 50, 2, 1}, {1824, 1216, 60, 3, 1}};
constexpr ResolutionRow kModel22Res[] = {{5440, 3648, 5, 1, 1}, {4096, 2160, 10, 1, 1}, {2736, 1824, 15, 2, 1}, {1824, 1216, 30, 3, 1}};
constexpr ResolutionRow kModel23Res[] = {{5440, 3648, 15, 1, 1}, {2736, 1824, 50, 2, 1}, {1824, 1216, 61, 3, 1}};

// model, flags, speed, preview, still, resolutions, pixel µm, gain min/max/default,
// matrix, WB gain, fan, heater, cooler on, factory, I/O lines
const ModelRowSpec kRows[] = {
    {Model::kModel21, kCamera | MF_ISP, 3, 3, 3, kModel21Res, 2.4f, 100, 5000, 100, kMatrixSony, 256, 0, 0, 0, CreateModel21},
    {Model::kModel22, kModel22Flags, 3, 4, 4, kModel22Res, 2.4f, 100, 5000, 100, kMatrixSony, 256, 1, 0, 1, CreateModel22},
    {Model::kModel23, kModel23Flags, 9, 3, 3, kModel23Res, 2.4f, 100, 5000, 100, kMatrixSony, 256, 1, 4, 1, CreateModel23, 4},
};
// clang-format on

}  // namespace

void RegisterSonyRows(ModelTable& table) {
    for (const ModelRowSpec& row : kRows)
        if (!RegisterRow(table, row)) return;
}

}  // namespace vandrel
