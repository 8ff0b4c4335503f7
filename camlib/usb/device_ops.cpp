// Device operations that are one vendor request or one register each.
#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint16_t kRegDdrFlush = 0xB200;
constexpr uint16_t kRegDdrRealtime = 0xB000;
constexpr uint16_t kRegReload = 0xB400;
constexpr uint16_t kRegTestPattern = 0x1C00;
constexpr uint16_t kRegSequencerState = 0xEA50;
constexpr uint16_t kRegSequencerCount = 0xEC51;
constexpr uint16_t kRegHdrK = 0x1F0C;
constexpr uint16_t kRegHdrB = 0x1F0D;
constexpr uint16_t kRegHdrThreshold = 0x1F0E;
constexpr double kHdrKScale = 1.28;

constexpr uint32_t kDdrLatchPauseMs = 1;
constexpr uint32_t kDdrFlushPauseMs = 30;

constexpr uint8_t kGuideDirections = 4;
constexpr uint32_t kGuideUnitMs = 30;

// The two-byte answers come high byte first: 01 02 gives 258.
uint16_t BigEndian(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace

HRESULT CUsb::ResetDevice() {
    return VenReq({kDirOut, usbproto::kReqReset, 0, 0}, nullptr, 0, nullptr);
}

HRESULT CUsb::SetLedState(uint8_t led, uint8_t state, uint16_t period) {
    // The LED number fills the high byte and the state the low one: LED 1 with state 2 gives
    // 0x0102.
    const auto index = static_cast<uint16_t>((led & 0xFF) << 8 | state);
    return VenReq({kDirOut, usbproto::kReqLed, period, index}, nullptr, 0, nullptr);
}

// The value itself is the result, 0 to 65535, so it cannot be confused with the negative error
// codes. An answer shorter than two bytes is a failure.
HRESULT CUsb::GetDeviceValue() {
    uint8_t answer[2] = {};
    uint32_t received = 0;
    const HRESULT hr =
        VenReq({kDirIn, usbproto::kReqDeviceValue, 0, 0}, answer, sizeof answer, &received);
    if (hr < 0) return hr;
    return received < sizeof answer ? E_FAIL : BigEndian(answer);
}

HRESULT CUsb::GetHeartbeat(uint16_t* ms) {
    if (!ms) return E_POINTER;
    uint8_t answer[2] = {};
    uint32_t received = 0;
    const HRESULT hr =
        VenReq({kDirIn, usbproto::kReqGetHeartbeat, 0, 0}, answer, sizeof answer, &received);
    if (hr < 0) return hr;
    // A short answer leaves the caller's *ms untouched.
    if (received < sizeof answer) return E_FAIL;
    *ms = BigEndian(answer);
    return S_OK;
}

HRESULT CUsb::SetHeartbeat(uint16_t ms) {
    return VenReq({kDirOut, usbproto::kReqSetHeartbeat, ms, 0}, nullptr, 0, nullptr);
}

// The id is sent XORed with the mask word, while the answer byte is used as it comes. Success is 0
// for off and 1 for on, so callers must look at the value and not just test for success.
HRESULT CUsb::GetHwEvent(uint16_t id) {
    uint8_t on = 0;
    const HRESULT hr =
        VenReq({kDirIn, usbproto::kReqGetHwEvent, 0, static_cast<uint16_t>(id ^ MaskWord())}, &on,
               1, nullptr);
    if (hr < 0) return hr;
    return on ? 1 : 0;
}

HRESULT CUsb::SetHwEvent(uint16_t id, uint8_t on) {
    // One mask word covers both fields, so it is fetched once. With mask 0x1234, on = 1 is sent as
    // 0x1235.
    const uint16_t mask = MaskWord();
    return VenReq({kDirOut, usbproto::kReqSetHwEvent, static_cast<uint16_t>((on & 0xFF) ^ mask),
                   static_cast<uint16_t>(id ^ mask)},
                  nullptr, 0, nullptr);
}

HRESULT CUsb::ST4PlusGuide(uint8_t direction, uint32_t ms) {
    // Other directions would name other requests of the protocol.
    if (direction >= kGuideDirections || ms / kGuideUnitMs > UINT16_MAX) return E_INVALIDARG;
    // The direction is part of the request code itself: 0 to 3 become 130 to 133 after the wrap to
    // eight bits.
    const auto request = static_cast<uint8_t>((direction - 126) & 0xFF);
    // The duration is split into 30 ms units and a remainder to fit two 16-bit fields: 1000 ms is
    // sent as 33 and 10. The longest accepted duration is therefore 65535 * 30 + 29 = 1966079 ms.
    return VenReq({kDirOut, request, static_cast<uint16_t>(ms / kGuideUnitMs),
                   static_cast<uint16_t>(ms % kGuideUnitMs)},
                  nullptr, 0, nullptr);
}

int CUsb::ST4PlusGuideState() {
    uint8_t state = 0;
    // A failed request reads the same as no guiding in progress.
    if (VenReq({kDirIn, usbproto::kReqGuideState, 0, 0}, &state, 1, nullptr) < 0) return 0;
    return state ? 1 : 0;
}

// Success returns the number of bytes sent, which may be below length; the limit comes from the
// request's 16-bit length.
HRESULT CUsb::WriteUart(const void* buffer, uint32_t length) {
    if (length > UINT16_MAX || (length && !buffer)) return E_INVALIDARG;
    uint32_t sent = 0;
    const HRESULT hr = VenReq({kDirOut, usbproto::kReqUartWrite, 0, 0}, const_cast<void*>(buffer),
                              static_cast<uint16_t>(length), &sent);
    return hr < 0 ? hr : static_cast<HRESULT>(sent);
}

HRESULT CUsb::ReadUart(void* buffer, uint32_t length) {
    if (length > UINT16_MAX || (length && !buffer)) return E_INVALIDARG;
    uint32_t received = 0;
    const HRESULT hr = VenReq({kDirIn, usbproto::kReqUartRead, 0, 0}, buffer,
                              static_cast<uint16_t>(length), &received);
    return hr < 0 ? hr : static_cast<HRESULT>(received);
}

HRESULT CUsb::Pause(uint8_t on) {
    // Older firmware is not sent the request; S_FALSE is not negative, so callers that test only
    // for errors carry on.
    if (revision_ < usbproto::kNewFirmwareRevision) return S_FALSE;
    VLOG_DEBUG("%s: %d", "Pause", static_cast<int>(on));
    return VenReq({kDirOut, usbproto::kReqPause, on, on}, nullptr, 0, nullptr);
}

HRESULT CUsb::DdrFlush() {
    VLOG_DEBUG("%s", "DdrFlush");
    // Held to the end, so that the register writes, the flush request and the pauses between them
    // stay one sequence for everyone who takes this lock.
    const auto lock = LockDevice();
    HRESULT hr = WriteCtrlReg(kRegDdrFlush, 1);
    if (hr < 0) return hr;
    SleepMs(kDdrLatchPauseMs);
    if ((hr = SendFlushReq()) < 0) return hr;
    SleepMs(kDdrFlushPauseMs);
    if ((hr = WriteCtrlReg(kRegDdrFlush, 0)) < 0) return hr;
    SleepMs(kDdrLatchPauseMs);
    return S_OK;
}

HRESULT CUsb::bSetDdrRealtime(uint8_t on) {
    return WriteCtrlReg(kRegDdrRealtime, on & 0xFF);
}

// In trigger mode the register gets 0 and then 1, both in one list so the order is kept; otherwise
// a single 0 is enough.
HRESULT CUsb::Reload() {
    if (triggerMode_) {
        const uint16_t list[] = {kRegReload, 0, kRegReload, 1};
        // The list alternates register and value, and its length is given in 16-bit words: 4 for
        // two pairs.
        return WriteCtrlRegList(list, 4);
    }
    return WriteCtrlReg(kRegReload, 0);
}

HRESULT CUsb::SetTestPattern(uint16_t value) {
    return WriteCtrlReg(kRegTestPattern, value);
}

HRESULT CUsb::GetSequencerOn(uint8_t* on) {
    if (!on) return E_POINTER;
    uint16_t state = 0;
    const HRESULT hr = ReadCtrlReg(kRegSequencerState, &state);
    if (hr < 0) return hr;
    *on = static_cast<uint8_t>(state & 1);
    return S_OK;
}

// The register holds the count less one, so 5 is written as 4 and n starts from 1.
HRESULT CUsb::SetSequencerNumber(uint16_t n) {
    return WriteCtrlReg(kRegSequencerCount, static_cast<uint16_t>(n - 1));
}

HRESULT CUsb::SetHdrKbInternal(uint16_t k, uint16_t b) {
    // k is scaled by 1.28, rounded down and capped to the register's range: 101 becomes 129, and
    // 60000 would give 76800 but is written as 65535. Without the cap the conversion to 16 bits
    // would be undefined.
    const double scaled = std::min(std::floor(k * kHdrKScale), static_cast<double>(UINT16_MAX));
    const uint16_t pairs[] = {kRegHdrK, static_cast<uint16_t>(scaled), kRegHdrB, b};
    // Unlike WriteCtrlRegList, this call is given its length in bytes, 8 for the two pairs.
    return bWriteRegBulk(pairs, sizeof pairs);
}

HRESULT CUsb::SetHdrThresholdInternal(uint16_t value) {
    return WriteCtrlReg(kRegHdrThreshold, value);
}

}  // namespace vandrel
