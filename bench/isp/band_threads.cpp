/*
 * Splits a frame's rows into one band per thread and runs them together, the caller working beside
 * the helpers. Run publishes a job under the mutex and raises the generation; each helper wakes on
 * the change, does its band and counts itself off. Run returns once the count is zero, so calls
 * must not overlap.
 */
#include "band_threads.h"

namespace vandrel::bench {

BandThreads::BandThreads(int threads) {
    for (int i = 0; i + 1 < threads; ++i) helpers_.emplace_back([this, i] { Helper(i); });
}

BandThreads::~BandThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

// Multiplying before dividing leaves no gap or overlap: 10 rows on 3 threads give 0-3, 3-6 and
// 6-10.
void BandThreads::Band(int index, int rows) const {
    const int n = threads();
    (*run_)(index, rows * index / n, rows * (index + 1) / n);
}

void BandThreads::Helper(int index) {
    unsigned seen = 0;
    for (;;) {
        int rows;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            rows = rows_;
        }
        Band(index, rows);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_one();
    }
}

void BandThreads::Run(int rows, const std::function<void(int, int, int)>& run) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Keeping only a pointer is enough, as Run outlasts every use of it.
        run_ = &run;
        rows_ = rows;
        pending_ = static_cast<int>(helpers_.size());
        ++generation_;
    }
    start_.notify_all();
    Band(threads() - 1, rows);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
}

}  // namespace vandrel::bench
