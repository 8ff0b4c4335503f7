// The histogram's hand-over from the camera's thread to the page: one slot
// per open page, one message per waiting block, nothing left behind.
#include <gtest/gtest.h>

#include <thread>

#include "dshow/pages/histogram_handover.h"

namespace vandrel::pages {
namespace {

struct Arrays {
    float gray[256], red[256], green[256], blue[256];
    explicit Arrays(float base) {
        for (int i = 0; i < 256; ++i) {
            gray[i] = base;
            red[i] = base + 1;
            green[i] = base + 2;
            blue[i] = base + 3;
        }
    }
};

struct HandOverTest : ::testing::Test {
    int page = 0;  // its address is the page's key
    int notified = 0;
    bool postWorks = true;
    void Open() {
        HistogramHandOver::Open(&page, [this] {
            ++notified;
            return postWorks;
        });
    }
    void Deliver(float base) {
        const Arrays arrays(base);
        HistogramHandOver::Deliver(&page, arrays.gray, arrays.red, arrays.green, arrays.blue);
    }
    void TearDown() override { HistogramHandOver::Close(&page); }
};

TEST_F(HandOverTest, ABlockReachesThePageInItsChannels) {
    Open();
    Deliver(10);
    EXPECT_EQ(notified, 1);
    const auto block = HistogramHandOver::Take(&page);
    ASSERT_TRUE(block);
    EXPECT_EQ(CountsOf(*block, 3)[0], 10);         // gray
    EXPECT_EQ(CountsOf(*block, 2)[255], 11);       // red
    EXPECT_EQ(CountsOf(*block, 1)[7], 12);         // green
    EXPECT_EQ(CountsOf(*block, 0)[7], 13);         // blue
    EXPECT_FALSE(HistogramHandOver::Take(&page));  // taken once
}

TEST_F(HandOverTest, ANewerBlockReplacesAWaitingOneWithoutASecondMessage) {
    Open();
    Deliver(1);
    Deliver(2);
    EXPECT_EQ(notified, 1);
    const auto block = HistogramHandOver::Take(&page);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->channels[0][0], 2);
    Deliver(3);  // the slot is empty again: a new message
    EXPECT_EQ(notified, 2);
}

TEST_F(HandOverTest, NothingWaitsForAPageThatCannotBeToldOrIsGone) {
    Deliver(1);  // never opened
    EXPECT_EQ(notified, 0);
    Open();
    postWorks = false;
    Deliver(1);
    EXPECT_FALSE(HistogramHandOver::Take(&page));  // freed with the failed post
    postWorks = true;
    Deliver(2);
    EXPECT_EQ(notified, 2);           // and the next one is announced again
    HistogramHandOver::Close(&page);  // frees the waiting block
    EXPECT_FALSE(HistogramHandOver::Take(&page));
    Deliver(3);
    EXPECT_EQ(notified, 2);
}

TEST_F(HandOverTest, DeliveriesFromAnotherThread) {
    Open();
    std::thread camera([this] {
        for (int i = 0; i < 100; ++i) Deliver(static_cast<float>(i));
    });
    int taken = 0;
    camera.join();
    while (HistogramHandOver::Take(&page)) ++taken;
    EXPECT_EQ(taken, 1);
    EXPECT_GE(notified, 1);
}

}  // namespace
}  // namespace vandrel::pages
