// The camera device on a fake camera and a fake dialog: opening a chosen
// camera, the open error, resolutions, camera events, and the two roads of
// the image copy (the held preview frame, or a snapped still awaited with a
// time-out).
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <stdexcept>

#include "sim/win/fake_journal.h"
#include "sim/win/fake_registry.h"
#include "twain/device/camera_device.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

// Shared between the test body and the fakes, which hold only a reference to it. A test can
// therefore change a setting after the camera is open and the fake's next call sees it, and the
// log and counters can still be read once the camera object is destroyed.
struct CameraState {
    std::vector<std::string> calls;
    // OpenStatus writes the status in either case and returns openStatusAnswers separately, so a
    // test can pair a failure code with a camera that gives no answer.
    int32_t openStatus = 0;
    bool openStatusAnswers = true;
    uint64_t flags = 0;
    bool startWorks = true;
    // stillCount is independent of StillResolutions, which lists one size even while the count is
    // 0. That lets a test check that the device goes by the count.
    uint32_t previewIndex = 0, stillIndex = 0, stillCount = 0;
    bool snapWorks = true;
    ImageSize preview{4, 3}, still{6, 5};
    // The fixture fills these for the default sizes only. A test that changes preview or still and
    // then copies an image has to refill the matching buffer, because the buffer records take
    // their width and height from the sizes above.
    std::vector<uint8_t> previewPixels, stillPixels;
    int videoTaken = 0, videoReturned = 0, stillsTaken = 0, stillsFreed = 0;
    bool closed = false;
    bool autoExposure = true, hflip = false, vflip = false;
    CameraRect aeRect{10, 20, 30, 40}, awbRect{0, 0, 100, 50};
};

// Rows of 24-bit pixels are padded to a multiple of four bytes: width 4 gives (96 + 31) / 32 = 3
// words, so 12 bytes, and 36 for three rows. Width 6 gives 20 bytes, and 100 for five rows.
// Consecutive byte values make a moved row or swapped channel visible; they wrap after 255.
std::vector<uint8_t> Pixels(ImageSize size, uint8_t first) {
    std::vector<uint8_t> pixels(((size.width * 24 + 31) / 32) * 4 * size.height);
    std::iota(pixels.begin(), pixels.end(), first);
    return pixels;
}

