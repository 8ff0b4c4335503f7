#include "pipeline/pl_workers.h"

#include <emmintrin.h>

#include <algorithm>
#include <chrono>

#include "base/log.h"
#include "pipeline/pl_frame_strips.h"
#include "pipeline/pl_guard.h"
#include "pipeline/pl_stages.h"

namespace vandrel {
namespace {

bool WorkersAllowed(const PlPipeline& p, uint32_t cpus) {
    return !p.IsMonoModel() && cpus > 3 && !p.HasHardwareIsp() && p.multiThread;
}

void ClearWorkerFields(PlPipeline& p) {
    p.workersRunning.store(0);
    p.workerCount = 0;
    for (uint32_t i = 0; i < kPlMaxWorkers; ++i) {
        p.workerArg[i] = {};
        p.workerSync[i].reset();
        p.jobData[i] = nullptr;
        p.jobRows[i] = 0;
        p.jobFirstRow[i] = 0;
    }
    p.doneSync.reset();
    p.doneCount.store(0);
    p.jobFrameHeight = 0;
    p.jobMono = 0;
    p.jobRoi = nullptr;
    p.jobBinFactor = 0;
}

// Joins every started thread; the caller has cleared workersRunning.
void JoinWorkers(PlPipeline& p) {
    for (uint32_t i = 0; i < kPlMaxWorkers; ++i) {
        if (!p.workerThread[i].joinable()) continue;
        if (p.workerSync[i]) p.workerSync[i]->Signal();
        p.workerThread[i].join();
    }
}

PlWorkFrame StripFrame(PlPipeline& p, uint8_t* data, uint32_t firstRow, uint32_t rows,
                       uint32_t strip) {
    PlWorkFrame f;
    f.data = data;
    f.width = PlStripWidth(p, p.jobRoi, p.jobBinFactor);
    f.rows = static_cast<int>(rows);
    f.firstRow = static_cast<int>(firstRow);
    f.frameHeight = static_cast<int>(p.jobFrameHeight);
    f.channels = p.channels;
    f.outputFormat = p.outputFormat;
    f.mono = p.jobMono != 0;
    f.vignet = p.jobRoi ? nullptr : &p.vignet;
    f.counts = &p.stripCounts[strip];
    return f;
}

void RunStrip(PlPipeline& p, uint32_t firstRow, uint32_t rows, uint32_t strip) {
    p.jobTask->run(p, p.jobTask->context, firstRow, rows, strip);
}

size_t RowBytes(const PlPipeline& p, int width);

// The strip stages on a working frame the demosaic has filled already.
struct StagesContext {
    uint8_t* data;
    size_t rowBytes;
};

void StagesTask(PlPipeline& p, const void* context, uint32_t firstRow, uint32_t rows,
                uint32_t strip) {
    const auto& c = *static_cast<const StagesContext*>(context);
    PlWorkFrame f = StripFrame(p, c.data + firstRow * c.rowBytes, firstRow, rows, strip);
    RunStripStages(p, f);
}

// The frame thread's wait for the workers of one frame. Their strips are as
// long as its own, so they are usually about to finish: a short spin spares the
// sleep and the wake-up. Then it sleeps until the count is complete or a worker
// has failed. False when the count was not reached.
bool WaitForWorkers(PlPipeline& p, uint32_t workers) {
    constexpr auto kSpin = std::chrono::microseconds(100);
    const auto until = std::chrono::steady_clock::now() + kSpin;
    do {
        for (int i = 0; i < 64; ++i) {
            if (p.doneCount.load() >= workers) return true;
            _mm_pause();
        }
    } while (std::chrono::steady_clock::now() < until);
    WorkerSync& done = *p.doneSync;
    if (!done.mutex.Lock()) return false;
    bool ok = true;
    while (ok && p.doneCount.load() < workers && !p.workerFailed.load())
        ok = done.cond.Wait(done.mutex);
    done.command = 0;
    done.mutex.Unlock();
    return p.doneCount.load() >= workers;
}

size_t RowBytes(const PlPipeline& p, int width) {
    PlWorkFrame f;
    f.width = width;
    f.channels = p.channels;
    return f.PitchSamples(p.sixteenBit) * (p.sixteenBit ? 2 : 1);
}

}  // namespace

int PlStripWidth(const PlPipeline& p, const int32_t* roi, uint32_t binFactor) {
    int w = roi ? roi[2] - roi[0] : p.width;
    if (binFactor > 1) {
        w = w / static_cast<int>(binFactor);
        if (w & 1) --w;
    }
    return w > 0 ? w : 0;
}

namespace {

// Either every worker of the count starts or none runs.
void StartWorkers(PlOwner& owner, PlPipeline* p) {
    VLOG_DEBUG("%s", "PL_Start");
    if (!p) return;
    PlLock frames(*p->processing);
    if (!frames.locked() || p->workersRunning.load()) return;
    const uint32_t cpus = owner.ProcessorCount();
    if (!WorkersAllowed(*p, cpus)) return;
    const uint32_t n = std::min(owner.WorkerThreads(cpus), kPlMaxWorkers);
    if (n == 0) return;
    VLOG_DEBUG("%s: thread = %u", "PL_Start", n);
    p->workerFailed.store(0);
    p->doneCount.store(0);
    p->doneSync = std::make_unique<WorkerSync>();
    p->workersRunning.store(1);
    for (uint32_t i = 0; i < n; ++i) {
        p->workerArg[i] = {p, i};
        p->workerSync[i] = std::make_unique<WorkerSync>();
        PlWorkerArg* arg = &p->workerArg[i];
        if (!owner.LaunchWorker(i, p->workerThread[i], [arg] { threadBottom(arg); })) break;
        ++p->workerCount;
    }
    if (p->workerCount < n) {
        // Strips go to workers 0 .. workerCount - 1, so a gap would leave a
        // strip without a worker: run the frames on the frame thread instead.
        VLOG_ERROR("%s: %u of %u workers started, none used", "PL_Start", p->workerCount, n);
        p->workersRunning.store(0);
        JoinWorkers(*p);
        ClearWorkerFields(*p);
    }
}

}  // namespace

void PL_Start(PlOwner& owner, PlPipeline* p) {
    PlGuarded([&]() -> HRESULT {
        StartWorkers(owner, p);
        return S_OK;
    });
}

void threadBottom(PlWorkerArg* arg) {
    VLOG_DEBUG("%s: <--", "threadBottom");
    PlPipeline& p = *arg->pipeline;
    const uint32_t i = arg->index;
    while (p.workersRunning.load()) {
        if (!p.workerSync[i]->Wait()) {
            // Without its lock a worker cannot learn of work; the frame thread
            // takes its strips over.
            p.workerFailed.store(1);
            p.doneSync->Signal();
            break;
        }
        if (p.workersRunning.load()) {
            p.jobTaken[i].store(1);
            RunStrip(p, p.jobFirstRow[i], p.jobRows[i], i);
        }
        if (p.doneCount.fetch_add(1) + 1 == p.workerCount) p.doneSync->Signal();
    }
    VLOG_DEBUG("%s: -->", "threadBottom");
}

void PL_Stop(PlPipeline* p) {
    VLOG_DEBUG("%s", "PL_Stop");
    if (!p) return;
    PlLock frames(*p->processing);
    if (!p->workersRunning.load() && p->workerCount == 0) return;
    p->workersRunning.store(0);
    JoinWorkers(*p);
    ClearWorkerFields(*p);
}

void PL_Delete(std::unique_ptr<PlPipeline> p) {
    VLOG_DEBUG("%s", "PL_Delete");
    if (!p) return;
    PL_Stop(p.get());
    p.reset();
}

bool PlRunStrips(PlPipeline& p, const PlStripJob& job) {
    p.jobRoi = job.roi;
    p.jobBinFactor = job.binFactor;
    p.jobMono = job.mono ? 1 : 0;
    p.jobFrameHeight = job.height;
    if (job.raw || job.output8) return PlRunColourStrips(p, job);
    const StagesContext context{static_cast<uint8_t*>(job.data),
                                RowBytes(p, PlStripWidth(p, job.roi, job.binFactor))};
    const PlStripTask task{StagesTask, &context};
    return PlRunStripTask(p, job.height, task);
}

bool PlRunStripTask(PlPipeline& p, uint32_t height, const PlStripTask& task) {
    p.jobTask = &task;
    const uint32_t workers = p.workerFailed.load() ? 0 : p.workerCount;
    if (workers == 0) {
        RunStrip(p, 0, height, 0);
        p.stripCountsUsed = 1;
        p.jobTask = nullptr;
        return true;
    }
    const uint32_t rowsPer = height / (workers + 1);
    bool lost = false;
    for (uint32_t i = 0; i < workers; ++i) {
        p.jobRows[i] = rowsPer;
        p.jobFirstRow[i] = i * rowsPer;
        p.jobTaken[i].store(0);
        lost |= !p.workerSync[i]->Signal();
    }
    const uint32_t ownFirst = rowsPer * workers;
    RunStrip(p, ownFirst, height - ownFirst, workers);
    p.stripCountsUsed = workers + 1;

    // The worker that finishes last signals; a worker that fails signals too.
    if (!lost && !WaitForWorkers(p, workers)) lost = true;
    p.doneCount.store(0);
    if (!lost && !p.workerFailed.load()) {
        p.jobTask = nullptr;
        return true;
    }

    // Stop the workers (each finishes the strip it holds), do the strips none
    // took on this thread, and leave later frames to this thread alone.
    VLOG_ERROR("%s: a worker was lost, strips taken over", "PlRunStrips");
    p.workerFailed.store(1);
    p.workersRunning.store(0);
    JoinWorkers(p);
    for (uint32_t i = 0; i < workers; ++i)
        if (!p.jobTaken[i].load()) RunStrip(p, p.jobFirstRow[i], p.jobRows[i], i);
    p.doneCount.store(0);
    p.jobTask = nullptr;
    return false;
}

}  // namespace vandrel
