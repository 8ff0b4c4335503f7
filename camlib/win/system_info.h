#pragma once
// The system-information seam: processors, memory, version, system times and
// the processor's CPUID leaves.
#include <optional>

#include "win/win_types.h"

namespace vandrel::win {

struct OsVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
};

// System-wide processor times in 100 ns units; `kernel` includes `idle`.
struct SystemTimes {
    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
};

struct CpuidRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

class SystemInfo {
  public:
    virtual ~SystemInfo() = default;
    // Logical processors (GetSystemInfo).
    virtual DWORD ProcessorCount() = 0;
    // Installed memory in KiB (GetPhysicallyInstalledSystemMemory, looked up
    // by name); empty when the function is missing or fails.
    virtual std::optional<uint64_t> InstalledMemoryKiB() = 0;
    // Total physical memory in bytes (GlobalMemoryStatusEx); 0 on failure.
    virtual uint64_t TotalPhysicalBytes() = 0;
    // The true version (RtlGetVersion of ntdll, looked up by name); empty when
    // missing.
    virtual std::optional<OsVersion> RtlVersion() = 0;
    // The version the system reports to this program (GetVersionExW).
    virtual std::optional<OsVersion> ReportedVersion() = 0;
    // GetSystemTimes; false on failure.
    virtual bool Times(SystemTimes* times) = 0;
    // CPUID of `leaf` and `subleaf`.
    virtual CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) = 0;
};

}  // namespace vandrel::win
