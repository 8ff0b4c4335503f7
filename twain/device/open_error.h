#pragma once
// The text shown when a camera opened with a failing status.
#include <cstdint>

#include "win/win_types.h"

namespace vandrel::twain {

// Busy (HRESULT_FROM_WIN32(ERROR_BUSY)): the camera is another program's;
// else the system's text when it has one; else "Error. 0x%08x".
win::WideString OpenErrorText(uint32_t code, const win::WideString& systemText);

}  // namespace vandrel::twain
