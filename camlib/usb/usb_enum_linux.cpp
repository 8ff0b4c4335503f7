/*
 * Lists the bus through a libusb context that lives for this call only, asks the lookup for the
 * model rows of each device and turns each row into a record. Devices are not opened, only their
 * descriptors are read. When libusb cannot start, the list stays as it was.
 */
#include "usb/usb_enum.h"

#include <cstdio>

#include "base/log.h"
#include "usb/libusb_handles.h"

namespace vandrel {
namespace {

OrvixcamDeviceV2 MakeRecord(libusb_device* device, const libusb_device_descriptor& descriptor,
                            const UsbModelRow& row) {
    OrvixcamDeviceV2 record{};
    snprintf(record.displayname, sizeof record.displayname, "%s",
             row.displayName ? row.displayName : "");
    // All four numbers are decimal: bus 1, address 5, vendor 0x0547, product 2 gives
    // "zx-1-5-1351-2".
    snprintf(record.id, sizeof record.id, "zx-%hhu-%hhu-%hu-%hu", libusb_get_bus_number(device),
             libusb_get_device_address(device), descriptor.idVendor, descriptor.idProduct);
    record.model = row.model;
    return record;
}

}  // namespace

void EnumUsb(DeviceList& list, const UsbModelLookup& lookup) {
    libusb_context* created = nullptr;
    if (libusb_init(&created) < 0) {
        VLOG_ERROR("%s: libusb_init failed", "EnumUsb");
        return;
    }
    UsbContext context(created);
    UsbDeviceList devices(context.get());
    VLOG_DEBUG("%s: libusb_get_device_list = %d", "EnumUsb", static_cast<int>(devices.Count()));
    std::vector<UsbModelRow> rows;
    for (ssize_t i = 0; i < devices.Count(); ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) < 0) continue;
        // The lookup appends, so without this the previous device's rows would be recorded again.
        rows.clear();
        lookup(descriptor.idVendor, descriptor.idProduct, rows);
        for (const UsbModelRow& row : rows) {
            if (list.size() >= VANDRELCAM_MAX) return;
            list.push_back(MakeRecord(devices[i], descriptor, row));
        }
    }
}

}  // namespace vandrel
