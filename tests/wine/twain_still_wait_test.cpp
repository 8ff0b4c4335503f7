// The transfer's wait for a still under Wine: the still event for the dialog
// ends it without being dispatched while other messages are; a closed camera,
// the time-out and WM_QUIT (posted again) end it too.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <vector>

#include "twain/device/window_types.h"
#include "twain/win32/window/still_wait.h"
#include "twain/win32/window/window_impl.h"

namespace {

using namespace vandrel::twain;

// Posts messages to a small popup window and checks what ui::WaitForStillEvent returns for each
// way a wait can end. The window records the wParam of each camera event that reaches its map, so
// the record tells dispatched events from those held back. Messages are posted before the wait
// starts and on the same thread, so no second thread is needed.
class Dialog final : public ui::CWindowImpl<Dialog> {
  public:
    static constexpr const wchar_t* kClassName = L"VandrelStillWaitTest";
    static constexpr UINT kClassStyle = 0;
    static constexpr DWORD kStyle = WS_POPUP;
    static constexpr DWORD kExStyle = 0;
    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<Dialog>(kMsgCameraEvent, &Dialog::OnEvent),
        };
        return map;
    }
    LRESULT OnEvent(UINT, WPARAM wParam, LPARAM, BOOL&) {
        dispatched.push_back(wParam);
        return 0;
    }
    std::vector<WPARAM> dispatched;
};

void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(StillWait, EndsAtTheStillEventDispatchingTheRest) {
    Dialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, RECT{0, 0, 10, 10}));
    // Messages posted to one window keep their order: 4 is dispatched, 5 ends the wait without
    // reaching OnEvent, and 1 stays queued until Drain, so the record reads {4} and then {4, 1}.
    PostMessageW(dialog.m_hWnd, kMsgCameraEvent, 4, 0);
    PostMessageW(dialog.m_hWnd, kMsgCameraEvent, 5, 0);
    PostMessageW(dialog.m_hWnd, kMsgCameraEvent, 1, 0);
    EXPECT_EQ(ui::WaitForStillEvent(dialog.m_hWnd, std::chrono::seconds(30), nullptr),
              StillWait::kArrived);
    EXPECT_EQ(dialog.dispatched, std::vector<WPARAM>{4}) << "the still is taken out";
    Drain();
    EXPECT_EQ(dialog.dispatched, (std::vector<WPARAM>{4, 1})) << "later messages wait their turn";
}

TEST(StillWait, EndsWhenTheCameraGoesTheTimePassesOrQuitComes) {
    Dialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, RECT{0, 0, 10, 10}));
    // Assigned inside the predicate, so it ends up true only if the wait asked again after OnEvent
    // had recorded 0x81.
    bool gone = false;
    dialog.dispatched.clear();
    PostMessageW(dialog.m_hWnd, kMsgCameraEvent, 0x81, 0);
    // The message that closes the camera is dispatched; the wait sees it go.
    EXPECT_EQ(ui::WaitForStillEvent(dialog.m_hWnd, std::chrono::seconds(30),
                                    [&] { return gone = !dialog.dispatched.empty(); }),
              StillWait::kCameraGone);
    EXPECT_TRUE(gone);

    // Without a predicate the recorded 0x81 cannot end this wait, and no still is queued, so the
    // 50 ms must run out.
    EXPECT_EQ(ui::WaitForStillEvent(dialog.m_hWnd, std::chrono::milliseconds(50), nullptr),
              StillWait::kTimedOut);

    PostQuitMessage(3);
    EXPECT_EQ(ui::WaitForStillEvent(dialog.m_hWnd, std::chrono::seconds(30), nullptr),
              StillWait::kQuit);
    MSG msg;
    // An outer message loop needs both WM_QUIT and its exit code 3. Removing the message here also
    // keeps it from later tests on this thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is posted again";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
