#pragma once
// The nested message loop a transfer runs while it waits for a still: every
// message is dispatched except the still event for the main dialog, which
// ends the wait. The wait also ends when the camera is gone, when the time
// passes, or at WM_QUIT, which is posted again so the application's own loop
// still sees it.
#if defined(_WIN32)
#include <windows.h>

#include <chrono>
#include <functional>

#include "twain/device/device_host.h"

namespace vandrel::twain::ui {

StillWait WaitForStillEvent(HWND dialog, std::chrono::milliseconds timeout,
                            const std::function<bool()>& cameraGone);

}  // namespace vandrel::twain::ui
#endif
