/*
 * Reports processor count, memory, system version, processor times and CPUID registers. Two of the
 * queries find their function by name at run time through SystemEntry, so a system without it
 * gives an empty result instead of failing to load this code. Failure shows as nullopt, 0 or
 * false, depending on the method.
 */
#if defined(_WIN32)
#include <cpuid.h>
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

uint64_t FromFileTime(const FILETIME& t) {
    // Widened before the shift, or the high half would be lost: high 1 and low 0 give 2^32 units
    // of 100 ns, about 429.5 s.
    return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

// An entry point of a library the process always has loaded, cast back to
// its own type.
template <typename Fn>
Fn SystemEntry(const wchar_t* library, const char* name) {
    // GetModuleHandleW adds no reference, so there is nothing to free. A missing library or
    // function ends as a null pointer, which callers must test.
    const HMODULE module = ::GetModuleHandleW(library);
    const FARPROC entry = module ? ::GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(entry));
}

class Win32SystemInfoBody final : public SystemInfo {
  public:
    DWORD ProcessorCount() override {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        // Counts the logical processors of the current processor group, at most 64.
        return info.dwNumberOfProcessors;
    }
    std::optional<uint64_t> InstalledMemoryKiB() override {
        using Fn = BOOL(WINAPI*)(ULONGLONG*);
        const auto installed =
            SystemEntry<Fn>(L"kernel32.dll", "GetPhysicallyInstalledSystemMemory");
        ULONGLONG kib = 0;
        if (!installed || !installed(&kib)) return std::nullopt;
        return kib;
    }
    uint64_t TotalPhysicalBytes() override {
        MEMORYSTATUSEX status{};
        // The call fails unless the size is set beforehand.
        status.dwLength = sizeof status;
        return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
    }
    std::optional<OsVersion> RtlVersion() override {
        using Fn = LONG(WINAPI*)(OSVERSIONINFOW*);
        const auto version = SystemEntry<Fn>(L"ntdll.dll", "RtlGetVersion");
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        // The result is an NTSTATUS, where 0 is success, not a BOOL.
        if (!version || version(&info) != 0) return std::nullopt;
        return OsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
    }
    std::optional<OsVersion> ReportedVersion() override {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        // From Windows 8.1 on this depends on the host program's manifest, so it can be lower than
        // what RtlVersion gives.
        if (!::GetVersionExW(&info)) return std::nullopt;
        return OsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
    }
    bool Times(SystemTimes* times) override {
        FILETIME idle{}, kernel{}, user{};
        // Kernel time includes idle time: with idle 60, kernel 70 and user 30, the busy part is 40
        // of 100.
        if (!::GetSystemTimes(&idle, &kernel, &user)) return false;
        *times = SystemTimes{FromFileTime(idle), FromFileTime(kernel), FromFileTime(user)};
        return true;
    }
    CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) override {
        CpuidRegisters r;
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
        return r;
    }
};

}  // namespace

SystemInfo& Win32SystemInfo() {
    static auto* body = new Win32SystemInfoBody;
    return *body;
}

}  // namespace vandrel::win
#endif