// Keeps no state of its own. Start, Stop, SetOption, SetPreviewIndex and Snap go into the call
// log, so their order can be checked; the still index and the rectangles are only stored, and
// tests read them from CameraState.
class FakeCamera final : public DeviceCamera {
  public:
    explicit FakeCamera(CameraState& s) : s_(s) {}
    // The flag is how a test sees that the device really released the object, for example after a
    // failed open status.
    ~FakeCamera() override { s_.closed = true; }
    bool OpenStatus(int32_t* status) override {
        *status = s_.openStatus;
        return s_.openStatusAnswers;
    }
    uint64_t ModelFlags() override { return s_.flags; }
    bool ModelLimit() override { return true; }
    bool HasOption(uint32_t) override { return false; }
    std::vector<int32_t> DevicePixelFormats() override { return {}; }
    bool SetOption(uint32_t option, int32_t value) override {
        s_.calls.push_back("SetOption(" + std::to_string(option) + ", " + std::to_string(value) +
                           ")");
        return true;
    }
    // Logs only whether a window was given, so the expected text does not depend on the handle's
    // value.
    bool Start(void* window) override {
        s_.calls.push_back(window ? "Start(dialog)" : "Start(null)");
        return s_.startWorks;
    }
    void Stop() override { s_.calls.push_back("Stop"); }
    // The first entry follows the preview size set by the test; the second is fixed, so the list
    // has two entries to choose from.
    std::vector<std::pair<uint32_t, uint32_t>> PreviewResolutions() override {
        return {{s_.preview.width, s_.preview.height}, {2, 2}};
    }
    std::vector<std::pair<uint32_t, uint32_t>> StillResolutions() override {
        return {{s_.still.width, s_.still.height}};
    }
    // The comma operator does the assignment first and then yields true as the return value.
    bool PreviewIndex(uint32_t* index) override { return *index = s_.previewIndex, true; }
    // Accepts an index without a range check, and the sizes reported elsewhere do not follow it. A
    // resolution change is visible through the index and the call log alone.
    bool SetPreviewIndex(uint32_t index) override {
        s_.calls.push_back("SetPreviewIndex(" + std::to_string(index) + ")");
        s_.previewIndex = index;
        return true;
    }
    bool PreviewSize(uint32_t* w, uint32_t* h) override {
        return *w = s_.preview.width, *h = s_.preview.height, true;
    }
    uint32_t StillResolutionCount() override { return s_.stillCount; }
    bool StillIndex(uint32_t* index) override { return *index = s_.stillIndex, true; }
    void SetStillIndex(uint32_t index) override { s_.stillIndex = index; }
    bool StillSize(uint32_t* w, uint32_t* h) override {
        return *w = s_.still.width, *h = s_.still.height, true;
    }
    bool Snap(uint32_t index) override {
        s_.calls.push_back("Snap(" + std::to_string(index) + ")");
        return s_.snapWorks;
    }
    bool AutoExposure() override { return s_.autoExposure; }
    bool HorizontalFlip() override { return s_.hflip; }
    bool VerticalFlip() override { return s_.vflip; }
    bool GetRect(CameraRectKind kind, CameraRect* rect) override {
        *rect = kind == CameraRectKind::kExposure ? s_.aeRect : s_.awbRect;
        return true;
    }
    // The conditional yields the member itself, not a copy, so the assignment lands in the chosen
    // rectangle. Coordinates are stored as the device passes them, which lets a test check the
    // mirroring.
    void PutRect(CameraRectKind kind, const CameraRect& rect) override {
        (kind == CameraRectKind::kExposure ? s_.aeRect : s_.awbRect) = rect;
    }
    void TakeVideoBuffer(BufferRecord* r) override {
        *r = {};
        // With no pixels the record stays cleared, so null data means that no frame was there and
        // nothing is counted as taken.
        if (s_.previewPixels.empty()) return;
        ++s_.videoTaken;
        // The record borrows the vector's memory. The vector must not be resized or refilled while
        // the device holds the frame.
        r->data = s_.previewPixels.data();
        r->info.width = s_.preview.width;
        r->info.height = s_.preview.height;
    }
    void ReturnVideoBuffer(BufferRecord* r) override {
        // Tested before the record is cleared, and only records with data count, so handing back
        // an empty record does not disturb the balance.
        if (r->data) ++s_.videoReturned;
        *r = {};
    }
    void TakeStillBuffer(BufferRecord* r) override {
        *r = {};
        // Counts each call, so a test can prove that no still was fetched after a time-out or a
        // closed camera.
        ++s_.stillsTaken;
        r->data = s_.stillPixels.data();
        r->info.width = s_.still.width;
        r->info.height = s_.still.height;
    }
    void FreeStillBuffer(BufferRecord* r) override {
        ++s_.stillsFreed;
        *r = {};
    }

  private:
    CameraState& s_;
};

// Hands out a new FakeCamera per open, all on the same CameraState, so logs and counters run on
// across cameras until a test clears them.
class FakeOpener final : public CameraOpener {
  public:
    explicit FakeOpener(CameraState& s) : s_(s) {}
    std::unique_ptr<DeviceCamera> Open(const win::WideString& text) override {
        // Recorded before the failure check, so the text of a refused open is kept as well.
        texts.push_back(text);
        if (!opens) return nullptr;
        // Reset here so that a later true can only come from a camera destroyed after this open.
        s_.closed = false;
        return std::make_unique<FakeCamera>(s_);
    }
    std::vector<win::WideString> texts;
    bool opens = true;

  private:
    CameraState& s_;
};

