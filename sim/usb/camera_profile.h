#pragma once
// A model profile: what makes one simulated camera model differ from the
// generic camera of the protocol. A profile is data (its identity answers,
// applied by Configure) plus a few hooks. Every hook runs under the
// simulator's lock on the thread that submitted the request, and may use
// only the CameraCore it is given (never the test interface).
#include <cstdint>
#include <string>
#include <vector>

#include "sim/usb/journal.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class CameraCore;

// The setup packet of a control request, decoded.
struct Setup {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;

    bool IsIn() const { return (requestType & 0x80) != 0; }
};

// The device's answer to a control request: for kData, `length` bytes (IN:
// written into the reply buffer; OUT: taken from the payload).
struct ControlReply {
    Answer answer = Answer::kData;
    uint16_t length = 0;

    static ControlReply Data(uint16_t n) { return {Answer::kData, n}; }
    static ControlReply Stall() { return {Answer::kStall, 0}; }
};

class VANDREL_USBSIM_API CameraProfile {
public:
    virtual ~CameraProfile();

    virtual std::string Name() const { return "generic"; }
    // Sets the identity answers and memories of a freshly plugged camera.
    virtual void Configure(CameraCore& core) { (void)core; }

    // Model-specific requests, offered before the generic dispatcher. Return
    // true when handled; `data` holds the OUT payload or receives the reply.
    virtual bool OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                                 ControlReply& reply) {
        (void)core, (void)setup, (void)data, (void)reply;
        return false;
    }
    // Class-specific requests (a video-class camera's controls), offered
    // instead of stalling them; same contract as OnVendorRequest.
    virtual bool OnClassRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                                ControlReply& reply) {
        (void)core, (void)setup, (void)data, (void)reply;
        return false;
    }
    // The configuration descriptor with all it carries (interfaces, their
    // class-specific and endpoint descriptors) as the device would send it;
    // empty for a camera that shows none.
    virtual std::vector<uint8_t> ConfigurationDescriptor() const { return {}; }
    // The product string; empty: the device has none (iProduct 0).
    virtual std::string ProductString() const { return {}; }
    // A decoded register write, after the generic camera stored it: sensor
    // register spaces, window geometry and identity sequences decode here.
    virtual void OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
        (void)core, (void)write;
    }
    // Read-only answers (identity registers, temperatures): true when the
    // profile answers `reg` of `space` itself.
    virtual bool ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                              uint16_t& value) const {
        (void)core, (void)space, (void)reg, (void)value;
        return false;
    }
    // The stream switched on or off (start, stop, pause, close, reset); a
    // streaming profile attaches or detaches its frame source here.
    virtual void OnStreamChange(CameraCore& core, bool streaming) { (void)core, (void)streaming; }
};

}  // namespace vandrel::usbsim
