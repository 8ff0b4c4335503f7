// The engine thread's side of a camera: heartbeats, sending one request at
// a time, the camera's replies, notifications and events, retries and give-
// ups, and the supervision of its stream.
#include <cstring>

#include "base/clock.h"
#include "base/log.h"
#include "net/command_ids.h"
#include "net/command_packet.h"
#include "net/gcam.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

constexpr uint32_t kEventSendFailed = 1;
constexpr uint32_t kEventDisconnected = 0x81;
constexpr size_t kNotificationLength = 28;
constexpr size_t kNotificationAck = 12;
constexpr size_t kEventLength = 16;

}  // namespace

// Sends a due heartbeat, then moves the queue forward until a request is on the wire or nothing is
// left. The loop is needed because a local marker completes inside SendRequest and leaves
// channel_.current empty, so the request behind it would otherwise wait for the next call.
void GCam::triggerreq(uint32_t now) {
    const uint8_t heartbeatSid = heartbeatSid_.load();
    if (sid() != 0 && heartbeatSid != 0 &&
        ClockElapsed(heartbeatTick_.load(), now) > kHeartbeatMs) {
        // The tick is stored before the send, so a failed heartbeat is not repeated until the next
        // interval has passed.
        heartbeatTick_.store(now);
        uint8_t heartbeat[kHeartbeatLength];
        BuildHeartbeat(heartbeatSid, heartbeat);
        socksend(broadcastCommand_.valid() ? broadcastCommand_.fd() : command_.fd(), heartbeat,
                 sizeof heartbeat);
    }
    for (;;) {
        bool superseded;
        unsigned replaced;
        {
            // Host threads append to the queue under this mutex. It must be released before
            // SendRequest, which locks it again for kEmptyQueue, and std::mutex is not recursive.
            std::lock_guard<std::mutex> lock(mutex_);
            superseded = channel_.DropSuperseded();
            // A request still in flight blocks the queue: the next one is taken only after a
            // reply, a give-up or a supersession has cleared channel_.current.
            if (channel_.current || channel_.queue.empty()) {
                if (superseded) VLOG_DEBUG("%s: discard last req", "idempotent");
                return;
            }
            replaced = channel_.TakeNext(now);
        }
        if (superseded) VLOG_DEBUG("%s: discard last req", "idempotent");
        if (replaced) VLOG_DEBUG("%s: idempotent, %u", "triggerreq", replaced);
        SendRequest(now);
        if (channel_.current) return;  // on the wire; a local marker completed at once
    }
}

void GCam::SendRequest(uint32_t now) {
    const GCmd& request = *channel_.current;
    // Markers hold a place in the queue and complete when their turn comes, without a packet being
    // built or sent.
    if (cmdid::IsLocalMarker(request.para)) {
        if (request.para == cmdid::kEmptyQueue) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The marker being carried out is held by channel_.current, so `request` stays valid
            // when the queue is emptied.
            channel_.queue.clear();
        }
        CompleteLocally(nullptr, 0, now);
        return;
    }
    // The packet carries channel_.sequence, and onread accepts a result only if it brings the same
    // number back.
    BuildCmdPacket(request, channel_.sequence, packet_);
    if (request.para == np::kParaOpen)
        VLOG_DEBUG("%s: open, ip = %s", "req", desc_.ip.c_str());
    else if (request.para == np::kParaClose)
        VLOG_DEBUG("%s: close, ip = %s", "req", desc_.ip.c_str());
    // The identity paras and the open go to the camera's own address; the
    // session's requests are broadcast, as the cameras expect them.
    const bool direct = request.para == 0 || request.para == 1 || request.para == np::kParaOpen;
    const int fd = direct || !broadcastCommand_.valid() ? command_.fd() : broadcastCommand_.fd();
    // A failed send posts an event but leaves the request current, so CheckTimeouts can still
    // resend it or give it up.
    if (socksend(fd, packet_.data(), packet_.size()) <= 0) {
        VLOG_ERROR("%s: fatal", "req");
        PostEvent(kEventSendFailed, 0);
    }
}

void GCam::onread(const uint8_t* d, size_t length, uint32_t now) {
    // At least four bytes are needed, because the type is read from d[3]. Each branch below checks
    // the further length its own fields need.
    if (length <= 3) return;
    Heard(now);
    if (!np::HasMagic(d, length)) return;
    const uint8_t type = d[3];
    if (type == np::kOpen || type == np::kClose) {
        VLOG_DEBUG("%s: open or close res, ip = %s", "onread", desc_.ip.c_str());
        // Open and close answers are matched by the kind of the current request, not by sequence.
        // One that arrives when neither is current completes nothing.
        const GCmd* request = channel_.current.get();
        if (request && (request->para == np::kParaOpen || request->para == np::kParaClose))
            CompleteLocally(d + 4, length - 4, now);  // the answer: 'B' for busy
        triggerreq(now);
    } else if (type == np::kNotify && length > 11) {
        // A notification of 12 to 27 bytes is dropped whole: neither stored nor acknowledged.
        if (length < kNotificationLength) return;
        StoreReported(np::GetU32(d + 8), np::GetU32(d + 12));
        Acknowledge(d, kNotificationAck);
    } else if (type == np::kResult && length > 11) {
        // A result with another sequence number, such as a late answer to an earlier request, must
        // not complete the current one.
        if (channel_.current && np::GetU32(d + 4) == channel_.sequence)
            CompleteRequest(d, length, now);
        triggerreq(now);
    } else if (type == np::kEvent && length > 15) {
        // The value occupies bytes 12 to 15, hence the length test of more than 15.
        const uint32_t code = np::GetU32(d + 8), value = np::GetU32(d + 12);
        VLOG_DEBUG("%s: ip = %s, evt = 0x%08x", "onread", desc_.ip.c_str(), code);
        PostEvent(code, value);
        Acknowledge(d, kEventLength);
    }
}

