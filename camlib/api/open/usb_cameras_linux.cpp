/*
 * Lists the USB cameras: EnumUsb fills the list and asks the callback for the catalogue rows of a
 * vendor and product pair, of which only name and info are passed on.
 */
#include "api/models/model_catalog.h"
#include "api/open/enumeration.h"
#include "usb/usb_enum.h"

namespace vandrel {

void EnumUsbCameras(DeviceList& list) {
    const ModelCatalog& catalog = Catalog();
    EnumUsb(list,
            [&catalog](uint16_t vendorId, uint16_t productId, std::vector<UsbModelRow>& rows) {
                std::vector<ModelRow> matching;
                catalog.Matching(vendorId, productId, matching);
                for (const ModelRow& row : matching) rows.push_back({row.displayName, row.info});
            });
}

}  // namespace vandrel
