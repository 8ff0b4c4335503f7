// Control registers of the camera (masked with the pairing word), the
// unmasked register blocks, the bridge chip's registers and the FPGA read.
#include <cstring>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/register_list.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint32_t kReadRepeatPauseMs = 1;
constexpr uint16_t kBridgeFormatPauseBelowRevision = 2;
constexpr uint32_t kBridgeFormatPauseMs = 20;
constexpr uint8_t kFpgaAnswerMarker = 8;  // third byte of a valid FPGA answer

// Control registers used here.
constexpr uint16_t kRegTriggerGate = 0x0100;
constexpr uint16_t kRegTriggerMode = 0xEC00;

bool DeviceTraceOn() {
    return (PrivateFlags() & kFlagDeviceTrace) && LogClassOn(kLogClassDebug);
}

uint16_t BigEndian(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The block as sent: u16 words little-endian, `bytes` long.
std::vector<uint8_t> WireBytes(const uint16_t* words, uint32_t bytes) {
    std::vector<uint8_t> wire(bytes);
    // Even k takes a word's low byte and odd k its high byte, so 0x1234 goes out as 0x34, 0x12 on
    // any host. An odd length ends with a low byte.
    for (uint32_t k = 0; k < bytes; ++k)
        wire[k] = static_cast<uint8_t>(words[k / 2] >> (8 * (k % 2)));
    return wire;
}

}  // namespace

HRESULT CUsb::WriteCtrlReg(uint16_t reg, uint16_t value) {
    // Register and value are both XORed with the same word: with a mask of 0x00FF, register 0x0100
    // and value 0 go out as 0x01FF and 0x00FF.
    const uint16_t mask = MaskWord();
    return WriteRegReq(usbproto::kReqWriteReg, reg ^ mask, value ^ mask);
}

HRESULT CUsb::ReadCtrlReg(uint16_t reg, uint16_t* value) {
    if (!value) return E_POINTER;
    const auto lock = LockDevice();  // both reads, or another thread's read lands between
    // A read has no value to send, so the value field carries the mask itself beside the masked
    // register. The answer is used as received, without unmasking.
    const uint16_t mask = MaskWord();
    // The first answer may still carry the previous register; the second is the one asked for.
    uint8_t answer[2] = {};
    uint32_t received = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt) SleepMs(kReadRepeatPauseMs);
        received = 0;
        const HRESULT hr =
            VenReq({kDirIn, usbproto::kReqReadReg, mask, static_cast<uint16_t>(reg ^ mask)}, answer,
                   sizeof answer, &received);
        if (hr < 0) return hr;
    }
    // A single byte is not a register value; on this and the earlier failures the caller's
    // variable stays unwritten.
    if (received < sizeof answer) return E_FAIL;
    *value = BigEndian(answer);
    return S_OK;
}

HRESULT CUsb::WriteCtrlRegList(const uint16_t* list, uint32_t words) {
    // Held for the whole list; each request locks it again in ControlTransfer, which works only
    // because the mutex is recursive.
    const auto lock = LockDevice();
    return WriteRegisterPairs(
        list, words, [this](uint16_t reg, uint16_t value) { return WriteCtrlReg(reg, value); });
}

HRESULT CUsb::PutCtrlReg(uint16_t reg, uint16_t value) {
    return WriteCtrlReg(reg, value);
}

HRESULT CUsb::GetCtrlReg(uint16_t reg, uint16_t* value) {
    return ReadCtrlReg(reg, value);
}

HRESULT CUsb::bWriteRegBulk(const uint16_t* pairs, uint32_t bytes) {
    // The request's length field has 16 bits; 65536 would turn into 0 in the cast below.
    if (bytes > UINT16_MAX) return E_INVALIDARG;
    if (bytes && !pairs) return E_POINTER;
    // Four bytes make one pair. A trailing part of a pair is left out of the trace but still sent.
    if (DeviceTraceOn())
        for (uint32_t i = 0; i + 4 <= bytes; i += 4)
            logPrint("%s: 0x%04x, 0x%04x", "bWriteRegBulk", pairs[i / 2], pairs[i / 2 + 1]);
    std::vector<uint8_t> wire = WireBytes(pairs, bytes);
    return VenReq({kDirOut, usbproto::kReqPairBlock, 0, 0}, wire.data(),
                  static_cast<uint16_t>(bytes), nullptr);
}

