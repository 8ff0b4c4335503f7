#include "win/library_startup.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "api/library/system_report.h"
#include "base/private_flags.h"
#include "win/cpu_policy.h"
#include "win/debugger_log.h"
#include "win/hklm_switches.h"
#include "win/marker_search.h"
#include "win/processor_features.h"
#include "win/startup_report.h"
#include "win/text_format.h"

namespace vandrel::win {
namespace {

// The library's state between InitDll and Shutdown. Its mutex is the
// CPU-policy critical section; it also orders start-up and shut-down
// against the cameras' requests.
struct LibraryState {
    std::mutex section;
    WinServices* services = nullptr;
    StartupHooks hooks;
    std::unique_ptr<CpuPolicy> policy;
};

LibraryState& State() {
    static LibraryState* state = new LibraryState;  // lives as long as the process
    return *state;
}

// The services for debugger lines, readable without the lock.
std::atomic<WinServices*> g_logServices{nullptr};

// A policy whose usage thread may still run after the unload's bounded wait,
// or was left alone at process exit: kept, never freed, so the thread never
// reads freed memory.
void KeepForThread(std::unique_ptr<CpuPolicy> policy) {
    static auto* kept = new std::vector<std::unique_ptr<CpuPolicy>>;
    kept->push_back(std::move(policy));
}

uint32_t ReadProcessorCount(SystemInfo& system) {
    const uint32_t count = std::max<DWORD>(system.ProcessorCount(), 1);
    g_cpuCount = count;
    return count;
}

}  // namespace

void InitDll(WinServices& services, ModuleHandle self, const StartupHooks& hooks) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.section);
    if (state.services) return;
    g_logServices.store(&services);
    OpenMarkerLog(services.files, services.modules.FileName(self));
    ReadProcessorFeatures(services.system);
    PutPrivateFlags(kFlagSimdAllowed | kFlagIppAllowed, 0);
    const SwitchResults switches = ReadHklmSwitches(services.registry);
    if (hooks.createUsbHandleTable) hooks.createUsbHandleTable();
    const uint32_t processors = ReadProcessorCount(services.system);
    LogStartupReport(services.registry, services.system, processors);
    state.policy = std::make_unique<CpuPolicy>(services, switches.cpuPolicy, processors);
    state.policy->Prepare();
    state.hooks = hooks;
    state.services = &services;
}

void Shutdown(bool processExit, uint32_t threadWaitMs) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.section);
    if (!state.services) return;
    const bool threadsEnded = state.policy->Shutdown(processExit, threadWaitMs);
    if (state.hooks.destroyUsbHandleTable) state.hooks.destroyUsbHandleTable();
    if (!processExit && state.hooks.stopNetworkEngine) state.hooks.stopNetworkEngine(threadWaitMs);
    if (threadsEnded)
        state.policy.reset();
    else
        KeepForThread(std::move(state.policy));
    state.hooks = {};
    state.services = nullptr;
    g_logServices.store(nullptr);
}

void CpuLatencyRequest(bool start, uint64_t modelFlags, int32_t value) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.section);
    if (state.policy) state.policy->Request(start, modelFlags, value);
}

void DebuggerLogLine(const char* format, va_list args) {
    WinServices* services = g_logServices.load();
    if (!services) return;
    std::string message = FormatTextV(format, args);
    if (message.size() >= kDebuggerTextBytes) message.resize(kDebuggerTextBytes - 1);
    const std::string line = DebuggerLine(services->clock.TickCount64(),
                                          services->threads.CurrentThreadId(), message.c_str());
    services->debug.Write(line.c_str());
}

}  // namespace vandrel::win
