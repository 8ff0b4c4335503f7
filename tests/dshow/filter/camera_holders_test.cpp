// The shared open cameras of the filters: one open and one close for the
// filters of one camera, the open string, and a refused open.
#include "dshow/filter/camera_holders.h"

#include <gtest/gtest.h>

#include <memory>

#include "fakes/fake_camera.h"
#include "win/utf16.h"

namespace vandrel::dshow {
namespace {

using test::FakeCamera;

// Hands out fake cameras and logs each open and close, so the tests can count what the holders do.
// It keeps ownership of the cameras it makes: the raw pointer from Open stays valid after Close,
// and a test can still read a closed camera's counter.
class RecordingOpener : public CameraOpener {
  public:
    ICam* Open(const win::WideString& openString) override {
        // Logged before the refusal is looked at, so the size of openStrings counts attempts, not
        // successes.
        openStrings.push_back(openString);
        if (refuse) return nullptr;
        cameras.push_back(std::make_unique<FakeCamera>());
        // Set before the camera is handed over, because Share reads the options while it is still
        // opening.
        cameras.back()->options = nextOptions;
        return cameras.back().get();
    }
    // Counts and forwards but does not destroy the camera, which line up as two counters: one for
    // the opener, one for each camera.
    void Close(ICam& camera) override {
        ++closes;
        camera.Close();
    }

    bool refuse = false;
    std::vector<std::pair<uint32_t, int32_t>> nextOptions;
    std::vector<win::WideString> openStrings;
    std::vector<std::unique_ptr<FakeCamera>> cameras;
    int closes = 0;
};

const win::WideString kId = win::WidenUtf8("zx-1-1-1351-4097");

TEST(CameraHolders, FiltersOfOneCameraShareOneOpenAndTheLastClosesIt) {
    RecordingOpener opener;
    CameraHolders holders(opener);
    HRESULT first = S_OK, second = S_OK;
    auto a = holders.Share(kId, true, &first);
    auto b = holders.Share(kId, true, &second);
    EXPECT_EQ(first, S_OK);
    EXPECT_EQ(second, S_OK);
    EXPECT_EQ(a, b);
    ASSERT_EQ(opener.openStrings.size(), 1u);
    a->previewSizeFixed = 1;  // the flags are the holder's, seen by both
    EXPECT_EQ(b->previewSizeFixed, 1);

    // Release clears the caller's handle, and the camera is closed only when the last sharer gives
    // its handle back.
    holders.Release(kId, a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(opener.closes, 0);
    holders.Release(kId, b);
    EXPECT_EQ(opener.closes, 1);
    EXPECT_EQ(opener.cameras[0]->closes, 1);

    // The emptied entry is filled again by the next filter, with a new open.
    HRESULT third = S_OK;
    auto c = holders.Share(kId, true, &third);
    EXPECT_EQ(opener.openStrings.size(), 2u);
    // The flag was set to 1 on the earlier holder; 0 here shows that a reopened entry starts with
    // fresh flags.
    EXPECT_EQ(c->previewSizeFixed, 0);
    holders.Release(kId, c);
    EXPECT_EQ(opener.closes, 2);
}

TEST(CameraHolders, DifferentIdsOpenTheirOwnCameras) {
    RecordingOpener opener;
    CameraHolders holders(opener);
    HRESULT hr = S_OK;
    auto a = holders.Share(kId, true, &hr);
    auto b = holders.Share(win::WidenUtf8("zx-1-1-1351-4098"), true, &hr);
    EXPECT_NE(a, b);
    EXPECT_EQ(opener.openStrings.size(), 2u);
    holders.Release(kId, a);
    EXPECT_EQ(opener.closes, 1);
    holders.Release(win::WidenUtf8("zx-1-1-1351-4098"), b);
    EXPECT_EQ(opener.closes, 2);
}

TEST(CameraHolders, RefusedOpensGiveTheirCodeAndAreTriedAgain) {
    RecordingOpener opener;
    CameraHolders holders(opener);
    opener.refuse = true;
    HRESULT hr = S_OK;
    // A refused open still yields a holder, only with a null camera, so callers must test camera
    // and not the holder itself.
    auto none = holders.Share(kId, true, &hr);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x800701B1u));
    EXPECT_EQ(none->camera, nullptr);
    holders.Release(kId, none);

    // The device's open result, read through option 0x3B, is negative.
    opener.refuse = false;
    opener.nextOptions = {{0x3B, static_cast<int32_t>(0x80070005u)}};
    // Reset before each new Share, because a failure already in hr would be kept.
    hr = S_OK;
    auto refused = holders.Share(kId, true, &hr);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80070005u));
    EXPECT_EQ(refused->camera, nullptr);
    // Share itself closed the camera whose open result was bad, before any Release; the count
    // stays at 1 after the Release below.
    EXPECT_EQ(opener.closes, 1);
    holders.Release(kId, refused);
    EXPECT_EQ(opener.closes, 1);  // nothing left to close

    // A good open result, and a camera without the option, are open.
    for (auto options : {std::vector<std::pair<uint32_t, int32_t>>{{0x3B, 0}},
                         std::vector<std::pair<uint32_t, int32_t>>{}}) {
        opener.nextOptions = options;
        hr = S_OK;
        auto open = holders.Share(kId, true, &hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_NE(open->camera, nullptr);
        holders.Release(kId, open);
    }
    // One refused open, one with a negative result and two good ones: no failure is remembered,
    // each Share tried anew.
    EXPECT_EQ(opener.openStrings.size(), 4u);
}

TEST(CameraHolders, AnEarlierFailureStaysTheResult) {
    RecordingOpener opener;
    CameraHolders holders(opener);
    opener.refuse = true;
    // The code passed in is already a failure, and the refused open must not replace it with its
    // own.
    HRESULT hr = E_OUTOFMEMORY;
    auto holder = holders.Share(kId, true, &hr);
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    holders.Release(kId, holder);
}

TEST(OpenString, MarksRgbGainModeAndAsksForTheRegistryStore) {
    EXPECT_EQ(OpenString(true, kId), win::WidenUtf8("zx-1-1-1351-4097;registry="));
    EXPECT_EQ(OpenString(false, kId), win::WidenUtf8("@zx-1-1-1351-4097;registry="));
    // With the mark and the suffix this id would need 1 + 400 + 10 = 411 characters; the result is
    // held to kOpenStringChars.
    const win::WideString longId(400, win::WCHAR('x'));
    EXPECT_EQ(OpenString(false, longId).size(), kOpenStringChars);
}

}  // namespace
}  // namespace vandrel::dshow
