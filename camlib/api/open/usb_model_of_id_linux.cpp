/*
 * Parses the vendor and product ids out of the identifier and takes the first catalogue row
 * matching both; only a parse failure is logged here.
 */
#include "api/open/usb_model_of_id.h"
#include "base/log.h"
#include "usb/usb_identifier.h"

namespace vandrel {

std::optional<ModelRow> UsbModelOfId(const std::string& id) {
    UsbIdentifier usb;
    if (!ParseUsbIdentifier(id.c_str(), usb)) {
        VLOG_ERROR("%s: failed to parse id, %s", "OpenInternal", id.c_str());
        return std::nullopt;
    }
    std::vector<ModelRow> rows;
    Catalog().Matching(usb.vendorId, usb.productId, rows);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

}  // namespace vandrel
