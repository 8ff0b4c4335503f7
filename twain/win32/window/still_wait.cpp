/*
 * Drains the thread's message queue, then sleeps until new input or the deadline, and repeats
 * until one of the outcomes is reached.
 */
#if defined(_WIN32)
#include "twain/win32/window/still_wait.h"

#include "twain/device/window_types.h"

namespace vandrel::twain::ui {
namespace {

constexpr WPARAM kEventStill = 5;

bool IsStillEvent(const MSG& msg, HWND dialog) {
    // The window is compared too, so the same event for another window is dispatched as usual.
    return msg.hwnd == dialog && msg.message == kMsgCameraEvent && msg.wParam == kEventStill;
}

}  // namespace

StillWait WaitForStillEvent(HWND dialog, std::chrono::milliseconds timeout,
                            const std::function<bool()>& cameraGone) {
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return StillWait::kQuit;
            }
            if (IsStillEvent(msg, dialog)) return StillWait::kArrived;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            // Asked after every dispatch, as a handler just run may have lost the camera.
            if (cameraGone && cameraGone()) return StillWait::kCameraGone;
        }
        if (cameraGone && cameraGone()) return StillWait::kCameraGone;
        const ULONGLONG now = ::GetTickCount64();
        // Tested before the subtraction below, which is unsigned and would wrap to a huge wait
        // once the deadline had passed.
        if (now >= deadline) return StillWait::kTimedOut;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now),
                                    QS_ALLINPUT);
    }
}

}  // namespace vandrel::twain::ui
#endif
