// The buffer records of the plug-ins: a take lends the oldest queued frame
// (or nothing), a return or a free gives it back and clears the record, and
// every buffer ends where it belongs, also one that comes back after its
// stream ended or a still that sits in a back buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "delivery_fixture.h"

namespace vandrel::test {
namespace {

class BufferRecords : public ::testing::Test {
  protected:
    BufferRecords() : model(DeliveryModel()), camera(std::make_unique<DeliveryCamera>(&model)) {}

    static BufferRecord Stale() {
        BufferRecord record;
        record.data = reinterpret_cast<void*>(0x1234);
        record.info.width = 77;
        record.pixelFormat = 5;
        record.still = record.raw = 1;
        return record;
    }
    static bool Cleared(const BufferRecord& r) {
        return !r.data && r.info.width == 0 && r.info.seq == 0 && r.pixelFormat == 0 &&
               r.still == 0 && r.raw == 0;
    }
    // A still of `width` x 4 in a spare (or a back) buffer on the still queue.
    void QueueStill(uint32_t width, bool spare) {
        FrameQueueEntry entry;
        entry.buffer = AllocateAligned(RowBytes(width, 24) * 4);
        entry.info.width = width;
        entry.info.height = 4;
        entry.pixelFormat = 2;
        entry.spare = spare ? 1 : 0;
        entry.raw = 1;
        camera->Queues().PushStill(std::move(entry));
    }

    OrvixcamModelInfo model;
    std::unique_ptr<DeliveryCamera> camera;
};

TEST_F(BufferRecords, TakingFromEmptyQueuesGivesANullBufferAndAClearedRecord) {
    BufferRecord video = Stale(), still = Stale();
    camera->TakeVideoBuffer(&video);
    camera->TakeStillBuffer(&still);
    EXPECT_TRUE(Cleared(video));
    EXPECT_TRUE(Cleared(still)) << "no still before event 5";
    camera->ReturnVideoBuffer(&video);
    camera->FreeStillBuffer(&still);
    EXPECT_TRUE(Cleared(video));
    camera->TakeVideoBuffer(nullptr);
    camera->ReturnVideoBuffer(nullptr);
}

TEST_F(BufferRecords, AVideoBufferIsLentOldestFirstAndComesBackToTheBackQueue) {
    camera->QueueFrame(8, 4, 0x11, 7);
    camera->QueueFrame(8, 4, 0x22, 8);
    BufferRecord record;
    camera->TakeVideoBuffer(&record);
    ASSERT_NE(record.data, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(record.data)[0], 0x11);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record.data) % 256, 0u);
    EXPECT_EQ(record.info.width, 8u);
    EXPECT_EQ(record.info.seq, 7u);
    EXPECT_EQ(record.info.expotime, 1234u) << "the 40-byte information";
    EXPECT_EQ(record.still, 0);
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 1u);
    EXPECT_EQ(camera->Queues().LentCount(), 1u);
    const size_t back = camera->Queues().BackCount();
    camera->ReturnVideoBuffer(&record);
    EXPECT_TRUE(Cleared(record));
    EXPECT_EQ(camera->Queues().BackCount(), back + 1);
    EXPECT_EQ(camera->Queues().LentCount(), 0u);
}

TEST_F(BufferRecords, StillsComeBackWhereTheirBuffersBelong) {
    QueueStill(16, true);
    QueueStill(8, false);  // a still taken from the video stream, in a back buffer
    const size_t back = camera->Queues().BackCount();
    BufferRecord spare, fromStream;
    camera->TakeStillBuffer(&spare);
    camera->TakeStillBuffer(&fromStream);
    ASSERT_NE(spare.data, nullptr);
    EXPECT_EQ(spare.info.width, 16u);
    EXPECT_EQ(spare.still, 1);
    EXPECT_EQ(spare.raw, 1);
    EXPECT_EQ(spare.pixelFormat, 2);
    camera->FreeStillBuffer(&spare);
    EXPECT_TRUE(Cleared(spare));
    EXPECT_EQ(camera->Queues().BackCount(), back) << "a spare still's buffer is freed";
    camera->FreeStillBuffer(&fromStream);
    EXPECT_EQ(camera->Queues().BackCount(), back + 1)
        << "a back buffer stays in the stream, else the pull mode would run dry";
    EXPECT_EQ(camera->Queues().LentCount(), 0u);
}

TEST_F(BufferRecords, ABufferReturnedAfterItsStreamEndedIsFreed) {
    camera->QueueFrame(8, 4, 0x11);
    BufferRecord record;
    camera->TakeVideoBuffer(&record);
    camera->Queues().FreeAll();  // the stream stops; the next may use another size
    camera->ReturnVideoBuffer(&record);
    EXPECT_EQ(camera->Queues().BackCount(), 0u);
    EXPECT_EQ(camera->Queues().LentCount(), 0u);
    BufferRecord foreign;
    foreign.data = &record;  // never lent: left alone
    camera->ReturnVideoBuffer(&foreign);
    EXPECT_TRUE(Cleared(foreign));
    EXPECT_EQ(camera->Queues().BackCount(), 0u);
}

TEST_F(BufferRecords, TakesAndReturnsBesideTheQueueingThread) {
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i) camera->QueueFrame(8, 2, static_cast<uint8_t>(i));
        done = true;
    });
    size_t taken = 0;
    while (!done.load() || camera->Queues().QueuedCount(FrameQueues::Queue::kPull) > 0) {
        BufferRecord record;
        camera->TakeVideoBuffer(&record);
        if (record.data) ++taken;
        camera->ReturnVideoBuffer(&record);
    }
    producer.join();
    EXPECT_EQ(taken, 2000u);
    EXPECT_EQ(camera->Queues().LentCount(), 0u);
    EXPECT_EQ(camera->Queues().BackCount(), 2000u);
}

}  // namespace
}  // namespace vandrel::test
