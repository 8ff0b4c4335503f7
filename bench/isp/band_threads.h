#pragma once
// A fixed set of threads that run one function over bands of a frame's rows
// side by side, for routines split into bands as the pipeline's strips split
// them. Make it inside a ThreadsScope, so that its threads run on the
// scope's cores.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vandrel::bench {

class BandThreads {
  public:
    explicit BandThreads(int threads);
    ~BandThreads();
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;

    int threads() const { return static_cast<int>(helpers_.size()) + 1; }
    // run(thread, yBegin, yEnd) once per thread on rows 0 .. rows - 1 split
    // evenly; the calling thread takes the last band. Returns when all are done.
    void Run(int rows, const std::function<void(int, int, int)>& run);

  private:
    void Helper(int index);
    void Band(int index, int rows) const;

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int, int, int)>* run_ = nullptr;
    int rows_ = 0;
    unsigned generation_ = 0;
    int pending_ = 0;
    bool stop_ = false;
};

}  // namespace vandrel::bench
