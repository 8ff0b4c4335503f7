/*
 * Writes log lines to one process-wide file, or passes them to a fallback writer while no file is
 * installed. logPrint gathers the arguments and logWriteLine picks the target; for a file it
 * formats the text, and WriteStamped adds time and thread id. Writers read the targets from
 * atomics, while installing and closing the file share a mutex.
 */
#include "base/log.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

#include "base/clock.h"

namespace vandrel {
namespace {

// The stream stays open for the life of the process; only fixtures close it.
std::atomic<FILE*> g_logFile{nullptr};
std::atomic<uint32_t> g_logOrigin{0};
// On Windows va_list carries an attribute that a template argument drops;
// the pointer's type is the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
std::atomic<LogLineFallback> g_fallback{nullptr};
#pragma GCC diagnostic pop
std::mutex g_installMutex;

// The local calendar time of now, and the milliseconds of its second.
tm LocalNow(int& milliseconds) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);  // the Windows C runtime's form of localtime_r
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

void WriteStamped(FILE* file, const char* text) {
    const uint32_t tid = CurrentThreadId();
    if (PrivateFlags() & kFlagWallClock) {
        int milliseconds = 0;
        const tm local = LocalNow(milliseconds);
        fprintf(file, "[%02d%02dT%02d:%02d:%02d.%03d][%u]%s\n", local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, milliseconds, tid, text);
    } else {
        // Unsigned subtraction stays right across the clock's wrap; 3723004 ms elapsed print as
        // 01:02:03.004.
        const uint32_t t = ClockGetTime() - g_logOrigin.load(std::memory_order_relaxed);
        fprintf(file, "[%02u:%02u:%02u.%03u][%u]%s\n", t / 3600000u, (t / 1000u % 3600u) / 60u,
                t / 1000u % 60u, t % 1000u, tid, text);
    }
    // Flushed after each line, so lines already written survive a crash of the process.
    fflush(file);
}

}  // namespace

void logWriteLine(const char* format, va_list args) {
    FILE* file = g_logFile.load(std::memory_order_acquire);
    if (!file) {
        if (const LogLineFallback writer = g_fallback.load(std::memory_order_acquire))
            writer(format, args);
        return;
    }
    char text[kLogTextMax + 1];
    vsnprintf(text, sizeof text, format, args);
    WriteStamped(file, text);
}

void logPrint(const char* format, ...) {
    // Spares the argument handling when there is no target; logWriteLine loads both pointers
    // again, as either may have changed since.
    if (!g_logFile.load(std::memory_order_relaxed) && !g_fallback.load(std::memory_order_relaxed))
        return;
    va_list args;
    va_start(args, format);
    logWriteLine(format, args);
    va_end(args);
}

void SetLogLineFallback(LogLineFallback writer) {
    g_fallback.store(writer, std::memory_order_release);
}

bool LogFileOpen() {
    return g_logFile.load(std::memory_order_relaxed) != nullptr;
}

bool InstallLogFile(FILE* file, uint32_t origin) {
    std::lock_guard<std::mutex> lock(g_installMutex);
    // On false the caller still owns the file it passed.
    if (g_logFile.load()) return false;
    // Stored before the release store of the file, so a writer that acquires the new pointer also
    // sees its origin.
    g_logOrigin.store(origin, std::memory_order_relaxed);
    g_logFile.store(file, std::memory_order_release);
    return true;
}

void CloseLogFile() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    // The exchange clears the pointer first, so a second call finds null and closes nothing.
    if (FILE* file = g_logFile.exchange(nullptr)) fclose(file);
}

}  // namespace vandrel
