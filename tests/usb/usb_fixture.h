#pragma once
// Shared ground of the USB tests: a clean simulated bus per test, and helpers
// to build identifiers and read the journal.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/private_flags.h"
#include "sim/usb/usbsim.h"
#include "usb/cusb.h"

namespace vandrel::test {

class UsbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        savedFlags_ = PrivateFlags();
    }
    void TearDown() override {
        g_privateFlags = savedFlags_;
        usbsim::Reset();
    }

  private:
    uint32_t savedFlags_ = 0;
};

inline std::string IdOf(const usbsim::PlugSpec& spec) {
    char id[64];
    snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
             spec.productId);
    return id;
}

inline usbsim::PlugSpec Spec(uint8_t bus, uint8_t address, uint16_t productId,
                             uint16_t revision = 0x0100) {
    usbsim::PlugSpec spec;
    spec.bus = bus;
    spec.address = address;
    spec.productId = productId;
    spec.revision = revision;
    return spec;
}

// Control requests of the journal as (request, value, index) triples.
struct RequestLine {
    uint8_t request;
    uint16_t value;
    uint16_t index;
    bool operator==(const RequestLine& o) const {
        return request == o.request && value == o.value && index == o.index;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RequestLine& r) {
    char text[48];
    snprintf(text, sizeof text, "{0x%02x, 0x%04x, 0x%04x}", r.request, r.value, r.index);
    return out << text;
}

inline std::vector<RequestLine> ControlLines(const usbsim::Device& device) {
    std::vector<RequestLine> lines;
    for (const usbsim::JournalEntry& e : device.Journal())
        if (e.kind == usbsim::JournalKind::kControl) lines.push_back({e.request, e.value, e.index});
    return lines;
}

// Builds a device of class D on the camera of `spec` and opens it as the
// model's pipeline adapter does (the open result stored); null when the open fails.
struct DeviceShape {
    const OrvixcamModelInfo* model = nullptr;
    uint32_t transferSize = 0x10000;
    uint32_t transferCount = 4;
    uint8_t bridge = 0;
    uint8_t endpoint = 1;
};

template <class D = CUsb>
std::unique_ptr<D> OpenDevice(const usbsim::PlugSpec& spec, const DeviceShape& shape = {}) {
    auto device =
        std::make_unique<D>(nullptr, shape.transferSize, shape.endpoint, shape.model, nullptr,
                            IdOf(spec).c_str(), shape.transferCount, shape.bridge);
    const HRESULT hr = device->bOpenUSB(false);
    device->SetOpenResult(hr);
    if (hr < 0) {
        ADD_FAILURE() << "open failed: " << std::hex << hr;
        return nullptr;
    }
    return device;
}

inline size_t CountKind(const usbsim::Device& device, usbsim::JournalKind kind) {
    size_t n = 0;
    for (const usbsim::JournalEntry& e : device.Journal()) n += e.kind == kind;
    return n;
}

}  // namespace vandrel::test
