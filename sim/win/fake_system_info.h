#pragma once
// Settable system information: processors, memory, versions, CPUID leaves,
// and system times that advance at every read by a set busy share.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "sim/win/fake_journal.h"
#include "win/system_info.h"

namespace vandrel::winsim {

class FakeSystemInfo final : public win::SystemInfo {
  public:
    // A processor of today (highest leaf 0x16, SSSE3, SSE4.1, AVX2) with 4
    // logical processors and 16 GiB, on version 10.0.19045.
    explicit FakeSystemInfo(FakeJournal& journal);

    void SetProcessors(win::DWORD count) { processors_ = count; }
    void SetInstalledMemoryKiB(std::optional<uint64_t> kib);
    void SetTotalPhysicalBytes(uint64_t bytes) { totalBytes_ = bytes; }
    void SetRtlVersion(std::optional<win::OsVersion> version);
    void SetReportedVersion(std::optional<win::OsVersion> version);
    void SetCpuid(uint32_t leaf, uint32_t subleaf, win::CpuidRegisters registers);
    // Each read of the system times adds 100 units, `busyPercent` of them
    // busy (kernel or user) and the rest idle (counted in the kernel time).
    void SetBusyPercent(uint32_t busyPercent) { busyPercent_ = busyPercent; }
    void FailTimes(bool fail) { failTimes_ = fail; }
    // Called after each read of the system times with the number of reads.
    void OnTimesRead(std::function<void(uint64_t reads)> hook);
    uint64_t TimesReads() const { return timesReads_.load(); }

    win::DWORD ProcessorCount() override;
    std::optional<uint64_t> InstalledMemoryKiB() override;
    uint64_t TotalPhysicalBytes() override { return totalBytes_.load(); }
    std::optional<win::OsVersion> RtlVersion() override;
    std::optional<win::OsVersion> ReportedVersion() override;
    bool Times(win::SystemTimes* times) override;
    win::CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) override;

  private:
    FakeJournal& journal_;
    std::atomic<win::DWORD> processors_{4};
    std::atomic<uint64_t> totalBytes_{0};
    std::atomic<uint32_t> busyPercent_{0};
    std::atomic<bool> failTimes_{false};
    std::atomic<uint64_t> timesReads_{0};
    mutable std::mutex mutex_;
    std::optional<uint64_t> installedKiB_ = 16ull << 20;
    std::optional<win::OsVersion> rtlVersion_ = win::OsVersion{10, 0, 19045};
    std::optional<win::OsVersion> reportedVersion_ = win::OsVersion{6, 2, 9200};
    std::map<std::pair<uint32_t, uint32_t>, win::CpuidRegisters> cpuid_;
    win::SystemTimes times_;
    std::function<void(uint64_t)> timesHook_;
};

}  // namespace vandrel::winsim
