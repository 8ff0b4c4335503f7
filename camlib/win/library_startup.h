#pragma once
// Start-up and shut-down of the Windows library, and the entries the core
// calls into while it runs. The DLL's entry point (win32/dll_main.cpp) and the
// core's platform hooks use exactly these:
//
//   InitDll(services, self, hooks)      process attach
//   Shutdown(processExit, threadWaitMs) process detach
//   CpuLatencyRequest(start, flags, v)  a USB camera starts or stops streaming
//   DebuggerLogLine(format, args)       a log line while no log file is open
//
// The services must outlive the library state, that is until Shutdown.
#include <cstdarg>
#include <cstdint>

#include "win/services.h"

namespace vandrel::win {

// Steps of the start-up and shut-down that other rooms own.
struct StartupHooks {
    // The shared USB handle table, made at load and destroyed at unload.
    void (*createUsbHandleTable)() = nullptr;
    void (*destroyUsbHandleTable)() = nullptr;
    // At FreeLibrary: stops the network engine if it runs, without joining its
    // threads: each is told to end and waited for, at most `waitMs`, through
    // the exit signal it sets as its last act (base/exit_signal.h).
    void (*stopNetworkEngine)(uint32_t waitMs) = nullptr;
};

// How long the unload waits for each thread still running.
constexpr uint32_t kUnloadThreadWaitMs = 2000;

// Process attach, once: marker files, processor features, the HKLM switches,
// the USB handle table, the processor count, the system report, the processor
// policy. `self` is the library's own module. A second call changes nothing.
void InitDll(WinServices& services, ModuleHandle self, const StartupHooks& hooks = {});

// Process detach. `processExit` (DllMain's reserved argument non-null): the
// process is ending and its other threads are gone or frozen, so threads are
// left alone. Otherwise (FreeLibrary) every thread still running is told to
// end and waited for, at most `threadWaitMs` each, never joined under the
// loader lock. Power-scheme values still changed are restored in both cases.
void Shutdown(bool processExit, uint32_t threadWaitMs = kUnloadThreadWaitMs);

// The processor-latency request of a USB camera that starts (`start`) or stops
// streaming, with its model flags and its "cpulatency" setting. Nothing before
// InitDll or after Shutdown.
void CpuLatencyRequest(bool start, uint64_t modelFlags, int32_t value);

// The log line writer while no log file is open: the line goes to the debugger
// as "#:[h:mm:ss.mmm][thread]message\n". Nothing before InitDll.
void DebuggerLogLine(const char* format, va_list args);

}  // namespace vandrel::win
