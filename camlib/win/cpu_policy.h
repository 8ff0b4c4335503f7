#pragma once
// The processor policy while USB cameras stream: the process-wide request
// count, moved by each camera's start and stop, and the policy it drives: idle
// thresholds of the power scheme (1) or the usage thread (2). Not locked
// itself: its owner calls it under the CPU-policy critical section.
#include <atomic>
#include <memory>

#include "win/hklm_switches.h"
#include "win/idle_thresholds.h"
#include "win/services.h"

namespace vandrel::win {

class CpuPolicy {
  public:
    CpuPolicy(WinServices& services, DWORD policy, uint32_t processors);
    // Seam-free: Shutdown has run, or a thread left alone may still read this.
    ~CpuPolicy();
    CpuPolicy(const CpuPolicy&) = delete;
    CpuPolicy& operator=(const CpuPolicy&) = delete;

    // Start-up steps 8 and 9: policy 1 binds the power functions (on systems
    // above version 5), falling back to policy 2 when any is missing; policy
    // 2 reads the performance-counter frequency.
    void Prepare();

    // A camera starts (`start`) or stops streaming.
    void Request(bool start, uint64_t modelFlags, int32_t value);

    // The unload's part: the count to 0, changed power values restored and
    // the usage thread told to end. `processExit`: the thread is left alone;
    // otherwise it is waited for, at most `threadWaitMs`, through the exit
    // event it sets as its last act. False when a thread may still run.
    bool Shutdown(bool processExit, uint32_t threadWaitMs);

    DWORD Policy() const { return policy_; }
    int32_t Requests() const { return requests_.load(); }

  private:
    void StartUsageThread();
    void JoinUsageThread();

    WinServices& services_;
    DWORD policy_;
    const uint32_t processors_;
    std::atomic<int32_t> requests_{0};
    std::unique_ptr<IdleThresholds> thresholds_;
    int64_t frequency_ = 0;
    Handle usageThread_ = nullptr;
    Handle usageExited_ = nullptr;  // manual-reset, set as the thread's last act
};

}  // namespace vandrel::win