HRESULT CUsb::bWriteHwBulk(const uint16_t* triplets, uint32_t bytes) {
    if (bytes > UINT16_MAX) return E_INVALIDARG;
    if (bytes && !triplets) return E_POINTER;
    if (DeviceTraceOn())
        for (uint32_t i = 0; i + 6 <= bytes; i += 6)
            logPrint("%s: 0x%04x, 0x%04x, 0x%04x", "bWriteHwBulk", triplets[i / 2],
                     triplets[i / 2 + 1], triplets[i / 2 + 2]);
    std::vector<uint8_t> wire = WireBytes(triplets, bytes);
    return VenReq({kDirOut, usbproto::kReqTripletBlock, 0, 0}, wire.data(),
                  static_cast<uint16_t>(bytes), nullptr);
}

HRESULT CUsb::bWrite2630(const uint16_t* list, uint32_t words) {
    const auto lock = LockDevice();
    // The bridge takes the register in the index field and the value in the value field, both
    // unmasked; the data stage stays empty.
    return WriteRegisterPairs(list, words, [this](uint16_t reg, uint16_t value) {
        VLOG_DEBUG("%s: 0x%04hx, 0x%04hx", "bWrite2630", reg, value);
        return VenReq({kDirOut, usbproto::kReqBridgeReg, value, reg}, nullptr, 0, nullptr);
    });
}

HRESULT CUsb::Set2630Format(uint16_t format, uint16_t second) {
    VLOG_DEBUG("%s: %hu, %hu", "Set2630Format", format, second);
    const HRESULT hr =
        VenReq({kDirOut, usbproto::kReqBridgeFormat, format, second}, nullptr, 0, nullptr);
    // Only an accepted format on revisions 0 and 1 is followed by the pause; the caller then
    // blocks for 20 ms.
    if (hr >= 0 && revision_ < kBridgeFormatPauseBelowRevision) SleepMs(kBridgeFormatPauseMs);
    return hr;
}

HRESULT CUsb::bReadFPGA(uint16_t reg, uint16_t* value) {
    if (!value) return E_POINTER;
    uint8_t answer[4] = {};
    uint32_t received = 0;
    const HRESULT hr =
        VenReq({kDirIn, usbproto::kReqReadFpga, 0, reg}, answer, sizeof answer, &received);
    if (hr < 0) return hr;
    // Without the bridge flag the third byte must carry the marker. A two-byte answer leaves it at
    // the zero set above, so such an answer is accepted only with the flag.
    if (received >= 2 && (bridgeFlag_ || answer[2] == kFpgaAnswerMarker)) {
        *value = BigEndian(answer);
        return S_OK;
    }
    VLOG_ERROR("%s: err, 0x%02hhx", "bReadFPGA", answer[0]);
    return E_FAIL;
}

uint8_t CUsb::ReadIspVersion() {
    uint8_t version = 0;
    if (VenReq({kDirIn, usbproto::kReqIspVersion, 0, 0}, &version, 1, nullptr) < 0) return 0;
    return version;
}

HRESULT CUsb::SendFlushReq() {
    return WriteRegReq(usbproto::kReqFlush, 0, 0);
}

bool CUsb::IsUsb2() const {
    return !HasFlag(MF_USB3);
}

// Turning on clears the gate before the flush; turning off flushes before the gate is set to
// 0xFFFF. The mode register comes last in both cases, so a failed gate write or flush leaves it
// unwritten. `on` is written as given, not reduced to 1.
HRESULT CUsb::SwitchTriggerMode(uint8_t on) {
    HRESULT hr;
    if (on) {
        hr = WriteCtrlReg(kRegTriggerGate, 0);
        if (hr >= 0) hr = DdrFlush();
    } else {
        hr = DdrFlush();
        if (hr >= 0) hr = WriteCtrlReg(kRegTriggerGate, 0xFFFF);
    }
    if (hr < 0) return hr;
    return WriteCtrlReg(kRegTriggerMode, on);
}

}  // namespace vandrel
