// The data source's window layer under Wine: a window of a class of our own
// and a dialog from a resource each reach their object through the window's
// data, answer through their message maps (unclaimed messages get the
// default handling), and see their final message after the window is gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <vector>

#include "twain/win32/window/dialog_impl.h"
#include "twain/win32/window/window_impl.h"

namespace {

using namespace vandrel::twain::ui;

// Checks the tie between a C++ object and its window or dialog, from creation to destruction.
// Recorder and Panel note what their message maps hand them, and the tests send messages and
// compare both the notes and the answers. SendMessageW to a window of the same thread runs the
// handler before it returns, so results can be checked at once without a message loop. The tie is
// ended from both sides: by destroying the window and by letting the object go out of scope.
constexpr UINT kPing = WM_APP + 1;
constexpr UINT kDeclined = WM_APP + 2;

class Recorder final : public CWindowImpl<Recorder> {
  public:
    static constexpr const wchar_t* kClassName = L"VandrelWindowLayerTest";
    static constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;
    static constexpr DWORD kStyle = WS_POPUP;
    static constexpr DWORD kExStyle = 0;

    // The array is static because a reference to it is returned and must outlive the call.
    static const auto& MessageMap() {
        static constexpr std::array map{
            OnMessage<Recorder>(WM_CREATE, &Recorder::OnCreate),
            OnMessages<Recorder>(kPing, kDeclined, &Recorder::OnApp),
            OnMessage<Recorder>(WM_GETDLGCODE, &Recorder::OnDialogCode),
        };
        return map;
    }
    void OnFinalMessage(HWND window) override { finalWindow = window; }

    // The comma expression sets the flag and returns 0, which lets creation go on; -1 from
    // WM_CREATE would make it fail.
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return created = true, 0; }
    // Both messages are recorded and doubled, but only kPing stays handled. With wParam 21, kPing
    // answers 42, while for kDeclined the 42 is dropped and the sender gets the default handling's
    // 0.
    LRESULT OnApp(UINT message, WPARAM wParam, LPARAM, BOOL& handled) {
        seen.push_back(message);
        handled = message == kPing;
        return static_cast<LRESULT>(wParam * 2);
    }
    LRESULT OnDialogCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_WANTALLKEYS; }

    bool created = false;
    std::vector<UINT> seen;
    HWND finalWindow = nullptr;
};

class Panel final : public CDialogImpl<Panel> {
  public:
    enum { IDD = 200 };
    static const auto& MessageMap() {
        static constexpr std::array map{
            OnMessage<Panel>(WM_INITDIALOG, &Panel::OnInit),
            OnMessage<Panel>(WM_COMMAND, &Panel::OnCommand),
            OnMessage<Panel>(kPing, &Panel::OnPing),
        };
        return map;
    }
    void OnFinalMessage(HWND window) override { finalWindow = window; }

    // Keeps the handle as it stands during WM_INITDIALOG, to show that m_hWnd is set before Create
    // returns. TRUE leaves the initial focus to the system.
    LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&) {
        initialisedWith = m_hWnd;
        return TRUE;
    }
    // The low word is the control's identifier and the high word the notification code, so
    // MAKEWPARAM(201, BN_CLICKED) is recorded as 201.
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        commands.push_back(LOWORD(wParam));
        return 0;
    }
    LRESULT OnPing(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam + 1); }

    HWND initialisedWith = nullptr;
    std::vector<WORD> commands;
    HWND finalWindow = nullptr;
};

TEST(WindowLayer, WindowReachesItsObjectThroughItsData) {
    Recorder recorder;
    const HWND window = recorder.Create(nullptr, RECT{0, 0, 50, 40}, L"recorder");
    ASSERT_TRUE(window);
    EXPECT_EQ(recorder.m_hWnd, window);
    EXPECT_TRUE(recorder.created) << "WM_CREATE came after the object was tied";
    // The stored pointer is that of the CWindowImpl base, so the object is cast to the base before
    // the addresses are compared. Index 0 reads the window's own extra bytes, not GWLP_USERDATA.
    EXPECT_EQ(GetWindowLongPtrW(window, 0),
              reinterpret_cast<LONG_PTR>(static_cast<CWindowImpl<Recorder>*>(&recorder)));
    EXPECT_EQ(SendMessageW(window, kPing, 21, 0), 42);
    EXPECT_EQ(SendMessageW(window, kDeclined, 21, 0), 0) << "declined: default handling";
    EXPECT_EQ(SendMessageW(window, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    EXPECT_EQ(recorder.seen, (std::vector<UINT>{kPing, kDeclined}));

    // A second window of the class registers nothing again.
    Recorder second;
    ASSERT_TRUE(second.Create(nullptr, RECT{0, 0, 10, 10}));
    EXPECT_EQ(SendMessageW(second.m_hWnd, kPing, 1, 0), 2);
    EXPECT_TRUE(recorder.seen.size() == 2) << "each window reaches its own object";

    // DestroyWindow delivers the window's last messages before it returns, so the cleared handle
    // and the final message can be checked straight away while the object still lives.
    DestroyWindow(window);
    EXPECT_EQ(recorder.m_hWnd, nullptr);
    EXPECT_EQ(recorder.finalWindow, window);
}

TEST(WindowLayer, ObjectGoingTakesItsWindow) {
    // Declared outside the block so that the handle's value outlives the object and can still be
    // tested.
    HWND window = nullptr;
    {
        Recorder recorder;
        window = recorder.Create(nullptr, RECT{0, 0, 10, 10});
        ASSERT_TRUE(window);
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST(WindowLayer, DialogReachesItsObjectFromInitialisation) {
    Recorder parent;
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 300, 200}));
    Panel panel;
    const HWND dialog = panel.Create(parent.m_hWnd);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(panel.initialisedWith, dialog);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER),
              reinterpret_cast<LONG_PTR>(static_cast<CDialogImpl<Panel>*>(&panel)));
    // A claimed message answers through DWLP_MSGRESULT.
    EXPECT_EQ(SendMessageW(dialog, kPing, 6, 0), 7);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(201, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, 201)));
    EXPECT_EQ(panel.commands, std::vector<WORD>{201});
    // Unclaimed: the default dialog handling.
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 9, 0, 0), 0);

    DestroyWindow(dialog);
    EXPECT_EQ(panel.m_hWnd, nullptr);
    EXPECT_EQ(panel.finalWindow, dialog);
    // Only OnApp adds to this record, so an empty one shows that the kPing sent to the dialog did
    // not reach the parent's handler.
    EXPECT_EQ(parent.seen, std::vector<UINT>{}) << "the dialog's messages stayed its own";
}

TEST(WindowLayer, ModalDialogEndsWithItsResult) {
    class Modal final : public CDialogImpl<Modal> {
      public:
        enum { IDD = 202 };
        static const auto& MessageMap() {
            static constexpr std::array map{OnMessage<Modal>(WM_INITDIALOG, &Modal::OnInit)};
            return map;
        }
        LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&) {
            // Ending the dialog during its initialisation lets DoModal return without anyone
            // closing it; otherwise the test would block. The 17 given here is the value DoModal
            // hands back.
            EndDialog(17);
            return TRUE;
        }
    } modal;
    EXPECT_EQ(modal.DoModal(nullptr), 17);
    EXPECT_EQ(modal.m_hWnd, nullptr);
}

}  // namespace
