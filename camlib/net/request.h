#pragma once
// One request of the command channel, its waiter, and the channel that sends
// requests one at a time with retries. Host threads queue requests; the
// engine thread sends, retries, completes or gives them up.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

// The 16 value bytes of a request: four little-endian words.
using ValueWords = std::array<uint8_t, 16>;
ValueWords Words(uint32_t first, uint32_t second = 0, uint32_t third = 0, uint32_t fourth = 0);
uint32_t WordAt(const ValueWords& value, unsigned index);

// What a waiting caller sleeps on. The engine thread fills it and sets done
// under its mutex.
struct GRes {
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
    HRESULT status = S_OK;  // the camera's verdict on a put
};

struct GCmd {
    uint32_t para = 0;
    ValueWords value{};
    uint8_t type = 'P';  // "P" put, "G" get
    uint8_t sid = 0;
    uint16_t timeoutMs = 90;
    // Data of a block put; after completion the reply's result data.
    std::vector<uint8_t> payload;
    std::shared_ptr<GRes> waiter;
};

std::shared_ptr<GCmd> MakeRequest(uint8_t type, uint32_t para, const ValueWords& value,
                                  uint32_t timeoutMs);

// Marks the request done with the result data (null for none) and the
// camera's status, and wakes its waiter; nothing when nobody waits.
void CompleteWaiter(GCmd& request, const uint8_t* data, size_t length, HRESULT status);

// Waits until the request is done or its time-out has passed: the status,
// or 0x8001011F. With `result`, a done request's result data is moved there.
HRESULT WaitForRequest(GCmd& request, std::vector<uint8_t>* result = nullptr);

// Requests waiting to be sent and the one on the wire. The queue belongs to
// the owner's mutex; the rest to the engine thread.
struct RequestChannel {
    std::deque<std::shared_ptr<GCmd>> queue;
    std::shared_ptr<GCmd> current;
    uint32_t sendTick = 0;
    uint32_t firstSendTick = 0;
    uint32_t sequence = 0;
    uint32_t counter = 0;
    uint32_t retries = 0;

    // Under the owner's mutex: takes the front request as current; an
    // unwaited idempotent one is replaced by the newest unwaited put of its
    // id queued right behind it. Gives it the next sequence number and fresh
    // ticks. Answers how many were replaced.
    unsigned TakeNext(uint32_t now);
    // Under the owner's mutex: drops the current request when it is an
    // unwaited idempotent put and a newer put of its id waits at the front.
    bool DropSuperseded();

    enum class Expiry { kWaiting, kRetry, kGiveUp };
    // Time-out check of the current request: a retry every time-out / 3,
    // given up on the third expiry. Retries restart the send tick.
    Expiry Expire(uint32_t now);
    // Expire, acted on and logged: `resend` sends the current request again;
    // a request given up is dropped without completion (its waiter runs into
    // its own time-out). True when one was given up.
    bool ResendOrGiveUp(uint32_t now, const std::function<void()>& resend);
};

// Transmissions of one request before it is given up.
constexpr uint32_t kMaxTransmissions = 3;

}  // namespace vandrel
