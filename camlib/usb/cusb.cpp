/*
 * Opens and closes a camera session and sends its vendor requests, with stream control and EEPROM
 * access built on them. Requests pass through VenReq, which hands them to the platform's
 * ControlTransfer and turns the outcome into an HRESULT. bOpenUSB sets up the link, the transfers
 * and the pairing word in that order; CloseUSB ends the session but leaves the handle to
 * DelHandle. The device revision, read when the handle is made, selects between the old and new
 * command sets.
 */
#include "usb/cusb.h"

#include <algorithm>

#include "base/clock.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/pairing_word.h"
#include "usb/self_check.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint32_t kCoolerOffPauseMs = 50;

bool DeviceTraceOn() {
    return (PrivateFlags() & kFlagDeviceTrace) && LogClassOn(kLogClassDebug);
}

}  // namespace

// The transfer and buffer slots are fixed in number, so a larger count is cut to kMaxTransfers;
// the identifier keeps at most 4095 characters.
CUsb::CUsb(uint8_t* currentResolution, uint32_t transferSize, uint8_t bulkEndpoint,
           const OrvixcamModelInfo* model, Implcfg* settings, const char* identifier,
           uint32_t transferCount, uint8_t bridgeFlag)
    : Cam(currentResolution, model, settings),
      transferSize_(transferSize),
      transferCount_(std::min(transferCount, kMaxTransfers)),
      bulkEndpoint_(bulkEndpoint),
      bridgeFlag_(bridgeFlag),
      identifier_(identifier ? std::string(identifier).substr(0, kIdentifierCapacity - 1)
                             : std::string()) {
    VLOG_DEBUG("%s: %s", "CUsb", identifier_.c_str());
    if (transferCount > kMaxTransfers)
        VLOG_ERROR("%s: transfer count %u above %u, %u used", "CUsb", transferCount, kMaxTransfers,
                   kMaxTransfers);
}

CUsb::~CUsb() {
    // Inside a destructor virtual calls no longer reach derived overrides, so a model's own fan or
    // cooler shutdown runs only if CloseUSB was called earlier. The close requests need the
    // handle, hence DelHandle second.
    CUsb::CloseUSB();
    DelHandle();
    VLOG_DEBUG("%s: vid = 0x%04hx, pid = 0x%04hx, packet = %u, nopackettimeout = %d", "~CUsb",
               vendorId_, productId_, packetCount_.load(),
               static_cast<int>(noPacketTimeout_.load()));
}

HRESULT CUsb::bOpenUSB(bool legacyStart) {
    VLOG_DEBUG("%s", "bOpenUSB");
    if (!Linked()) {
        const HRESULT hr = NewHandle();
        // NewHandle can return a non-negative result without a handle; that must not count as
        // success.
        if (!Linked()) return hr < 0 ? hr : E_FAIL;
    }
    if (AllocateTransfers() < 0) {
        // Also frees the transfers that were already allocated.
        DelHandle();
        return E_OUTOFMEMORY;
    }
    // Must precede the self-check, which hands this word to the device; masked register access
    // depends on both sides having it.
    pairingWord_ = DrawPairingWord();
    const HRESULT checked = bCheckSelf();
    if (checked < 0) return checked;
    if (bridgeFlag_) SendHostOsVersion();
    const HRESULT setUp = SetUpInterface();
    if (setUp < 0) return setUp;

    if (revision_ >= usbproto::kNewFirmwareRevision) {
        VLOG_DEBUG("%s", "bNewOpen");
        const HRESULT hr = VenReq({kDirOut, usbproto::kReqNewOpen, 0, 0}, nullptr, 0, nullptr);
        return hr < 0 ? hr : S_OK;
    }
    if (!legacyStart) return S_OK;
    for (uint8_t mode : {usbproto::kLegacyOpen, usbproto::kLegacyStop, usbproto::kLegacyOpen}) {
        const HRESULT hr = bLegacyInit(mode);
        if (hr < 0) return hr;
    }
    return S_OK;
}

void CUsb::CloseUSB() {
    VLOG_DEBUG("%s: <--", "CloseUSB");
    if (!Linked()) {
        VLOG_DEBUG("%s: -->", "CloseUSB");
        return;
    }
    if (openResult_ != E_UNEXPECTED) {
        // Marks the session closed before any request goes out, so a second call skips the
        // shutdown commands and goes straight to the freeing.
        openResult_ = E_UNEXPECTED;
        if (revision_ < usbproto::kNewFirmwareRevision) {
            bLegacyInit(usbproto::kLegacyStop);
            bLegacyFini();
        } else {
            if (HasFlag(MF_TEC)) bSetTec(0);
            if (HasFlag(MF_FAN)) bSetFan(0);
            if (HasFlag(MF_TEC)) SleepMs(kCoolerOffPauseMs);
            VLOG_DEBUG("%s", "bNewClose");
            VenReq({kDirOut, usbproto::kReqNewClose, 0, 0}, nullptr, 0, nullptr);
        }
    }
    ReleaseTransfers();
    resyncCount_ = packetCount_ = badPacketCount_ = 0;
    std::fill(std::begin(delays_), std::end(delays_), 0u);
    VLOG_DEBUG("%s: -->", "CloseUSB");
}