// Stands in for the dialog around the device. Layout and paint calls go to log, camera panel codes
// to codes and message boxes to messages, so a test can check each sequence by itself; the order
// between the three is not recorded.
class FakeHost final : public DeviceHost {
  public:
    // Builds one entry per catalogue panel with only the key set, so the device finds the panels
    // it looks up by key and a test expands those it needs.
    FakeHost() {
        for (const PanelDescription& d : kPanelCatalogue) {
            PanelEntry entry;
            entry.key = d.key;
            entries.push_back(std::move(entry));
        }
    }
    std::vector<PanelEntry>& PanelEntries() override { return entries; }
    void TakeVisibilitySnapshot() override { log.push_back("snapshot"); }
    void UpdateIfVisibilityChanged() override { log.push_back("relayout"); }
    void HidePanel(PanelEntry&) override { ++hidden; }
    void PostToPanel(const PanelEntry& entry, int code) override {
        // Codes for other panels are dropped here, so the exact lists in the tests cover the
        // camera panel alone.
        if (entry.key == kKeyCamera) codes.push_back(code);
    }
    bool HasDialog() const override { return dialog; }
    WindowHandle Dialog() const override {
        // The handle follows the dialog flag, so HasDialog and Dialog agree when a test takes the
        // dialog away.
        return dialog ? reinterpret_cast<WindowHandle>(0x1234) : nullptr;
    }
    void ShowMessage(const win::WideString& text, bool error) override {
        messages.push_back({text, error});
    }
    // Gives the same text for whatever status code is asked; the test sets it before each open.
    win::WideString SystemMessageText(uint32_t) override { return systemText; }
    ClientArea PreviewArea() override { return area; }
    int ScreenHeight() override { return 1080; }
    void UpdatePreviewScrollBars() override { log.push_back("ScrollBars"); }
    void RedrawPreview() override { log.push_back("Redraw"); }
    void PaintPreviewNow() override { log.push_back("Paint"); }
    void EndPreview() override { log.push_back("EndPreview"); }
    bool FullScreen() const override { return fullScreen; }
    ClientArea EnterFullScreen() override {
        fullScreen = true;
        // The full-screen zoom expected in the tests is worked out from this area.
        return {1920, 1080};
    }
    void LeaveFullScreen() override { fullScreen = false; }
    // Returns at once instead of waiting. The time-out is recorded, then duringWait plays whatever
    // happens meanwhile, and only then is cameraGone asked. With the order reversed, a camera
    // closed by the callback would go unnoticed. A lost camera takes precedence over stillComes.
    StillWait WaitForStill(std::chrono::milliseconds timeout,
                           const std::function<bool()>& cameraGone) override {
        waitedFor = timeout;
        if (duringWait) duringWait();
        if (cameraGone()) return StillWait::kCameraGone;
        return stillComes;
    }
    intptr_t OnDialogWindowMessage(const WindowMessage& m) override {
        windowMessages.push_back(m.message);
        // A distinctive result, so a test can tell that the host's answer is passed back to the
        // caller.
        return 7;
    }

    std::vector<PanelEntry> entries;
    std::vector<std::string> log;
    std::vector<int> codes;  // what the camera panel got
    std::vector<std::pair<win::WideString, bool>> messages;
    win::WideString systemText;
    int hidden = 0;
    bool dialog = true;
    StillWait stillComes = StillWait::kArrived;
    // Stays set until replaced, so a callback that captures locals must not outlive them in a
    // later wait.
    std::function<void()> duringWait;
    std::chrono::milliseconds waitedFor{0};
    std::vector<uint32_t> windowMessages;
    ClientArea area{800, 600};
    bool fullScreen = false;
};

// The fakes are fixture members while the device is a local of each test, so the device is
// destroyed first and can still reach them while it closes.
class DeviceOnFakeCamera : public ::testing::Test {
  protected:
    DeviceOnFakeCamera() {
        // Preview bytes run from 0 to 35 and still bytes from 100 to 199. The ranges do not
        // overlap, so a copied byte shows which buffer it came from.
        camera.previewPixels = Pixels(camera.preview, 0);
        camera.stillPixels = Pixels(camera.still, 100);
    }
    std::unique_ptr<CDevice> MakeDevice() {
        // The touches are passed as a function and not as a value, so a test may change them after
        // the device is made.
        DeviceServices services{opener, registry, [this] { return touches; }, nullptr};
        return std::make_unique<CDevice>(services, host);
    }
    // Tells a value stored as false from one never stored: the latter gives nullopt, which equals
    // neither true nor false. Only the first byte is read, which is enough for flags of 0 or 1.
    std::optional<bool> Stored(const win::WCHAR* name) {
        const auto v = registry.Get(win::RegRoot::kCurrentUser, kKey, name);
        return v ? std::optional<bool>(v->data.at(0) != 0) : std::nullopt;
    }
    // A request for `size`, with `spare` bytes more room than it needs.
    ImageRequest Request(ImageSize size, std::vector<uint8_t>& out, int spare = 0) {
        // The fill value 0xEE lies outside both pixel ranges, so bytes the copy leaves alone can
        // be recognised. The spare bytes count towards the capacity: the preview with 5 spare
        // gives 36 + 5 = 41.
        out.assign(((size.width * 24 + 31) / 32) * 4 * size.height + spare, 0xEE);
        ImageRequest request;
        request.rows = size.height;
        request.columns = size.width;
        // Points into the caller's vector, which must outlive the request and keep its size until
        // the copy is done.
        request.destination = out.data();
        request.capacity = static_cast<uint32_t>(out.size());
        return request;
    }

