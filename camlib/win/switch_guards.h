#pragma once
// The guard values of the load-time switches under HKEY_LOCAL_MACHINE\SYSTEM
// that act only on exact equality (any other value changes nothing):
//
//   DisableSIMD = 0x0D15AB1E   the SIMD code paths off (private flag 0x4000)
//   DisableIPP  = 0x0D15AB1E   the imaging-primitive code paths off (0x2000)
//   LogLevel    = 0x7ACE0004   verbose log with vendor-request tracing
//                              (level bits 0x8000 and flag 0x10000)
#include "win/win_types.h"

namespace vandrel::win {

constexpr DWORD kDisableGuard = 0x0D15AB1E;
constexpr DWORD kLogTraceGuard = 0x7ACE0004;

}  // namespace vandrel::win