HRESULT CUsb::VenReq(const VendorRequest& request, void* data, uint16_t length,
                     uint32_t* transferred) {
    if (!Linked()) return E_UNEXPECTED;
    const bool trace = DeviceTraceOn();
    if (trace)
        logPrint("%s: %s, 0x%02hhx, 0x%04hx, 0x%04hx, %u", "VenReq",
                 request.direction != kDirOut ? "IN" : "OUT", request.request, request.index,
                 request.value, static_cast<unsigned>(length));
    const int result = ControlTransfer(request, data, length);
    // Written only on success and possibly below `length`: a short transfer still returns S_OK, so
    // callers that need every byte must compare.
    if (result >= 0 && transferred) *transferred = static_cast<uint32_t>(result);
    if (trace) {
        logPrint("%s: 0x%02hhx, ret = %d", "VenReq", request.request, result);
    } else if (result < 0) {
        // With tracing on, the line above already shows the failing result.
        VLOG_ERROR("%s: err, ret = %d", "VenReq", result);
    }
    return result >= 0 ? S_OK : UsbErrorToHr(result);
}

HRESULT CUsb::WriteRegReq(uint8_t request, uint16_t index, uint16_t value) {
    // VendorRequest lists value before index, the reverse of this method's parameters.
    if (revision_ >= usbproto::kNewFirmwareRevision)
        return VenReq({kDirOut, request, value, index}, nullptr, 0, nullptr);
    uint8_t dropped = 0;
    return VenReq({kDirIn, request, value, index}, &dropped, 1, nullptr);
}

uint16_t CUsb::MaskWord() const {
    // Derived anew on each call, so it follows the word drawn by the latest bOpenUSB.
    return usbproto::MaskingWord(pairingWord_);
}

HRESULT CUsb::bCheckSelf() {
    return CheckSelfPlain(*this);
}

HRESULT CUsb::bLegacyInit(uint8_t mode) {
    VLOG_DEBUG("%s: %hhu", "bLegacyInit", mode);
    return VenReq({kDirOut, usbproto::kReqLegacyStream, mode, usbproto::kLegacyStreamIndex},
                  nullptr, 0, nullptr);
}

HRESULT CUsb::bLegacyFini() {
    VLOG_DEBUG("%s: <--", "bLegacyFini");
    HRESULT hr;
    if (revision_ > usbproto::kLegacyFiniInUpToRevision) {
        hr = VenReq({kDirOut, usbproto::kReqLegacyFini, 0, 0}, nullptr, 0, nullptr);
    } else {
        uint8_t answer[2] = {};
        hr = VenReq({kDirIn, usbproto::kReqLegacyFini, 0, 0}, answer, sizeof answer, nullptr);
    }
    VLOG_DEBUG("%s: -->", "bLegacyFini");
    return hr;
}

uint8_t CUsb::GetEepromWriteReq() const {
    return usbproto::kReqEepromWrite;
}
uint8_t CUsb::GetEepromReadReq() const {
    return usbproto::kReqEepromRead;
}

bool CUsb::IsOpen() const {
    // A link alone is not enough: CloseUSB sets openResult_ to a failure while the handle may
    // still exist.
    return Linked() && openResult_ >= 0;
}

void CUsb::GetLinkStats(LinkStats& out) const {
    out = LinkStats{};
    out.resyncs = resyncCount_;
    out.badPackets = badPacketCount_;
}

HRESULT CUsb::bStartStream() {
    if (revision_ < usbproto::kNewFirmwareRevision) return bLegacyInit(usbproto::kLegacyRun);
    VLOG_DEBUG("%s", "bNewStart");
    return VenReq({kDirOut, usbproto::kReqStreamStart, 0, 0}, nullptr, 0, nullptr);
}

HRESULT CUsb::bStopStream() {
    if (revision_ < usbproto::kNewFirmwareRevision) return bLegacyInit(usbproto::kLegacyStop);
    VLOG_DEBUG("%s", "bNewStop");
    return VenReq({kDirOut, usbproto::kReqStreamStop, 0, 0}, nullptr, 0, nullptr);
}

HRESULT CUsb::ReadEEPROM(uint16_t address, void* buffer, uint32_t length) {
    // Larger lengths would wrap in the 16-bit cast: 65537 would read 1 byte.
    if (length > UINT16_MAX) return E_INVALIDARG;
    uint32_t received = 0;
    const HRESULT hr = VenReq({kDirIn, GetEepromReadReq(), address, 0}, buffer,
                              static_cast<uint16_t>(length), &received);
    // Success returns the byte count, which can be short; ReadName relies on it.
    return hr < 0 ? hr : static_cast<HRESULT>(received);
}

HRESULT CUsb::WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) {
    if (length > UINT16_MAX) return E_INVALIDARG;
    uint32_t sent = 0;
    // VenReq takes a writable pointer for the sake of IN requests; an OUT request only reads from
    // it.
    const HRESULT hr = VenReq({kDirOut, GetEepromWriteReq(), address, 0}, const_cast<void*>(buffer),
                              static_cast<uint16_t>(length), &sent);
    return hr < 0 ? hr : static_cast<HRESULT>(sent);
}

}  // namespace vandrel
