// The request operations of a camera, called on host threads: they queue
// requests for the engine thread and wait for its answer.
#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "net/command_ids.h"
#include "net/command_packet.h"
#include "net/gcam.h"
#include "net/gnet.h"

namespace vandrel {
namespace {

// Identity writes: para 0 replaces the MAC, para 1 the address record.
constexpr int32_t kIdentityMac = 0;
constexpr int32_t kIdentityAddress = 1;
constexpr size_t kMacBytes = 6;
// The chunk index and count travel as one byte each.
constexpr uint32_t kMostChunks = 255;

// A negative length means NUL-terminated text, measured without its terminator: "abc" with -1
// gives 3. Any other length is taken as it stands.
uint32_t LengthOf(const void* data, int32_t length) {
    return length < 0 ? static_cast<uint32_t>(std::strlen(static_cast<const char*>(data)))
                      : static_cast<uint32_t>(length);
}

void PutAddress(uint8_t* at, const std::string& text) {
    // An empty text writes nothing, so the caller must have cleared the four bytes beforehand, as
    // AddressRecord does.
    if (text.empty()) return;
    const uint32_t value = AddrToHostOrder(text.c_str());
    std::memcpy(at, &value, 4);  // little-endian: the last byte holds the first number
}

// Bytes [from, from + 4) of the record in network order.
void SwappedAddress(const uint8_t* record, size_t from, uint8_t* to) {
    for (int i = 0; i < 4; ++i) to[i] = record[from + 3 - i];
}

}  // namespace

// Stream controls take effect at once on the calling thread. They never enter the queue, so
// `timeoutMs` and `wait` have no bearing on them.
HRESULT GCam::put(uint32_t para, uint32_t value, uint32_t timeoutMs, bool wait) {
    if (cmdid::IsStreamControl(para)) {
        ApplyStreamControl(para, value);
        return S_OK;
    }
    return PutEnqueue(MakeRequest('P', para, Words(value), timeoutMs), wait);
}

HRESULT GCam::PutRecord(uint32_t para, const ValueWords& value, bool wait) {
    return PutEnqueue(MakeRequest('P', para, value, kDefaultTimeoutMs), wait);
}

HRESULT GCam::PutBlock(uint32_t para, uint32_t value, const void* data, int32_t length,
                       uint32_t timeoutMs) {
    if (!data) return E_INVALIDARG;
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto request = MakeRequest('P', para, Words(value), timeoutMs);
    // The data is copied into the request, so the queue never refers to the caller's buffer.
    request->payload.assign(bytes, bytes + LengthOf(data, length));
    return PutEnqueue(request, true);
}

// Queues a put and, if asked, blocks until it is answered. Without `wait`, S_OK means only that
// the request was queued; a refusal by the camera is then just logged by CompleteRequest.
HRESULT GCam::PutEnqueue(const std::shared_ptr<GCmd>& request, bool wait) {
    if (!request) return E_INVALIDARG;
    if (!PayloadFits(*request)) return E_INVALIDARG;
    unsigned removed = 0;
    size_t depth;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cmdid::IsIdempotent(request->para)) {
            auto& queue = channel_.queue;
            // Only the unbroken run at the tail is replaced, which keeps the order against other
            // paras. With A, B, B queued, a new B leaves A, B; with B, A queued, it leaves B, A,
            // B. An entry with a waiter stays, because a host thread is blocked on its answer.
            while (!queue.empty() && queue.back()->para == request->para && !queue.back()->waiter) {
                queue.pop_back();
                ++removed;
            }
        }
        request->type = 'P';
        request->sid = sid();
        // The waiter must be in place before the engine thread can see the request, or the answer
        // would find nobody to wake.
        if (wait) request->waiter = std::make_shared<GRes>();
        channel_.queue.push_back(request);
        depth = channel_.queue.size();
    }
    VLOG_DEBUG("%s: para = %08x, deq = %u, idempotent = %u", "put", request->para,
               static_cast<unsigned>(depth), removed);
    // Wakes the engine thread after the lock is released, so that it does not run straight into
    // the held mutex.
    Wake();
    return wait ? WaitForRequest(*request) : S_OK;
}

