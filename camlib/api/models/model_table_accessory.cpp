// The light-source accessory (Model36): no image, no resolutions.
#include "api/models/accessory_factories.h"
#include "api/models/model_table_rows.h"

namespace vandrel {
namespace {

// clang-format off
const ModelRowSpec kLightSource = {modelids::Model::kModel36, MF_LIGHT_DEVICE, 0, 0, 0, nullptr, 0.0f, 100, 300, 100, nullptr, 0, 0, 0, 0, &CreateModel36};
// clang-format on

}  // namespace

void RegisterAccessoryRows(ModelTable& table) {
    RegisterRow(table, kLightSource);
}

}  // namespace vandrel