    const win::WideString kKey = VWTEXT("Software\\Vandrel\\twain");
    // Members are built in this order: the journal has to precede the registry that uses it, and
    // the camera state the opener that refers to it.
    winsim::FakeJournal journal;
    winsim::FakeRegistry registry{journal};
    CameraState camera;
    FakeOpener opener{camera};
    FakeHost host;
    CopyTouches touches;
};

TEST_F(DeviceOnFakeCamera, OpensTheChosenCameraAndSetsThePanels) {
    auto device = MakeDevice();
    // The shift needs a 64-bit operand; bit 33 is out of reach for a 32-bit one.
    camera.flags = uint64_t{1} << 33;
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam-1")));
    EXPECT_EQ(opener.texts.back(), VWTEXT("cam-1;registry="));
    // The no-camera code comes first even though nothing was open before; the zoom follows once
    // the camera is announced.
    EXPECT_EQ(host.codes, (std::vector<int>{kCodeNoCamera, kCodeCameraOpened, kCodeZoomChanged}));
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"Start(dialog)", "SetOption(17, 45)"}))
        << "a small preview on 1080 lines: 50 x 97200 / 108000";
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"snapshot", "relayout", "ScrollBars", "Redraw", "Redraw"}))
        << "the fit zoom's bars and repaint, then the rectangles' repaint";
    EXPECT_EQ(device->CurrentZoom(), (Zoom{100, 100})) << "fit, at most 100 %";
    EXPECT_TRUE(device->HasCamera());
    EXPECT_EQ(device->formatKind(), kBitDepthPanel);
    // One flag is true and the other two are stored as false, not merely left out, so a choice
    // saved for an earlier camera cannot linger.
    EXPECT_EQ(Stored(kKeyBitDepth), true);
    EXPECT_EQ(Stored(kKeyFormat), false);
    EXPECT_EQ(Stored(kKeyFormat3), false);
    EXPECT_GT(host.hidden, 0);

    // With this value stored, the next open puts an @ before the camera's id and the device
    // reports RGB white balance.
    registry.PutDword(win::RegRoot::kCurrentUser, kKey, VWTEXT("AwbRGB"), 1);
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam-2")));
    EXPECT_EQ(opener.texts.back(), VWTEXT("@cam-2;registry="));
    EXPECT_TRUE(device->rgbWhiteBalance());
}

TEST_F(DeviceOnFakeCamera, FailedOpensLeaveNoCamera) {
    auto device = MakeDevice();
    opener.opens = false;
    EXPECT_FALSE(device->OpenChosenCamera(VWTEXT("gone")));
    EXPECT_TRUE(host.messages.empty()) << "no camera object: no message";
    opener.opens = true;

    // The rows cover the three sources of the text: a fixed sentence for one particular status,
    // the system's text where there is one, and otherwise the status printed in hexadecimal.
    struct Row {
        int32_t status;
        const char16_t* systemText;
        const char16_t* shown;
    } rows[] = {
        {static_cast<int32_t>(0x800700AA), u"", u"The camera is used by other application."},
        {static_cast<int32_t>(0x80070005), u"Access is denied.", u"Access is denied."},
        {static_cast<int32_t>(0x80041234), u"", u"Error. 0x80041234"},
    };
    for (const Row& row : rows) {
        camera.openStatus = row.status;
        host.systemText = reinterpret_cast<const win::WCHAR*>(row.systemText);
        // The host lives through the whole loop, so without this the count of one message would
        // fail from the second row on.
        host.messages.clear();
        EXPECT_FALSE(device->OpenChosenCamera(VWTEXT("busy")));
        EXPECT_FALSE(device->HasCamera());
        EXPECT_TRUE(camera.closed);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].first, reinterpret_cast<const win::WCHAR*>(row.shown));
        EXPECT_TRUE(host.messages[0].second) << "an error box";
    }
    camera.openStatus = -1;
    // A status of -1 would be a failure if it were believed; as the camera does not answer, it
    // must be ignored.
    camera.openStatusAnswers = false;
    EXPECT_TRUE(device->OpenChosenCamera(VWTEXT("old"))) << "no open status: opened";
}

