// A library thread ended either way: joined, or told to end, waited for and
// let go. A thread that outlives the bounded wait keeps what it shares with
// its owner alive, so its late end touches nothing freed.
#include "base/signalled_thread.h"

#include "base/exit_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vandrel {
namespace {

TEST(SignalledThread, AnEndedThreadIsSeenAndLetGo) {
    std::atomic<bool> ran{false};
    SignalledThread thread;
    EXPECT_TRUE(thread.EndWithin(0)) << "never started: nothing to wait for";
    thread.Start([&] { ran = true; });
    EXPECT_TRUE(thread.Attached());
    EXPECT_FALSE(thread.IsCurrent());
    EXPECT_TRUE(thread.EndWithin(60000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(thread.Attached()) << "let go, not joined";
    thread.Join();  // nothing left to join
}

TEST(SignalledThread, AThreadStillRunningAtTheBoundIsLeftAndEndsLaterOnItsOwn) {
    auto release = std::make_shared<ExitSignal>();
    auto finished = std::make_shared<ExitSignal>();
    {
        SignalledThread thread;
        thread.Start([release, finished] {
            release->WaitFor(60000);
            finished->Set();
        });
        EXPECT_FALSE(thread.EndWithin(20)) << "still running at the bound";
        EXPECT_FALSE(thread.Attached());
    }  // the owner goes while its thread runs on
    release->Set();
    EXPECT_TRUE(finished->WaitFor(60000)) << "the thread ends by itself";
}

TEST(SignalledThread, JoinWaitsForTheBody) {
    std::atomic<bool> ran{false};
    SignalledThread thread;
    thread.Start([&] { ran = true; });
    thread.Join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(thread.Attached());
}

}  // namespace
}  // namespace vandrel
