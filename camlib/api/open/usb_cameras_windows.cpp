#include "api/models/model_table.h"
#include "api/open/enumeration.h"
#include "win/usb_device_list.h"
#include "win/win32/win32_services.h"

namespace vandrel {
namespace {

// The model table's rows in table order, up to the first without a name.
std::vector<win::ListedModel> ListedModels() {
    std::vector<win::ListedModel> models;
    const ModelTable& table = Models();
    for (size_t i = 0; i < kModelSlots; ++i) {
        const ModelEntry& entry = table.Slot(i);
        if (!entry.info.name) break;
        models.push_back({entry.info.name,
                          &entry.info,
                          {entry.productIds[0], entry.productIds[1], entry.productIds[2]}});
    }
    return models;
}

}  // namespace

void EnumUsbCameras(DeviceList& list) {
    win::ListUsbCameras(win::Win32DeviceInventory(), win::Win32SystemInfo(), ListedModels(), list);
}

}  // namespace vandrel
