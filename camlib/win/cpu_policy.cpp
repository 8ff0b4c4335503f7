/*
 * Turns camera starts and stops into one process-wide effect: the first counted start switches the
 * policy on and the last counted stop switches it off. Prepare must run before the first Request,
 * since it settles which policy applies and creates what that policy needs. The request count is
 * also the usage thread's run flag, so bringing it to 0 is what ends the thread. Shutdown forces
 * that state whatever the count was.
 */
#include "win/cpu_policy.h"

#include "base/log.h"
#include "vandrelcam.h"
#include "win/cpu_usage_thread.h"

namespace vandrel::win {

CpuPolicy::CpuPolicy(WinServices& services, DWORD policy, uint32_t processors)
    : services_(services), policy_(policy), processors_(processors) {}

CpuPolicy::~CpuPolicy() = default;

void CpuPolicy::Prepare() {
    if (policy_ == kCpuPolicyPowerScheme) {
        const auto version = services_.system.ReportedVersion();
        // On version 5 or below, or with no version reported, policy 1 stays selected without
        // thresholds_; requests are then counted but change nothing.
        if (version && version->major > 5) {
            if (auto power = BindPowerApi(services_.modules)) {
                thresholds_ = std::make_unique<IdleThresholds>(std::move(power));
            } else {
                VLOG_ERROR("%s: failed to init powrprof, force cpu policy to usage", "InitDll");
                policy_ = kCpuPolicyUsageThread;
            }
        }
    }
    // Tested after the block above because a failed binding there switches to policy 2, which
    // needs the frequency too.
    if (policy_ == kCpuPolicyUsageThread) frequency_ = services_.clock.PerformanceFrequency();
}

void CpuPolicy::Request(bool start, uint64_t modelFlags, int32_t value) {
    if ((modelFlags & MF_DDR) || value < 0) return;
    if (policy_ == kCpuPolicyPowerScheme) {
        if (start) {
            // Only the change from 0 to 1 acts. Starts, then stops, of two cameras move the count
            // 1, 2, 1, 0 and call Start and Stop once each; a surplus stop leaves it at 0.
            if (requests_++ == 0 && thresholds_) thresholds_->Start();
        } else if (requests_ > 0 && --requests_ == 0 && thresholds_) {
            thresholds_->Stop();
        }
    } else if (policy_ == kCpuPolicyUsageThread && processors_ >= 2 &&
               !(modelFlags & MF_DDR_ALIAS)) {
        if (start) {
            if (requests_++ == 0) StartUsageThread();
        } else if (requests_ > 0 && --requests_ == 0) {
            JoinUsageThread();
        }
    }
}

void CpuPolicy::StartUsageThread() {
    Events& events = services_.events;
    if (!usageExited_) usageExited_ = events.Create(true, false);
    if (!usageExited_) return;
    // The event is manual-reset and reused, so a signal left by an earlier thread would make
    // Shutdown believe this one had already ended.
    events.Reset(usageExited_);
    const Handle exited = usageExited_;
    usageThread_ = services_.threads.Start([this, exited] {
        RunCpuUsage(services_.clock, services_.system, services_.threads, requests_, frequency_);
        services_.events.Set(exited);
    });
}

// Called once the count has reached 0; with a higher count the thread's loop would go on and the
// join would not return.
void CpuPolicy::JoinUsageThread() {
    if (!usageThread_) return;
    services_.threads.Join(usageThread_);
    usageThread_ = nullptr;
}

bool CpuPolicy::Shutdown(bool processExit, uint32_t threadWaitMs) {
    requests_ = 0;
    if (thresholds_ && thresholds_->AnyChanged()) thresholds_->Stop();
    bool ended = true;
    if (usageThread_) {
        if (!processExit)
            ended = services_.events.Wait(usageExited_, threadWaitMs) == kWaitObject0;
        else
            ended = false;
        // Gives up the handle without joining, so a thread that outlasts the wait does not block
        // the unload.
        services_.threads.Release(usageThread_);
        usageThread_ = nullptr;
    }
    // The exit event stays while a thread may still set it.
    if (ended && usageExited_) {
        services_.events.Close(usageExited_);
        usageExited_ = nullptr;
    }
    return ended;
}

}  // namespace vandrel::win