TEST_F(DeviceOnFakeCamera, ResolutionChangesRestartOnlyForANewPreviewSize) {
    auto device = MakeDevice();
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    // Drops what the opening logged, so the lists below hold the resolution change alone.
    camera.calls.clear();
    host.log.clear();
    EXPECT_FALSE(device->SelectResolution(0, false)) << "already the preview size";
    EXPECT_TRUE(camera.calls.empty());
    // The return value goes with the restart: true here, where the preview is stopped, given the
    // new index and started again, and false for the size already in use and for a still size.
    EXPECT_TRUE(device->SelectResolution(2, false));
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"Stop", "SetPreviewIndex(2)", "Start(dialog)",
                                                      "SetOption(17, 45)"}));
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"ScrollBars", "Redraw", "Redraw", "ScrollBars", "Redraw"}))
        << "the fit zoom and the rectangles, then the new size's bars and a repaint";
    EXPECT_TRUE(device->waitingForImage());
    EXPECT_FALSE(device->SelectResolution(3, true));
    EXPECT_EQ(camera.stillIndex, 3u);
}

TEST_F(DeviceOnFakeCamera, EventsReachThePanelsAndALostCameraCloses) {
    auto device = MakeDevice();
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    host.codes.clear();
    // Camera events reach the device as a dialog message that carries the event code in its third
    // field.
    const auto event = [&](uint32_t code) {
        device->OnDialogMessage({nullptr, kMsgCameraEvent, code, 0});
    };
    // Opening leaves the device waiting for an image. The first of these events ends the wait and
    // posts the code; the second finds no wait and posts nothing.
    event(4);
    event(4);
    EXPECT_EQ(host.codes, std::vector<int>{kCodeLiveAgain}) << "once, after the wait";
    event(1);
    EXPECT_EQ(host.codes.back(), kCodeExposureEvent);
    device->OnDialogMessage({nullptr, 0x8005, 0, 0});
    EXPECT_EQ(host.codes.back(), kCodeDevicesChanged);
    // A message the device does not handle itself goes to the host, and the host's result comes
    // back.
    EXPECT_EQ(device->OnDialogMessage({nullptr, kWmInitDialog, 0, 0}), 7) << "to the windows";
    EXPECT_EQ(host.windowMessages, std::vector<uint32_t>{kWmInitDialog});

    struct Row {
        uint32_t event;
        const char16_t* text;
    } rows[] = {{0x81, u"The camera was pulled out."},
                {0x82, u"Failed to preview."},
                {0x85, u"Failed to preview."}};
    for (const Row& row : rows) {
        // Reopened for each row because the previous event closed the camera. The codes are
        // cleared afterwards, since opening posts its own.
        ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
        host.codes.clear();
        host.messages.clear();
        event(row.event);
        EXPECT_FALSE(device->HasCamera()) << row.event;
        EXPECT_EQ(host.codes, (std::vector<int>{kCodeCameraFailed, kCodeNoCamera})) << row.event;
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].first, reinterpret_cast<const win::WCHAR*>(row.text));
        EXPECT_FALSE(host.messages[0].second) << "a warning";
    }
}

