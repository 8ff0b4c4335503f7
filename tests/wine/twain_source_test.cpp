// vandreltwain.ds as a scanning application meets it under Wine (its test
// variant, with one simulated camera in place of the library's, whose every
// transfer snaps a still): the host
// loads its own manager (twaindsm.dll) first, then the data source, and
// calls DS_Entry with its identity through a whole session: open,
// capabilities, a hidden dialog, native, memory and file transfers, the
// dialog's messages, a second enable, close.
// Fields of the protocol's packed structures go into EXPECT_EQ with a unary +
// (by value): the macro would otherwise bind a misaligned reference.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/twain_fake_dsm.h"
#include "tests/wine/window_screenshot.h"
#include "twain/device/test_pattern.h"
#include "twain/protocol/twain_protocol.h"

namespace {

namespace fs = std::filesystem;
using namespace vandrel::twain;

constexpr uint32_t kWidth = 1001, kHeight = 750, kStride = 3004;
constexpr uint32_t kImageBytes = kStride * kHeight;

fs::path ProgramFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

std::vector<uint8_t> Pattern() {
    std::vector<uint8_t> bytes(kImageBytes);
    FillTestPattern(bytes.data(), kWidth, kHeight, kStride);
    return bytes;
}

void SetText(TW_STR32& field, const char* text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, std::strlen(text));
}

