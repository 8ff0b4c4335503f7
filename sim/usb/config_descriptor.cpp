// libusb's configuration and string descriptor calls over the raw bytes a
// profile gives: interface descriptors grouped by number into alternate
// settings, everything between them kept as the "extra" bytes of the
// configuration, interface or endpoint before it, as libusb parses them.
#include "sim/usb/config_descriptor.h"

#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/usb/host_state.h"

// C linkage gives these functions the unmangled names libusb.h declares, and default visibility
// exports them even from a build that hides symbols, so callers of libusb bind to them.
#define LIBUSB_EXPORT extern "C" __attribute__((visibility("default")))

namespace vandrel::usbsim::detail {
namespace {

// The extra bytes are kept as an offset and a length into the holder's bytes; Parse turns them
// into pointers in its second pass.
struct ParsedEndpoint {
    libusb_endpoint_descriptor descriptor{};
    size_t extraOffset = 0, extraLength = 0;
};

struct ParsedAlternate {
    libusb_interface_descriptor descriptor{};
    size_t extraOffset = 0, extraLength = 0;
    std::vector<ParsedEndpoint> endpoints;
};

// A parsed configuration and the memory its pointers reach into.
struct ConfigHolder {
    // Its address is what the caller receives and also the key in Holders(), so a holder must stay
    // where it was allocated until it is freed.
    libusb_config_descriptor config{};
    // The extra pointers reach into this buffer, so it must not change after Parse.
    std::vector<uint8_t> bytes;
    std::vector<ParsedAlternate> parsed;
    // Flat storage in descriptor order: each entry of interfaces points at a run in here, and each
    // alternate at a run in endpoints.
    std::vector<libusb_interface_descriptor> alternates;
    std::vector<libusb_endpoint_descriptor> endpoints;
    std::vector<libusb_interface> interfaces;
};

// Allocated once and never destroyed, like the map below, so a descriptor freed during static
// destruction at exit still finds both alive.
std::mutex& HoldersMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::map<const libusb_config_descriptor*, std::unique_ptr<ConfigHolder>>& Holders() {
    static auto* holders =
        new std::map<const libusb_config_descriptor*, std::unique_ptr<ConfigHolder>>;
    return *holders;
}

// Descriptor words are little-endian whatever the host: bytes 0x00 0x02 give 0x0200, or 512.
uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Parses `bytes` into the holder; false when the bytes are no configuration.
bool Parse(ConfigHolder& h) {
    const std::vector<uint8_t>& b = h.bytes;
    if (b.size() < LIBUSB_DT_CONFIG_SIZE || b[1] != LIBUSB_DT_CONFIG) return false;
    libusb_config_descriptor& c = h.config;
    c.bLength = b[0];
    c.bDescriptorType = b[1];
    c.wTotalLength = Word(&b[2]);
    c.bConfigurationValue = b[5];
    c.iConfiguration = b[6];
    c.bmAttributes = b[7];
    c.MaxPower = b[8];
    size_t* extraLength = nullptr;
    size_t configExtraOffset = b[0], configExtraLength = 0;
    extraLength = &configExtraLength;
    // Walks the descriptors by their length bytes. Example: configuration (9 bytes), interface
    // (9), class-specific (5), endpoint (7). The interface starts at 9 and its extra at 18; the 5
    // bytes there are added to its extraLength, and the endpoint follows at 23.
    for (size_t at = b[0]; at + 2 <= b.size();) {
        const uint8_t length = b[at];
        // A zero length would never advance the walk, and one past the end would read outside the
        // buffer; either rejects the whole configuration.
        if (length < 2 || at + length > b.size()) return false;
        const uint8_t type = b[at + 1];
        if (type == LIBUSB_DT_INTERFACE && length >= LIBUSB_DT_INTERFACE_SIZE) {
            ParsedAlternate alt;
            libusb_interface_descriptor& d = alt.descriptor;
            std::memcpy(&d, &b[at], LIBUSB_DT_INTERFACE_SIZE);
            alt.extraOffset = at + length;
            h.parsed.push_back(alt);
            // Taken after push_back, which may move the elements. Later bytes count towards this
            // alternate until the next interface or endpoint retargets the pointer.
            extraLength = &h.parsed.back().extraLength;
        } else if (type == LIBUSB_DT_ENDPOINT && length >= LIBUSB_DT_ENDPOINT_SIZE &&
                   !h.parsed.empty()) {
            ParsedEndpoint ep;
            libusb_endpoint_descriptor& d = ep.descriptor;
            d.bLength = b[at];
            d.bDescriptorType = b[at + 1];
            d.bEndpointAddress = b[at + 2];
            d.bmAttributes = b[at + 3];
            d.wMaxPacketSize = Word(&b[at + 4]);
            d.bInterval = b[at + 6];
            ep.extraOffset = at + length;
            h.parsed.back().endpoints.push_back(ep);
            extraLength = &h.parsed.back().endpoints.back().extraLength;
        } else {
            *extraLength += length;
        }
        at += length;
    }
    // Pointers are wired once every vector has its final size.
    size_t endpointCount = 0;
    for (const ParsedAlternate& alt : h.parsed) endpointCount += alt.endpoints.size();
    // The reserves keep the buffers from moving while the loop below stores pointers into them.
    h.endpoints.reserve(endpointCount);
    h.alternates.reserve(h.parsed.size());
    const uint8_t* base = h.bytes.data();
    for (ParsedAlternate& alt : h.parsed) {
        libusb_interface_descriptor d = alt.descriptor;
        // The count comes from the endpoints found and replaces the byte copied from the
        // descriptor, so it matches the array the caller walks.
        d.bNumEndpoints = static_cast<uint8_t>(alt.endpoints.size());
        d.endpoint = alt.endpoints.empty() ? nullptr : h.endpoints.data() + h.endpoints.size();
        for (const ParsedEndpoint& ep : alt.endpoints) {
            libusb_endpoint_descriptor e = ep.descriptor;
            e.extra = ep.extraLength ? base + ep.extraOffset : nullptr;
            e.extra_length = static_cast<int>(ep.extraLength);
            h.endpoints.push_back(e);
        }
        d.extra = alt.extraLength ? base + alt.extraOffset : nullptr;
        d.extra_length = static_cast<int>(alt.extraLength);
        h.alternates.push_back(d);
    }
    // Alternate settings of one interface number are consecutive.
    for (size_t i = 0; i < h.alternates.size();) {
        size_t j = i;
        while (j < h.alternates.size() &&
               h.alternates[j].bInterfaceNumber == h.alternates[i].bInterfaceNumber)
            ++j;
        // Interface numbers 0, 1, 1 give two entries, with one and two alternate settings.
        h.interfaces.push_back({&h.alternates[i], static_cast<int>(j - i)});
        i = j;
    }
    c.bNumInterfaces = static_cast<uint8_t>(h.interfaces.size());
    // Read after the loop, since interfaces has no reserve and may move while it grows.
    c.interface = h.interfaces.empty() ? nullptr : h.interfaces.data();
    c.extra = configExtraLength ? base + configExtraOffset : nullptr;
    c.extra_length = static_cast<int>(configExtraLength);
    return true;
}

}  // namespace

// Interface 0 counts as declared even when the profile gives no configuration; other numbers need
// one that parses. Takes no lock itself, though it calls into the profile.
bool DeclaresInterface(const SimDevice& device, int interface) {
    if (interface == 0) return true;
    ConfigHolder h;
    h.bytes = const_cast<SimDevice&>(device).core.Profile().ConfigurationDescriptor();
    if (!Parse(h)) return false;
    return std::any_of(h.interfaces.begin(), h.interfaces.end(), [&](const libusb_interface& i) {
        return i.altsetting[0].bInterfaceNumber == interface;
    });
}

}  // namespace vandrel::usbsim::detail

