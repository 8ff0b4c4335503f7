// The pins' negotiation with the camera: type positions before and after a
// stream-format request, connection sizes, format requests in each pin
// state, and buffer sizes.
#include "dshow/filter/pin_negotiation.h"

#include <gtest/gtest.h>

#include "fakes/fake_camera.h"

namespace vandrel::dshow {
namespace {

using test::FakeCamera;

// Puts a fake camera into a chosen state, calls one negotiation function with a bitmap built here,
// and compares the result and often the size changes the camera recorded. CameraHolder links the
// steps: SetStreamFormat marks a pin's size as fixed, and ChooseTypePosition and
// AcceptConnectionSize then hold the pin to the current entry. A negative height marks a top-down
// image, which some functions accept and others refuse. A null camera stands for a filter without
// a device, which offers 320 by 240 only.
BitmapFields Bitmap(int32_t width, int32_t height) {
    BitmapFields bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitCount = 24;
    bitmap.sizeImage = RgbImageBytes(static_cast<uint32_t>(width), height);
    return bitmap;
}

TEST(ResolutionAt, TheListWithTheCurrentEntryAtTheRegionsSize) {
    FakeCamera camera;
    // Makes the region smaller than the current entry, so that the two sizes can be told apart.
    camera.SetRoi(8, 8, {400, 300});
    Resolution r;
    ASSERT_EQ(ResolutionAt(&camera, 0, true, &r), S_OK);
    EXPECT_EQ(r.width, 400u);
    EXPECT_EQ(r.height, 300u);
    EXPECT_EQ(r.fps, 15u);
    // With the flag false even the current entry keeps its full size, 1280 wide instead of the
    // region's 400.
    ASSERT_EQ(ResolutionAt(&camera, 0, false, &r), S_OK);
    EXPECT_EQ(r.width, 1280u);
    ASSERT_EQ(ResolutionAt(&camera, 1, true, &r), S_OK);
    // Entry 1 is not the current one, so the region does not touch it.
    EXPECT_EQ(r.width, 640u);
    EXPECT_EQ(r.fps, 30u);
    // A rate of zero is replaced by 30.
    camera.frameRates = {0, 0, 0};
    ASSERT_EQ(ResolutionAt(&camera, 2, false, &r), S_OK);
    EXPECT_EQ(r.fps, 30u);
    // The list has three entries, so 3 is the first position past its end; a negative one is an
    // error and not an end.
    EXPECT_EQ(ResolutionAt(&camera, 3, false, &r), kNoMoreItems);
    EXPECT_EQ(ResolutionAt(&camera, -1, false, &r), E_INVALIDARG);
    camera.eSizeResult = E_FAIL;
    // The current entry has to be known before any position can be answered, so its failure passes
    // through even for entry 1.
    EXPECT_EQ(ResolutionAt(&camera, 1, true, &r), E_FAIL);

    ASSERT_EQ(ResolutionAt(nullptr, 0, true, &r), S_OK);
    EXPECT_EQ(r.width, 320u);
    EXPECT_EQ(r.height, 240u);
    EXPECT_EQ(r.fps, 30u);
    EXPECT_EQ(ResolutionAt(nullptr, 1, true, &r), kNoMoreItems);
}

TEST(TypePositions, EveryResolutionUntilAFormatRequestThenOnlyTheCurrent) {
    FakeCamera camera;
    camera.stills = 2;
    // Both current entries are 1, so below the answer 1 for position 0 cannot be mistaken for the
    // position itself.
    camera.eSize = 1;
    camera.eStillSize = 1;
    CameraHolder holder;
    holder.camera = &camera;
    TypeChoice choice;
    for (PinKind pin : {PinKind::kPreview, PinKind::kStill}) {
        ASSERT_EQ(ChooseTypePosition(pin, &camera, &holder, 2, &choice), S_OK);
        // The position passes through unchanged, for the still pin as well, though it has only two
        // sizes: the upper end is not checked in this call.
        EXPECT_EQ(choice.index, 2);
        EXPECT_EQ(choice.currentSizeForm, pin == PinKind::kPreview);
    }
    holder.previewSizeFixed = 1;
    holder.stillSizeFixed = 1;
    for (PinKind pin : {PinKind::kPreview, PinKind::kStill}) {
        // Once the size is fixed the list has a single position, 0, which stands for the current
        // entry 1.
        EXPECT_EQ(ChooseTypePosition(pin, &camera, &holder, 1, &choice), kNoMoreItems);
        ASSERT_EQ(ChooseTypePosition(pin, &camera, &holder, 0, &choice), S_OK);
        EXPECT_EQ(choice.index, 1);
    }
    camera.hasStillImage = false;
    // A camera without still images fails the still pin even at position 0.
    EXPECT_EQ(ChooseTypePosition(PinKind::kStill, &camera, &holder, 0, &choice), E_UNEXPECTED);
    EXPECT_EQ(ChooseTypePosition(PinKind::kPreview, &camera, &holder, -1, &choice), E_INVALIDARG);
    EXPECT_EQ(ChooseTypePosition(PinKind::kPreview, nullptr, nullptr, 0, &choice), S_OK);
    EXPECT_EQ(ChooseTypePosition(PinKind::kStill, nullptr, nullptr, 1, &choice), E_INVALIDARG);
}

TEST(CheckVideoSize, OnlyTheSizeTheCameraDeliversNow) {
    FakeCamera camera;
    camera.stills = 3;
    // Entry 2 is 320 by 240, the size the still checks below expect, whatever the preview's region
    // is.
    camera.eStillSize = 2;
    camera.SetRoi(0, 0, {400, 300});
    EXPECT_EQ(CheckVideoSize(PinKind::kPreview, &camera, Bitmap(400, 300)), S_OK);
    // Only the amount of the height counts here; AcceptConnectionSize refuses the same kind of
    // top-down image.
    EXPECT_EQ(CheckVideoSize(PinKind::kPreview, &camera, Bitmap(400, -300)), S_OK);
    // The full size of the current resolution is not what it delivers.
    EXPECT_EQ(CheckVideoSize(PinKind::kPreview, &camera, Bitmap(1280, 960)), E_INVALIDARG);
    EXPECT_EQ(CheckVideoSize(PinKind::kStill, &camera, Bitmap(320, 240)), S_OK);
    EXPECT_EQ(CheckVideoSize(PinKind::kStill, &camera, Bitmap(640, 480)), E_INVALIDARG);
    camera.roiResult = E_FAIL;
    // A failure to read the region is passed on and not turned into a mismatch.
    EXPECT_EQ(CheckVideoSize(PinKind::kPreview, &camera, Bitmap(400, 300)), E_FAIL);
    camera.hasStillImage = false;
    EXPECT_EQ(CheckVideoSize(PinKind::kStill, &camera, Bitmap(320, 240)), E_UNEXPECTED);
    EXPECT_EQ(CheckVideoSize(PinKind::kStill, nullptr, Bitmap(320, -240)), S_OK);
    EXPECT_EQ(CheckVideoSize(PinKind::kPreview, nullptr, Bitmap(640, 480)), E_INVALIDARG);
}

TEST(ConnectionSize, SwitchesTheCameraUnlessTheSizeIsFixed) {
    struct Case {
        const char* what;
        PinKind pin;
        BitmapFields bitmap;
        bool fixed;
        HRESULT expected;
        std::vector<std::string> calls;
    };
    // The preview pin compares with the region, so 400 by 300 needs no switch, 640 by 480 selects
    // entry 1, and 1280 by 960 is refused because the current entry no longer delivers it. The
    // still pin writes its entry even when it is already current. With two stills, entry 2 (320 by
    // 240) is out of its reach.
    const Case cases[] = {
        {"preview, current", PinKind::kPreview, Bitmap(400, 300), false, S_OK, {}},
        {"preview, other", PinKind::kPreview, Bitmap(640, 480), false, S_OK, {"put_eSize 1"}},
        {"preview, current at full size",
         PinKind::kPreview,
         Bitmap(1280, 960),
         false,
         E_INVALIDARG,
         {}},
        {"preview, top-down", PinKind::kPreview, Bitmap(640, -480), false, E_INVALIDARG, {}},
        {"preview, other but fixed", PinKind::kPreview, Bitmap(640, 480), true, E_INVALIDARG, {}},
        {"preview, current and fixed", PinKind::kPreview, Bitmap(400, 300), true, S_OK, {}},
        {"still, always set",
         PinKind::kStill,
         Bitmap(1280, 960),
         false,
         S_OK,
         {"put_eStillSize 0"}},
        {"still, other", PinKind::kStill, Bitmap(640, 480), false, S_OK, {"put_eStillSize 1"}},
        {"still, beyond the stills", PinKind::kStill, Bitmap(320, 240), false, E_INVALIDARG, {}},
        {"still, other but fixed", PinKind::kStill, Bitmap(640, 480), true, E_INVALIDARG, {}},
    };
    for (const Case& c : cases) {
        // A new camera and holder for each row, so no recorded call or size change carries over.
        FakeCamera camera;
        camera.stills = 2;
        camera.SetRoi(0, 0, {400, 300});
        CameraHolder holder;
        // Sets both pins' flags, though a row uses only its own pin's.
        holder.previewSizeFixed = holder.stillSizeFixed = c.fixed;
        EXPECT_EQ(AcceptConnectionSize(c.pin, &camera, holder, c.bitmap), c.expected) << c.what;
        EXPECT_EQ(camera.calls, c.calls) << c.what;
    }
    CameraHolder none;
    EXPECT_EQ(AcceptConnectionSize(PinKind::kPreview, nullptr, none, Bitmap(320, 240)), S_OK);
    EXPECT_EQ(AcceptConnectionSize(PinKind::kPreview, nullptr, none, Bitmap(320, -240)),
              E_INVALIDARG);
    FakeCamera empty;
    // A camera with an empty list does not fall back to the 320 by 240 that passes without a
    // camera.
    empty.resolutions.clear();
    EXPECT_EQ(AcceptConnectionSize(PinKind::kPreview, &empty, none, Bitmap(320, 240)),
              E_INVALIDARG);
}

TEST(StreamFormat, ChoosesTheResolutionAndFixesThePinsSize) {
    struct Case {
        const char* what;
        PinKind pin;
        BitmapFields bitmap;
        PinState state;
        HRESULT expected;
        std::vector<std::string> calls;
        bool fixed;
    };
    // The first value tells whether the pin is connected, the second whether it is stopped.
    const PinState unconnected{false, true}, stopped{true, true}, running{true, false};
    // A request for the current size makes no call but still fixes the pin. A connected pin may
    // only confirm its current size, and only while stopped. A refused request leaves both the
    // camera and the flag as they were.
    const Case cases[] = {
        {"not connected, other",
         PinKind::kPreview,
         Bitmap(640, 480),
         unconnected,
         S_OK,
         {"put_eSize 1"},
         true},
        {"not connected, current",
         PinKind::kPreview,
         Bitmap(1280, 960),
         unconnected,
         S_OK,
         {},
         true},
        {"connected, stopped, other",
         PinKind::kPreview,
         Bitmap(640, 480),
         stopped,
         kAlreadyConnected,
         {},
         false},
        {"connected, stopped, same", PinKind::kPreview, Bitmap(1280, 960), stopped, S_OK, {}, true},
        {"connected, running",
         PinKind::kPreview,
         Bitmap(1280, 960),
         running,
         kWrongState,
         {},
         false},
        {"top-down", PinKind::kPreview, Bitmap(1280, -960), unconnected, E_INVALIDARG, {}, false},
        {"unknown size", PinKind::kPreview, Bitmap(800, 600), unconnected, E_INVALIDARG, {}, false},
        {"still, other",
         PinKind::kStill,
         Bitmap(640, 480),
         unconnected,
         S_OK,
         {"put_eStillSize 1"},
         true},
        {"still, beyond the stills",
         PinKind::kStill,
         Bitmap(320, 240),
         unconnected,
         E_INVALIDARG,
         {},
         false},
    };
    for (const Case& c : cases) {
        FakeCamera camera;
        // Allows still entries 0 and 1, so the 320 by 240 row lies just past them.
        camera.stills = 2;
        CameraHolder holder;
        EXPECT_EQ(SetStreamFormat(c.pin, &camera, &holder, c.bitmap, c.state), c.expected)
            << c.what;
        EXPECT_EQ(camera.calls, c.calls) << c.what;
        const uint8_t flag =
            c.pin == PinKind::kPreview ? holder.previewSizeFixed : holder.stillSizeFixed;
        EXPECT_EQ(flag, c.fixed) << c.what;
    }
    // The region does not count: the full size of the current resolution is
    // taken, though the next size check refuses it.
    FakeCamera camera;
    camera.SetRoi(0, 0, {400, 300});
    CameraHolder holder;
    EXPECT_EQ(SetStreamFormat(PinKind::kPreview, &camera, &holder, Bitmap(1280, 960), unconnected),
              S_OK);
    EXPECT_EQ(CheckVideoSize(PinKind::kPreview, &camera, Bitmap(1280, 960)), E_INVALIDARG);
    // Without a camera only the default size passes, and nothing is fixed.
    EXPECT_EQ(SetStreamFormat(PinKind::kPreview, nullptr, nullptr, Bitmap(320, 240), unconnected),
              S_OK);
    EXPECT_EQ(SetStreamFormat(PinKind::kPreview, nullptr, nullptr, Bitmap(640, 480), unconnected),
              E_INVALIDARG);
}

TEST(CurrentTypePosition, ThePinsCurrentEntry) {
    FakeCamera camera;
    camera.eSize = 2;
    // One still size makes 0 the only valid still entry.
    camera.stills = 1;
    int index = -1;
    ASSERT_EQ(CurrentTypePosition(PinKind::kPreview, &camera, &index), S_OK);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(CurrentTypePosition(PinKind::kStill, &camera, &index), S_OK);
    EXPECT_EQ(index, 0);
    camera.eStillSize = 1;
    // Entry 1 with a single still size is out of range, so the index is checked against the still
    // count and not against the three resolutions.
    EXPECT_EQ(CurrentTypePosition(PinKind::kStill, &camera, &index), E_INVALIDARG);
    EXPECT_EQ(CurrentTypePosition(PinKind::kPreview, nullptr, &index), E_UNEXPECTED);
}

TEST(Buffers, DefaultCountsAndOneImageEach) {
    // A width of 642 needs 642 * 3 = 1926 bytes a row, which is rounded up to 1928, the next
    // multiple of four. A width that needs no padding would not test this.
    const BitmapFields bitmap = Bitmap(642, 480);
    // Zero buffers asks for the pin's default, 3 for preview and 1 for stills; a count already
    // given, such as 5, is kept.
    BufferRequest preview{0, 0}, still{0, 0}, asked{5, 0};
    ASSERT_EQ(DecideBuffers(PinKind::kPreview, true, bitmap, &preview), S_OK);
    EXPECT_EQ(preview.buffers, 3);
    EXPECT_EQ(preview.bytes, 1928 * 480);
    ASSERT_EQ(DecideBuffers(PinKind::kStill, true, bitmap, &still), S_OK);
    EXPECT_EQ(still.buffers, 1);
    ASSERT_EQ(DecideBuffers(PinKind::kPreview, false, bitmap, &asked), S_OK);
    EXPECT_EQ(asked.buffers, 5);
    EXPECT_EQ(DecideBuffers(PinKind::kStill, false, bitmap, &still), E_UNEXPECTED);
    EXPECT_EQ(DecideBuffers(PinKind::kPreview, true, bitmap, nullptr), E_POINTER);
    // One byte less than an image fails, while fewer buffers than requested are accepted, as the
    // next check shows.
    EXPECT_EQ(CheckGrantedBuffers(preview, {3, preview.bytes - 1}), E_FAIL);
    EXPECT_EQ(CheckGrantedBuffers(preview, {1, preview.bytes}), S_OK);
}

}  // namespace
}  // namespace vandrel::dshow
