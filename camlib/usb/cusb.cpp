#include "usb/cusb.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/event_pump.h"
#include "usb/pairing_word.h"
#include "usb/self_check.h"
#include "usb/usb_open.h"
#include "usb/usb_protocol.h"
#include "usb/usb_result.h"

namespace vandrel {
namespace {

constexpr uint32_t kZeroCopyGranule = 512;
constexpr uint32_t kCoolerOffPauseMs = 50;

bool DeviceTraceOn() {
    return (PrivateFlags() & kFlagDeviceTrace) && LogClassOn(kLogClassDebug);
}

constexpr uint32_t kControlPumpMs = 1000;

void LIBUSB_CALL OnControlDone(libusb_transfer* transfer) {
    MarkCompleted(transfer->user_data);
}

// major << 8 | minor of a "major.minor.patch" release text, else 0.
uint16_t HostOsVersion() {
    utsname system{};
    if (uname(&system) != 0) return 0;
    int major = 0, minor = 0, patch = 0;
    if (sscanf(system.release, "%d.%d.%d", &major, &minor, &patch) != 3) return 0;
    return static_cast<uint16_t>(((major & 0xFF) << 8) | (minor & 0xFF));
}

}  // namespace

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
}

CUsb::~CUsb() {
    CUsb::CloseUSB();
    DelHandle();
    VLOG_DEBUG("%s: vid = 0x%04hx, pid = 0x%04hx, packet = %u, nopackettimeout = %d", "~CUsb",
               vendorId_, productId_, packetCount_.load(),
               static_cast<int>(noPacketTimeout_.load()));
}

HRESULT CUsb::UsbErrorToHr(int status) {
    return status < 0 ? UsbStatusToHresult(status) : E_FAIL;
}

HRESULT CUsb::NewHandle() {
    VLOG_DEBUG("%s", "NewHandle");
    const HRESULT hr = usb_open(identifier_.c_str(), context_, handle_, vendorId_, productId_);
    if (hr < 0 || !handle_) {
        DelHandle();
        return hr;
    }
    VLOG_DEBUG("%s", "PostNewHandle");
    revision_ = GetRevision();
    return S_OK;
}

void CUsb::DelHandle() {
    VLOG_DEBUG("%s: <--", "DelHandle");
    // Buffers from device memory go back through the handle, so they go first.
    ReleaseTransfers();
    handle_.reset();
    context_.reset();
    VLOG_DEBUG("%s: -->", "DelHandle");
}

uint16_t CUsb::GetRevision() const {
    libusb_device_descriptor descriptor{};
    if (handle_) libusb_get_device_descriptor(libusb_get_device(handle_.get()), &descriptor);
    VLOG_DEBUG("%s: %hu", "GetRevision", descriptor.bcdDevice);
    return descriptor.bcdDevice;
}

