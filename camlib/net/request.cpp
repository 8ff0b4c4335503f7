/*
 * Carries a request from the thread that makes it to the wire and its result back. MakeRequest
 * fills it, TakeNext moves it from the queue to `current`, and ResendOrGiveUp repeats it on a
 * timer. CompleteWaiter then passes payload, status and the done flag to the thread in
 * WaitForRequest, all under the waiter's mutex. Only requests without a waiter are merged with or
 * dropped for newer ones, since a waiting caller needs its own answer.
 */
#include "net/request.h"

#include <chrono>
#include <cstring>

#include "base/clock.h"
#include "base/log.h"
#include "net/command_ids.h"

namespace vandrel {

ValueWords Words(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth) {
    ValueWords value{};
    const uint32_t words[4] = {first, second, third, fourth};
    std::memcpy(value.data(), words, sizeof words);
    return value;
}

// `index` must be 0 to 3: the copy is not checked against the 16 bytes.
uint32_t WordAt(const ValueWords& value, unsigned index) {
    uint32_t word;
    std::memcpy(&word, value.data() + 4 * index, 4);
    return word;
}

std::shared_ptr<GCmd> MakeRequest(uint8_t type, uint32_t para, const ValueWords& value,
                                  uint32_t timeoutMs) {
    auto request = std::make_shared<GCmd>();
    request->type = type;
    request->para = para;
    request->value = value;
    // Clamped because the field has 16 bits: 70000 would otherwise wrap to 4464 ms.
    request->timeoutMs = static_cast<uint16_t>(timeoutMs > 0xFFFF ? 0xFFFF : timeoutMs);
    return request;
}

void CompleteWaiter(GCmd& request, const uint8_t* data, size_t length, HRESULT status) {
    const std::shared_ptr<GRes> waiter = request.waiter;
    if (!waiter) return;
    {
        std::lock_guard<std::mutex> lock(waiter->mutex);
        // Written under the lock because WaitForRequest moves the payload out under it once done
        // is set.
        if (data)
            request.payload.assign(data, data + length);
        else
            request.payload.clear();
        waiter->status = status;
        waiter->done = true;
    }
    waiter->cond.notify_all();
}

HRESULT WaitForRequest(GCmd& request, std::vector<uint8_t>* result) {
    const std::shared_ptr<GRes> waiter = request.waiter;
    if (!waiter) return S_OK;
    std::unique_lock<std::mutex> lock(waiter->mutex);
    // The predicate covers a completion that came before the wait began, and spurious wake-ups.
    const bool done = waiter->cond.wait_for(lock, std::chrono::milliseconds(request.timeoutMs),
                                            [&waiter] { return waiter->done; });
    if (!done) return RPC_E_TIMEOUT;
    if (result) *result = std::move(request.payload);
    return waiter->status;
}

// The queue must not be empty. With unwaited A1, A2, B, A3 queued and A idempotent, A2 is taken
// and 1 returned; B ends the merging, so A3 is not sent ahead of it.
unsigned RequestChannel::TakeNext(uint32_t now) {
    current = std::move(queue.front());
    queue.pop_front();
    unsigned replaced = 0;
    if (cmdid::IsIdempotent(current->para) && !current->waiter) {
        while (!queue.empty() && queue.front()->para == current->para && !queue.front()->waiter) {
            current = std::move(queue.front());
            queue.pop_front();
            ++replaced;
        }
    }
    sequence = counter++;
    retries = 0;
    sendTick = firstSendTick = now;
    return replaced;
}

bool RequestChannel::DropSuperseded() {
    if (!current || current->waiter || !cmdid::IsIdempotent(current->para)) return false;
    if (queue.empty() || queue.front()->para != current->para) return false;
    // The newer put stays queued until TakeNext takes it.
    current.reset();
    return true;
}

RequestChannel::Expiry RequestChannel::Expire(uint32_t now) {
    if (!current || ClockElapsed(sendTick, now) < current->timeoutMs / 3u) return Expiry::kWaiting;
    // With a time-out of 90 ms, checked promptly: resent at 30 and 60 ms, given up at 90, after
    // three transmissions.
    if (++retries < kMaxTransmissions) {
        sendTick = now;
        return Expiry::kRetry;
    }
    return Expiry::kGiveUp;
}

bool RequestChannel::ResendOrGiveUp(uint32_t now, const std::function<void()>& resend) {
    switch (Expire(now)) {
        case Expiry::kWaiting:
            return false;
        case Expiry::kRetry:
            VLOG_DEBUG("%s: retry = %u, para = %08x, delta = %u", "timeout", retries, current->para,
                       ClockElapsed(firstSendTick, now));
            resend();
            return false;
        case Expiry::kGiveUp:
            VLOG_ERROR("%s: give up, para = %08x, delta = %u", "timeout", current->para,
                       ClockElapsed(firstSendTick, now));
            current.reset();
            return true;
    }
    return false;
}

}  // namespace vandrel
