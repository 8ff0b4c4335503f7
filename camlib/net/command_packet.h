#pragma once
// The datagrams of the command channel: requests as the camera expects them,
// and the reading of its results.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/request.h"
#include "vandrelcam.h"

namespace vandrel {

// Longest request datagram (the fixed 1300-byte layouts).
constexpr size_t kMaxCommandPacket = 1300;

// The request as sent with sequence number `sequence`, into `packet`
// (resized). Requests whose payload does not fit their layout were refused
// when queued (PayloadFits).
void BuildCmdPacket(const GCmd& request, uint32_t sequence, std::vector<uint8_t>& packet);
// True when the request's payload fits the packet layout of its para.
bool PayloadFits(const GCmd& request);

// The heartbeat of an open session: "X", "W", sid, "P", u32 0, u32 62.
constexpr size_t kHeartbeatLength = 12;
void BuildHeartbeat(uint8_t sid, uint8_t packet[kHeartbeatLength]);

// The result handed to a get's caller, decoded by para from the reply's
// result data. Paras with a fixed result layout need exactly that length
// and a length field in range, else 0x80004005 and an empty result.
HRESULT DecodeResult(uint32_t para, uint32_t firstArgument, const std::vector<uint8_t>& data,
                     std::vector<uint8_t>& result);

// The camera's verdict in a put's "R" reply: the status word at bytes 16 to
// 19 (absent in shorter replies: success). 0 is success; a failure code of
// the library's kind (top bit set) is answered as it stands; any other
// non-zero word as 0x80004005.
constexpr size_t kStatusOffset = 16;
HRESULT PutStatusOf(const uint8_t* reply, size_t length);

}  // namespace vandrel
