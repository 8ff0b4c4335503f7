// The camera object's update interface (IUpdate): flash blocks, flash status
// and erase, program modes, the reset and restart requests, the I2C firmware
// transfer and the FPGA programming. A USB camera sends vendor requests; a
// network camera, which has no USB device, the flash access of its device.
// Also the FPGA version of IVersion.
#include <algorithm>
#include <cstdio>

#include "api/camera/base_impl.h"
#include "base/clock.h"
#include "base/log.h"
#include "settings/firmware/flash_status.h"
#include "usb/cusb.h"
#include "usb/fpga_program.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint32_t kRestartPauseMs = 30;
constexpr uint8_t kStatusUnread = 255;  // the flash status before it is read: busy
// The I2C write carries only the low 16 bits of its offset.
constexpr uint32_t kFwWriteLimit = 65536;
constexpr uint32_t kVersionText = 16;

}  // namespace

// Both flash paths open the camera first, because the choice between USB and network depends on
// usb_. The network device gets the full 32-bit address and length.
HRESULT BaseImpl::WriteFlashBlock(const void* data, uint32_t length, uint32_t address) {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!usb_)
        return device_->FlashOp(kNetFlashWritePage, address, const_cast<void*>(data), length);
    // The USB request carries address and length in 16-bit fields. Address 65536 would be cut to 0
    // and hit the wrong place, so it is refused rather than truncated.
    if (address > UINT16_MAX || length > UINT16_MAX) return E_INVALIDARG;
    if (length && !data) return E_POINTER;
    return usb_->VenReq({kDirOut, usbproto::kReqSpiCommand, 0, static_cast<uint16_t>(address)},
                        const_cast<void*>(data), static_cast<uint16_t>(length), nullptr);
}

HRESULT BaseImpl::QueryFlashStatus() {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!usb_) return device_->FlashOp(kNetFlashBusyTest, 0, nullptr, 0);
    uint8_t status = kStatusUnread;
    // The result of the request is not looked at: if no byte arrives, status keeps its busy value
    // and the caller gets E_PENDING. Only a status of 0 reads as ready.
    usb_->VenReq({kDirIn, usbproto::kReqSpiStatus, 0, 0}, &status, 1, nullptr);
    return status ? E_PENDING : S_OK;
}

HRESULT BaseImpl::SetProgramMode(uint8_t mode) {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!usb_) return E_NOTIMPL;
    return usb_->SetProgramMode(mode);
}

HRESULT BaseImpl::SendUpdateRequest30() {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    // Needs no USB branch, since the request goes through device_ for both kinds of camera.
    return device_->ResetDevice();
}

HRESULT BaseImpl::SendUpdateRequestFE() {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!usb_) return E_NOTIMPL;
    SleepMs(kRestartPauseMs);
    return usb_->VenReq({kDirOut, usbproto::kReqRestart, 0, 0}, nullptr, 0, nullptr);
}

HRESULT BaseImpl::ReadFlashBlock(void* buffer, uint32_t length, uint32_t address) {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!usb_) return device_->FlashOp(kNetFlashReadPage, address, buffer, length);
    if (address > UINT16_MAX || length > UINT16_MAX) return E_INVALIDARG;
    if (length && !buffer) return E_POINTER;
    uint32_t received = 0;
    const HRESULT hr =
        usb_->VenReq({kDirIn, usbproto::kReqFlashRead, 0, static_cast<uint16_t>(address)}, buffer,
                     static_cast<uint16_t>(length), &received);
    if (hr < 0) return hr;
    // On success the return value is the number of bytes read. A count above the requested length
    // is reported as 0; the 16-bit limit on length keeps the cast from turning negative.
    return received > length ? 0 : static_cast<HRESULT>(received);
}

// Starts an erase on either route, despite its name. A network camera runs the helper with its
// flash access and the sleep function, and index is unused there; over USB index selects the
// target in a single request.
HRESULT BaseImpl::PollFlashStatus(uint8_t index) {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!usb_) {
        return EraseNetworkFlash(
            [this](uint32_t command) { return device_->FlashOp(command, 0, nullptr, 0); },
            &SleepMs);
    }
    uint8_t answer = 0;
    // The answer byte is read but not passed on; the caller sees only the result of the transfer.
    return usb_->VenReq({kDirIn, usbproto::kReqFlashErase, 0, index}, &answer, 1, nullptr);
}

