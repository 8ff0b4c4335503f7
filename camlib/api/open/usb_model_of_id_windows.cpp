#include "api/open/usb_model_of_id.h"
#include "win/camera_id_forms.h"
#include "win/utf16.h"

namespace vandrel {

// A WinUSB path is taken only in its whole form (vendor 0547 included); an
// identifier of the camera driver names the product id alone.
std::optional<ModelRow> UsbModelOfId(const std::string& id) {
    const win::WideString wide = win::WidenUtf8(id);
    win::UsbIds ids;
    if (!wide.empty() && wide[0] == '\\') {
        const auto path = win::ParseWinUsbId(wide);
        if (!path) return std::nullopt;
        ids = *path;
    } else {
        const auto product = win::ParseDriverId(wide);
        if (!product) return std::nullopt;
        ids = {win::kCameraVendorId, *product};
    }
    std::vector<ModelRow> rows;
    Catalog().Matching(ids.vendorId, ids.productId, rows);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

}  // namespace vandrel
