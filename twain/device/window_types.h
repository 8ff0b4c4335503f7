#pragma once
// The window words the data source passes between its platform-free core and
// its Win32 glue: opaque window handles and the dialog procedure's arguments.
#include <cstdint>

namespace vandrel::twain {

using WindowHandle = struct WindowTag*;

// A window message as a dialog procedure receives it.
struct WindowMessage {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Window messages the data source routes (their Win32 values).
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmNcDestroy = 0x0082;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uintptr_t kIdCancel = 2;
constexpr uintptr_t kScClose = 0xF060;

// Private messages of the main dialog (WM_APP based).
constexpr uint32_t kMsgCameraEvent = 0x8064;
constexpr uint32_t kMsgEndUserInterface = 0x8065;
constexpr uint32_t kMsgTransferReady = 0x8066;

}  // namespace vandrel::twain
