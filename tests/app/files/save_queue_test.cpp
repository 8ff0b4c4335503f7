// The bounded save queue: what it takes while its workers are busy, what it
// refuses, and that every image it took is written, even when it is closed
// at once.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <mutex>

#include "files/save_queue.h"
#include "tests/app/support/held_save_writer.h"

namespace {

ZxSaveJob job(const QString& path, int side = 4) {
    return {path, QImage(side, side, QImage::Format_RGB888), QString()};
}

TEST(SaveQueueTest, ABusyQueueTakesUpToItsLimitsAndWritesAllItTookInOrder) {
    const int side = 64;
    const std::size_t bytes = static_cast<std::size_t>(job("x", side).image.sizeInBytes());
    const struct {
        ZxSaveQueue::Limits limits;
        int offered;
        int taken;  // besides the one in the writer
    } cases[] = {
        {{3, bytes * 100, 1}, 6, 3},  // the job count bounds it
        {{10, bytes * 2, 1}, 6, 2},   // the bytes bound it
        {{10, bytes / 2, 1}, 6, 1},   // one job always fits an empty queue
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        apptest::HeldSaveWriter held;
        QStringList taken;
        {
            ZxSaveQueue queue(held.writer(), nullptr, c.limits);
            ASSERT_TRUE(queue.offer(job("w", side)));
            held.waitStarted(1);
            taken.append("w");
            int refused = 0;
            for (int k = 0; k < c.offered; ++k) {
                ZxSaveJob next = job(QString::number(k), side);
                if (queue.offer(std::move(next))) {
                    taken.append(QString::number(k));
                    continue;
                }
                ++refused;
                EXPECT_EQ(next.path, QString::number(k)) << "a refused job is left untouched";
            }
            EXPECT_EQ(refused, c.offered - c.taken);
            EXPECT_EQ(queue.pending(), std::size_t(c.taken + 1));
            held.release();
            queue.waitIdle();
            EXPECT_EQ(queue.pending(), 0u);
            // Room again once written.
            EXPECT_TRUE(queue.offer(job("after", side)));
            taken.append("after");
        }
        EXPECT_EQ(held.written(), taken);
    }
}

TEST(SaveQueueTest, ClosingWritesWhatIsQueuedAndFailuresAreToldByPath) {
    apptest::HeldSaveWriter held;
    std::mutex mutex;
    QStringList failed;
    auto sink = [&](const QString& path) {
        std::lock_guard<std::mutex> lock(mutex);
        failed.append(path);
    };
    auto queue =
        std::make_unique<ZxSaveQueue>(held.writer(), sink, ZxSaveQueue::Limits{8, 1 << 20, 3});
    const QStringList paths = {"a", "b!", "c", "d!", "e", "f"};
    for (const QString& path : paths) ASSERT_TRUE(queue->offer(job(path)));
    held.waitStarted(3);  // three workers, each in a job
    held.release();
    queue.reset();  // at once: the queued jobs are still written
    QStringList written = held.written();
    written.sort();
    QStringList expected = paths;
    expected.sort();
    EXPECT_EQ(written, expected);
    failed.sort();
    EXPECT_EQ(failed, QStringList({"b!", "d!"}));
}

}  // namespace