TEST_F(DeviceOnFakeCamera, ResolutionListsForTheCameraPanel) {
    auto device = MakeDevice();
    EXPECT_TRUE(device->Resolutions().preview.empty()) << "no camera";
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    CameraResolutions lists = device->Resolutions();
    EXPECT_EQ(lists.preview, (std::vector<std::string>{"4 * 3", "2 * 2"}));
    EXPECT_TRUE(lists.still.empty()) << "no still resolutions";
    // Only the count changes here. The fake offered its 6 x 5 still all along, so the list above
    // was empty because of the count.
    camera.stillCount = 1;
    camera.previewIndex = 1;
    lists = device->Resolutions();
    EXPECT_EQ(lists.still, std::vector<std::string>{"6 * 5"});
    EXPECT_EQ(lists.previewIndex, 1u);
}

TEST_F(DeviceOnFakeCamera, ZoomFitsThePreviewAndStaysInItsLimits) {
    auto device = MakeDevice();
    device->SetZoom(50, 100);
    EXPECT_EQ(device->CurrentZoom(), (Zoom{100, 100})) << "no camera: nothing";
    // Set before opening, because the fit is worked out then: 800 / 1600 and 600 / 1200 both give
    // 50 %.
    camera.preview = {1600, 1200};
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    EXPECT_EQ(device->CurrentZoom(), (Zoom{50, 100})) << "fits 800 x 600";
    EXPECT_EQ(device->FitZoomPercent(), 50);
    // A zoom is a fraction, so 1 / 100 asks for 1 % and is raised to the lower limit of 1 / 10.
    device->SetZoom(1, 100);
    EXPECT_EQ(device->CurrentZoom(), (Zoom{1, 10}));
    host.codes.clear();
    // A zero numerator is not raised to the limit like the small zoom above; the call changes
    // nothing and posts no code.
    device->SetZoom(0, 1000);
    EXPECT_EQ(device->CurrentZoom(), (Zoom{1, 10})) << "refused; the zoom stays";
    EXPECT_TRUE(host.codes.empty());
    // Leaves the zoom away from 100 %, so the reset at close can be seen.
    device->SetZoom(500, 1000);
    EXPECT_EQ(host.codes, std::vector<int>{kCodeZoomChanged});
    host.area = {0, 0};
    device->CloseCamera();
    EXPECT_EQ(device->CurrentZoom(), (Zoom{100, 100})) << "back to 100 % at close";
}

TEST_F(DeviceOnFakeCamera, RectanglesFollowThePanelsAndTheFlips) {
    auto device = MakeDevice();
    camera.preview = {1000, 800};
    camera.hflip = true;
    // In the camera's mirrored coordinates. On a width of 1000 the displayed left edge is 1000 -
    // 1000 = 0 and the right edge 1000 - 900 = 100.
    camera.awbRect = {900, 0, 1000, 50};
    // Returns a reference so that a test can change the host's own entry. An unknown key throws,
    // which fails the test instead of passing silently.
    const auto find = [&](const win::WCHAR* key) -> PanelEntry& {
        for (PanelEntry& e : host.entries)
            if (e.key == key) return e;
        throw std::logic_error("no entry");
    };
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    EXPECT_EQ(device->Rect(CameraRectKind::kWhiteBalance), (ImageRect{0, 0, 100, 50}))
        << "shown as displayed: mirrored back";
    EXPECT_FALSE(device->exposureRectShown()) << "the exposure panel is collapsed";

    // Expanding the exposure panel shows its rectangle while auto exposure is on.
    find(kKeyExposure).expanded = true;
    // The message names the panel by its key, passed as a pointer, and says nothing of its new
    // state; expanded therefore has to be set first.
    device->OnDialogMessage(
        {nullptr, kMsgPanelToggled, reinterpret_cast<uintptr_t>(kKeyExposure), 0});
    EXPECT_TRUE(device->exposureRectShown());
    camera.autoExposure = false;
    // The fake does not announce a changed setting, so the device has to be asked to look at auto
    // exposure again.
    device->UpdateExposureRect();
    EXPECT_FALSE(device->exposureRectShown());
    // The white-balance rectangle goes with the panel of the current mode.
    find(kKeyTempTint).expanded = true;
    device->OnDialogMessage({nullptr, kMsgPanelToggled, reinterpret_cast<uintptr_t>(kKeyWbRgb), 0});
    EXPECT_FALSE(device->whiteBalanceRectShown()) << "not the mode's panel";
    device->OnDialogMessage(
        {nullptr, kMsgPanelToggled, reinterpret_cast<uintptr_t>(kKeyTempTint), 0});
    EXPECT_TRUE(device->whiteBalanceRectShown());

    // A drag reaches the camera mirrored; a handle past its opposite turns.
    EXPECT_EQ(device->DragRect(CameraRectKind::kWhiteBalance, 0, 0, 0), 0) << "no move";
    // The corner at (0, 0) is dragged to (150, 80), past the opposite corner at (100, 50). The
    // edges change places, giving 100 to 150 across and 50 to 80 down, and the returned handle 5
    // is the corner now being dragged.
    EXPECT_EQ(device->DragRect(CameraRectKind::kWhiteBalance, 1, 150, 80), 5);
    EXPECT_EQ(device->Rect(CameraRectKind::kWhiteBalance), (ImageRect{100, 50, 150, 80}));
    // Mirrored for the camera: 1000 - 150 = 850 and 1000 - 100 = 900. The top stays 50, as there
    // is no vertical flip.
    EXPECT_EQ(camera.awbRect.left, 850);
    EXPECT_EQ(camera.awbRect.right, 900);
    EXPECT_EQ(camera.awbRect.top, 50);
}

