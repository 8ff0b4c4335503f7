#pragma once
// The Win32 words the Windows layer speaks, declared here from what the layer
// needs: 32-bit words as fixed-width types (long is 64 bits on Linux), 16-bit
// wide text, opaque handles, Win32 error codes and their HRESULT form. Under
// mingw win32/sdk_layout_checks.cpp proves them against the system's own.
#include <cstdint>
#include <string>
#include <string_view>

namespace vandrel::win {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using ULONGLONG = uint64_t;
using HRESULT = int32_t;

// Wide text is UTF-16 on every platform: the system's own wchar_t under mingw,
// char16_t natively (where wchar_t is 4 bytes). VWTEXT("...") makes a literal
// of that type.
#if defined(_WIN32)
using WCHAR = wchar_t;
#define VWTEXT_PASTE(text) L##text
#else
using WCHAR = char16_t;
#define VWTEXT_PASTE(text) u##text
#endif
#define VWTEXT(text) VWTEXT_PASTE(text)
static_assert(sizeof(WCHAR) == 2, "wide text is UTF-16");

using WideString = std::basic_string<WCHAR>;
using WideView = std::basic_string_view<WCHAR>;

// Opaque handles, one type per kind, so that a key is never passed as an event.
using Handle = struct HandleTag*;  // kernel objects: events, devices
using ModuleHandle = struct ModuleTag*;
using RegKey = struct RegKeyTag*;

// INVALID_HANDLE_VALUE: what a failed device open gives (null is a valid
// "no handle" elsewhere).
inline Handle InvalidHandle() {
    return reinterpret_cast<Handle>(~uintptr_t{0});
}

// GUID, in its memory layout.
struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
inline bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}
inline bool operator!=(const Guid& a, const Guid& b) {
    return !(a == b);
}

// Win32 error codes the layer tests for.
constexpr DWORD kErrorSuccess = 0;
constexpr DWORD kErrorInvalidFunction = 1;
constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kErrorPathNotFound = 3;
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorGenFailure = 31;  // device not functioning
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorSemTimeout = 121;
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorProcNotFound = 127;
constexpr DWORD kErrorBusy = 170;
constexpr DWORD kErrorMoreData = 234;
constexpr DWORD kErrorOperationAborted = 995;
constexpr DWORD kErrorIoIncomplete = 996;
constexpr DWORD kErrorIoPending = 997;
constexpr DWORD kErrorNoAccess = 998;  // invalid access to memory
constexpr DWORD kErrorNotFound = 1168;

// Waits.
constexpr DWORD kWaitObject0 = 0;
constexpr DWORD kWaitTimeout = 258;
constexpr DWORD kWaitFailed = 0xFFFFFFFF;
constexpr DWORD kInfinite = 0xFFFFFFFF;
constexpr DWORD kMaximumWaitObjects = 64;

// Registry value types.
constexpr DWORD kRegNone = 0;
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegExpandSz = 2;
constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegDword = 4;
constexpr DWORD kRegQword = 11;

// HRESULTs the layer answers.
constexpr HRESULT kSOk = 0;
constexpr HRESULT kENotImpl = static_cast<HRESULT>(0x80004001);
constexpr HRESULT kEPointer = static_cast<HRESULT>(0x80004003);
constexpr HRESULT kEFail = static_cast<HRESULT>(0x80004005);
constexpr HRESULT kEAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kEOutOfMemory = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT kEInvalidArg = static_cast<HRESULT>(0x80070057);
constexpr HRESULT kEBusy = static_cast<HRESULT>(0x800700AA);

// A Win32 error as an HRESULT: 0x8007 in the upper half, the 16-bit code in
// the lower; 0 stays 0, and a value that already has bit 31 set stays as it is.
constexpr HRESULT HResultFromWin32(DWORD error) {
    return static_cast<int32_t>(error) <= 0 ? static_cast<HRESULT>(error)
                                            : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

// The Win32 error inside an HRESULT of that form, else 0.
constexpr DWORD Win32ErrorOf(HRESULT hr) {
    return (static_cast<uint32_t>(hr) & 0xFFFF0000u) == 0x80070000u
               ? static_cast<uint32_t>(hr) & 0xFFFFu
               : 0;
}

}  // namespace vandrel::win