// Queues a get and blocks until it is answered or fails. `result` is cleared first, so a failed
// request leaves it empty, and the raw answer is decoded with the first argument word as context.
HRESULT GCam::Transact(uint32_t para, const ValueWords& argument, std::vector<uint8_t>& result,
                       uint32_t timeoutMs) {
    result.clear();
    auto request = MakeRequest('G', para, argument, timeoutMs);
    request->waiter = std::make_shared<GRes>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        request->sid = sid();
        channel_.queue.push_back(request);
    }
    Wake();
    std::vector<uint8_t> data;
    const HRESULT hr = WaitForRequest(*request, &data);
    if (hr < 0) return hr;
    return DecodeResult(para, WordAt(argument, 0), data, result);
}

// `out` is written only on success; an answer shorter than four bytes counts as E_INVALIDARG.
HRESULT GCam::GetValue(uint32_t para, uint32_t argument, uint32_t& out, uint32_t timeoutMs) {
    std::vector<uint8_t> result;
    const HRESULT hr = Transact(para, Words(argument), result, timeoutMs);
    if (hr < 0) return hr;
    if (result.size() < 4) return E_INVALIDARG;
    std::memcpy(&out, result.data(), 4);
    return S_OK;
}

// Prefers the value the engine thread stored from a notification or an unwaited reply. A miss
// costs a full request with the default timeout, and the value fetched then is not put into the
// cache here.
HRESULT GCam::GetCached(uint32_t para, uint32_t& out) {
    if (cmdid::IsCached(para)) {
        // This lock must end before GetValue is called, because Transact takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = cache_.find(para);
        if (it != cache_.end()) {
            out = it->second;
            return S_OK;
        }
    }
    return GetValue(para, 0, out, kDefaultTimeoutMs);
}

// Copies what fits but returns the full result size, so a caller can detect truncation: a 64-byte
// result read into 16 bytes copies 16 and returns 64.
HRESULT GCam::GetBlock(uint32_t para, uint32_t argument, void* buffer, uint32_t length,
                       uint32_t timeoutMs) {
    if (!buffer || length == 0) return E_INVALIDARG;
    std::vector<uint8_t> result;
    const HRESULT hr = Transact(para, Words(argument), result, timeoutMs);
    if (hr < 0) return hr;
    std::memcpy(buffer, result.data(), std::min<size_t>(length, result.size()));
    return static_cast<HRESULT>(result.size());
}

// The id byte comes first, then addresses at offsets 1, 17 and 33, each using four bytes of a
// 16-byte field. Clearing the record first makes the gaps and missing addresses read as zero.
void GCam::AddressRecord(uint8_t record[kAddressRecordBytes]) const {
    std::memset(record, 0, kAddressRecordBytes);
    record[0] = desc_.idByte;
    PutAddress(record + 1, desc_.ip);
    PutAddress(record + 17, desc_.addr2);
    PutAddress(record + 33, desc_.addr3);
}

HRESULT GCam::ReadGigeId(int32_t kind, void* buffer, uint32_t length, uint32_t timeoutMs) {
    if (!buffer || length == 0) return E_INVALIDARG;
    // Both identity kinds are answered from the stored description, without a request to the
    // camera. As in GetBlock, the return value is the full size even if less was copied.
    if (kind == kIdentityMac) {
        std::memcpy(buffer, desc_.mac.data(), std::min<size_t>(length, kMacBytes));
        return static_cast<HRESULT>(kMacBytes);
    }
    if (kind == kIdentityAddress) {
        uint8_t record[kAddressRecordBytes];
        AddressRecord(record);
        std::memcpy(buffer, record, std::min<size_t>(length, kAddressRecordBytes));
        return static_cast<HRESULT>(kAddressRecordBytes);
    }
    std::vector<uint8_t> result;
    const HRESULT hr = Transact(static_cast<uint32_t>(kind), ValueWords{}, result, timeoutMs);
    if (hr < 0) return hr;
    std::memcpy(buffer, result.data(), std::min<size_t>(length, result.size()));
    return static_cast<HRESULT>(result.size());
}

