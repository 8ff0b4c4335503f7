#include "sim/win/fake_system_info.h"

#include <string>

namespace vandrel::winsim {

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

bool FakeSystemInfo::Times(win::SystemTimes* times) {
    ++timesReads_;
    if (failTimes_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t busy = busyPercent_.load();
    times_.user += busy;
    times_.idle += 100 - busy;
    times_.kernel += 100 - busy;
    *times = times_;
    return true;
}

win::CpuidRegisters FakeSystemInfo::Cpuid(uint32_t leaf, uint32_t subleaf) {
    journal_.Add("system.cpuid " + std::to_string(leaf));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = cpuid_.find({leaf, subleaf});
    return it == cpuid_.end() ? win::CpuidRegisters{} : it->second;
}

}  // namespace vandrel::winsim