HRESULT CUsb::AllocateTransfers() {
    if (HasFlag(MF_EVENT_HARDWARE))
        pipeTransfer_.reset(libusb_alloc_transfer(0));  // failure is not fatal here
    for (uint32_t i = 0; i < transferCount_; ++i) {
        transfers_[i].reset(libusb_alloc_transfer(0));
        if (!transfers_[i]) return E_OUTOFMEMORY;
    }
    const bool zeroCopy = kernelZeroCopy_ && (!settings_ || settings_->zerocopy) &&
                          transferSize_ % kZeroCopyGranule == 0;
    for (uint32_t i = 0; i < transferCount_; ++i) {
        BulkBuffer& buffer = buffers_[i];
        if (zeroCopy && buffer.AllocateDeviceMemory(handle_.get(), transferSize_))
            VLOG_DEBUG("%s: devmem[%d] = %p, size = %u", "bOpenDevice", static_cast<int>(i),
                       static_cast<void*>(buffer.data()), transferSize_);
        else if (!buffer.AllocateHeap(transferSize_))
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CUsb::ReleaseTransfers() {
    pipeTransfer_.reset();
    for (auto& transfer : transfers_) transfer.reset();
    for (auto& buffer : buffers_) buffer.Release();
}

HRESULT CUsb::bOpenUSB(bool legacyStart) {
    VLOG_DEBUG("%s", "bOpenUSB");
    if (!handle_) {
        const HRESULT hr = NewHandle();
        if (!handle_) return hr < 0 ? hr : E_FAIL;
    }
    if (AllocateTransfers() < 0) {
        DelHandle();
        return E_OUTOFMEMORY;
    }
    pairingWord_ = DrawPairingWord();
    const HRESULT checked = bCheckSelf();
    if (checked < 0) return checked;
    if (bridgeFlag_) SendHostOsVersion();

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

void CUsb::SendHostOsVersion() {
    const uint16_t version = HostOsVersion();
    VLOG_DEBUG("%s: %04hx, %04x", "bOSVer", version, usbproto::kOsTagLinux);
    VenReq({kDirOut, usbproto::kReqHostOs, usbproto::kOsTagLinux, version}, nullptr, 0, nullptr);
}

void CUsb::CloseUSB() {
    VLOG_DEBUG("%s: <--", "CloseUSB");
    if (!handle_) {
        VLOG_DEBUG("%s: -->", "CloseUSB");
        return;
    }
    if (openResult_ != E_UNEXPECTED) {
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

int CUsb::ControlTransfer(const VendorRequest& request, void* data, uint16_t length) {
    // The completion could only be handled by this very thread, which is busy
    // inside a callback of the same context.
    if (InsideUsbEvents(context_.get())) return LIBUSB_ERROR_BUSY;

    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    const bool in = request.direction != kDirOut;
    UsbTransfer transfer(libusb_alloc_transfer(0));
    auto* buffer = static_cast<unsigned char*>(std::malloc(LIBUSB_CONTROL_SETUP_SIZE + length));
    if (!transfer || !buffer) {
        std::free(buffer);
        return LIBUSB_ERROR_NO_MEM;
    }
    libusb_fill_control_setup(buffer, in ? usbproto::kRequestTypeIn : usbproto::kRequestTypeOut,
                              request.request, request.value, request.index, length);
    if (!in && length && data) std::memcpy(buffer + LIBUSB_CONTROL_SETUP_SIZE, data, length);

    int completed = 0;
    libusb_fill_control_transfer(transfer.get(), handle_.get(), buffer, OnControlDone, &completed,
                                 usbproto::kControlTimeoutMs);
    transfer->flags = LIBUSB_TRANSFER_FREE_BUFFER;
    const int status = RunSynchronously(transfer.get(), completed);
    if (status < 0) return status;
    if (in && data && transfer->actual_length > 0)
        std::memcpy(data, libusb_control_transfer_get_data(transfer.get()),
                    std::min<size_t>(static_cast<size_t>(transfer->actual_length), length));
    return status;
}

int CUsb::RunSynchronously(libusb_transfer* transfer, int& completed) {
    const int submitted = libusb_submit_transfer(transfer);
    if (submitted < 0) return submitted;
    while (!IsCompleted(completed)) {
        const int r = PumpUsbEvents(context_.get(), kControlPumpMs, &completed);
        if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED) libusb_cancel_transfer(transfer);
    }
    return TransferResult(*transfer);
}

HRESULT CUsb::VenReq(const VendorRequest& request, void* data, uint16_t length,
                     uint32_t* transferred) {
    if (!handle_) return E_UNEXPECTED;
    const bool trace = DeviceTraceOn();
    if (trace)
        logPrint("%s: %s, 0x%02hhx, 0x%04hx, 0x%04hx, %u", "VenReq",
                 request.direction != kDirOut ? "IN" : "OUT", request.request, request.index,
                 request.value, static_cast<unsigned>(length));
    const int result = ControlTransfer(request, data, length);
    if (result >= 0 && transferred) *transferred = static_cast<uint32_t>(result);
    if (trace) {
        logPrint("%s: 0x%02hhx, ret = %d", "VenReq", request.request, result);
    } else if (result < 0) {
        VLOG_ERROR("%s: err, ret = %d", "VenReq", result);
    }
    return result >= 0 ? S_OK : UsbErrorToHr(result);
}

HRESULT CUsb::WriteRegReq(uint8_t request, uint16_t index, uint16_t value) {
    if (revision_ >= usbproto::kNewFirmwareRevision)
        return VenReq({kDirOut, request, value, index}, nullptr, 0, nullptr);
    uint8_t dropped = 0;
    return VenReq({kDirIn, request, value, index}, &dropped, 1, nullptr);
}

int CUsb::HandleEvents(uint32_t timeoutMs, int* completed) {
    return context_ ? PumpUsbEvents(context_.get(), timeoutMs, completed) : LIBUSB_ERROR_NO_DEVICE;
}

uint16_t CUsb::MaskWord() const {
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
    return handle_ && openResult_ >= 0;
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
    if (length > UINT16_MAX) return E_INVALIDARG;
    uint32_t received = 0;
    const HRESULT hr = VenReq({kDirIn, GetEepromReadReq(), address, 0}, buffer,
                              static_cast<uint16_t>(length), &received);
    return hr < 0 ? hr : static_cast<HRESULT>(received);
}

HRESULT CUsb::WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) {
    if (length > UINT16_MAX) return E_INVALIDARG;
    uint32_t sent = 0;
    const HRESULT hr = VenReq({kDirOut, GetEepromWriteReq(), address, 0}, const_cast<void*>(buffer),
                              static_cast<uint16_t>(length), &sent);
    return hr < 0 ? hr : static_cast<HRESULT>(sent);
}

}  // namespace vandrel
