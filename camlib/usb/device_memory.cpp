// The camera's memories and identity: the defect table in defect memory,
// version texts, the version date, flash blocks and the programming mode.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

using usbproto::kDefectChunkMax;
using usbproto::kDefectImageSlack;
using usbproto::kDefectMemorySize;
using usbproto::kVersionTextLength;

// Written with 1 before the three version registers are read; GetVersionDate shows the sequence.
constexpr uint16_t kRegVersionLatch = 0x4F00;
constexpr uint16_t kRegVersion = 0xFD00;
constexpr uint16_t kRegVersionYear = 0xFB00;
constexpr uint16_t kRegVersionDay = 0xF900;
constexpr uint16_t kVersionUnavailable = 0x9999;
constexpr uint32_t kVersionLatchPauseMs = 1;
constexpr int kVersionBaseYear = 2000;

// Builds the number byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters: 01 02 00 00 gives 0x0201 = 513. Each byte is widened before its shift, so a high
// p[3] never reaches the sign bit of an int.
uint32_t LittleU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// The 32-bit offset travels in two 16-bit request fields, low half first: 0x12345 goes out as
// 0x2345 and 0x0001. A failure is answered as 0 bytes, so callers compare the result with the size
// they asked for.
uint32_t CUsb::bDPRead(void* buffer, uint32_t size, uint32_t offset) {
    uint32_t received = 0;
    HRESULT hr = E_INVALIDARG;
    // A size that does not fit the request's 16-bit length is not sent; hr keeps E_INVALIDARG and
    // takes the failure path below.
    if (size <= UINT16_MAX)
        hr = VenReq({kDirIn, usbproto::kReqDefectRead, static_cast<uint16_t>(offset & 0xFFFF),
                     static_cast<uint16_t>(offset >> 16)},
                    buffer, static_cast<uint16_t>(size), &received);
    // A count above the buffer size cannot be right and is handled like a failed request.
    if (hr < 0 || received > size) received = 0;
    VLOG_DEBUG("%s: addr = %u, size = %u, return = %u", "bDPRead", offset, size, received);
    return received;
}

namespace {

// Reads `total` bytes from offset 0 in chunks; false at the first short chunk.
bool ReadDefectChunks(CUsb& device, uint8_t* buffer, uint32_t total) {
    for (uint32_t offset = 0; offset < total;) {
        const auto chunk = static_cast<uint32_t>(std::min<size_t>(kDefectChunkMax, total - offset));
        // A short chunk ends the read at once, since the following offsets assume that the earlier
        // chunks arrived whole. The buffer may then be partly filled.
        if (device.bDPRead(buffer + offset, chunk, offset) != chunk) return false;
        offset += chunk;
    }
    return true;
}

}  // namespace

// Reads the leading count first, then the whole image again from offset 0, so the caller's buffer
// receives the count too. The buffer's size is not passed in; it must have room for up to
// kDefectMemorySize bytes.
uint32_t CUsb::ReadDefect(uint8_t* buffer) {
    if (!buffer) return 0;
    uint8_t count[4] = {};
    if (bDPRead(count, sizeof count, 0) < sizeof count) return 0;
    const uint32_t n = LittleU32(count);
    VLOG_DEBUG("%s: %u", "ReadDefect", n);
    // The count comes from the device and sizes the next read, so an empty table or a count larger
    // than the memory itself stops here.
    if (n == 0 || n > kDefectMemorySize) return 0;
    // The slack is added and the sum capped: a count equal to kDefectMemorySize still reads just
    // kDefectMemorySize bytes.
    const auto total =
        static_cast<uint32_t>(std::min<size_t>(size_t{n} + kDefectImageSlack, kDefectMemorySize));
    VLOG_DEBUG("%s: %u", "ReadDefect", total);
    return ReadDefectChunks(*this, buffer, total) ? total : 0;
}

HRESULT CUsb::ReadDefect(uint32_t length, uint8_t* buffer) {
    VLOG_DEBUG("%s: %u", "ReadDefect", length);
    if (length == 0 || !buffer) return 0;
    // The length is returned in an HRESULT, where anything above INT32_MAX would look like an
    // error code.
    if (length > static_cast<uint32_t>(INT32_MAX)) return E_INVALIDARG;
    return ReadDefectChunks(*this, buffer, length) ? static_cast<HRESULT>(length) : 0;
}

