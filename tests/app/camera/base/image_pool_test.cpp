// The timed series' image buffers: a buffer comes back once its image is
// gone (on any thread), only buffers of the current size are kept and no
// more than the budget, and an image outlives the pool's other owners.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "camera/base/image_pool.h"

namespace {

// RGB rows padded to four bytes, each byte the low bits of its index.
std::vector<uchar> rows(int width, int height) {
    std::vector<uchar> bytes(size_t((width * 3 + 3) / 4 * 4) * height);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uchar(i);
    return bytes;
}

TEST(ImagePoolTest, AnImageHoldsTheRowsAndItsBufferComesBackForTheNextOne) {
    const std::vector<uchar> frame = rows(5, 3);
    auto pool = ZxImagePool::create(1 << 20);
    const uchar* first = nullptr;
    {
        QImage image = pool->copyOf(frame.data(), frame.size(), 5, 3, QImage::Format_RGB888);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.bytesPerLine(), 16);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(std::vector<uchar>(image.constScanLine(y), image.constScanLine(y) + 15),
                      std::vector<uchar>(frame.begin() + 16 * y, frame.begin() + 16 * y + 15));
        first = image.constBits();
        // Let go on another thread, as a save worker does.
        std::thread([moved = std::move(image)]() mutable { moved = QImage(); }).join();
    }
    EXPECT_EQ(pool->freeBuffers(), 1u);
    QImage again = pool->copyOf(frame.data(), frame.size(), 5, 3, QImage::Format_RGB888);
    EXPECT_EQ(again.constBits(), first);
    EXPECT_EQ(pool->freeBuffers(), 0u);

    // The pool's last other owner gone: the image still holds its pixels.
    pool.reset();
    EXPECT_EQ(again.constScanLine(2)[0], uchar(32));
}

TEST(ImagePoolTest, KeepsOnlyTheCurrentSizeWithinItsBudgetAndRefusesShortRows) {
    const std::vector<uchar> small = rows(5, 3), large = rows(8, 8);
    auto pool = ZxImagePool::create(small.size() * 2);
    {
        std::vector<QImage> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(pool->copyOf(small.data(), small.size(), 5, 3, QImage::Format_RGB888));
    }
    EXPECT_EQ(pool->freeBuffers(), 2u) << "two fit the budget";
    { QImage other = pool->copyOf(large.data(), large.size(), 8, 8, QImage::Format_RGB888); }
    EXPECT_EQ(pool->freeBuffers(), 1u) << "the new size replaced the kept ones";

    EXPECT_TRUE(pool->copyOf(small.data(), small.size() - 1, 5, 3, QImage::Format_RGB888).isNull());
    EXPECT_TRUE(pool->copyOf(nullptr, 0, 5, 3, QImage::Format_RGB888).isNull());
    EXPECT_TRUE(pool->copyOf(small.data(), small.size(), 0, 3, QImage::Format_RGB888).isNull());
}

}  // namespace