HRESULT GCam::WriteGigeId(int32_t kind, const void* data, int32_t length, bool wait,
                          uint32_t timeoutMs) {
    if (!data) return E_INVALIDARG;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t n = LengthOf(data, length);
    if (kind == kIdentityMac || kind == kIdentityAddress) {
        std::vector<uint8_t> payload;
        if (kind == kIdentityMac) {
            if (n < kMacBytes) return E_INVALIDARG;
            payload.assign(bytes, bytes + kMacBytes);
            // The payload is the new MAC followed by the current one.
            payload.insert(payload.end(), desc_.mac.begin(), desc_.mac.end());
        } else {
            if (n < kAddressRecordBytes) return E_INVALIDARG;
            // Bytes 0 to 3 take the address at record offset 1, 4 to 9 the current MAC, 10 to 13
            // the address at offset 33, and 14 the id byte. The address at offset 17 is not sent.
            payload.resize(15);
            SwappedAddress(bytes, 1, &payload[0]);
            std::copy(desc_.mac.begin(), desc_.mac.end(), payload.begin() + 4);
            SwappedAddress(bytes, 33, &payload[10]);
            payload[14] = bytes[0];
        }
        // Identity writes go through the engine link instead of this camera's request queue, so
        // they fail without one.
        if (!engineLink_) return E_UNEXPECTED;
        return engineLink_->WriteIdentity(*this, static_cast<uint32_t>(kind), std::move(payload),
                                          wait, timeoutMs);
    }
    // The block layouts carry no chunk numbers: never chunked.
    const bool block = static_cast<uint32_t>(kind) == cmdid::kFirmwareBlockWrite ||
                       static_cast<uint32_t>(kind) == cmdid::kEepromWrite;
    // A block write stays in one request whatever its size; PutEnqueue then rejects it if the
    // payload does not fit.
    if (n <= kChunkBytes || block) {
        auto request = MakeRequest('P', static_cast<uint32_t>(kind), ValueWords{}, timeoutMs);
        request->payload.assign(bytes, bytes + n);
        return PutEnqueue(request, wait);
    }
    return WriteChunks(kind, bytes, n);
}

HRESULT GCam::WriteChunks(int32_t kind, const uint8_t* data, uint32_t length) {
    // Rounds up: two full chunks plus one byte make 3, the last chunk holding that single byte.
    const uint32_t count = (length + kChunkBytes - 1) / kChunkBytes;
    // More chunks than one byte can number would reach the camera out of order.
    if (count > kMostChunks) return E_INVALIDARG;
    for (uint32_t index = 0; index < count; ++index) {
        const uint32_t at = index * kChunkBytes;
        const uint32_t size = std::min(kChunkBytes, length - at);
        auto request =
            MakeRequest('P', static_cast<uint32_t>(kind), Words(index, count), kDefaultTimeoutMs);
        request->payload.assign(data + at, data + at + size);
        PutEnqueue(request, false);
    }
    return S_OK;
}

// Answers from state held on the host, with no camera request. Success returns the number of bytes
// written; a buffer that is too small gets VANDRELCAM_E_MORE_DATA and is left untouched.
HRESULT GCam::QueryLocal(char letter, void* buffer, uint32_t length) const {
    if (!buffer) return E_POINTER;
    if (letter == 'S') {
        const std::shared_ptr<GEng> stream = engine();
        if (!stream) return E_UNEXPECTED;
        if (length < 4) return VANDRELCAM_E_MORE_DATA;
        // The payload size and the driver flag share one word, so a reader has to mask the flag
        // out to get the size.
        const uint32_t word = payloadSize_ | (stream->throughDriver() ? kStatusThroughDriver : 0);
        std::memcpy(buffer, &word, 4);
        return 4;
    }
    if (letter == 'T') {
        if (length < kStatsRecordBytes) return VANDRELCAM_E_MORE_DATA;
        const std::shared_ptr<GEng> stream = engine();
        StatsRecord record;
        // Statistics outlive the stream: without an engine the saved record is returned, copied
        // under the mutex.
        if (stream) {
            record = stream->Statistics();
        } else {
            std::lock_guard<std::mutex> lock(mutex_);
            record = savedStats_;
        }
        std::memcpy(buffer, &record, kStatsRecordBytes);
        return static_cast<HRESULT>(kStatsRecordBytes);
    }
    if (letter == 'H') {
        if (!adapter_) return E_UNEXPECTED;
        const std::string text = DottedAddress(adapter_->address);
        if (length < text.size() + 1) return VANDRELCAM_E_MORE_DATA;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<HRESULT>(text.size() + 1);
    }
    return E_UNEXPECTED;
}

}  // namespace vandrel
