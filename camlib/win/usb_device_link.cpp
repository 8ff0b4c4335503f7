/*
 * Carries control requests and bulk data for one camera over either of two transports, chosen when
 * the handle opens and then branched on through driverMode_. NewHandle must succeed first, since
 * the vendor request and pipe calls answer an error or do nothing on a closed link. Frame reads
 * use slots: AllocateTransfers makes their events and buffers, StartSlotRead lends one to the
 * system and SlotResult collects it. The inFlight flag ties these together, because a handle may
 * close and a buffer may be freed only after the pending reads are collected.
 */
#include "win/usb_device_link.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/log.h"
#include "win/camera_id_forms.h"
#include "win/device_inventory.h"
#include "win/usb_driver_protocol.h"

namespace vandrel::win {
namespace {

// Allocation and release must both pass this value: memory from the aligned operator new may only
// go back through the aligned operator delete with the same alignment.
constexpr std::align_val_t kBufferAlignment{256};
constexpr ULONG kControlTimeoutMs = 2000;
constexpr DWORD kSetInterfacePauseMs = 30;
constexpr DWORD kPipeWaitSliceMs = 100;
constexpr HRESULT kEWinUsbMissing = HResultFromWin32(kErrorProcNotFound);

// Only these two errors set deviceLost in a vendor request's outcome; the others travel back as
// plain HRESULTs.
bool DeviceStopped(DWORD error) {
    return error == kErrorSemTimeout || error == kErrorGenFailure;
}

}  // namespace

// The default deleter would call the unaligned delete, which does not match how AllocateTransfers
// gets the buffers.
void UsbDeviceLink::AlignedFree::operator()(uint8_t* p) const {
    ::operator delete(p, kBufferAlignment);
}

// Opens nothing: device_ starts invalid, so IsOpen stays false until NewHandle. A bulkEndpoint of
// 0 means that OpenWinUsb sets no raw I/O policy.
UsbDeviceLink::UsbDeviceLink(const UsbLinkServices& services, WideString path, bool withoutModel,
                             uint8_t bulkEndpoint)
    : services_(services),
      path_(std::move(path)),
      withoutModel_(withoutModel),
      bulkEndpoint_(bulkEndpoint),
      device_(InvalidHandle()) {}

// The order matters: pending slot reads can only be cancelled and collected while the handle is
// still open.
UsbDeviceLink::~UsbDeviceLink() {
    ReleaseTransfers();
    DelHandle();
}

// Does nothing on an open link. The first character picks the transport, so "2-6310" goes to
// OpenDriver and a path starting with a backslash to OpenWinUsb; an empty path keeps kEFail. A
// failure passes through DelHandle, which leaves the link closed for another try.
HRESULT UsbDeviceLink::NewHandle() {
    if (IsOpen()) return kSOk;
    VLOG_DEBUG("%s", "NewHandle");
    // IsDeviceGone remembers a removal for good, so without this a reopened camera would still
    // count as gone.
    removed_ = false;
    HRESULT hr = kEFail;
    if (!path_.empty()) hr = path_[0] == '\\' ? OpenWinUsb() : OpenDriver();
    if (hr < 0) {
        DelHandle();
        return hr;
    }
    VLOG_DEBUG("%s", "PostNewHandle");
    // Needs the open handle and the driverMode_ just set. An unreadable descriptor gives revision
    // 0 and does not fail the open.
    revision_ = GetRevision();
    return kSOk;
}

// Checks the entries, the table and the path before asking for the device, and sets device_ only
// once the table has handed out a handle. DelHandle after a failure here therefore has nothing to
// release.
HRESULT UsbDeviceLink::OpenWinUsb() {
    usb_ = services_.winusb ? services_.winusb : &ProcessWinUsbEntries(services_.modules);
    if (!usb_->Usable()) {
        VLOG_ERROR("%s: %s", "NewHandle", "WinUsb.dll not usable");
        return kEWinUsbMissing;
    }
    if (!services_.table) {
        VLOG_ERROR("%s: %s", "NewHandle", "no handle table");
        return kEUnexpected;
    }
    const auto ids = ParseWinUsbId(path_);
    if (!ids) {
        VLOG_ERROR("%s: failed to parse path", "NewHandle");
        return kEPathNotParsed;
    }
    vendorId_ = ids->vendorId;
    productId_ = ids->productId;
    // Puts the class text back that the camera list cut off. The member keeps the full string
    // because DelHandle must release under the same key.
    sharedPath_ = path_ + VWTEXT("#") + kUsbDeviceInterfaceClass.text;
    const SharedUsbHandle shared =
        services_.table->Open(services_.io, *usb_, sharedPath_, withoutModel_);
    if (shared.device == InvalidHandle()) {
        if (shared.error == kErrorAccessDenied) {
            VLOG_ERROR("%s: busy", "NewHandle");
            return kEBusy;
        }
        VLOG_ERROR("%s: errno = %u", "NewHandle", shared.error);
        return HResultFromWin32(shared.error);
    }
    device_ = shared.device;
    winusb_ = shared.usb;
    driverMode_ = false;
    ULONG timeout = kControlTimeoutMs;
    // Pipe 0 is the control endpoint, so the 2000 ms bound applies to vendor requests and not to
    // frame reads. A refused policy does not fail the open.
    usb_->setPipePolicy(winusb_, 0, kPipeTransferTimeout, sizeof timeout, &timeout);
    if (bulkEndpoint_) {
        BYTE on = 1;
        // With raw I/O, WinUSB passes reads straight down without its own buffering, and requires
        // lengths that are multiples of the endpoint's maximum packet size.
        usb_->setPipePolicy(winusb_, InEndpoint(), kPipeRawIo, sizeof on, &on);
    }
    return kSOk;
}

// Rebuilds the device name from the two parsed numbers: "3-6310" opens instance 3 of product
// 0x6310. The identifier holds no vendor id, so GetRevision fills that in from the descriptor.
HRESULT UsbDeviceLink::OpenDriver() {
    const auto numbers = ScanDriverId(path_);
    if (!numbers) {
        VLOG_ERROR("%s: failed to parse path", "NewHandle");
        return kEPathNotParsed;
    }
    productId_ = numbers->productId;
    const WideString name =
        VWTEXT("\\\\.\\") + DriverDosName(numbers->instance, numbers->productId);
    DWORD error = 0;
    const Handle device = services_.io.Open(name.c_str(), &error);
    if (device == InvalidHandle()) {
        if (error == kErrorAccessDenied) {
            VLOG_ERROR("%s: busy", "NewHandle");
            return kEBusy;
        }
        VLOG_ERROR("%s: errno = %u", "NewHandle", error);
        // An open that fails without an error code must still come back as a failure, and code 0
        // would convert to success.
        return HResultFromWin32(error ? error : kErrorGenFailure);
    }
    device_ = device;
    driverMode_ = true;
    return kSOk;
}

// Also runs on a closed link, where it only resets the handle fields. Slot events and buffers
// survive it; ReleaseTransfers frees those. A WinUSB handle goes back to the table, as another
// holder may share it.
void UsbDeviceLink::DelHandle() {
    VLOG_DEBUG("%s: <--", "DelHandle");
    if (IsOpen()) {
        // No read may outlive the handle it runs on.
        ReleaseInFlight();
        if (driverMode_)
            services_.io.Close(device_);
        else
            services_.table->Release(services_.io, *usb_, sharedPath_, withoutModel_);
    }
    // Cleared last, because cancelling the reads and closing the device both still need the
    // handles.
    device_ = InvalidHandle();
    winusb_ = nullptr;
    VLOG_DEBUG("%s: -->", "DelHandle");
}

// Takes the release number from descriptor bytes 12 and 13, low byte first: 0x02, 0x01 gives
// 0x0102. Fewer than 14 bytes, or a failed query, gives 0.
uint16_t UsbDeviceLink::GetRevision() {
    BYTE d[kDeviceDescriptorBytes] = {};
    DWORD read = 0;
    if (driverMode_) {
        if (DriverControl(kIoctlGetDeviceDescriptor, nullptr, 0, d, sizeof d, &read) != 0) read = 0;
        // The vendor id ends at byte 9, so ten bytes are enough even when the answer is too short
        // for the release number.
        if (read >= 10) vendorId_ = DescriptorVendorId(d);
    } else if (winusb_ && usb_->getDescriptor) {
        ULONG got = 0;
        if (usb_->getDescriptor(winusb_, kDeviceDescriptorType, 0, 0, d, sizeof d, &got))
            read = got;
    }
    const uint16_t release = read >= 14 ? DescriptorRelease(d) : 0;
    VLOG_DEBUG("%s: %hu", "GetRevision", release);
    return release;
}

// Answers 0 or the Win32 error. A caller that passes no count still gets a real variable behind
// it, since a control call without OVERLAPPED needs somewhere to write the count.
DWORD UsbDeviceLink::DriverControl(DWORD code, const void* in, DWORD inSize, void* out,
                                   DWORD outSize, DWORD* returned) {
    DWORD ignored = 0;
    return services_.io.Control(device_, code, in, inSize, out, outSize,
                                returned ? returned : &ignored);
}

// In driver mode the 10-byte record is the input and the payload uses the output buffer in both
// directions. On WinUSB the setup packet carries the same fields, and the null OVERLAPPED makes
// the call synchronous.
ControlOutcome UsbDeviceLink::VendorRequest(bool deviceToHost, uint8_t request, uint16_t value,
                                            uint16_t index, void* data, uint16_t length) {
    if (!IsOpen()) return {kEUnexpected};
    DWORD error = 0;
    DWORD moved = 0;
    if (driverMode_) {
        const DriverVendorRecord record =
            MakeDriverVendorRecord(deviceToHost, request, value, index);
        error = DriverControl(kIoctlVendorRequest, record.bytes, sizeof record.bytes, data, length,
                              &moved);
    } else {
        if (!winusb_) return {kEUnexpected};
        const WinUsbSetupPacket setup = {
            deviceToHost ? kRequestTypeVendorIn : kRequestTypeVendorOut, request, value, index,
            length};
        auto* bytes = static_cast<BYTE*>(data);
        ULONG got = 0;
        bool ok = usb_->controlTransfer(winusb_, setup, bytes, length, &got, nullptr);
        error = ok ? 0 : LastError();
        if (!ok && error == kErrorNoAccess && bytes && length) {
            // The caller's memory was refused: once more through a copy of
            // our own, whose received bytes then go back to the caller.
            std::vector<BYTE> copy(bytes, bytes + length);
            ok = usb_->controlTransfer(winusb_, setup, copy.data(), length, &got, nullptr);
            error = ok ? 0 : LastError();
            // Only received data goes back, and never more than the caller's length: 12 bytes
            // received into a 64-byte buffer copy 12. A host-to-device request leaves the caller's
            // memory untouched.
            if (ok && deviceToHost) std::memcpy(bytes, copy.data(), got < length ? got : length);
        }
        moved = got;
    }
    if (error == 0) return {kSOk, moved};
    if (DeviceStopped(error)) return {kEDeviceNotFunctioning, 0, true};
    return {HResultFromWin32(error)};
}

// A result of zero or more is the byte count and a negative one an HRESULT. Only the WinUSB path
// looks at keepWaiting; the driver path issues a single control.
HRESULT UsbDeviceLink::ReadPipe(uint8_t pipe, void* buffer, uint32_t length,
                                const std::atomic<uint8_t>* keepWaiting) {
    if (!IsOpen()) return kEUnexpected;
    if (!driverMode_) return ReadWinUsbPipe(pipe, buffer, length, keepWaiting);
    // The read control takes the number less one, so pipe 1 goes out as 0 and pipe 2 as 1.
    // WritePipe sends its number unchanged.
    const DWORD input = static_cast<DWORD>(pipe) - 1;
    DWORD read = 0;
    const DWORD error = DriverControl(kIoctlReadPipe, &input, sizeof input, buffer, length, &read);
    return error ? HResultFromWin32(error) : static_cast<HRESULT>(read);
}

// Starts an overlapped read and waits for it here. The OVERLAPPED lives on this stack frame, so
// each way out after a pending start must first see the read finished.
HRESULT UsbDeviceLink::ReadWinUsbPipe(uint8_t pipe, void* buffer, uint32_t length,
                                      const std::atomic<uint8_t>* keepWaiting) {
    if (!winusb_) return kEUnexpected;
    // Without the model's pipe-read event the read gets one of its own, so a
    // pending read can still be waited for.
    EventHolder own(services_.events, true, false);
    const Handle event = pipeReadEvent_ ? pipeReadEvent_ : own.get();
    if (!event) return kEOutOfMemory;
    // The model's event is reused from read to read and may still be signalled, which could end
    // the wait below before this read is done.
    services_.events.Reset(event);
    const uint8_t endpoint = static_cast<uint8_t>(pipe | 0x80);
    Overlapped overlapped;
    overlapped.event = event;
    ULONG read = 0;
    if (usb_->readPipe(winusb_, endpoint, static_cast<BYTE*>(buffer), length, &read, &overlapped))
        return static_cast<HRESULT>(read);
    const DWORD error = LastError();
    if (error != kErrorIoPending) {
        VLOG_ERROR("%s: errno = %u", "ReadPipe", error);
        return error == kErrorInvalidFunction ? kEInvalidArg : HResultFromWin32(error);
    }
    for (;;) {
        // With a flag to ask, the wait is cut into 100 ms slices, so a cleared flag is noticed
        // within about that time.
        const DWORD wait = services_.events.Wait(event, keepWaiting ? kPipeWaitSliceMs : kInfinite);
        if (wait == kWaitObject0) {
            DWORD got = 0;
            if (usb_->getOverlappedResult(winusb_, &overlapped, &got, 0))
                return static_cast<HRESULT>(got);
            break;  // completed with an error, and so collected
        }
        // Only a time-out with the flag still set goes round again. A cleared flag, or a wait that
        // itself failed, falls through to the abort.
        if (wait == kWaitTimeout && keepWaiting && keepWaiting->load() != 0) continue;
        VLOG_DEBUG("%s: abort pipe = %u", "ReadPipe", static_cast<unsigned>(pipe));
        usb_->abortPipe(winusb_, endpoint);
        // The buffer and OVERLAPPED are the caller's and ours until the aborted read is collected.
        DWORD got = 0;
        usb_->getOverlappedResult(winusb_, &overlapped, &got, 1);
        break;
    }
    // Bytes that arrived before an abort are not reported.
    return kEUnexpected;
}

// Returns the byte count or an HRESULT, as ReadPipe does. The endpoint goes out without the 0x80
// direction bit that marks reads.
HRESULT UsbDeviceLink::WritePipe(uint8_t pipe, const void* buffer, uint32_t length) {
    VLOG_VERBOSE("%s: %u, %p, %u", "WritePipe", static_cast<unsigned>(pipe), buffer, length);
    if (!IsOpen()) return kEUnexpected;
    DWORD error = 0;
    DWORD written = 0;
    if (driverMode_) {
        const DWORD input = pipe;
        error = DriverControl(kIoctlWritePipe, &input, sizeof input, const_cast<void*>(buffer),
                              length, &written);
    } else {
        if (!winusb_) return kEUnexpected;
        ULONG got = 0;
        const bool ok = usb_->writePipe(winusb_, static_cast<BYTE>(pipe & 0xFF),
                                        static_cast<const BYTE*>(buffer), length, &got, nullptr);
        error = ok ? 0 : LastError();
        written = got;
    }
    return error ? HResultFromWin32(error) : static_cast<HRESULT>(written);
}

// Covers the frame endpoint only: bulk endpoint 2 is aborted as 0x82. Aborted slot reads stay in
// flight until SlotResult or ReleaseInFlight collects them.
HRESULT UsbDeviceLink::AbortPipe() {
    VLOG_DEBUG("%s", "AbortPipe");
    if (!IsOpen()) return kEUnexpected;
    if (driverMode_) {
        const DWORD pipe = 0;
        return HResultFromWin32(DriverControl(kIoctlAbortPipe, &pipe, sizeof pipe, nullptr, 0));
    }
    if (!winusb_) return kEUnexpected;
    return usb_->abortPipe(winusb_, InEndpoint()) ? kSOk : HResultFromWin32(LastError());
}

// The outcome is dropped, so callers learn of a pipe that is still bad from their next read.
void UsbDeviceLink::ResetPipe() {
    VLOG_ERROR("%s", "ResetPipe");
    if (!IsOpen()) return;
    if (driverMode_) {
        const DWORD pipe = 0;
        DriverControl(kIoctlResetPipe, &pipe, sizeof pipe, nullptr, 0);
    } else if (winusb_) {
        usb_->resetPipe(winusb_, InEndpoint());
    }
}

// Has an effect only on an open driver link; WinUSB devices are left as they are.
void UsbDeviceLink::ResetPort() {
    if (!IsOpen() || !driverMode_) return;
    VLOG_DEBUG("%s", "ResetPort");
    DriverControl(kIoctlResetPort, nullptr, 0, nullptr, 0);
}

// Once true, stays true until NewHandle. Only kErrorGenFailure raises the question: the driver is
// then asked, and a failed, empty or zero answer means not gone. WinUSB has no such query here, so
// the error alone decides.
bool UsbDeviceLink::IsDeviceGone(DWORD error) {
    if (removed_) return true;
    if (error != kErrorGenFailure) return false;
    if (driverMode_) {
        BYTE gone = 0;
        DWORD read = 0;
        if (DriverControl(kIoctlQueryRemoved, nullptr, 0, &gone, 1, &read) != 0 || read < 1 ||
            gone == 0)
            return false;
    }
    removed_ = true;
    return true;
}

// Needs an open driver link, which it does not check itself. A positive state means set up
// already, and nothing is sent. kSOk says that the state was read, not that the later controls
// were accepted.
HRESULT UsbDeviceLink::SetUpDriverInterface() {
    int32_t state = 0;
    DWORD read = 0;
    if (DriverControl(kIoctlGetConfigState, nullptr, 0, &state, sizeof state, &read) != 0 ||
        read < sizeof state || state < 0)
        return kEFail;
    if (state != 0) return kSOk;
    VLOG_DEBUG("%s: %hhu", "SetInterface", static_cast<unsigned char>(1));
    DriverControl(kIoctlSetInterface, kDriverInterfaceSetting.data(),
                  static_cast<DWORD>(kDriverInterfaceSetting.size()), nullptr, 0);
    services_.clock.Sleep(kSetInterfacePauseMs);
    const int32_t configured = 1;
    DriverControl(kIoctlSetConfigState, &configured, sizeof configured, nullptr, 0);
    return kSOk;
}

// Replaces any earlier set, after waiting for its reads. A failure on the way frees what was made,
// so the link ends with either all the slots or none. A count of 30 is logged and gives 26.
HRESULT UsbDeviceLink::AllocateTransfers(uint32_t count, uint32_t size, bool pipeReadEvent) {
    ReleaseTransfers();
    if (count > kUsbLinkSlots) {
        VLOG_ERROR("%s: transfer count %u above %u, %u used", "bOpenUSB", count, kUsbLinkSlots,
                   kUsbLinkSlots);
        count = kUsbLinkSlots;
    }
    Events& events = services_.events;
    if (pipeReadEvent && !(pipeReadEvent_ = events.Create(true, false))) return kEOutOfMemory;
    for (uint32_t i = 0; i < count; ++i) {
        slots_[i].event = events.Create(true, false);
        slotCount_ = i + 1;  // what ReleaseTransfers closes
        if (!slots_[i].event) {
            ReleaseTransfers();
            return kEOutOfMemory;
        }
    }
    // A zero size still gives each slot a one-byte buffer, while slotSize_ keeps the size as
    // asked.
    const size_t bytes = size ? size : 1;
    for (uint32_t i = 0; i < count; ++i) {
        // The nothrow form reports a shortage as null, which becomes kEOutOfMemory instead of an
        // exception.
        slots_[i].buffer.reset(
            static_cast<uint8_t*>(::operator new(bytes, kBufferAlignment, std::nothrow)));
        if (!slots_[i].buffer) {
            ReleaseTransfers();
            return kEOutOfMemory;
        }
    }
    slotSize_ = size;
    return kSOk;
}

// Cancels first and waits afterwards, since an uncancelled read might never finish. With nothing
// in flight it returns early and leaves the pipe undisturbed.
void UsbDeviceLink::ReleaseInFlight() {
    bool any = false;
    for (uint32_t i = 0; i < slotCount_; ++i) any = any || slots_[i].inFlight;
    if (!any) return;
    if (driverMode_)
        services_.io.Cancel(device_);
    else if (winusb_)
        usb_->abortPipe(winusb_, InEndpoint());
    for (uint32_t i = 0; i < slotCount_; ++i) {
        DWORD ignored = 0;
        if (slots_[i].inFlight) SlotResult(i, &ignored, true);
    }
}

// On a closed link the reads were already collected by DelHandle, so only the memory and events
// remain. Zeroing the count makes a second call harmless.
void UsbDeviceLink::ReleaseTransfers() {
    if (IsOpen()) ReleaseInFlight();
    Events& events = services_.events;
    if (pipeReadEvent_) events.Close(pipeReadEvent_);
    pipeReadEvent_ = nullptr;
    for (uint32_t i = 0; i < slotCount_; ++i) {
        Slot& slot = slots_[i];
        if (slot.event) events.Close(slot.event);
        slot.event = nullptr;
        slot.buffer.reset();
        slot.inFlight = false;
    }
    slotCount_ = 0;
    slotSize_ = 0;
}

// The slot must be below SlotCount and not in flight, because its OVERLAPPED is overwritten, and
// the length must fit the size given to AllocateTransfers.
DWORD UsbDeviceLink::StartSlotRead(uint32_t slot, uint32_t length) {
    Slot& s = slots_[slot];
    s.overlapped = Overlapped{};
    s.overlapped.event = s.event;
    DWORD error = 0;
    if (driverMode_) {
        DWORD read = 0;
        error = services_.io.Read(device_, s.buffer.get(), length, &read, &s.overlapped);
    } else {
        ULONG read = 0;
        const bool ok = winusb_ && usb_->readPipe(winusb_, InEndpoint(), s.buffer.get(), length,
                                                  &read, &s.overlapped);
        error = ok ? 0 : (winusb_ ? LastError() : kErrorInvalidHandle);
    }
    // A read that completes at once counts as in flight too. Its byte count is dropped here, so
    // callers fetch each result the same way, through SlotResult.
    if (error == 0 || error == kErrorIoPending) s.inFlight = true;
    return error;
}

// Must follow a StartSlotRead on the same slot. A read that failed also ends its flight, which
// frees the slot for another start.
DWORD UsbDeviceLink::SlotResult(uint32_t slot, DWORD* transferred, bool wait) {
    Slot& s = slots_[slot];
    DWORD error = 0;
    *transferred = 0;
    if (driverMode_) {
        error = services_.io.OverlappedResult(device_, &s.overlapped, transferred, wait);
    } else {
        const bool ok = usb_->getOverlappedResult(winusb_, &s.overlapped, transferred, wait);
        error = ok ? 0 : LastError();
    }
    // Clearing the flag on an incomplete read would let the buffer be reused or freed while the
    // system still writes to it.
    if (error != kErrorIoIncomplete) s.inFlight = false;
    return error;
}

}  // namespace vandrel::win
