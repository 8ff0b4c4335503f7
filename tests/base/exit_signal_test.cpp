// The exit signal a thread sets as its last act: a bounded wait that sees it
// from another thread, and no wait past the bound while it is unset.
#include "base/exit_signal.h"

#include <gtest/gtest.h>

#include <thread>

namespace vandrel {
namespace {

TEST(ExitSignal, ABoundedWaitSeesTheSignalOfAnotherThread) {
    ExitSignal exited;
    EXPECT_FALSE(exited.WaitFor(1)) << "unset: the wait ends at its bound";
    std::thread worker([&] { exited.Set(); });
    EXPECT_TRUE(exited.WaitFor(60000));
    worker.join();
    EXPECT_TRUE(exited.IsSet());
    EXPECT_TRUE(exited.WaitFor(0)) << "it stays set for later waits";
    exited.Reset();
    EXPECT_FALSE(exited.IsSet());
}

}  // namespace
}  // namespace vandrel
