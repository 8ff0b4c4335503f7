/*
 * Drives a RequestChannel by hand, with ticks passed in instead of a clock. TakeNext moves work
 * from the queue to current, DropSuperseded discards a current request that a newer one replaces,
 * and Expire tells whether to wait, retry or give up. The last test covers the waiting caller, to
 * whom CompleteWaiter hands the result from another thread.
 */
#include "net/request.h"

#include <gtest/gtest.h>

#include <thread>

namespace vandrel {
namespace {

// The 90 is the time-out in milliseconds, which puts retries 30 ms apart. Having a waiter is what
// marks a request as waited for.
std::shared_ptr<GCmd> Put(uint32_t para, uint32_t value, bool waits = false) {
    auto request = MakeRequest('P', para, Words(value), 90);
    if (waits) request->waiter = std::make_shared<GRes>();
    return request;
}

TEST(RequestChannel, DispatchTakesTheNewestOfARunOfUnwaitedIdempotentPuts) {
    RequestChannel channel;
    for (uint32_t v : {1u, 2u, 3u}) channel.queue.push_back(Put(0x0B, v));
    channel.queue.push_back(Put(0x0C, 9));
    // The result counts the puts passed over: values 1 and 2 are dropped, 3 is sent, and the put
    // of 0x0C stays queued.
    EXPECT_EQ(channel.TakeNext(100), 2u);
    EXPECT_EQ(WordAt(channel.current->value, 0), 3u);
    EXPECT_EQ(channel.sequence, 0u);
    EXPECT_EQ(channel.queue.size(), 1u);
    channel.current.reset();
    EXPECT_EQ(channel.TakeNext(130), 0u);
    EXPECT_EQ(channel.current->para, 0x0Cu);
    EXPECT_EQ(channel.sequence, 1u) << "one sequence number per dispatched request";
    EXPECT_EQ(channel.firstSendTick, 130u);
}

// Merging stops at the first request that may not be skipped. In the last case 1 goes out although
// a newer 0x0B is queued, because 0x0C stands between them and the order must hold.
TEST(RequestChannel, WaitedAndOtherPutsAreNeverMerged) {
    const struct {
        const char* what;
        std::vector<std::shared_ptr<GCmd>> queue;
        uint32_t expectedValue;
        size_t left;
    } cases[] = {
        {"a waited front", {Put(0x0B, 1, true), Put(0x0B, 2)}, 1, 1},
        {"a waited follower", {Put(0x0B, 1), Put(0x0B, 2, true), Put(0x0B, 3)}, 1, 2},
        {"not idempotent", {Put(0x08, 1), Put(0x08, 2)}, 1, 1},
        {"another id between", {Put(0x0B, 1), Put(0x0C, 5), Put(0x0B, 2)}, 1, 2},
    };
    for (const auto& c : cases) {
        RequestChannel channel;
        channel.queue.assign(c.queue.begin(), c.queue.end());
        channel.TakeNext(0);
        EXPECT_EQ(WordAt(channel.current->value, 0), c.expectedValue) << c.what;
        EXPECT_EQ(channel.queue.size(), c.left) << c.what;
    }
}

TEST(RequestChannel, AnUnwaitedPutInFlightIsSupersededByANewerOne) {
    RequestChannel channel;
    channel.queue.push_back(Put(0x0B, 1));
    channel.TakeNext(0);
    EXPECT_FALSE(channel.DropSuperseded()) << "nothing newer queued";
    channel.queue.push_back(Put(0x0C, 1));
    EXPECT_FALSE(channel.DropSuperseded()) << "another id at the front";
    // Put ahead of 0x0C, since a newer put supersedes the current one only from the front of the
    // queue.
    channel.queue.push_front(Put(0x0B, 2));
    EXPECT_TRUE(channel.DropSuperseded());
    EXPECT_FALSE(channel.current);

    channel.queue.clear();
    channel.queue.push_back(Put(0x0B, 3, true));
    channel.TakeNext(0);
    channel.queue.push_back(Put(0x0B, 4));
    EXPECT_FALSE(channel.DropSuperseded()) << "somebody waits for the one in flight";
}

TEST(RequestChannel, RetriesEveryThirdOfTheTimeOutAndGivesUpAtTheThirdExpiry) {
    RequestChannel channel;
    channel.queue.push_back(Put(0x08, 1));
    channel.TakeNext(1000);
    using E = RequestChannel::Expiry;
    const struct {
        uint32_t at;
        E expiry;
    } steps[] = {{1000, E::kWaiting}, {1029, E::kWaiting}, {1030, E::kRetry}, {1059, E::kWaiting},
                 {1060, E::kRetry},   {1089, E::kWaiting}, {1090, E::kGiveUp}};
    // The ticks must rise, as each kRetry moves the channel on to its next expiry.
    for (const auto& s : steps) EXPECT_EQ(channel.Expire(s.at), s.expiry) << s.at;
    EXPECT_EQ(channel.retries, 3u);

    // Across the 32-bit wrap of the millisecond clock.
    channel.queue.push_back(Put(0x08, 2));
    channel.current.reset();
    // The clock wraps 16 ms after this tick, so 29 ms later it reads 13 and 30 ms later 14.
    channel.TakeNext(0xFFFFFFF0u);
    EXPECT_EQ(channel.Expire(0xFFFFFFF0u + 29), E::kWaiting);
    EXPECT_EQ(channel.Expire(14), E::kRetry);
}

TEST(RequestChannel, AWaiterIsWokenWithItsResultOrTimesOut) {
    auto request = Put(0x08, 1, true);
    request->timeoutMs = 2000;
    std::thread engine([&] {
        const uint8_t data[] = {1, 2, 3};
        CompleteWaiter(*request, data, sizeof data, E_ACCESSDENIED);
    });
    std::vector<uint8_t> result;
    EXPECT_EQ(WaitForRequest(*request, &result), E_ACCESSDENIED);
    engine.join();
    EXPECT_EQ(result, (std::vector<uint8_t>{1, 2, 3}));

    auto silent = Put(0x08, 1, true);
    silent->timeoutMs = 20;
    EXPECT_EQ(WaitForRequest(*silent), RPC_E_TIMEOUT);
    CompleteWaiter(*silent, nullptr, 0, S_OK);  // late: harmless
    EXPECT_TRUE(silent->waiter->done);
}

}  // namespace
}  // namespace vandrel
