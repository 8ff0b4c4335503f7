/*
 * Builds a short-lived CUsb around the identifier, opens it unless it is already linked, and runs
 * one ReadName or WriteName on it. A failed open is returned as it is.
 */
#include "usb/usb_names.h"

#include <cstring>

#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

// A bare device for one memory access: no model, no settings, no transfers.
struct NameAccess {
    explicit NameAccess(const char* identifier)
        : device(nullptr, 0, 0, nullptr, nullptr, identifier, 4, 0) {}
    HRESULT Open() { return device.Linked() ? S_OK : device.NewHandle(); }
    CUsb device;
};

}  // namespace

HRESULT GetNameById(const char* identifier, char name[64]) {
    if (!name) return E_POINTER;
    NameAccess access(identifier);
    const HRESULT hr = access.Open();
    return hr < 0 ? hr : access.device.ReadName(name);
}

HRESULT PutNameById(const char* identifier, const char* name) {
    // The limit is 64, so 63 characters pass and leave one byte for the terminating zero.
    if (!name || std::strlen(name) >= usbproto::kNameFieldLength) return E_INVALIDARG;
    NameAccess access(identifier);
    const HRESULT hr = access.Open();
    return hr < 0 ? hr : access.device.WriteName(name);
}

}  // namespace vandrel