TEST_F(DeviceOnFakeCamera, FullScreenHasItsOwnZoomAndEscapeLeavesIt) {
    auto device = MakeDevice();
    device->ToggleFullScreen();
    EXPECT_FALSE(host.fullScreen) << "no camera: stays";
    camera.preview = {4000, 1000};
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    const Zoom windowZoom = device->CurrentZoom();
    device->ToggleFullScreen();
    EXPECT_TRUE(host.fullScreen);
    // Across, 1920 / 4000 is 48 %; down, 1080 / 1000 would be 108 %. The smaller one is taken, and
    // the fraction is kept unreduced.
    EXPECT_EQ(device->CurrentZoom(), (Zoom{1920, 4000})) << "filled by the tighter axis";
    host.codes.clear();
    EXPECT_TRUE(device->ExitFullScreen());
    EXPECT_FALSE(host.fullScreen);
    EXPECT_EQ(device->CurrentZoom(), windowZoom);
    EXPECT_EQ(host.codes, std::vector<int>{kCodeZoomChanged});
    EXPECT_FALSE(device->ExitFullScreen()) << "not in full screen";
    // Enters full screen again so that the end of the user interface has something to leave.
    device->ToggleFullScreen();
    device->EndUserInterface(false);
    EXPECT_FALSE(host.fullScreen) << "the user interface's end leaves it";
}

TEST_F(DeviceOnFakeCamera, ImageSizeIsTheStillSizeWhenThereAreStills) {
    auto device = MakeDevice();
    EXPECT_EQ(device->GetImageSize().width, 0u);
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    EXPECT_EQ(device->GetImageSize().width, 4u);
    // Changed while the camera is open: the size is looked up again at each call, not remembered
    // from the opening.
    camera.stillCount = 2;
    EXPECT_EQ(device->GetImageSize().width, 6u);
}

TEST_F(DeviceOnFakeCamera, HeldFrameCopiesWithoutSnapping) {
    auto device = MakeDevice();
    std::vector<uint8_t> out;
    EXPECT_FALSE(device->CopyImage(Request(camera.preview, out))) << "no camera";
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    // Opening alone holds no frame; TakeNewestFrame has to come first on this road.
    EXPECT_FALSE(device->CopyImage(Request(camera.preview, out))) << "no frame painted yet";
    ASSERT_TRUE(device->TakeNewestFrame());
    ASSERT_TRUE(device->CopyImage(Request(camera.preview, out, 5)));
    EXPECT_EQ(std::memcmp(out.data(), camera.previewPixels.data(), camera.previewPixels.size()), 0);
    EXPECT_EQ(out.back(), 0xEE) << "only stride x height written";

    // Still index equal to the preview index: the held frame too.
    camera.stillCount = 2;
    // Both indices are 0 here, so a snap would be logged as Snap(0), the text counted below.
    camera.stillIndex = camera.previewIndex;
    ASSERT_TRUE(device->CopyImage(Request(camera.preview, out)));
    EXPECT_EQ(std::count(camera.calls.begin(), camera.calls.end(), "Snap(0)"), 0);

    // A newer frame replaces the held one, which goes back.
    device->TakeNewestFrame();
    // Two frames have been taken and one returned; the second is still held until the close, which
    // brings the count to 2.
    EXPECT_EQ(camera.videoReturned, 1);
    device->CloseCamera();
    EXPECT_EQ(camera.videoReturned, 2) << "the held frame goes back at close";
    EXPECT_EQ(device->HeldFrame().data, nullptr);
}

