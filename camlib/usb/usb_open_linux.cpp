/*
 * Turns an identifier into an open handle with interface 0 claimed. The text is parsed before
 * libusb starts; then OpenAt finds the device by bus and address, compares its ids and opens it,
 * and usb_open makes the claim. The ids are handed out once the open succeeds, so they stay set
 * even if the claim then fails.
 */
#include "usb/usb_open.h"

#include "base/log.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

bool IsAt(libusb_device* device, const UsbIdentifier& id) {
    return libusb_get_bus_number(device) == id.bus &&
           libusb_get_device_address(device) == id.address;
}

bool CarriesIdentity(const libusb_device_descriptor& descriptor, const UsbIdentifier& id) {
    const uint16_t vendor = id.vendorId ? id.vendorId : usbproto::kVendorId;
    return descriptor.idVendor == vendor && descriptor.idProduct == id.productId;
}

HRESULT OpenAt(libusb_context* context, const UsbIdentifier& id, UsbHandle& handle,
               uint16_t& vendorId, uint16_t& productId) {
    // The found device belongs to this list, which must live until libusb_open has taken its own
    // reference.
    UsbDeviceList list(context);
    libusb_device* device = nullptr;
    for (ssize_t i = 0; i < list.Count() && !device; ++i)
        if (IsAt(list[i], id)) device = list[i];
    if (!device) return E_FAIL;

    libusb_device_descriptor descriptor{};
    const int described = libusb_get_device_descriptor(device, &descriptor);
    if (described < 0 || !CarriesIdentity(descriptor, id)) {
        VLOG_ERROR("%s: not the camera, 0x%04hx 0x%04hx", "usb_open", descriptor.idVendor,
                   descriptor.idProduct);
        return VANDRELCAM_E_GEN_FAILURE;
    }
    libusb_device_handle* opened = nullptr;
    const int status = libusb_open(device, &opened);
    if (status < 0) {
        VLOG_ERROR("%s: open err, %d", "usb_open", status);
        return CUsb::UsbErrorToHr(status);
    }
    handle.reset(opened);
    vendorId = descriptor.idVendor;
    productId = descriptor.idProduct;
    return S_OK;
}

}  // namespace

HRESULT usb_open(const char* identifier, UsbContext& context, UsbHandle& handle, uint16_t& vendorId,
                 uint16_t& productId) {
    UsbIdentifier id;
    if (!ParseUsbIdentifier(identifier, id)) return E_INVALIDARG;

    libusb_context* created = nullptr;
    const int initStatus = libusb_init(&created);
    if (initStatus < 0) return CUsb::UsbErrorToHr(initStatus);
    context.reset(created);

    HRESULT hr = OpenAt(context.get(), id, handle, vendorId, productId);
    if (hr >= 0 && handle) {
        // Has to come before the claim, because libusb detaches the kernel driver while claiming.
        libusb_set_auto_detach_kernel_driver(handle.get(), 1);
        const int claim = libusb_claim_interface(handle.get(), 0);
        if (claim < 0) {
            VLOG_ERROR("%s: claim err, %d", "usb_open", claim);
            // Closing here keeps the rule that a handle left to the caller has its interface
            // claimed.
            handle.reset();
            hr = CUsb::UsbErrorToHr(claim);
        }
    }
    VLOG_DEBUG("%s: hr = 0x%08x", "usb_open", static_cast<unsigned>(hr));
    return hr;
}

}  // namespace vandrel
