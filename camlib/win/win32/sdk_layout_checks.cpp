// Our own Win32 declarations (win/win_types.h, win/device_io.h,
// win/config_manager.h) checked against the system's, so that the Win32
// bodies may pass them straight on.
#if defined(_WIN32)
#include <windows.h>
// clang-format off: after windows.h
#include <cfgmgr32.h>
#include <devpropdef.h>
// clang-format on

#include <cstddef>
#include <type_traits>

#include "vandrelcam.h"
#include "win/config_manager.h"
#include "win/device_io.h"
#include "win/win_types.h"

namespace vandrel::win {
namespace {

// Compares size and signedness, not identity, so two distinct types such as unsigned int and
// unsigned long match on Windows, where both are 32-bit and unsigned.
template <typename Ours, typename Theirs>
constexpr bool SameWord() {
    return sizeof(Ours) == sizeof(Theirs) && std::is_signed_v<Ours> == std::is_signed_v<Theirs>;
}

// Unqualified names are this namespace's types, those with a leading :: the system's. A mismatch
// stops the build, at no cost at run time.
static_assert(SameWord<BYTE, ::BYTE>());
static_assert(SameWord<WORD, ::WORD>());
static_assert(SameWord<DWORD, ::DWORD>());
static_assert(SameWord<LONG, ::LONG>());
static_assert(SameWord<ULONG, ::ULONG>());
static_assert(SameWord<UINT, ::UINT>());
static_assert(SameWord<BOOL, ::BOOL>());
static_assert(SameWord<ULONGLONG, ::ULONGLONG>());
// Identity is needed here: a pointer to a different type of equal size would not convert to the
// system's string pointers without a cast.
static_assert(std::is_same_v<WCHAR, ::WCHAR>);
// Handles are converted by casts, as StartCameraLibrary does with its HINSTANCE; equal size keeps
// the whole value.
static_assert(sizeof(Handle) == sizeof(HANDLE) && sizeof(RegKey) == sizeof(HKEY) &&
              sizeof(ModuleHandle) == sizeof(HMODULE));

// The size alone would not show two members of equal size swapped, such as data2 and data3, so
// each offset is checked too.
static_assert(sizeof(Guid) == sizeof(GUID));
static_assert(offsetof(Guid, data1) == offsetof(GUID, Data1));
static_assert(offsetof(Guid, data2) == offsetof(GUID, Data2));
static_assert(offsetof(Guid, data3) == offsetof(GUID, Data3));
static_assert(offsetof(Guid, data4) == offsetof(GUID, Data4));

// The system writes status and byte count into this structure while a read is in flight, so a
// misplaced member would corrupt its neighbours or signal the wrong event.
static_assert(sizeof(Overlapped) == sizeof(OVERLAPPED));
static_assert(offsetof(Overlapped, internal) == offsetof(OVERLAPPED, Internal));
static_assert(offsetof(Overlapped, internalHigh) == offsetof(OVERLAPPED, InternalHigh));
static_assert(offsetof(Overlapped, offset) == offsetof(OVERLAPPED, Offset));
static_assert(offsetof(Overlapped, offsetHigh) == offsetof(OVERLAPPED, OffsetHigh));
static_assert(offsetof(Overlapped, event) == offsetof(OVERLAPPED, hEvent));

// These values are compared with codes the system returns; a wrong one would compile and send an
// error down the wrong branch.
static_assert(kErrorFileNotFound == ERROR_FILE_NOT_FOUND &&
              kErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(kErrorInvalidHandle == ERROR_INVALID_HANDLE && kErrorGenFailure == ERROR_GEN_FAILURE);
static_assert(kErrorInvalidParameter == ERROR_INVALID_PARAMETER &&
              kErrorSemTimeout == ERROR_SEM_TIMEOUT);
static_assert(kErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER && kErrorBusy == ERROR_BUSY);
static_assert(kErrorModNotFound == ERROR_MOD_NOT_FOUND &&
              kErrorProcNotFound == ERROR_PROC_NOT_FOUND);
static_assert(kErrorMoreData == ERROR_MORE_DATA &&
              kErrorOperationAborted == ERROR_OPERATION_ABORTED);
static_assert(kErrorIoIncomplete == ERROR_IO_INCOMPLETE && kErrorIoPending == ERROR_IO_PENDING);
static_assert(kErrorNoAccess == ERROR_NOACCESS && kErrorNotFound == ERROR_NOT_FOUND);
static_assert(kErrorNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY &&
              kErrorInvalidFunction == ERROR_INVALID_FUNCTION);
static_assert(kWaitObject0 == WAIT_OBJECT_0 && kWaitTimeout == WAIT_TIMEOUT &&
              kWaitFailed == WAIT_FAILED);
// kInfinite is also the default wait in GrabSettings, so it must be the value that the system
// takes as no time-out.
static_assert(kInfinite == INFINITE && kMaximumWaitObjects == MAXIMUM_WAIT_OBJECTS);
static_assert(kRegNone == REG_NONE && kRegSz == REG_SZ && kRegExpandSz == REG_EXPAND_SZ);
static_assert(kRegBinary == REG_BINARY && kRegDword == REG_DWORD && kRegQword == REG_QWORD);
// ERROR_BUSY is 170, or 0xAA, placed in the low word under 0x8007; ERROR_GEN_FAILURE, 31, gives
// 0x1F in the same way.
static_assert(HResultFromWin32(ERROR_BUSY) == static_cast<HRESULT>(0x800700AA));
static_assert(HResultFromWin32(ERROR_GEN_FAILURE) == static_cast<HRESULT>(0x8007001F));

// A property key is a GUID followed by a 32-bit id, so `pid` is expected at offset 16.
static_assert(sizeof(DevPropKey) == sizeof(DEVPROPKEY));
static_assert(offsetof(DevPropKey, fmtid) == offsetof(DEVPROPKEY, fmtid));
static_assert(offsetof(DevPropKey, pid) == offsetof(DEVPROPKEY, pid));
static_assert(SameWord<DevInst, ::DEVINST>() && SameWord<ConfigResult, ::CONFIGRET>());
// Configuration manager results have a numbering of their own, apart from the Win32 errors above.
static_assert(kCmSuccess == CR_SUCCESS && kCmNoSuchValue == CR_NO_SUCH_VALUE &&
              kCmBufferSmall == CR_BUFFER_SMALL);
// These are flags passed in, not results: a wrong value would alter the request itself.
static_assert(kCmListPresent == CM_GETIDLIST_FILTER_PRESENT &&
              kCmDisableUiNotOk == CM_DISABLE_UI_NOT_OK);

// The public enumeration record is the wide one, 264 bytes.
static_assert(sizeof(OrvixcamDeviceV2) == 264 && offsetof(OrvixcamDeviceV2, model) == 256);

}  // namespace
}  // namespace vandrel::win
#endif
