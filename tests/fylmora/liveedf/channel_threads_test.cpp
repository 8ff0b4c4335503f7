// The pyramid fuser's channel threads: every round runs each task once, at
// the same time, on the same threads from round to round (never the
// caller's), and a task's error reaches the caller without ending the
// threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fylmora/liveedf/edffuser/channel_threads.h"

namespace fylmora {
namespace {

TEST(ChannelThreads, EachRoundRunsEveryTaskAtOnceOnTheSameThreads) {
    ChannelThreads threads;
    std::vector<std::thread::id> first;
    for (int round = 0; round < 50; ++round) {
        std::thread::id ids[3];
        std::atomic<int> arrived{0};
        std::function<void()> tasks[3];
        for (int c = 0; c < 3; ++c) {
            // Each waits for the other two: only threads running at once get past.
            tasks[c] = [&, c] {
                ids[c] = std::this_thread::get_id();
                ++arrived;
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (arrived < 3 && std::chrono::steady_clock::now() < giveUp) {
                    std::this_thread::yield();
                }
            };
        }
        threads.run(tasks, 3);
        ASSERT_EQ(arrived, 3) << round;
        const std::set<std::thread::id> distinct(ids, ids + 3);
        EXPECT_EQ(distinct.size(), 3u) << round;
        EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u) << round;
        if (round == 0) first.assign(ids, ids + 3);
        EXPECT_EQ(std::vector<std::thread::id>(ids, ids + 3), first) << round;
    }
}

TEST(ChannelThreads, AnErrorReachesTheCallerAndTheNextRoundRuns) {
    ChannelThreads threads;
    int done[3] = {0, 0, 0};
    std::function<void()> tasks[3];
    for (int c = 0; c < 3; ++c) {
        tasks[c] = [&, c] {
            ++done[c];
            if (c == 1 && done[c] == 1) throw std::runtime_error("channel 1");
        };
    }
    EXPECT_THROW(threads.run(tasks, 3), std::runtime_error);
    threads.run(tasks, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(done[c], 2) << c;
    // Fewer tasks leave the other threads idle.
    threads.run(tasks, 1);
    EXPECT_EQ(done[0], 3);
    EXPECT_EQ(done[1], 2);
    EXPECT_THROW(threads.run(tasks, 4), std::invalid_argument);
}

}  // namespace
}  // namespace fylmora
