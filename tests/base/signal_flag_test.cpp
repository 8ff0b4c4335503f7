/*
 * A signal is remembered until a wait takes it, and that wait brings the value back to zero
 * however many signals came before, so Set(2) also lets just one wait through.
 */
#include "base/signal_flag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vandrel {
namespace {

TEST(SignalFlag, SignalsGivenWhileNobodyWaitsCollapseIntoOne) {
    SignalFlag flag;
    flag.Signal();
    flag.Signal();
    flag.Signal();
    EXPECT_TRUE(flag.WaitFor(0));
    EXPECT_FALSE(flag.WaitFor(10)) << "three signals must wake only one wait";
}

TEST(SignalFlag, ConstructedSignalledLetsTheFirstWaitThrough) {
    SignalFlag freed(1);
    EXPECT_TRUE(freed.WaitFor(0));
    EXPECT_EQ(freed.Value(), 0);
}

TEST(SignalFlag, WaitSleepsUntilAnotherThreadSignals) {
    SignalFlag flag;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        flag.Wait();
        woke = true;
    });
    // May run before the waiter has reached Wait. The signal is kept, so the thread wakes in
    // either order and the join returns.
    flag.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(SignalFlag, SetToZeroOrNegativeKeepsWaitersAsleep) {
    SignalFlag flag(1);
    flag.Set(0);
    EXPECT_FALSE(flag.WaitFor(5));
    flag.Set(-1);
    EXPECT_FALSE(flag.WaitFor(5));
    flag.Set(2);
    EXPECT_TRUE(flag.WaitFor(0));
    EXPECT_EQ(flag.Value(), 0);
}

}  // namespace
}  // namespace vandrel
