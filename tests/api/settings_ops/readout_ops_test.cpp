// Resolutions, still sizes, the delivered image's size, the region of
// interest and region lists, formats, speed, readout mode, real time and the
// self trigger through the C interface on the simulated Model09 (1280 x 960
// and 640 x 480, speed levels 0 to 5).
#include <gtest/gtest.h>

#include "api/settings_ops/settings_ops_fixture.h"
#include "settings/settings_keys.h"

namespace vandrel::test {
namespace {

using ReadoutOps = SettingsOpsTest;

struct Size {
    unsigned width = 0, height = 0;
};

// Shared by the single-region and region-list tests. The offsets are unsigned so that a row can
// hold one large enough to wrap when the width is added.
struct RegionCase {
    const char* name;
    unsigned x, y, w, h;
    HRESULT result;
};

TEST_F(ReadoutOps, PreviewAndStillResolutionsByIndexAndBySize) {
    Open();
    // Index 0 is 1280 x 960 and index 1 is 640 x 480, which makes 2 the first index refused below.
    EXPECT_EQ(Vandrelcam_get_ResolutionNumber(h), 2);
    EXPECT_EQ(Vandrelcam_get_StillResolutionNumber(h), 2);
    Size s;
    EXPECT_EQ(Vandrelcam_get_Resolution(h, 1, &s.width, &s.height), S_OK);
    EXPECT_EQ(s.width, 640u);
    EXPECT_EQ(s.height, 480u);
    EXPECT_EQ(Vandrelcam_get_Resolution(h, 2, &s.width, &s.height), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_get_StillResolution(h, 2, &s.width, &s.height), E_INVALIDARG);
    int binning = 0, divisor = 0;
    // The ratio is a fraction of the full size: 1280 / 640 gives 2 over 1.
    EXPECT_EQ(Vandrelcam_get_ResolutionRatio(h, 1, &binning, &divisor), S_OK);
    EXPECT_EQ(binning, 2);
    EXPECT_EQ(divisor, 1);
    EXPECT_EQ(Vandrelcam_get_ResolutionRatio(h, 2, &binning, &divisor), E_INVALIDARG);

    EXPECT_EQ(Vandrelcam_get_Size(h, &s.width, &s.height), S_OK);
    EXPECT_EQ(s.width, 1280u);
    // A height of 0 is accepted, and the width alone selects the 640 x 480 entry, as the read-back
    // shows.
    ASSERT_EQ(Vandrelcam_put_Size(h, 640, 0), S_OK);
    EXPECT_EQ(Vandrelcam_get_Size(h, &s.width, &s.height), S_OK);
    EXPECT_EQ(s.width, 640u);
    EXPECT_EQ(s.height, 480u);
    EXPECT_EQ(Vandrelcam_get_Size(h, nullptr, nullptr), S_OK);

    IStillImage* still = nullptr;
    ASSERT_EQ(Camera().QueryInterface(kIidIStillImage, reinterpret_cast<void**>(&still)), S_OK);
    // 800 x 600 is not in the list, and a still size is refused rather than moved to the nearest
    // entry. Size and index are two views of one setting: choosing 640 x 480 makes the index read
    // 1.
    EXPECT_EQ(still->put_StillSize(800, 600), E_INVALIDARG);
    EXPECT_EQ(still->put_eStillSize(2), E_INVALIDARG);
    ASSERT_EQ(still->put_StillSize(640, 480), S_OK);
    uint32_t index = 9;
    EXPECT_EQ(still->get_eStillSize(&index), S_OK);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(still->get_StillSize(&s.width, &s.height), S_OK);
    EXPECT_EQ(s.height, 480u);
    EXPECT_EQ(still->get_eStillSize(nullptr), E_POINTER);
}

// Region (or preview) size, divided by the binning factor and made even,
// turned with the image.
TEST_F(ReadoutOps, FinalSizeFollowsRegionBinningAndRotation) {
    struct Case {
        const char* name;
        int binning;  // BINNING option: factor in bits 0-3, 0x80 averages
        unsigned roi[4];
        int rotate;
        Size size;
    };
    // 1280 / 3 is 426 and 960 / 3 is 320. The region of 1000 x 600 gives 333 x 200, and the odd
    // 333 goes down to 332. A quarter turn swaps 426 x 320 into 320 x 426, while a half turn
    // leaves the size alone.
    const Case cases[] = {
        {"the preview", 1, {}, 0, {1280, 960}},
        {"binned by 3", 0x83, {}, 0, {426, 320}},
        {"binned by 5", 0x85, {}, 0, {256, 192}},
        {"a region binned by 3", 0x83, {0, 0, 1000, 600}, 0, {332, 200}},
        {"turned a quarter", 0x83, {}, 90, {320, 426}},
        {"turned half", 1, {0, 0, 640, 480}, 180, {640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row opens the camera afresh and closes it at the end, so no binning, region or
        // rotation leaks into the next one.
        Open();
        // Any success code will do, since setting a value that is already in force, such as factor
        // 1 or rotation 0, may answer S_FALSE.
        ASSERT_GE(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_BINNING, c.binning), 0);
        // A width of 0, from the empty braces, means the row sets no region. The region is given
        // in unbinned pixels even though binning is already on.
        if (c.roi[2]) {
            ASSERT_EQ(Vandrelcam_put_Roi(h, c.roi[0], c.roi[1], c.roi[2], c.roi[3]), S_OK);
        }
        ASSERT_GE(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_ROTATE, c.rotate), 0);
        Size s;
        EXPECT_EQ(Vandrelcam_get_FinalSize(h, &s.width, &s.height), S_OK);
        EXPECT_EQ(s.width, c.size.width);
        EXPECT_EQ(s.height, c.size.height);
        // Both outputs are required here, unlike get_Size, which accepts null for either.
        EXPECT_EQ(Vandrelcam_get_FinalSize(h, nullptr, &s.height), E_POINTER);
        Vandrelcam_Close(h);
        h = nullptr;
    }
}

TEST_F(ReadoutOps, RegionsAreEvenAtLeastEightAndInsideTheFrame) {
    Open();
    // On a frame of 1280 x 960, 1274 + 8 is 1282 and is refused, while 1272 + 8 and 952 + 8 just
    // fit. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits and would pass a plain comparison of the
    // sum. The repeated 8 x 8 row depends on the row before it.
    const RegionCase cases[] = {
        {"odd offset", 1, 0, 100, 100, E_INVALIDARG},
        {"odd height", 0, 0, 100, 101, E_INVALIDARG},
        {"offset only", 2, 2, 0, 0, E_INVALIDARG},
        {"height below 8", 0, 0, 8, 6, E_INVALIDARG},
        {"width alone", 0, 0, 8, 0, E_INVALIDARG},
        {"past the right edge", 1274, 0, 8, 8, E_INVALIDARG},
        {"offset wrapping the sum", 0xFFFFFFF0u, 0, 0x20, 8, E_INVALIDARG},
        {"8 x 8", 0, 0, 8, 8, S_OK},
        {"the same again", 0, 0, 8, 8, S_FALSE},
        {"at the right edge", 1272, 952, 8, 8, S_OK},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Vandrelcam_put_Roi(h, c.x, c.y, c.w, c.h), c.result);
    }
    unsigned roi[4] = {};
    EXPECT_EQ(Vandrelcam_get_Roi(h, &roi[0], &roi[1], &roi[2], &roi[3]), S_OK);
    EXPECT_EQ(roi[0], 1272u);
    EXPECT_EQ(roi[3], 8u);
    // The whole frame is no region at all.
    ASSERT_EQ(Vandrelcam_put_Roi(h, 0, 0, kWidth, kHeight), S_OK);
    // The region at 1272, 952 from the last row must be gone, and the frame's own size is reported
    // in its place.
    EXPECT_EQ(Vandrelcam_get_Roi(h, &roi[0], &roi[1], &roi[2], &roi[3]), S_OK);
    EXPECT_EQ(roi[2], kWidth);
    EXPECT_EQ(roi[3], kHeight);
}

// Each rectangle of a list is bounded as put_Roi bounds its one, before the
// device is asked (this one reads no lists: 0x80004001).
TEST_F(ReadoutOps, RegionListsAreBoundedByTheFrameBeforeTheDeviceIsAsked) {
    Open();
    // The two result codes tell who answered: E_INVALIDARG comes from the bounds check, and
    // E_NOTIMPL from the device once a list has passed it. 1276 + 8 is 1284 and 956 + 8 is 964,
    // both beyond the frame.
    const RegionCase cases[] = {
        {"past the right edge", 1276, 0, 8, 8, E_INVALIDARG},
        {"past the bottom", 0, 956, 8, 8, E_INVALIDARG},
        {"offset wrapping the sum", 0xFFFFFFF0u, 0, 0x20, 8, E_INVALIDARG},
        {"below 8", 0, 0, 4, 8, E_INVALIDARG},
        {"inside", 16, 16, 64, 64, E_NOTIMPL},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first rectangle is valid in every row and the second is the one under test, so a
        // check that stopped after the first would let the bad rows through to the device.
        const unsigned x[2] = {0, c.x}, y[2] = {0, c.y}, w[2] = {16, c.w}, hh[2] = {16, c.h};
        EXPECT_EQ(Vandrelcam_put_RoiN(h, x, y, w, hh, 2), c.result);
    }
}

TEST_F(ReadoutOps, SpeedIsLoweredToTheMaximumAndSaved) {
    OpenWithStore();
    EXPECT_EQ(Vandrelcam_get_MaxSpeed(h), 5);
    LogCapture log;
    // A speed that is too high is lowered and logged, not refused as most settings here would be.
    // The highest level is 5, so 100 reads back as 5.
    EXPECT_GE(Vandrelcam_put_Speed(h, 100), 0);
    EXPECT_TRUE(log.Has("put_Speed: 100, too large, force to 5"));
    unsigned short speed = 0;
    EXPECT_EQ(Vandrelcam_get_Speed(h, &speed), S_OK);
    EXPECT_EQ(speed, 5);
    EXPECT_GE(Vandrelcam_put_Speed(h, 2), 0);
    EXPECT_EQ(Vandrelcam_get_Speed(h, &speed), S_OK);
    EXPECT_EQ(speed, 2);
    EXPECT_EQ(Stored(keys::kFrameRate), 2);
    EXPECT_EQ(Vandrelcam_get_Speed(h, nullptr), E_POINTER);
}

TEST_F(ReadoutOps, RealTimeModesAndTheBinOrSkipReadout) {
    OpenWithStore({MF_BINSKIP});
    struct Case {
        int mode;
        HRESULT result;
    };
    // The modes run from -2 to 2. Repeating -2 gives S_FALSE because nothing changes, and 2 comes
    // last for the read-back.
    for (const Case& c : {Case{3, E_INVALIDARG}, Case{-3, E_INVALIDARG}, Case{-2, S_OK},
                          Case{-2, S_FALSE}, Case{2, S_OK}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Vandrelcam_put_RealTime(h, c.mode), c.result);
    }
    int mode = 0;
    EXPECT_EQ(Vandrelcam_get_RealTime(h, &mode), S_OK);
    EXPECT_EQ(mode, 2);

    EXPECT_GE(Vandrelcam_put_Mode(h, 1), 0);
    int skip = 0;
    EXPECT_EQ(Vandrelcam_get_Mode(h, &skip), S_OK);
    EXPECT_EQ(skip, 1);
    EXPECT_EQ(Stored(keys::kSkip), 1);
    Vandrelcam_Close(h);
    h = nullptr;
    // Reopened without MF_BINSKIP, the same camera refuses the mode it accepted above, for reading
    // as well as writing.
    Open();
    EXPECT_EQ(Vandrelcam_put_Mode(h, 1), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_Mode(h, &skip), E_NOTIMPL);
}

TEST_F(ReadoutOps, FormatsDepthAndRawFormat) {
    Open();
    EXPECT_EQ(Vandrelcam_get_MaxBitDepth(h), 8);
    int count = 0;
    // Index -1 asks for the number of formats instead of a format. Valid indices therefore end at
    // count - 1, and count itself is refused below.
    ASSERT_EQ(Vandrelcam_get_PixelFormatSupport(h, -1, &count), S_OK);
    ASSERT_GE(count, 1);
    int format = -1;
    EXPECT_EQ(Vandrelcam_get_PixelFormatSupport(h, 0, &format), S_OK);
    EXPECT_EQ(format, 0) << "RAW8 first";
    EXPECT_EQ(Vandrelcam_get_PixelFormatSupport(h, count, &format), E_INVALIDARG);
    // 0x100 - 1 is 255, which becomes -1 as a signed byte, so this is the count query with nowhere
    // to put the answer.
    EXPECT_EQ(Vandrelcam_get_PixelFormatSupport(h, 0x100 - 1, nullptr), E_POINTER);
    EXPECT_EQ(Vandrelcam_get_PixelFormatSupport(h, 0x1FF, &format), S_OK)
        << "the command is narrowed to a signed byte: -1";
    EXPECT_EQ(format, count);
    unsigned fourCc = 0, bits = 0;
    EXPECT_EQ(Vandrelcam_get_RawFormat(h, &fourCc, &bits), S_OK);
    EXPECT_NE(fourCc, 0u);
    EXPECT_EQ(bits, 8u);
    // One null output is accepted, as the monochrome camera's call below shows, but not both at
    // once.
    EXPECT_EQ(Vandrelcam_get_RawFormat(h, nullptr, nullptr), E_INVALIDARG);
    int high = -1;
    EXPECT_EQ(Camera().get_BitDepth(&high), S_OK);
    EXPECT_EQ(high, 0);
    Vandrelcam_Close(h);
    h = nullptr;
    Open({MF_MONO});
    EXPECT_EQ(Vandrelcam_get_RawFormat(h, &fourCc, nullptr), S_OK);
    EXPECT_EQ(fourCc, 0x59595959u) << "YYYY";
}

TEST_F(ReadoutOps, SelfTriggerRecordsAreCheckedWithoutWrappingAndComparedWhole) {
    Open();
    OrvixcamSelfTriggerSettings s{};
    // The zeroed record has counts of 0, which a camera with a self trigger refuses as invalid.
    // E_NOTIMPL here shows that the feature is checked before the record.
    EXPECT_EQ(Vandrelcam_put_SelfTrigger(h, &s), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_SelfTrigger(h, &s), E_NOTIMPL);
    Vandrelcam_Close(h);
    h = nullptr;
    Open({MF_SELF_TRIGGER});
    unsigned def = 0;
    ASSERT_EQ(Vandrelcam_get_ExpTimeRange(h, nullptr, nullptr, &def), S_OK);
    // The counts 1 and 1000 sit at the two ends of their allowed range, and the gain of 100 is the
    // model's lowest, so the rows below step just outside those limits.
    const OrvixcamSelfTriggerSettings valid{16, 16, 64, 64, {10, 20}, def, 100, {1, 1000}, 0};
    struct Case {
        const char* name;
        void (*change)(OrvixcamSelfTriggerSettings&);
        HRESULT result;
    };
    // Each change spoils one thing in a valid record. 0xFFFFFFF0 + 0x20 wraps to 0x10 and must
    // still be refused, and 900 + 64 is 964, beyond the height of 960. The last two rows belong
    // together: the record is kept even though sending it gives E_NOTIMPL, so the same record
    // again counts as unchanged.
    const Case cases[] = {
        {"left wrapping the sum",
         [](OrvixcamSelfTriggerSettings& r) {
             r.sensingleft = 0xFFFFFFF0u;
             r.sensingwidth = 0x20;
         },
         E_INVALIDARG},
        {"past the bottom", [](OrvixcamSelfTriggerSettings& r) { r.sensingtop = 900; },
         E_INVALIDARG},
        {"gain below the model's", [](OrvixcamSelfTriggerSettings& r) { r.expogain = 99; },
         E_INVALIDARG},
        {"exposure beyond the range", [](OrvixcamSelfTriggerSettings& r) { r.expotime = 0; },
         E_INVALIDARG},
        {"count 0", [](OrvixcamSelfTriggerSettings& r) { r.count[0] = 0; }, E_INVALIDARG},
        {"count 1001", [](OrvixcamSelfTriggerSettings& r) { r.count[1] = 1001; }, E_INVALIDARG},
        // The generic device has no self trigger to send it to.
        {"valid", [](OrvixcamSelfTriggerSettings&) {}, E_NOTIMPL},
        {"the same again", [](OrvixcamSelfTriggerSettings&) {}, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvixcamSelfTriggerSettings r = valid;
        c.change(r);
        EXPECT_EQ(Vandrelcam_put_SelfTrigger(h, &r), c.result);
    }
    // The kept record is read back whole, although the device never took it.
    OrvixcamSelfTriggerSettings read{};
    EXPECT_EQ(Vandrelcam_get_SelfTrigger(h, &read), S_OK);
    EXPECT_EQ(read.sensingwidth, 64u);
    EXPECT_EQ(read.count[1], 1000);
}

}  // namespace
}  // namespace vandrel::test
