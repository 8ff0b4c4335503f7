/*
 * Turns queued requests into the bytes of a datagram and reads the camera's answers back.
 * BuildCmdPacket picks one of four shapes: a bare open or close, a fixed layout chosen by para, a
 * header with the value area, or a header with a payload of free length. PayloadFits and
 * BuildCmdPacket both ask FixedLayoutOf, so the limit checked when queueing is the one used when
 * building. DecodeResult and PutStatusOf handle the replies to gets and puts. The functions share
 * only constants, so they can be called independently.
 */
#include "net/command_packet.h"

#include <algorithm>
#include <cstring>

#include "net/command_ids.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

// Layouts with a fixed length, their payload offset and room.
struct FixedLayout {
    size_t length;
    size_t payloadAt;
    size_t room;
    size_t valueBytes;  // value bytes copied from offset 12
};

// The value bytes fill offsets 12 to 19, the length goes to byte 20 and the text starts at 21, so
// a full text ends at 276 and the rest stays zero.
constexpr FixedLayout kTextLayout{1300, 21, 255, 8};  // byte 20: payload length
constexpr FixedLayout kBlockLayout{1300, 20, 1280, 8};
constexpr FixedLayout kFirmwarePageLayout{1040, 16, 1024, 4};
constexpr FixedLayout kAreaPageLayout{1044, 20, 1024, 8};

bool IsTextPara(uint32_t para) {
    return para == cmdid::kName || para == cmdid::kText58 || para == cmdid::kText59;
}

// The fixed layout of a put, or null for the general forms.
const FixedLayout* FixedLayoutOf(const GCmd& request) {
    // Only puts have fixed layouts; a get of the same para takes the general form.
    if (request.type != np::kPut) return nullptr;
    if (IsTextPara(request.para)) return &kTextLayout;
    if (request.para == cmdid::kFirmwareBlockWrite || request.para == cmdid::kEepromWrite)
        return &kBlockLayout;
    if (request.para == cmdid::kFirmwareFlashWrite) return &kFirmwarePageLayout;
    if (cmdid::IsAreaPageWrite(request.para)) return &kAreaPageLayout;
    return nullptr;
}

// Writes 12 bytes at p, so the buffer must already have that room.
void PutHeader(uint8_t* p, uint8_t sid, uint8_t type, uint32_t sequence, uint32_t para) {
    p[0] = np::kMagic0;
    p[1] = np::kMagic1;
    p[2] = sid;
    p[3] = type;
    np::PutU32(p + 4, sequence);
    np::PutU32(p + 8, para);
}

}  // namespace

// The general forms set no limit here. A flash page write of 1024 bytes fits, one of 1025 does
// not.
bool PayloadFits(const GCmd& request) {
    const FixedLayout* layout = FixedLayoutOf(request);
    return !layout || request.payload.size() <= layout->room;
}

void BuildCmdPacket(const GCmd& request, uint32_t sequence, std::vector<uint8_t>& packet) {
    const std::vector<uint8_t>& payload = request.payload;
    if (request.para == np::kParaOpen || request.para == np::kParaClose) {
        // PutHeader needs the full header's room, so the packet is built at that size and then cut
        // to its first four bytes: magic, sid and type.
        packet.assign(np::kCommandHeader, 0);
        PutHeader(packet.data(), request.sid,
                  request.para == np::kParaOpen ? np::kOpen : np::kClose, 0, 0);
        packet.resize(4);
        return;
    }
    if (const FixedLayout* layout = FixedLayoutOf(request)) {
        packet.assign(layout->length, 0);
        PutHeader(packet.data(), request.sid, request.type, sequence, request.para);
        std::memcpy(&packet[np::kCommandHeader], request.value.data(), layout->valueBytes);
        // Keeps the copy inside the layout if an oversized payload gets here: 300 text bytes would
        // be cut to 255, which also fits the length byte.
        const size_t n = std::min(payload.size(), layout->room);
        // Compares addresses, which works because FixedLayoutOf returns pointers to the constants
        // themselves.
        if (layout == &kTextLayout) packet[20] = static_cast<uint8_t>(n);
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (n) std::memcpy(&packet[layout->payloadAt], payload.data(), n);
        return;
    }
    if (payload.empty()) {
        packet.assign(np::kCommandHeader + np::kValueBytes, 0);
        PutHeader(packet.data(), request.sid, request.type, sequence, request.para);
        std::memcpy(&packet[np::kCommandHeader], request.value.data(), np::kValueBytes);
        return;
    }
    // A non-zero second value word marks a chunked payload. With value words 3 and 5, bytes 12 and
    // 13 become 3 and 5 and the payload starts at 14; with a zero second word it starts at 12. The
    // value area itself is not sent in either case.
    const uint32_t chunkCount = WordAt(request.value, 1);
    const size_t at = chunkCount ? np::kCommandHeader + 2 : np::kCommandHeader;
    packet.assign(at + payload.size(), 0);
    PutHeader(packet.data(), request.sid, request.type, sequence, request.para);
    if (chunkCount) {
        packet[12] = static_cast<uint8_t>(WordAt(request.value, 0));
        packet[13] = static_cast<uint8_t>(chunkCount);
    }
    std::memcpy(&packet[at], payload.data(), payload.size());
}

// The header alone fills the caller's 12-byte array; no value area follows.
void BuildHeartbeat(uint8_t sid, uint8_t packet[kHeartbeatLength]) {
    PutHeader(packet, sid, np::kPut, 0, np::kParaHeartbeat);
}

HRESULT DecodeResult(uint32_t para, uint32_t firstArgument, const std::vector<uint8_t>& data,
                     std::vector<uint8_t>& result) {
    result.clear();
    // Demands the exact reply length before copying a range out of it; on a mismatch the result
    // stays empty, as cleared above.
    const auto take = [&](size_t required, size_t from, size_t count) {
        if (data.size() != required) return E_FAIL;
        result.assign(data.begin() + static_cast<long>(from),
                      data.begin() + static_cast<long>(from + count));
        return S_OK;
    };
    if (IsTextPara(para)) {
        if (data.size() != 1288) return E_FAIL;
        // Byte 8 holds the text length and the text follows from byte 9, so a length of 5 yields
        // bytes 9 to 13.
        const size_t m = data[8];
        if (m < 1 || m > 127) return E_FAIL;
        return take(1288, 9, m);
    }
    if (para == cmdid::kFirmwareFlashRead) return take(1028, 4, 1024);
    if (para == cmdid::kFirmwareBlockRead) return take(1288, 8, 1280);
    if (para == cmdid::kEepromRead) {
        if (data.size() != 1288) return E_FAIL;
        // The reply states its own byte count, which may not exceed firstArgument; a firstArgument
        // of 0 therefore refuses any count.
        const uint32_t m = np::GetU32(data.data());
        if (m < 1 || m > firstArgument || m + 8 > 1288) return E_FAIL;
        return take(1288, 8, m);
    }
    if (cmdid::IsAreaPageRead(para)) return take(1032, 8, 1024);
    // Other paras have no layout to check, so their data is passed on unchanged, even when empty.
    result = data;
    return S_OK;
}

HRESULT PutStatusOf(const uint8_t* reply, size_t length) {
    if (length < kStatusOffset + 4) return S_OK;
    const uint32_t status = np::GetU32(reply + kStatusOffset);
    if (status == 0) return S_OK;
    // A word without the top bit, such as 5, would be a non-negative HRESULT and pass as success,
    // hence E_FAIL below.
    if (status & 0x80000000u) return static_cast<HRESULT>(status);
    return E_FAIL;
}

}  // namespace vandrel
