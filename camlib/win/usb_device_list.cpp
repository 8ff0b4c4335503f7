/*
 * Builds the list of attached USB cameras by two routes that append to one list. The first probes
 * the device names the camera driver would give each known product id; the second filters the
 * interface paths Windows reports against the same model table. The driver route must run first,
 * because its outcome decides whether the generic USB class is searched as well.
 */
#include "win/usb_device_list.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "win/camera_id_forms.h"
#include "win/utf16.h"
#include "win/wide_case.h"

namespace vandrel::win {
namespace {

constexpr uint32_t kDriverInstances = 20;
constexpr size_t kIdCapacity = VANDRELCAM_NAME_LEN - 1;

// The first model in table order wins, and 0 marks an unused place. The pointer leads into the
// vector, so it lasts only as long as the vector stays unchanged.
const ListedModel* ModelListing(const std::vector<ListedModel>& models, uint16_t productId) {
    for (const ListedModel& model : models)
        for (uint16_t listed : model.productIds)
            if (listed != 0 && listed == productId) return &model;
    return nullptr;
}

// The model information is borrowed, not copied, so it must outlive the record.
DeviceRecord Record(const ListedModel& model, const std::string& id) {
    DeviceRecord record{};
    std::snprintf(record.displayname, sizeof record.displayname, "%s", model.name);
    std::snprintf(record.id, sizeof record.id, "%s", id.c_str());
    record.model = model.info;
    return record;
}

// Ignores case because Windows may report one device path in different cases, and a device found
// through both classes must appear once.
bool Listed(const DeviceList& list, const std::string& id) {
    const WideString wide = WidenUtf8(id);
    for (const DeviceRecord& record : list)
        if (EqualsNoCase(WidenUtf8(record.id), wide)) return true;
    return false;
}

// The system's version is 6.1 or later (major above 6, or 6 with a minor).
bool InterfaceClassesListed(SystemInfo& system) {
    // An unreported version counts as too old. Version 6.0 fails, while 6.1 and 10.0 pass.
    const std::optional<OsVersion> version = system.ReportedVersion();
    return version && (version->major > 6 || (version->major == 6 && version->minor != 0));
}

}  // namespace

const InterfaceClass kCameraInterfaceClass = {
    {0x05476310, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}},
    VWTEXT("{05476310-0000-0000-0000-000000000000}")};
const InterfaceClass kUsbDeviceInterfaceClass = {
    {0xa5dcbf10, 0x6530, 0x11d2, {0x90, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x51, 0xed}},
    VWTEXT("{a5dcbf10-6530-11d2-901f-00c04fb951ed}")};

void EnumDriverDevices(DeviceInventory& inventory, const std::vector<ListedModel>& models,
                       DeviceList& list) {
    for (const ListedModel& model : models) {
        for (uint16_t productId : model.productIds) {
            if (productId == 0) continue;
            for (uint32_t instance = 0; instance < kDriverInstances; ++instance) {
                // A gap does not end the search: instance 1 may exist while 0 does not.
                if (!inventory.DosNameResolves(DriverDosName(instance, productId).c_str()))
                    continue;
                list.push_back(Record(model, NarrowUtf8(DriverId(instance, productId))));
            }
        }
    }
}

void EnumInterfaceDevices(DeviceInventory& inventory, const std::vector<ListedModel>& models,
                          const InterfaceClass& interfaceClass, DeviceList& list) {
    for (const WideString& path : inventory.InterfacePaths(interfaceClass.id)) {
        const std::optional<UsbIds> ids = ScanWinUsbPath(path);
        if (!ids || ids->vendorId != kCameraVendorId) continue;
        const ListedModel* model = ModelListing(models, ids->productId);
        if (!model) continue;
        // The identifier contains "#" signs of its own, so only the last one separates the class
        // text.
        const size_t cut = path.rfind('#');
        if (cut == WideString::npos ||
            !EqualsNoCase(WideView(path).substr(cut + 1), interfaceClass.text))
            continue;
        const WideView identifier = WideView(path).substr(0, cut);
        const std::string id = NarrowUtf8(identifier);
        // OpenWinUsb applies the same parse, so an identifier failing it could be listed but not
        // opened.
        if (!ParseWinUsbId(identifier)) {
            VLOG_DEBUG("%s: not a camera path, %s", "EnumInterfaceDevices", id.c_str());
            continue;
        }
        // Cutting the text to fit would store an identifier that no longer names the device.
        if (id.size() > kIdCapacity) {
            VLOG_ERROR("%s: id too long, %s", "EnumInterfaceDevices", id.c_str());
            continue;
        }
        if (Listed(list, id)) continue;
        list.push_back(Record(*model, id));
    }
}

// The list is not cleared first, so entries already in it count as driver cameras.
void ListUsbCameras(DeviceInventory& inventory, SystemInfo& system,
                    const std::vector<ListedModel>& models, DeviceList& list) {
    EnumDriverDevices(inventory, models, list);
    if (!InterfaceClassesListed(system)) return;
    // Taken before the next call appends, or cameras of the camera class would also suppress the
    // generic search.
    const bool noDriverCamera = list.empty();
    EnumInterfaceDevices(inventory, models, kCameraInterfaceClass, list);
    if (noDriverCamera) EnumInterfaceDevices(inventory, models, kUsbDeviceInterfaceClass, list);
}

}  // namespace vandrel::win
