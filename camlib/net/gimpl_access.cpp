// The network device's raw access (DllGigeRead and DllGigeWrite by kind
// letter), its serial line and its input/output lines.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "net/gimpl.h"
#include "net/gimpl_paras.h"

namespace vandrel {
namespace {

// Kind letters of the raw access.
constexpr int8_t kKindFirmware = 'E';
constexpr int8_t kKindHost = 'H';
constexpr int8_t kKindAddress = 'I';
constexpr int8_t kKindMac = 'M';
constexpr int8_t kKindName = 'N';
constexpr int8_t kKindText58 = 'O';
constexpr int8_t kKindText59 = 'P';
constexpr int8_t kKindPayload = 'S';
// An address write must carry exactly this many bytes, while a read under the same letter gives
// back text of varying length.
constexpr uint32_t kAddressRecord = 49;
constexpr uint32_t kMacBytes = 6;
constexpr uint32_t kIdentityTimeoutMs = 190;
// The firmware block travels in one request of the fixed 1300-byte layout
// and comes back in one 1288-byte result: at most 1280 bytes each way.
constexpr uint32_t kFirmwareBlockMax = 1280;

// The block parameter of the text kinds.
uint32_t TextParaOf(int8_t kind) {
    switch (kind) {
        case kKindName:
            return gpara::kName;
        case kKindText58:
            return gpara::kText58;
        case kKindText59:
            return gpara::kText59;
        // 0 doubles as "not a text kind"; GigeWrite's test for known letters relies on it.
        default:
            return 0;
    }
}

// The I/O sub-commands that act on the camera as a whole, not per line.
bool IsGlobalIoCommand(uint32_t command) {
    // Both halves of a read/write pair are listed, so a parameter is addressed the same way in
    // both directions. 58 and 60 are absent and therefore go per line.
    static constexpr uint32_t kGlobal[] = {9,  10, 17, 18, 19, 20, 21, 22, 29, 30,
                                           39, 40, 47, 48, 51, 52, 53, 54, 55, 56};
    return std::find(std::begin(kGlobal), std::end(kGlobal), command) != std::end(kGlobal);
}

struct IoParameter {
    uint32_t para = 0;  // 0: the sub-command has none
    bool read = false;
};

// The parameter of an I/O sub-command: odd ones read and even ones write,
// but for 60, which reads.
IoParameter IoParameterOf(uint32_t command) {
    constexpr uint32_t kBase = 0x2058;
    // Sub-command 2, which would be the matching write, has no parameter and falls through to the
    // empty result.
    if (command == 1) return {kBase, true};
    // 24 is the write half of k = 11. Its read half, 23, has no parameter, which is why the range
    // below leaves 11 out.
    if (command == 24) return {kBase + 11, false};
    if (command == 60) return {0x2078, true};
    if (command == 58) return {0x2077, false};
    static constexpr struct {
        uint32_t read, para;
    } kPairs[] = {{47, 0x2071}, {49, 0x2072}, {51, 0x2073}, {53, 0x2074}, {55, 0x2076}};
    for (const auto& p : kPairs)
        if (command == p.read || command == p.read + 1) return {p.para, command == p.read};
    // Pairs 2k + 1 (read) and 2k + 2 (write) for k = 1 to 10 and 12 to 22.
    if (command >= 3 && command <= 46) {
        // Both halves of a pair give the same k: 13 and 14 both give 6, so 13 reads and 14 writes
        // 0x205E. The last pair, 45 and 46, gives k = 22 and 0x206E.
        const uint32_t k = (command - 1) / 2;
        if ((k >= 1 && k <= 10) || (k >= 12 && k <= 22)) return {kBase + k, command % 2 == 1};
    }
    return {};
}

}  // namespace

// ---- raw network access ----

HRESULT GImpl::GigeWrite(int8_t kind, uint32_t length, const void* data) {
    // The session is checked before the arguments, so without one even an unknown letter gets the
    // session's error.
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    // A length above the signed range would turn negative here, but each case bounds `length`
    // before `n` is used.
    const auto n = static_cast<int32_t>(length);
    const bool known =
        kind == kKindFirmware || kind == kKindAddress || kind == kKindMac || TextParaOf(kind) != 0;
    // Tested before the null check, so a letter that can only be read, such as 'H' or 'S', gives
    // E_INVALIDARG even when data is null.
    if (!known) return E_INVALIDARG;
    if (!data) return E_POINTER;
    switch (kind) {
        case kKindFirmware:
            if (length == 0 || length > kFirmwareBlockMax) return E_INVALIDARG;
            return camera->WriteGigeId(static_cast<int32_t>(gpara::kFirmwareBlockWrite), data, n,
                                       true, BlockTimeoutMs(length, 64));
        case kKindAddress:
            if (length != kAddressRecord) return E_INVALIDARG;
            return camera->WriteGigeId(gpara::kIdentityAddress, data, n, true, kIdentityTimeoutMs);
        case kKindMac:
            if (length != kMacBytes) return E_INVALIDARG;
            return camera->WriteGigeId(gpara::kIdentityMac, data, n, true, kIdentityTimeoutMs);
        case kKindName:
        case kKindText58:
        case kKindText59:
            // The texts the camera keeps are at most 127 bytes long.
            if (length > kNameMax) return E_INVALIDARG;
            return camera->PutBlock(TextParaOf(kind), 0, data, n, kIdentityTimeoutMs);
        default:
            return E_INVALIDARG;
    }
}

// Success differs by kind: the address gives S_OK, the MAC its byte count, and the others whatever
// the camera object's call returns. Callers should test for a negative result, not for S_OK.
HRESULT GImpl::GigeRead(int8_t kind, uint32_t length, void* data) {
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    auto* out = static_cast<uint8_t*>(data);
    switch (kind) {
        case kKindFirmware: {
            if (!data) return E_POINTER;
            if (length == 0 || length > kFirmwareBlockMax) return E_INVALIDARG;
            // The length is passed twice: as the second argument, where the text kinds pass 0, and
            // as the room in `out`.
            return camera->GetBlock(gpara::kFirmwareBlockRead, length, out, length,
                                    BlockTimeoutMs(length, 128));
        }
        case kKindHost:
            if (!data) return E_POINTER;
            return camera->QueryLocal('H', out, length);
        case kKindAddress: {
            if (!data) return E_POINTER;
            const std::string& ip = camera->desc().ip;
            // The terminating zero is copied too, so a text of 12 characters needs a length of at
            // least 13. Nothing is written when the room is short.
            if (length < ip.size() + 1) return VANDRELCAM_E_MORE_DATA;
            std::memcpy(out, ip.c_str(), ip.size() + 1);
            return S_OK;
        }
        case kKindMac:
            if (!data) return E_POINTER;
            if (length < kMacBytes) return VANDRELCAM_E_MORE_DATA;
            std::memcpy(out, camera->desc().mac.data(), kMacBytes);
            // A positive success code: the 6 bytes copied, however large the buffer is.
            return static_cast<HRESULT>(kMacBytes);
        case kKindName:
        case kKindText58:
        case kKindText59:
            if (!data) return E_POINTER;
            return camera->GetBlock(TextParaOf(kind), 0, out, length, kIdentityTimeoutMs);
        case kKindPayload:
            if (!data) return E_POINTER;
            return camera->QueryLocal('S', out, length);
        default:
            return E_INVALIDARG;
    }
}

// ---- serial line ----

HRESULT GImpl::WriteUart(const void* buffer, uint32_t length) {
    // The capability comes first, so a camera without a serial line answers E_NOTIMPL whatever the
    // buffer or session.
    if (!Has(gpara::kUartPresent)) return E_NOTIMPL;
    if (!buffer) return E_POINTER;
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    hr = camera->WriteGigeId(static_cast<int32_t>(gpara::kUartWrite), buffer,
                             static_cast<int32_t>(length), false, GCam::kDefaultTimeoutMs);
    // Success becomes the number of bytes the caller passed in, not a count reported by the
    // camera; a length of 0 gives S_OK.
    return hr < 0 ? hr : static_cast<HRESULT>(length);
}

HRESULT GImpl::ReadUart(void* buffer, uint32_t length) {
    if (!Has(gpara::kUartPresent)) return E_NOTIMPL;
    if (!buffer) return E_POINTER;
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    // Unlike WriteUart, the result is passed on unchanged.
    return camera->GetBlock(gpara::kUartRead, length, buffer, length, GCam::kDefaultTimeoutMs);
}

HRESULT GImpl::IoUartWrite(const uint8_t* bytes, uint32_t count) {
    return WriteUart(bytes, count);
}

HRESULT GImpl::IoUartRead(uint16_t* out) {
    if (!out) return E_POINTER;
    // Asks for two bytes, the size of the caller's 16-bit value, stored directly in it.
    return ReadUart(out, sizeof *out);
}

// ---- input/output lines ----

void GImpl::SetTriggerSource(uint8_t source) {
    IoControl(0, 14, source);
}

HRESULT GImpl::IoControl(uint32_t line, uint32_t command, uint32_t value) {
    // With no place for an answer, a reading sub-command sent this way ends in E_POINTER; only
    // writes get through.
    return IoDispatch(line, command, static_cast<int32_t>(value), nullptr);
}

HRESULT GImpl::IoDispatch(uint32_t line, uint32_t command, int32_t value, int32_t* out) {
    const IoParameter p = IoParameterOf(command);
    // Unknown sub-commands stop here, before any session is looked up or anything is queued.
    if (p.para == 0) return E_INVALIDARG;
    const bool global = IsGlobalIoCommand(command);
    if (!p.read) {
        const auto v = static_cast<uint32_t>(value);
        // Writes are queued, so success does not show that the camera accepted the value. A
        // per-line write carries the line number with the value; a global one drops the line.
        return global ? Put(p.para, v) : PutRecord(p.para, Words(line, v));
    }
    if (!out) return E_POINTER;
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    uint32_t answer = 0;
    // A global parameter is asked for with index 0, so the caller's line has no effect on it.
    hr = camera->GetValue(p.para, global ? 0 : line, answer, GCam::kDefaultTimeoutMs);
    // On failure `*out` keeps its old value.
    if (hr < 0) return hr;
    *out = static_cast<int32_t>(answer);
    // Any non-negative result of the request is reduced to S_OK.
    return S_OK;
}

}  // namespace vandrel