TEST_F(DeviceOnFakeCamera, SnappedStillIsAwaitedAndCopied) {
    auto device = MakeDevice();
    ASSERT_TRUE(device->OpenChosenCamera(VWTEXT("cam")));
    camera.stillCount = 2;
    // Differs from the preview index 0, so the held frame will not do and a still has to be
    // snapped.
    camera.stillIndex = 1;
    host.codes.clear();
    touches = {true, true};  // odd height 5: the middle row stays, red and blue change
    std::vector<uint8_t> out;
    ASSERT_TRUE(device->CopyImage(Request(camera.still, out)));
    EXPECT_EQ(camera.calls.back(), "Snap(1)");
    EXPECT_EQ(host.codes, (std::vector<int>{kCodeStillStarts, kCodeStillEnded}));
    EXPECT_EQ(host.waitedFor, std::chrono::milliseconds(15000));
    EXPECT_EQ(camera.stillsFreed, 1);
    // Six pixels of three bytes are 18, padded to 20.
    const uint32_t stride = 20;
    // Row 4, byte 2 of the source is 100 + 82 = 182: the flip picks the last row, and the swap
    // brings its third byte to the front.
    EXPECT_EQ(out[0], camera.stillPixels[4 * stride + 2]) << "last row first, red and blue swapped";
    // Byte 1 is the green one, which the red and blue swap leaves alone, so this checks the row by
    // itself.
    EXPECT_EQ(out[2 * stride + 1], camera.stillPixels[2 * stride + 1]) << "the middle row stays";
    EXPECT_TRUE(device->waitingForImage());

    // Each row is a copy that must fail. The codes show how far it got: a refused snap posts
    // nothing, while a wait that began is closed with the end code unless the dialog has gone.
    struct Row {
        const char* what;
        StillWait wait;
        bool snapWorks, capacityShort, dialog;
        std::vector<int> codes;
    } rows[] = {
        {"timed out", StillWait::kTimedOut, true, false, true, {kCodeStillStarts, kCodeStillEnded}},
        {"quit", StillWait::kQuit, true, false, true, {kCodeStillStarts, kCodeStillEnded}},
        {"snap refused", StillWait::kArrived, false, false, true, {}},
        {"still too large",
         StillWait::kArrived,
         true,
         true,
         true,
         {kCodeStillStarts, kCodeStillEnded}},
        {"dialog gone meanwhile", StillWait::kArrived, true, true, false, {kCodeStillStarts}},
    };
    for (const Row& row : rows) {
        host.codes.clear();
        host.stillComes = row.wait;
        camera.snapWorks = row.snapWorks;
        host.dialog = true;
        // The dialog goes during the wait and not before, so the start code still has a receiver
        // and only the end code is missing.
        host.duringWait = [&] { host.dialog = row.dialog; };
        ImageRequest request = Request(camera.still, out);
        // One byte under the 100 needed, the smallest shortage that must be refused.
        if (row.capacityShort) request.capacity -= 1;
        EXPECT_FALSE(device->CopyImage(request)) << row.what;
        EXPECT_EQ(host.codes, row.codes) << row.what;
    }

    // The camera closed while the still was awaited.
    host.stillComes = StillWait::kArrived;
    camera.snapWorks = true;
    host.dialog = true;
    // Also replaces the loop's callback, which refers to a row that no longer exists.
    host.duringWait = [&] { device->CloseCamera(); };
    EXPECT_FALSE(device->CopyImage(Request(camera.still, out)));
    // One still from the successful copy and two from the rows where it arrived but did not fit.
    // The time-out, the quit, the refused snap and this close add none.
    EXPECT_EQ(camera.stillsTaken, 1 + 2) << "nothing taken from a closed camera";
}

}  // namespace
}  // namespace vandrel::twain