using namespace vandrel::usbsim::detail;

LIBUSB_EXPORT int LIBUSB_CALL libusb_get_config_descriptor(libusb_device* device, uint8_t index,
                                                           libusb_config_descriptor** out) {
    if (!device || !out) return LIBUSB_ERROR_INVALID_PARAM;
    if (index != 0) return LIBUSB_ERROR_NOT_FOUND;
    auto holder = std::make_unique<ConfigHolder>();
    {
        // The simulator's lock covers just the profile call; parsing works on the private copy,
        // and the two mutexes are never held together here.
        std::lock_guard<std::mutex> lock(State().mutex);
        holder->bytes = device->sim->core.Profile().ConfigurationDescriptor();
    }
    if (holder->bytes.empty()) return LIBUSB_ERROR_NOT_FOUND;
    if (!Parse(*holder)) return LIBUSB_ERROR_IO;
    *out = &holder->config;
    std::lock_guard<std::mutex> lock(HoldersMutex());
    // The map owns the holder until libusb_free_config_descriptor. Each call builds its own, so
    // each result needs its own free.
    Holders().emplace(*out, std::move(holder));
    return 0;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device* device,
                                                                  libusb_config_descriptor** out) {
    return libusb_get_config_descriptor(device, 0, out);
}

LIBUSB_EXPORT void LIBUSB_CALL libusb_free_config_descriptor(libusb_config_descriptor* config) {
    if (!config) return;
    std::lock_guard<std::mutex> lock(HoldersMutex());
    // The pointer serves as a key and is not dereferenced; one that is not in the map is ignored.
    Holders().erase(config);
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* handle,
                                                                 uint8_t index, unsigned char* data,
                                                                 int length) {
    if (!handle || !data || length <= 0 || index == 0) return LIBUSB_ERROR_INVALID_PARAM;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        SimDevice& sim = *handle->device->sim;
        if (!sim.connected) return LIBUSB_ERROR_NO_DEVICE;
        if (index == kProductStringIndex) text = sim.core.Profile().ProductString();
    }
    if (text.empty()) return LIBUSB_ERROR_PIPE;  // the device stalls an unknown string
    // One byte is kept for the terminator, which the result does not count: "camera" with length 4
    // stores "cam" and returns 3.
    const size_t n = std::min(text.size(), static_cast<size_t>(length - 1));
    std::memcpy(data, text.data(), n);
    data[n] = 0;
    return static_cast<int>(n);
}
