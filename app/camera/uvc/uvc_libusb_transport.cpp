/*
 * Opens the first USB device with a given vendor and product id and sends control requests to it
 * through libusb. Opening finds the video-control interface in the active configuration, copies
 * its class-specific descriptors for the caller and tries to claim it. One handle is held at a
 * time: each open closes the previous one, and requests fail until an open succeeds.
 */
#include "camera/uvc/uvc_libusb_transport.h"

namespace {

constexpr uint8_t kVideoClass = 0x0E;
constexpr uint8_t kVideoControlSubclass = 0x01;

struct DeviceList {
    libusb_device** devices = nullptr;
    ssize_t count = 0;
    explicit DeviceList(libusb_context* context) {
        count = libusb_get_device_list(context, &devices);
        if (count < 0) count = 0;
    }
    // libusb accepts a null list here, which is what a failed listing leaves.
    ~DeviceList() { libusb_free_device_list(devices, 1); }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
};

struct ConfigDescriptor {
    libusb_config_descriptor* config = nullptr;
    explicit ConfigDescriptor(libusb_device* device) {
        if (libusb_get_active_config_descriptor(device, &config) < 0) config = nullptr;
    }
    ~ConfigDescriptor() { libusb_free_config_descriptor(config); }
    ConfigDescriptor(const ConfigDescriptor&) = delete;
    ConfigDescriptor& operator=(const ConfigDescriptor&) = delete;
};

// The first alternate setting of the first video-control interface, or null.
const libusb_interface_descriptor* findVideoControl(const libusb_config_descriptor& config) {
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& interface = config.interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = interface.altsetting[a];
            if (alt.bInterfaceClass == kVideoClass &&
                alt.bInterfaceSubClass == kVideoControlSubclass)
                return &alt;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<UvcControlTransport> makeUvcLibusbTransport() {
    return std::make_unique<UvcLibusbTransport>();
}

UvcLibusbTransport::UvcLibusbTransport() {
    if (libusb_init(&m_context) < 0) m_context = nullptr;
}

UvcLibusbTransport::~UvcLibusbTransport() {
    close();
    if (m_context) libusb_exit(m_context);
}

void UvcLibusbTransport::close() {
    if (!m_handle) return;
    // Released while the handle is still open. With automatic detaching on, this also gives the
    // interface back to a kernel driver that libusb detached.
    if (m_claimed >= 0) libusb_release_interface(m_handle, m_claimed);
    // -1 marks that nothing is claimed, so a later handle does not release an interface it never
    // took.
    m_claimed = -1;
    libusb_close(m_handle);
    m_handle = nullptr;
}

UvcTransportOpening UvcLibusbTransport::open(uint16_t vendorId, uint16_t productId) {
    close();
    UvcTransportOpening result;
    if (!m_context) return result;
    DeviceList list(m_context);
    for (ssize_t i = 0; i < list.count; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list.devices[i], &d) < 0) continue;
        if (d.idVendor != vendorId || d.idProduct != productId) continue;
        // The first match decides, whatever follows.
        ConfigDescriptor config(list.devices[i]);
        const libusb_interface_descriptor* vc =
            config.config ? findVideoControl(*config.config) : nullptr;
        // A device without a video-control interface is not even opened. A second device with the
        // same ids is not tried after a failure.
        if (!vc || libusb_open(list.devices[i], &m_handle) < 0) {
            m_handle = nullptr;
            return result;
        }
        result.found = true;
        result.vcInterfaceNumber = vc->bInterfaceNumber;
        // Copied because the descriptor memory is freed when `config` leaves scope. The open
        // handle keeps its own reference to the device, so freeing the list does not harm it.
        if (vc->extra && vc->extra_length > 0)
            result.classSpecificDescriptors.assign(vc->extra, vc->extra + vc->extra_length);
        // Requests to an interface need it claimed; where the kernel's video
        // driver holds it, the claim fails and requests go their own way.
        libusb_set_auto_detach_kernel_driver(m_handle, 1);
        if (libusb_claim_interface(m_handle, vc->bInterfaceNumber) == 0)
            m_claimed = vc->bInterfaceNumber;
        // A failed claim still counts as found: m_claimed stays -1 and the handle remains usable
        // for requests.
        return result;
    }
    return result;
}

bool UvcLibusbTransport::controlRequest(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue,
                                        uint16_t wIndex, uint16_t wLength, uint8_t* data) {
    if (!m_handle) return false;
    // libusb returns the number of bytes moved or a negative error, so a transfer shorter than
    // wLength also gives true. `data` must have room for wLength bytes.
    return libusb_control_transfer(m_handle, bmRequestType, bRequest, wValue, wIndex, data, wLength,
                                   kRequestTimeoutMs) >= 0;
}
