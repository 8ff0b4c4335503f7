// CUsb's transport over libusb (see usb/usb_link.h): the device's own context
// and handle, its bulk transfers and buffers, and synchronous control
// requests run as transfers whose events this thread pumps.
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/cusb.h"
#include "usb/event_pump.h"
#include "usb/usb_open.h"
#include "usb/usb_protocol.h"
#include "usb/usb_result.h"

namespace vandrel {
namespace {

constexpr uint32_t kZeroCopyGranule = 512;
constexpr uint32_t kControlPumpMs = 1000;

void LIBUSB_CALL OnControlDone(libusb_transfer* transfer) {
    MarkCompleted(transfer->user_data);
}

// major << 8 | minor of a "major.minor.patch" release text, else 0.
uint16_t HostOsVersion() {
    utsname system{};
    if (uname(&system) != 0) return 0;
    int major = 0, minor = 0, patch = 0;
    // All three numbers must parse: "5.15.0-generic" gives 5 << 8 | 15 = 0x050F, while "6.1" gives
    // 0.
    if (sscanf(system.release, "%d.%d.%d", &major, &minor, &patch) != 3) return 0;
    return static_cast<uint16_t>(((major & 0xFF) << 8) | (minor & 0xFF));
}

}  // namespace

HRESULT UsbLink::UsbErrorToHr(int status) {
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
    // Read before any command, because the revision chooses which open, close and write requests
    // are used.
    revision_ = GetRevision();
    return S_OK;
}

void CUsb::DelHandle() {
    VLOG_DEBUG("%s: <--", "DelHandle");
    // Buffers from device memory go back through the handle, so they go first.
    ReleaseTransfers();
    // libusb needs device handles closed before their context is destroyed.
    handle_.reset();
    context_.reset();
    VLOG_DEBUG("%s: -->", "DelHandle");
}

uint16_t CUsb::GetRevision() const {
    // Zeroed, so without a handle the revision is 0 and counts as old firmware.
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
        // Transfers made so far stay in their slots; bOpenUSB frees them through DelHandle.
        if (!transfers_[i]) return E_OUTOFMEMORY;
    }
    // Device memory is tried only for sizes that divide by 512: 65536 qualifies, 65000 does not.
    // Missing settings do not forbid it.
    const bool zeroCopy = kernelZeroCopy_ && (!settings_ || settings_->zerocopy) &&
                          transferSize_ % kZeroCopyGranule == 0;
    for (uint32_t i = 0; i < transferCount_; ++i) {
        BulkBuffer& buffer = buffers_[i];
        // Decided per buffer: when device memory fails for one, that one falls back to the heap,
        // so both kinds can be mixed.
        if (zeroCopy && buffer.AllocateDeviceMemory(handle_.get(), transferSize_))
            VLOG_DEBUG("%s: devmem[%d] = %p, size = %u", "bOpenDevice", static_cast<int>(i),
                       static_cast<void*>(buffer.data()), transferSize_);
        else if (!buffer.AllocateHeap(transferSize_))
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CUsb::ReleaseTransfers() {
    // libusb does not allow freeing a transfer in flight, so every read must have ended before
    // this runs.
    pipeTransfer_.reset();
    for (auto& transfer : transfers_) transfer.reset();
    for (auto& buffer : buffers_) buffer.Release();
}

void CUsb::SendHostOsVersion() {
    const uint16_t version = HostOsVersion();
    VLOG_DEBUG("%s: %04hx, %04x", "bOSVer", version, usbproto::kOsTagLinux);
    // The result is dropped, so a refusal does not stop the open.
    VenReq({kDirOut, usbproto::kReqHostOs, usbproto::kOsTagLinux, version}, nullptr, 0, nullptr);
}

HRESULT CUsb::SetUpInterface() {
    return S_OK;  // libusb claims the interface at open
}

int CUsb::ControlTransfer(const VendorRequest& request, void* data, uint16_t length) {
    // The completion could only be handled by this very thread, which is busy
    // inside a callback of the same context.
    if (InsideUsbEvents(context_.get())) return LIBUSB_ERROR_BUSY;

    // Held until the answer is in, so control requests of different threads do not overlap; a
    // thread already holding it through LockDevice gets in again.
    std::lock_guard<std::recursive_mutex> lock(deviceMutex_);
    const bool in = request.direction != kDirOut;
    UsbTransfer transfer(libusb_alloc_transfer(0));
    // One block holds the 8 setup bytes and the data behind them; it comes from malloc because the
    // flag below makes libusb release it with free.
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
    // Copies no more than the device sent, so the rest of `data` keeps its contents; `length`
    // bounds it as well.
    if (in && data && transfer->actual_length > 0)
        std::memcpy(data, libusb_control_transfer_get_data(transfer.get()),
                    std::min<size_t>(static_cast<size_t>(transfer->actual_length), length));
    return status;
}

int CUsb::RunSynchronously(libusb_transfer* transfer, int& completed) {
    const int submitted = libusb_submit_transfer(transfer);
    if (submitted < 0) return submitted;
    // Cancelling only asks for the end. The loop keeps pumping until the callback has run, because
    // `completed` and the transfer's owner live in ControlTransfer's frame and must outlast the
    // callback.
    while (!IsCompleted(completed)) {
        const int r = PumpUsbEvents(context_.get(), kControlPumpMs, &completed);
        // An interrupted wait is no failure and just repeats.
        if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED) libusb_cancel_transfer(transfer);
    }
    return TransferResult(*transfer);
}

int UsbLink::HandleEvents(uint32_t timeoutMs, int* completed) {
    return context_ ? PumpUsbEvents(context_.get(), timeoutMs, completed) : LIBUSB_ERROR_NO_DEVICE;
}

}  // namespace vandrel
