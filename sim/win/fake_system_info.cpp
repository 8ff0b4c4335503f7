/*
 * Answers system queries from values a test has set, and makes up system times that move on with
 * each successful read. Plain numbers are atomics, while the optionals, the CPUID map, the running
 * times and the hook share one mutex. Some of the queries also leave a journal entry.
 */
#include "sim/win/fake_system_info.h"

#include <string>

namespace vandrel::winsim {

FakeSystemInfo::FakeSystemInfo(FakeJournal& journal) : journal_(journal) {
    cpuid_[{0, 0}] = {0x16, 0, 0, 0};
    // Bits 9 and 19 of the third register announce SSSE3 and SSE4.1; bit 5 of leaf 7's second
    // register announces AVX2.
    cpuid_[{1, 0}] = {0, 0, (1u << 9) | (1u << 19), 0};
    cpuid_[{7, 0}] = {0, 1u << 5, 0, 0};
}

void FakeSystemInfo::SetInstalledMemoryKiB(std::optional<uint64_t> kib) {
    std::lock_guard<std::mutex> lock(mutex_);
    installedKiB_ = kib;
}

void FakeSystemInfo::SetRtlVersion(std::optional<win::OsVersion> version) {
    std::lock_guard<std::mutex> lock(mutex_);
    rtlVersion_ = version;
}

void FakeSystemInfo::SetReportedVersion(std::optional<win::OsVersion> version) {
    std::lock_guard<std::mutex> lock(mutex_);
    reportedVersion_ = version;
}

void FakeSystemInfo::SetCpuid(uint32_t leaf, uint32_t subleaf, win::CpuidRegisters registers) {
    std::lock_guard<std::mutex> lock(mutex_);
    cpuid_[{leaf, subleaf}] = registers;
}

win::DWORD FakeSystemInfo::ProcessorCount() {
    journal_.Add("system.processors");
    return processors_.load();
}

std::optional<uint64_t> FakeSystemInfo::InstalledMemoryKiB() {
    std::lock_guard<std::mutex> lock(mutex_);
    return installedKiB_;
}

std::optional<win::OsVersion> FakeSystemInfo::RtlVersion() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rtlVersion_;
}

std::optional<win::OsVersion> FakeSystemInfo::ReportedVersion() {
    journal_.Add("system.version");
    std::lock_guard<std::mutex> lock(mutex_);
    return reportedVersion_;
}

void FakeSystemInfo::OnTimesRead(std::function<void(uint64_t reads)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    timesHook_ = std::move(hook);
}

bool FakeSystemInfo::Times(win::SystemTimes* times) {
    // Counted before the failure check, so failed reads count as well.
    const uint64_t reads = ++timesReads_;
    std::function<void(uint64_t)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = timesHook_;
        if (!failTimes_) {
            // Idle time is part of kernel time, so both get the same share. At 30 percent, user
            // grows by 30 and idle and kernel by 70 each: kernel plus user gives 100, less 70 idle
            // leaves 30 busy. The share must not exceed 100, or the unsigned subtraction wraps.
            const uint64_t busy = busyPercent_.load();
            times_.user += busy;
            times_.idle += 100 - busy;
            times_.kernel += 100 - busy;
            *times = times_;
        }
    }
    // Called with the lock released, so the hook may use the setters to shape the next read.
    if (hook) hook(reads);
    return !failTimes_;
}

win::CpuidRegisters FakeSystemInfo::Cpuid(uint32_t leaf, uint32_t subleaf) {
    journal_.Add("system.cpuid " + std::to_string(leaf));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = cpuid_.find({leaf, subleaf});
    // A leaf and subleaf pair that was not set reads as default registers.
    return it == cpuid_.end() ? win::CpuidRegisters{} : it->second;
}

}  // namespace vandrel::winsim