// Sends the data in chunks of at most kFwChunkBytes. The arguments are checked before EnsureOpen,
// so a bad call does not open the camera, and a zero length answers 0 even with null data.
HRESULT BaseImpl::bFWWrite(uint32_t length, const void* data) {
    VLOG_DEBUG("%s: %u", "bFWWrite", length);
    if (!usb_) return E_NOTIMPL;
    if (length == 0) return 0;
    if (!data) return E_POINTER;
    if (length > kFwWriteLimit) return E_INVALIDARG;  // later chunks would land at offset 0 again
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t offset = 0; offset < length;) {
        const uint32_t chunk = std::min(usbproto::kFwChunkBytes, length - offset);
        uint32_t moved = 0;
        const HRESULT hr = usb_->VenReq(
            {kDirOut, usbproto::kReqFwWrite, static_cast<uint16_t>(offset & 0xFFFF), 0},
            const_cast<uint8_t*>(bytes + offset), static_cast<uint16_t>(chunk), &moved);
        if (hr < 0) return hr;
        // A short transfer ends the write with 0, although earlier chunks have already gone out.
        // The caller therefore gets the full length, 0 or a negative code, never a partial count.
        if (moved < chunk) return 0;
        offset += chunk;
    }
    return static_cast<HRESULT>(length);
}

HRESULT BaseImpl::bFWRead(uint32_t length, void* buffer) {
    VLOG_DEBUG("%s: %u", "bFWRead", length);
    if (!usb_) return E_NOTIMPL;
    if (length == 0) return 0;
    if (!buffer) return E_POINTER;
    // The length is also the return value, and above INT32_MAX it would come out negative and read
    // as a failure.
    if (length > INT32_MAX) return E_INVALIDARG;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t offset = 0; offset < length;) {
        const uint32_t chunk = std::min(usbproto::kFwChunkBytes, length - offset);
        uint32_t moved = 0;
        // Unlike the write, the read sends the whole 32-bit offset, split over two fields: offset
        // 0x12340 goes out as 0x2340 and 1.
        const HRESULT hr =
            usb_->VenReq({kDirIn, usbproto::kReqFwRead, static_cast<uint16_t>(offset & 0xFFFF),
                          static_cast<uint16_t>(offset >> 16)},
                         bytes + offset, static_cast<uint16_t>(chunk), &moved);
        if (hr < 0) return hr;
        // As in the write, a short chunk gives 0, but the buffer already holds the bytes of the
        // chunks before it.
        if (moved < chunk) return 0;
        offset += chunk;
    }
    return static_cast<HRESULT>(length);
}

HRESULT BaseImpl::get_DeviceBuildVersion(char* text, uint32_t size) {
    if (!text) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->GetVersionDate(text, size);
}

// USB only. The image pointer is checked here, while length, action and callback go to
// ProgramFpgaImage as they came.
HRESULT BaseImpl::ProgramFpga(uint8_t action, const uint8_t* image, uint32_t length,
                              PVANDRELCAM_PROGRESS_CALLBACK callback, void* context) {
    if (!usb_) return E_NOTIMPL;
    if (!image) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return ProgramFpgaImage(*usb_, action, image, length, callback, context);
}

// The caller's buffer must hold kVersionText bytes, as no size is passed in.
HRESULT BaseImpl::get_FpgaVersion(char* text) {
    if (!text) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!usb_) return device_->GetFpgaVersionText(text, kVersionText);
    uint16_t version = 0;
    const HRESULT hr = usb_->GetFpgaVersion(&version);
    if (hr < 0) return hr;
    // The high byte is the major number and the low byte the minor: 0x0102 gives "1.2". The
    // longest text, "255.255", fits with its terminator.
    std::snprintf(text, kVersionText, "%hu.%hu", static_cast<unsigned short>(version >> 8),
                  static_cast<unsigned short>(version & 0xFF));
    return S_OK;
}

}  // namespace vandrel