// Returns the number of bytes the device took, even when a later request fails: if the first chunk
// succeeds and the second fails, the answer is the first chunk's size. Callers must compare it
// with length to detect an incomplete write.
HRESULT CUsb::WriteDefect(uint32_t length, const uint8_t* buffer) {
    VLOG_DEBUG("%s: %u", "WriteDefect", length);
    if (length == 0 || !buffer) return 0;
    if (length > static_cast<uint32_t>(INT32_MAX)) return E_INVALIDARG;
    uint32_t offset = 0;
    for (;;) {
        const auto chunk =
            static_cast<uint32_t>(std::min<size_t>(kDefectChunkMax, length - offset));
        uint32_t sent = 0;
        const HRESULT hr =
            VenReq({kDirOut, usbproto::kReqDefectWrite, static_cast<uint16_t>(offset & 0xFFFF),
                    static_cast<uint16_t>(offset >> 16)},
                   const_cast<uint8_t*>(buffer + offset), static_cast<uint16_t>(chunk), &sent);
        if (hr < 0) break;
        VLOG_DEBUG("%s: addr = %u, size = %u, return = %u", "bDPWrite", offset, chunk, sent);
        // The count is clamped to the chunk, so offset cannot pass length and length - offset
        // cannot wrap.
        offset += std::min(sent, chunk);
        if (sent != chunk || offset >= length) break;
    }
    return static_cast<HRESULT>(offset);
}

namespace {

// Version text request: 16 bytes, terminated after a shorter answer.
HRESULT ReadVersionText(CUsb& device, uint8_t request, char text[16]) {
    if (!text) return E_POINTER;
    uint32_t received = 0;
    const HRESULT hr = device.VenReq({kDirIn, request, 0, 0}, text, kVersionTextLength, &received);
    if (hr < 0) return hr;
    // An empty answer counts as a failure, because text would hold nothing from the device.
    if (received == 0) return E_FAIL;
    if (received < kVersionTextLength) text[received] = '\0';
    return S_OK;
}

}  // namespace

HRESULT CUsb::GetFwVersion(char text[16]) {
    return ReadVersionText(*this, usbproto::kReqFwVersion, text);
}

HRESULT CUsb::GetHwVersion(char text[16]) {
    return ReadVersionText(*this, usbproto::kReqHwVersion, text);
}

HRESULT CUsb::GetVersionDate(char* text, size_t size) {
    if (!text) return E_POINTER;
    const auto lock = LockDevice();  // the latch and its three reads belong together
    HRESULT hr = WriteCtrlReg(kRegVersionLatch, 1);
    if (hr < 0) return hr;
    SleepMs(kVersionLatchPauseMs);
    uint16_t a = 0, b = 0, c = 0;
    if ((hr = ReadCtrlReg(kRegVersion, &a)) < 0) return hr;
    if ((hr = ReadCtrlReg(kRegVersionYear, &b)) < 0) return hr;
    if ((hr = ReadCtrlReg(kRegVersionDay, &c)) < 0) return hr;
    // All three registers must hold the marker; a single one with this value is still formatted as
    // data.
    if (a == kVersionUnavailable && b == kVersionUnavailable && c == kVersionUnavailable)
        return E_NOTIMPL;
    if (size) {
        // Each register packs two bytes. With a = 0x0203, b = 0x1805 and c = 0x0F0A the text is
        // 3.2.5.20241015: the low bytes give 3, 5 and month 10, the high bytes 2, year 2000 + 24
        // and day 15.
        std::snprintf(text, size, "%d.%d.%d.%04d%02d%02d", a & 0xFF, a >> 8, b & 0xFF,
                      kVersionBaseYear + (b >> 8), c & 0xFF, c >> 8);
    }
    return S_OK;
}

// Returns the bytes received, with 0 for refused arguments, a failed request or an impossible
// count alike. The block number selects the place in flash; there is no offset inside a block.
uint32_t CUsb::ReadFlashBlock(void* buffer, uint32_t length, uint16_t block) {
    if (length > UINT16_MAX || (length && !buffer)) return 0;
    uint32_t received = 0;
    const HRESULT hr = VenReq({kDirIn, usbproto::kReqFlashRead, 0, block}, buffer,
                              static_cast<uint16_t>(length), &received);
    return hr < 0 || received > length ? 0 : received;
}

HRESULT CUsb::SetProgramMode(uint8_t mode) {
    return VenReq({kDirOut, usbproto::kReqProgramMode, 0, mode}, nullptr, 0, nullptr);
}

}  // namespace vandrel