// Echoes the first `length` bytes with only the type changed. `length` must not exceed
// kEventLength, the size of the local buffer; the callers pass 12 and 16.
void GCam::Acknowledge(const uint8_t* d, size_t length) {
    uint8_t ack[kEventLength];
    std::memcpy(ack, d, length);
    ack[3] = np::kAck;
    socksend(command_.fd(), ack, length);
}

void GCam::StoreReported(uint32_t para, uint32_t value) {
    if (!cmdid::IsCached(para)) return;
    // The engine thread writes the cache here while GetCached reads it on host threads.
    std::lock_guard<std::mutex> lock(mutex_);
    cache_[para] = value;
}

// Needs a current request. Only a put takes its status from the reply; other types complete with
// S_OK and leave the judgement to whoever decodes the data.
void GCam::CompleteRequest(const uint8_t* reply, size_t length, uint32_t now) {
    GCmd& request = *channel_.current;
    const HRESULT status = request.type == np::kPut ? PutStatusOf(reply, length) : S_OK;
    if (request.waiter) {
        // A reply that is nothing but the header gives the waiter a null pointer and length 0.
        const bool data = length > np::kCommandHeader;
        CompleteWaiter(request, data ? reply + np::kCommandHeader : nullptr,
                       data ? length - np::kCommandHeader : 0, status);
    } else {
        if (length >= kNotificationLength)
            StoreReported(np::GetU32(reply + 8), np::GetU32(reply + 12));
        // Nobody waits to hear it; the log at least says so.
        if (status < 0)
            VLOG_ERROR("%s: refused, para = %08x, hr = 0x%08x", "res", request.para,
                       static_cast<uint32_t>(status));
    }
    VLOG_DEBUG("%s: para = %08x, delta = %u", "res", request.para,
               ClockElapsed(channel_.firstSendTick, now));
    channel_.current.reset();
}

// Completes a request that has no result packet: a local marker, or an open or close with the
// bytes after the four-byte header as its answer. The status is S_OK even for a busy answer, so
// the waiter has to look at the data.
void GCam::CompleteLocally(const uint8_t* answer, size_t length, uint32_t now) {
    GCmd& request = *channel_.current;
    CompleteWaiter(request, answer, length, S_OK);
    VLOG_DEBUG("%s: para = %08x, delta = %u", "res", request.para,
               ClockElapsed(channel_.firstSendTick, now));
    channel_.current.reset();
}

void GCam::CheckTimeouts(uint32_t now) {
    bool superseded;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        superseded = channel_.DropSuperseded();
    }
    if (superseded) {
        VLOG_DEBUG("%s: discard last req", "idempotent");
        triggerreq(now);
        return;
    }
    // The resend goes through SendRequest, which may lock mutex_, so the lock above is confined to
    // its own block.
    if (channel_.ResendOrGiveUp(now, [this, now] { SendRequest(now); })) triggerreq(now);
}

// Compares the stream's ack count once per kStreamSilenceMs. Any change starts a new window; no
// change marks the camera dead and posts the disconnect. It returns true only on that transition,
// since dead_ ends later calls early.
bool GCam::SuperviseStream(uint32_t now) {
    // The shared pointer keeps the engine alive for the whole check.
    const std::shared_ptr<GEng> stream = engine();
    if (!stream || dead_.load()) return false;
    const uint32_t checked = streamCheckTick_.load();
    if (ClockElapsed(checked, now) <= kStreamSilenceMs) return false;
    const uint32_t ack = stream->ack();
    if (ack != lastAck_.load()) {
        lastAck_.store(ack);
        streamCheckTick_.store(now);
        return false;
    }
    VLOG_ERROR("%s: newtick = %u, engtick = %u, newack = %u, lastack = %u", "timeout", now, checked,
               ack, lastAck_.load());
    dead_.store(true);
    PostEvent(kEventDisconnected, 0);
    return true;
}

bool GCam::Vanished(uint32_t now) const {
    // Silence counts only when there is neither a session nor a stream engine; an open stream is
    // judged by SuperviseStream instead.
    return sid() == 0 && !engine() && ClockElapsed(lastHeard(), now) > kSilentCameraMs;
}

}  // namespace vandrel
