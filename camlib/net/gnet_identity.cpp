// The engine's own request channel: identity writes (a new MAC, a new
// address record) are broadcast through the adapter the camera was found
// on, since the camera may not be reachable at its current address; the
// payload names the camera by its MAC.
#include <algorithm>
#include <cstring>

#include "base/clock.h"
#include "base/log.h"
#include "net/command_packet.h"
#include "net/gnet.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

// Compares only the leading elements that a MAC fills; QueueIdentityWrite leaves the rest of the
// value zero.
bool SameMac(const GAdapter& adapter, const ValueWords& value) {
    return std::equal(adapter.mac.begin(), adapter.mac.end(), value.begin());
}

}  // namespace

// The link's mutex stays held during the call into the engine, so Detach cannot return while one
// is still running.
void EngineLink::Wake() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (engine_) engine_->Wake();
}

// Lock order is the link's mutex first, then the engine's mutex_, so this must not be called with
// mutex_ held. The wait comes after the link's mutex is released; otherwise Detach and every other
// camera's calls would block until the answer or time-out. Without `wait`, S_OK means only that
// the write was queued.
HRESULT EngineLink::WriteIdentity(const GCam& camera, uint32_t kind, std::vector<uint8_t> payload,
                                  bool wait, uint32_t timeoutMs) {
    std::shared_ptr<GCmd> request;
    // Stays as the result when engine_ is already null.
    HRESULT hr = E_UNEXPECTED;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (engine_)
            request =
                engine_->QueueIdentityWrite(camera, kind, std::move(payload), wait, timeoutMs, hr);
    }
    if (!request) return hr;
    return wait ? WaitForRequest(*request) : S_OK;
}

uint8_t EngineLink::NextSessionId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return engine_ ? engine_->NextSessionId() : 0;
}

std::string EngineLink::NameOf(const GCam& camera) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return engine_ ? engine_->NameOf(camera) : camera.name();
}

void EngineLink::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_ = nullptr;
}

std::shared_ptr<GCmd> GNet::QueueIdentityWrite(const GCam& camera, uint32_t kind,
                                               std::vector<uint8_t> payload, bool wait,
                                               uint32_t timeoutMs, HRESULT& hr) {
    std::shared_ptr<GCmd> request;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool listed = camera.adapter() && std::find(adapters_.begin(), adapters_.end(),
                                                          camera.adapter()) != adapters_.end();
        if (!listed) {
            hr = E_INVALIDARG;
            return nullptr;
        }
        // The value holds the adapter's MAC, not the camera's: SendIdentity finds the adapter
        // again by it and never puts it in the packet.
        ValueWords value{};
        std::copy(camera.adapter()->mac.begin(), camera.adapter()->mac.end(), value.begin());
        request = MakeRequest(np::kPut, kind, value, timeoutMs);
        request->payload = std::move(payload);
        // The waiter must exist before the push, since the engine thread can take the request as
        // soon as mutex_ is free.
        if (wait) request->waiter = std::make_shared<GRes>();
        identity_.queue.push_back(request);
    }
    hr = S_OK;
    Wake();
    return request;
}

// One identity write is in flight at a time: while current is set, later ones stay queued. mutex_
// covers only the queue, and sending happens after it is released.
void GNet::DispatchIdentity(uint32_t now) {
    if (identity_.current) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (identity_.queue.empty()) return;
        identity_.TakeNext(now);
    }
    SendIdentity(now);
}

void GNet::SendIdentity(uint32_t) {
    const GCmd& request = *identity_.current;
    const auto adapter = std::find_if(
        adapters_.begin(), adapters_.end(),
        [&request](const auto& a) { return a->discovery.valid() && SameMac(*a, request.value); });
    // An adapter gone since the request was queued: nothing is sent, and the
    // request runs into its time-out.
    if (adapter == adapters_.end()) return;
    // The size is the 12-byte header plus the payload, raised to kMinDatagram when shorter; the
    // padding and byte 2, the session byte, stay zero.
    std::vector<uint8_t> packet(std::max(kMinDatagram, np::kCommandHeader + request.payload.size()),
                                0);
    packet[0] = np::kMagic0;
    packet[1] = np::kMagic1;
    packet[3] = np::kPut;
    np::PutU32(&packet[4], identity_.sequence);
    np::PutU32(&packet[8], request.para);
    std::copy(request.payload.begin(), request.payload.end(), packet.begin() + np::kCommandHeader);
    socksendto((*adapter)->discovery.fd(), packet.data(), packet.size(),
               (*adapter)->broadcastTarget);
}

void GNet::CheckIdentityTimeout(uint32_t now) {
    // A true result moves on to the next queued write at once instead of waiting for another pass.
    if (identity_.ResendOrGiveUp(now, [this, now] { SendIdentity(now); })) DispatchIdentity(now);
}

// Reads bytes 4 to 7 before looking at the length, so callers must pass at least 8 bytes. A late
// answer to an earlier write fails the sequence test and is ignored.
void GNet::OnIdentityResult(const uint8_t* d, size_t length, uint32_t now) {
    if (!identity_.current || np::GetU32(d + 4) != identity_.sequence) return;
    GCmd& request = *identity_.current;
    // A 12-byte answer is header only and hands the waiter null and 0; a 20-byte one hands over 8
    // bytes.
    const bool data = length > np::kCommandHeader;
    CompleteWaiter(request, data ? d + np::kCommandHeader : nullptr,
                   data ? length - np::kCommandHeader : 0, PutStatusOf(d, length));
    VLOG_DEBUG("%s: para = %08x, delta = %u", "res", request.para,
               ClockElapsed(identity_.firstSendTick, now));
    // Cleared only after the last use of `request`, which refers into it, and before
    // DispatchIdentity, which returns at once while current is set.
    identity_.current.reset();
    DispatchIdentity(now);
}

}  // namespace vandrel