// The dialog the source made on this thread: the one window captioned "TWAIN".
HWND FindSourceDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t caption[16] = {};
            GetWindowTextW(window, caption, 16);
            if (std::wstring(caption) != L"TWAIN") return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        localeBeforeLoad_ = std::setlocale(LC_ALL, nullptr);
        dsm_ = LoadLibraryW((ProgramFolder() / L"twaindsm.dll").c_str());
        ASSERT_NE(dsm_, nullptr);
        takeCalls_ = reinterpret_cast<FakeDsmTakeCalls>(
            reinterpret_cast<void*>(GetProcAddress(dsm_, "FakeDsm_TakeCalls")));
        source_ = LoadLibraryW((ProgramFolder() / L"vandreltwain_sim.ds").c_str());
        ASSERT_NE(source_, nullptr);
        entry_ = reinterpret_cast<DsEntryProc>(
            reinterpret_cast<void*>(GetProcAddress(source_, "DS_Entry")));
        ASSERT_NE(entry_, nullptr);
        application_.Id = 1;
        application_.ProtocolMajor = 2;
        application_.ProtocolMinor = 4;
        application_.SupportedGroups = DG_CONTROL | DG_IMAGE;
        SetText(application_.Manufacturer, "Example Maker");
        SetText(application_.ProductFamily, "Scanning");
        SetText(application_.ProductName, "Wine Host");
    }
    void TearDown() override {
        if (source_) FreeLibrary(source_);
        if (dsm_) FreeLibrary(dsm_);
    }

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return entry_(&application_, dg, dat, msg, data);
    }
    TW_UINT16 Status() {
        TW_STATUS status{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }
    std::vector<TW_UINT16> Notifications() {
        FakeDsmCall calls[16];
        const int count = takeCalls_(calls, 16);
        std::vector<TW_UINT16> messages;
        for (int i = 0; i < count && i < 16; ++i) {
            EXPECT_EQ(calls[i].originId, 2u) << "from the source";
            EXPECT_EQ(calls[i].destinationId, 1u) << "to the application";
            EXPECT_EQ(calls[i].dg, DG_CONTROL);
            EXPECT_EQ(calls[i].dat, DAT_NULL);
            messages.push_back(calls[i].msg);
        }
        return messages;
    }
    // Enabled without its dialog shown; the host's loop runs until the
    // camera panel has opened the camera (about 20 ms after the dialog).
    TW_UINT16 EnableHidden() {
        TW_USERINTERFACE ui{kFalse, kFalse, nullptr};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        if (rc == TWRC_SUCCESS) EXPECT_TRUE(PumpUntilCameraOpen());
        return rc;
    }
    bool PumpUntilCameraOpen() {
        const ULONGLONG deadline = GetTickCount64() + 10000;
        for (;;) {
            TW_IMAGEINFO info{};
            if (Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS &&
                info.ImageWidth == static_cast<TW_INT32>(kWidth))
                return true;
            if (GetTickCount64() > deadline) return false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    TW_UINT16 EndTransfer() {
        TW_PENDINGXFERS pending{9, 0};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        EXPECT_EQ(pending.Count, 0);
        return rc;
    }
    // Whether the source is in state 6: only there is DAT_IMAGEINFO answered.
    bool ReadyToTransfer(TW_IMAGEINFO* info = nullptr) {
        TW_IMAGEINFO local{};
        const bool ready =
            Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info ? info : &local) == TWRC_SUCCESS;
        if (!ready) {
            EXPECT_EQ(Status(), TWCC_SEQERROR);
        }
        return ready;
    }
    void Open() {
        TW_IDENTITY identity{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
        identity.Id = 2;  // as the manager assigns it
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS);
    }

    std::string localeBeforeLoad_;
    HMODULE dsm_ = nullptr;
    HMODULE source_ = nullptr;
    FakeDsmTakeCalls takeCalls_ = nullptr;
    DsEntryProc entry_ = nullptr;
    TW_IDENTITY application_{};
};

TEST_F(Session, OpenNegotiateTransferInThreeWaysAndClose) {
    const std::vector<uint8_t> pattern = Pattern();

    TW_IDENTITY identity{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.Manufacturer, "Vandrel");
    EXPECT_STREQ(identity.ProductName, "VandrelCam");
    Open();

    // Capabilities in the system's own global memory.
    TW_CAPABILITY cap{ICAP_XFERMECH, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    ASSERT_EQ(cap.ConType, TWON_ENUMERATION);
    ASSERT_EQ(GlobalSize(cap.hContainer), 14u + 3 * 2);
    {
        const auto* e = static_cast<const uint8_t*>(GlobalLock(cap.hContainer));
        TW_UINT32 count;
        std::memcpy(&count, e + 2, 4);
        EXPECT_EQ(count, 3u);
        GlobalUnlock(cap.hContainer);
    }
    GlobalFree(cap.hContainer);
    HGLOBAL one = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(one));
    value->ItemType = TWTY_UINT16;
    value->Item = TWSX_MEMORY;
    GlobalUnlock(one);
    cap = {ICAP_XFERMECH, TWON_ONEVALUE, one};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
    GlobalFree(one);
    cap = {ICAP_XFERMECH, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
    value = static_cast<TW_ONEVALUE*>(GlobalLock(cap.hContainer));
    EXPECT_EQ(+value->Item, TWSX_MEMORY);
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);

    // Enabled without showing the dialog: the transfer is ready at once.
    ASSERT_EQ(EnableHidden(), TWRC_SUCCESS);
    EXPECT_EQ(Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
    const HWND dialog = FindSourceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog));
    TW_IMAGEINFO info{};
    ASSERT_TRUE(ReadyToTransfer(&info));
    EXPECT_EQ(+info.ImageWidth, static_cast<TW_INT32>(kWidth));
    EXPECT_EQ(+info.ImageLength, static_cast<TW_INT32>(kHeight));

    // Native: a DIB in a global block that the application then owns.
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    ASSERT_EQ(GlobalSize(dib), 40u + kImageBytes);
    {
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes, sizeof header);
        EXPECT_EQ(header.biWidth, static_cast<LONG>(kWidth));
        EXPECT_EQ(header.biHeight, static_cast<LONG>(kHeight));
        EXPECT_EQ(header.biBitCount, 24);
        EXPECT_EQ(header.biSizeImage, kImageBytes);
        EXPECT_EQ(std::memcmp(bytes + 40, pattern.data(), kImageBytes), 0);
        GlobalUnlock(dib);
    }
    GlobalFree(dib);
    EXPECT_FALSE(ReadyToTransfer()) << "state 7";
    ASSERT_EQ(EndTransfer(), TWRC_SUCCESS);
    EXPECT_FALSE(ReadyToTransfer()) << "state 5";

    // Memory, the whole image into a buffer that holds it, after the camera
    // panel's Snap (message 0x8066 to the dialog) made the transfer ready.
    SendMessageW(dialog, 0x8066, 0, 0);
    EXPECT_EQ(Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
    ASSERT_TRUE(ReadyToTransfer());
    TW_SETUPMEMXFER sizes{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes), TWRC_SUCCESS);
    EXPECT_EQ(+sizes.Preferred, kImageBytes);
    HGLOBAL whole = GlobalAlloc(GHND, sizes.Preferred);
    void* wholeAddress = GlobalLock(whole);
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, sizes.Preferred, wholeAddress};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE);
    EXPECT_EQ(+xfer.BytesWritten, kImageBytes);
    EXPECT_EQ(+xfer.BytesPerRow, kStride);
    const TW_MEMREF buffer = xfer.Memory.TheMem;  // by value: the member is packed
    EXPECT_EQ(buffer, wholeAddress);
    EXPECT_EQ(std::memcmp(wholeAddress, pattern.data(), kImageBytes), 0);
    EXPECT_EQ(GlobalSize(whole), kImageBytes) << "the application's block, untouched";
    GlobalUnlock(whole);
    GlobalFree(whole);
    ASSERT_EQ(EndTransfer(), TWRC_SUCCESS);

    // Memory in strips, into a 64 KiB block passed by its handle.
    SendMessageW(dialog, 0x8066, 0, 0);
    EXPECT_EQ(Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
    HGLOBAL strip = GlobalAlloc(GHND, 65536);
    std::vector<uint8_t> received;
    TW_UINT16 rc = TWRC_SUCCESS;
    int calls = 0;
    while (rc == TWRC_SUCCESS && calls < 1000) {
        xfer = {};
        xfer.Memory = {TWMF_APPOWNS | TWMF_HANDLE, 65536, strip};
        rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        ASSERT_NE(rc, TWRC_FAILURE) << "call " << calls;
        EXPECT_EQ(+xfer.Rows, std::min<uint32_t>(65536 / kStride, kHeight - xfer.YOffset));
        EXPECT_EQ(xfer.YOffset * kStride, received.size());
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(strip));
        received.insert(received.end(), bytes, bytes + xfer.BytesWritten);
        GlobalUnlock(strip);
        ++calls;
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(calls, static_cast<int>((kHeight + 20) / 21)) << "21 rows of 3004 bytes per call";
    EXPECT_EQ(received, pattern);
    GlobalFree(strip);
    ASSERT_EQ(EndTransfer(), TWRC_SUCCESS);

    // File: a BMP that the system's own loader opens.
    SendMessageW(dialog, 0x8066, 0, 0);
    EXPECT_EQ(Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
    const fs::path bmp = fs::temp_directory_path() /
                         ("vandrel-twain-" + std::to_string(GetCurrentProcessId()) + ".bmp");
    TW_SETUPFILEXFER file{};
    const std::string name = bmp.string();
    std::memcpy(file.FileName, name.c_str(), name.size());
    file.Format = TWFF_BMP;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
    EXPECT_EQ(fs::file_size(bmp), 0u) << "made at once, empty";
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(fs::file_size(bmp), 54u + kImageBytes);
    HANDLE loaded =
        LoadImageW(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(loaded, nullptr) << "the system opens the BMP";
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(loaded, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, static_cast<LONG>(kWidth));
    EXPECT_EQ(section.dsBm.bmHeight, static_cast<LONG>(kHeight));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(std::memcmp(section.dsBm.bmBits, pattern.data(), kImageBytes), 0);
    DeleteObject(loaded);
    std::ifstream in(bmp, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    fs::remove(bmp);
    ASSERT_EQ(EndTransfer(), TWRC_SUCCESS);

    // The dialog's keys reach it through MSG_PROCESSEVENT: Esc asks the
    // application to close the source.
    MSG key{dialog, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    TW_EVENT event{&key, 0x1234};
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_NULL);
    EXPECT_EQ(Notifications(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    MSG elsewhere{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    event = {&elsewhere, 0x1234};
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(event.TWMessage, 0x1234);

    // Disabled, enabled again: the same connection transfers once more.
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindow(dialog));
    event = {&key, 0};
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    ASSERT_EQ(EnableHidden(), TWRC_SUCCESS);
    EXPECT_EQ(Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
    dib = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    GlobalFree(dib);
    ASSERT_EQ(EndTransfer(), TWRC_SUCCESS);

    // Closed from state 5: the dialog goes with the connection.
    const HWND second = FindSourceDialog();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(Status(), TWCC_SUCCESS);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(Session, AShownDialogIsOwnedByTheParentAndCentredOnIt) {
    Open();
    HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80,
                                  900, 700, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    TW_USERINTERFACE ui{kTrue, kFalse, parent};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_TRUE(Notifications().empty()) << "shown: no transfer yet";
    const HWND dialog = FindSourceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), parent);
    RECT p{}, d{};
    GetWindowRect(parent, &p);
    GetWindowRect(dialog, &d);
    // Centred on the parent as far as the work area allows: the dialog's
    // preview takes two thirds of the screen's height at 4:3, so on this
    // 5:4 screen the dialog is about as wide as the screen.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const auto placed = [](LONG start, LONG end, LONG workStart, LONG workEnd, LONG size) {
        LONG at = (start + end) / 2 - size / 2;
        if (at + size > workEnd) at = workEnd - size;
        return at < workStart ? workStart : at;
    };
    EXPECT_EQ(d.left, placed(p.left, p.right, work.left, work.right, d.right - d.left));
    EXPECT_EQ(d.top, placed(p.top, p.bottom, work.top, work.bottom, d.bottom - d.top));
    EXPECT_EQ(d.top, (p.top + p.bottom) / 2 - (d.bottom - d.top) / 2) << "fits: centred";
    EXPECT_FALSE(ReadyToTransfer()) << "state 5";
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindow(dialog));
    DestroyWindow(parent);
}

TEST_F(Session, LoadingLeavesTheHostsLocale) {
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBeforeLoad_);
}

TEST_F(Session, AnotherApplicationIsNotServed) {
    Open();
    TW_IDENTITY stranger = application_;
    stranger.Id = 5;
    TW_STATUS status{};
    EXPECT_EQ(entry_(&stranger, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    EXPECT_EQ(entry_(&stranger, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
}

// Runs the thread's messages until `done` holds (false after ten seconds).
template <class Condition>
bool PumpUntil(Condition done) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!done()) {
        if (GetTickCount64() > deadline) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

HWND ChildOfClass(HWND parent, const wchar_t* className) {
    return FindWindowExW(parent, nullptr, className, nullptr);
}

std::optional<DWORD> StoredFlag(const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Vandrel\\twain", name, RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// From another thread: the text of the first message box this process
// shows, which is then dismissed.
std::wstring DismissMessageBox(DWORD processId, HWND except) {
    struct Search {
        DWORD process;
        HWND except;
        HWND found;
    };
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (GetTickCount64() < deadline) {
        Search search{processId, except, nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (process != s->process || window == s->except ||
                    std::wstring(name) != L"#32770" || !IsWindowVisible(window))
                    return TRUE;
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            wchar_t text[128] = {};
            GetDlgItemTextW(search.found, 0xFFFF, text, 128);
            PostMessageW(search.found, WM_COMMAND, IDOK, 0);
            return text;
        }
        Sleep(20);
    }
    return L"";
}

// The source with its dialog shown, as a person uses it: the panels and the
// simulated camera opened about 20 ms after the dialog, the preview painting,
// a header toggled, Snap leading to a transfer of the camera's still, the
// camera pulled out, and the close.
TEST_F(Session, AShownDialogRunsTheCamera) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vandrel\\twain");
    Open();
    TW_USERINTERFACE ui{kTrue, kFalse, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    const HWND dialog = FindSourceDialog();
    ASSERT_NE(dialog, nullptr);
    const HWND host = ChildOfClass(dialog, L"{00D1BF07-58B0-4742-B040-084A543A6A9F}");
    ASSERT_NE(host, nullptr) << "the panel host";
    const HWND camera = FindWindowExW(host, nullptr, nullptr, nullptr);  // the first panel
    ASSERT_NE(camera, nullptr);
    const HWND live = GetDlgItem(camera, 1143);
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(live, CB_GETCOUNT, 0, 0) == 1; }))
        << "the camera opened and its resolutions listed";
    EXPECT_EQ(SendMessageW(GetDlgItem(camera, 1144), CB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(live));

    // The preview paints the camera's frame.
    const HWND preview = GetDlgItem(dialog, 1103);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT area{};
    GetClientRect(preview, &area);
    HDC dc = GetDC(preview);
    const COLORREF middle = GetPixel(dc, area.right / 2, area.bottom / 2);
    ReleaseDC(preview, dc);
    EXPECT_NE(middle, CLR_INVALID);
    EXPECT_NE(middle, GetSysColor(COLOR_APPWORKSPACE)) << "a frame, not the background";
    if (const char* path = std::getenv("VANDREL_TWAIN_SCREENSHOT")) {
        const ULONGLONG until = GetTickCount64() + 500;  // for the display to catch up
        PumpUntil([&] { return GetTickCount64() > until; });
        vandrel::testing::SaveScreenshot(dialog, path);
    }

    // A header toggled: its state is stored when the dialog goes.
    RECT panel{};
    GetWindowRect(camera, &panel);
    MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT*>(&panel), 2);
    const int header = panel.top;  // the camera panel sits under the first header
    SendMessageW(host, WM_LBUTTONUP, 0, MAKELPARAM(10, panel.bottom + header / 2));

    // Snap: the application hears MSG_XFERREADY and takes the still.
    SendMessageW(GetDlgItem(camera, 1092), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return ReadyToTransfer(); }));
    EXPECT_EQ(Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    BITMAPINFOHEADER header24{};
    std::memcpy(&header24, bytes, sizeof header24);
    EXPECT_EQ(header24.biWidth, static_cast<LONG>(kWidth));
    EXPECT_EQ(std::memcmp(bytes + sizeof header24, Pattern().data(), kImageBytes), 0)
        << "the simulated still";
    GlobalUnlock(dib);
    GlobalFree(dib);
    ASSERT_EQ(EndTransfer(), TWRC_SUCCESS);

    // The camera pulled out: the warning, then the panels without a camera.
    std::wstring shown;
    std::thread reader([&] { shown = DismissMessageBox(GetCurrentProcessId(), dialog); });
    PostMessageW(dialog, 0x8064, 0x81, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowEnabled(live); }));
    reader.join();
    EXPECT_EQ(shown, L"The camera was pulled out.");

    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(StoredFlag(L"IDD_EXPOSURESHOW"), 1u);
    EXPECT_EQ(StoredFlag(L"IDD_CAMERASHOW"), std::nullopt);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vandrel\\twain");
}

}  // namespace
