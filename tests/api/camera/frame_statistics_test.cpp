/*
 * Exercises the frame counters and the frame-rate limiter with times passed in as plain
 * millisecond values, so that windows, gaps and the 32-bit wrap can be tested without waiting.
 * CFrameCount takes a sample of its totals as frames are counted, and its answers are the
 * difference between the totals now and those of the oldest sample kept. CFrameRate decides for a
 * frame's arrival time whether it passes; AdmitDelivery joins both by asking the limiter and
 * counting what it lets through.
 */
#include "api/camera/frame_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace vandrel {
namespace {

TEST(FrameStatistics, ThreeNullOutputsArePointerErrors) {
    CFrameCount stats;
    EXPECT_EQ(stats.get_FrameRate(nullptr, nullptr, nullptr), E_POINTER);
    uint32_t total = 99;
    // One output that is not null is enough for the call to succeed. The 99 set before shows that
    // the 0 was really written.
    EXPECT_EQ(stats.get_FrameRate(nullptr, nullptr, &total), S_OK);
    EXPECT_EQ(total, 0u);
    // Unlike get_FrameRate, this call accepts null for all its outputs.
    EXPECT_EQ(stats.get_FrameStats(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST(FrameStatistics, BeforeTheFirstSampleTheWindowStartsAtTheFirstFrame) {
    CFrameCount stats;
    stats.CountGrabbed(5000);
    uint32_t frames = 0, ms = 0, total = 0;
    // The sample is taken with the first frame already counted, so the window holds 1 - 1 = 0
    // frames while the total is 1. The time runs from that sample: 5150 - 5000 = 150.
    ASSERT_EQ(stats.FrameStatsAt(5150, &frames, &ms, &total, nullptr, nullptr), S_OK);
    EXPECT_EQ(frames, 0u) << "the first frame is the window's first sample";
    EXPECT_EQ(ms, 150u);
    EXPECT_EQ(total, 1u);
}

TEST(FrameStatistics, WindowHoldsTwentySamplesAtLeast200MsApart) {
    CFrameCount stats;
    // 100 frames a second for almost ten seconds, every second one delivered:
    // samples every 200 ms, the last at 19800, at most 20 of them.
    for (uint32_t i = 0; i <= 980; ++i) {
        const uint32_t t = 10000 + 10 * i;
        // Grabbed has to be counted before delivered. The sample at 16000 is taken inside this
        // call for i = 600, when 601 frames are grabbed but the delivery of the same frame is
        // still to come, hence 300 delivered and not 301.
        stats.CountGrabbed(t);
        if (i % 2 == 0) stats.CountDelivered(t);
    }
    uint32_t frames = 0, ms = 0, total = 0, delivered = 0, totalDelivered = 0;
    ASSERT_EQ(stats.FrameStatsAt(19800, &frames, &ms, &total, &delivered, &totalDelivered), S_OK);
    EXPECT_EQ(total, 981u);
    EXPECT_EQ(totalDelivered, 491u);
    // The oldest of 20 samples lies 19 x 200 ms before the newest, at 16000,
    // taken after 601 frames grabbed and 300 delivered.
    EXPECT_EQ(ms, 3800u);
    // 380 frames in 3800 ms, which is the source's 100 frames a second.
    EXPECT_EQ(frames, 981u - 601u);
    EXPECT_EQ(delivered, 491u - 300u);
}

TEST(FrameStatistics, SamplesCloserThan200MsAreNotTaken) {
    CFrameCount stats;
    stats.CountGrabbed(1000);  // first sample
    stats.CountGrabbed(1199);  // too close
    // The distance is inclusive: 1199 - 1000 = 199 is too short, 1200 - 1000 = 200 is enough.
    stats.CountGrabbed(1200);  // second sample
    uint32_t frames = 0, ms = 0;
    ASSERT_EQ(stats.FrameStatsAt(1300, &frames, &ms, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(frames, 2u) << "counted from the oldest sample, the first frame";
    EXPECT_EQ(ms, 300u);
    stats.ResetStatistics();
    uint32_t total = 7;
    // The variables still hold 2 and 7 here, so the zeros below can only come from the call. The
    // null in the place of ms shows that outputs can be left out one by one.
    ASSERT_EQ(stats.FrameStatsAt(1300, &frames, nullptr, &total, nullptr, nullptr), S_OK);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(total, 0u);
}

// Frames arriving every `period` ms for `seconds`; the times that passed.
std::vector<uint32_t> Passed(CFrameRate& limiter, uint32_t start, uint32_t period,
                             uint32_t seconds) {
    std::vector<uint32_t> passed;
    // The elapsed time is compared, not the end time, because unsigned subtraction survives the
    // wrap. From 0xFFFFF000 five seconds end at 904, and a test of t against that end would stop
    // the loop at once.
    for (uint32_t t = start; t - start < seconds * 1000; t += period)
        if (limiter.LimiterPasses(t)) passed.push_back(t);
    return passed;
}

// Each case lets ten seconds of frames arrive and bounds how many pass. For limit 63 the interval
// is about 15.9 ms on a 10 ms grid: waiting a full interval after each passed frame would mean 20
// ms every time and only 500 frames, below the 600 asked for. The limiter therefore has to make up
// for a frame that passed late.
TEST(FrameRateLimiter, DeliversAboutTheLimitFromAFasterSource) {
    struct Case {
        int32_t limit;
        uint32_t period;  // ms between arriving frames
        size_t minPerTenSeconds;
        size_t maxPerTenSeconds;
    } cases[] = {
        {10, 10, 100, 101},  // 100 fps in, 10 fps out
        {1, 10, 10, 11},     // one frame a second means one
        {2, 10, 20, 21},    {25, 10, 240, 251},
        {63, 10, 600, 631},  // the source's grid limits how close it gets
        {30, 50, 200, 200},  // a slower source passes untouched
    };
    for (const Case& c : cases) {
        CFrameRate limiter;
        ASSERT_EQ(limiter.SetFrameRateLimit(c.limit), S_OK);
        const size_t n = Passed(limiter, 100000, c.period, 10).size();
        EXPECT_GE(n, c.minPerTenSeconds) << "limit " << c.limit << ", period " << c.period;
        EXPECT_LE(n, c.maxPerTenSeconds) << "limit " << c.limit << ", period " << c.period;
    }
}

TEST(FrameRateLimiter, TenFramesASecondComeAbout100MsApart) {
    CFrameRate limiter;
    ASSERT_EQ(limiter.SetFrameRateLimit(10), S_OK);
    const std::vector<uint32_t> passed = Passed(limiter, 0xFFFFF000u, 10, 5);  // across the wrap
    ASSERT_GT(passed.size(), 40u);
    // The differences are unsigned as well, so the pair on either side of the wrap also gives 100.
    for (size_t i = 1; i < passed.size(); ++i) EXPECT_EQ(passed[i] - passed[i - 1], 100u) << i;
}

TEST(FrameRateLimiter, OffBypassedOrOutOfRange) {
    CFrameRate limiter;
    // The accepted range ends at 63, which the cases above use. A refused value leaves the limit
    // as it was, here 0.
    EXPECT_EQ(limiter.SetFrameRateLimit(64), E_INVALIDARG);
    EXPECT_EQ(limiter.SetFrameRateLimit(-1), E_INVALIDARG);
    EXPECT_EQ(limiter.FrameRateLimit(), 0);
    EXPECT_EQ(Passed(limiter, 0, 10, 1).size(), 100u) << "0 is no limit";

    ASSERT_EQ(limiter.SetFrameRateLimit(5), S_OK);
    EXPECT_EQ(limiter.FrameRateLimit(), 5);
    limiter.put_LimiterBypass(1);
    // Bypassing leaves the limit of 5 stored, which is why it applies again below without being
    // set a second time: one frame per 200 ms makes 5 in a second.
    EXPECT_EQ(Passed(limiter, 0, 10, 1).size(), 100u) << "bypassed";
    limiter.put_LimiterBypass(0);
    EXPECT_EQ(Passed(limiter, 5000, 10, 1).size(), 5u);
}

TEST(FrameRateLimiter, AfterAGapTheNextFramePassesWithoutABurst) {
    CFrameRate limiter;
    ASSERT_EQ(limiter.SetFrameRateLimit(10), S_OK);
    EXPECT_TRUE(limiter.LimiterPasses(1000));
    EXPECT_TRUE(limiter.LimiterPasses(6000));   // five seconds without a frame
    // The schedule starts again from the frame at 6000. A limiter that still owed the frames of
    // the gap would let 6010 through.
    EXPECT_FALSE(limiter.LimiterPasses(6010));  // no make-up frames follow
    EXPECT_FALSE(limiter.LimiterPasses(6090));
    EXPECT_TRUE(limiter.LimiterPasses(6100));
}

TEST(FrameRateLimiter, AdmitDeliveryCountsOnlyDeliveredFrames) {
    CFrameRate limiter;
    ASSERT_EQ(limiter.SetFrameRateLimit(10), S_OK);
    int admitted = 0;
    // The second argument says whether the limit applies. One second of limited frames at 10 ms
    // gives 10, and the ten that follow with false all pass although they are just as close
    // together.
    for (uint32_t t = 1000; t < 2000; t += 10) admitted += limiter.AdmitDelivery(t, true);
    for (uint32_t t = 2000; t < 2100; t += 10) admitted += limiter.AdmitDelivery(t, false);
    EXPECT_EQ(admitted, 20) << "10 limited, then 10 stills that are not limited";
    uint32_t totalDelivered = 0;
    limiter.FrameStatsAt(2100, nullptr, nullptr, nullptr, nullptr, &totalDelivered);
    EXPECT_EQ(totalDelivered, 20u);
}

}  // namespace
}  // namespace vandrel
