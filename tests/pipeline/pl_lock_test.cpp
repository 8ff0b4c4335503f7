// The pipeline's non-throwing locks and its entry-point guard: nothing thrown
// inside an operation leaves it, and a worker's wake-up record hands over
// commands between threads.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <thread>

#include "pipeline/pl_guard.h"
#include "pipeline/pl_lock.h"

namespace vandrel {
namespace {

TEST(PlGuarded, WhateverIsThrownBecomesAFailure) {
    EXPECT_EQ(PlGuarded([] { return S_OK; }), S_OK);
    EXPECT_EQ(PlGuarded([] { return E_INVALIDARG; }), E_INVALIDARG);
    EXPECT_EQ(PlGuarded([]() -> HRESULT { throw std::bad_alloc(); }), E_FAIL);
    EXPECT_EQ(PlGuarded([]() -> HRESULT { throw std::runtime_error("table"); }), E_FAIL);
    EXPECT_EQ(PlGuarded([]() -> HRESULT { throw 7; }), E_FAIL);
}

TEST(PlLock, RecursiveMutexLetsItsHolderLockAgain) {
    PlMutex mutex(true);
    PlLock outer(mutex);
    ASSERT_TRUE(outer.locked());
    PlLock inner(mutex);
    EXPECT_TRUE(inner.locked());
}

TEST(WorkerSync, CommandsReachTheWaiterOnceEach) {
    WorkerSync sync;
    int woken = 0;
    std::thread waiter([&] {
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(sync.Wait());
            ++woken;
        }
    });
    for (int i = 0; i < 100; ++i) {
        // The next command only once the last was taken, so none merges.
        while (true) {
            PlLock lock(sync.mutex);
            ASSERT_TRUE(lock.locked());
            if (sync.command == 0) break;
        }
        ASSERT_TRUE(sync.Signal());
    }
    waiter.join();
    EXPECT_EQ(woken, 100);
}

}  // namespace
}  // namespace vandrel
