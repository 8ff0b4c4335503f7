// Tone, orientation, tables, vignetting, the three measuring windows and the
// pipeline hooks through the C interface on the simulated Model09.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "api/loaded_library.h"
#include "api/settings_ops/settings_ops_fixture.h"

namespace vandrel::test {
namespace {

using ToneOps = SettingsOpsTest;
using WindowOps = SettingsOpsTest;

// Both flips share the one field mirrorDirection, so with both on it holds 3, and clearing the
// horizontal flip has to leave the vertical one readable as 1. A non-zero value counts as on: 7
// after 1 changes nothing and gives S_FALSE.
TEST_F(ToneOps, FlipsAndNegativeChangeTheirOwnBitOnly) {
    Open();
    EXPECT_EQ(Vandrelcam_put_HFlip(h, 1), S_OK);
    EXPECT_EQ(Vandrelcam_put_HFlip(h, 7), S_FALSE) << "already mirrored";
    EXPECT_EQ(Vandrelcam_put_VFlip(h, 1), S_OK);
    EXPECT_EQ(Live().settings.mirrorDirection, 3);
    EXPECT_EQ(Vandrelcam_put_HFlip(h, 0), S_OK);
    int on = -1;
    EXPECT_EQ(Vandrelcam_get_HFlip(h, &on), S_OK);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(Vandrelcam_get_VFlip(h, &on), S_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(Vandrelcam_get_VFlip(h, nullptr), E_POINTER);

    // The whole flag word is kept before the change, so the comparisons below also catch a put
    // that sets or clears some other pipe flag.
    const uint32_t flags = Live().settings.pipeFlags;
    EXPECT_EQ(Vandrelcam_put_Negative(h, 1), S_OK);
    EXPECT_EQ(Live().settings.pipeFlags, flags | kPlNegative);
    EXPECT_EQ(Vandrelcam_get_Negative(h, &on), S_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(Vandrelcam_put_Negative(h, 0), S_OK);
    EXPECT_EQ(Live().settings.pipeFlags, flags & ~uint32_t{kPlNegative});
}

TEST_F(ToneOps, LevelRangeAndItsWindowAlignment) {
    Open();
    // The fourth low value is 296, more than one byte holds; 296 - 256 leaves the 40 expected
    // below. The four entries differ, so swapped channels would show.
    const unsigned short low[4] = {10, 20, 30, 0x100 + 40}, high[4] = {200, 210, 220, 230};
    EXPECT_EQ(Vandrelcam_put_LevelRange(h, nullptr, high), E_POINTER);
    ASSERT_EQ(Vandrelcam_put_LevelRange(h, low, high), S_OK);
    unsigned short outLow[4] = {}, outHigh[4] = {};
    ASSERT_EQ(Vandrelcam_get_LevelRange(h, outLow, outHigh), S_OK);
    EXPECT_EQ(outLow[0], 10);
    EXPECT_EQ(outLow[3], 40) << "the low 8 bits of each value";
    EXPECT_EQ(outHigh[2], 220);
    EXPECT_EQ(Vandrelcam_get_LevelRange(h, outLow, nullptr), E_POINTER);

    struct Case {
        const char* name;
        OrvixcamRect window;
        HRESULT result;
    };
    // Each refused row breaks one condition only: the first has width 8 with left 2, the second
    // left 4 with width 6. Both 2 and 6 are even, so an even number is not enough.
    const Case cases[] = {
        {"left 2", {2, 0, 10, 8}, E_INVALIDARG},
        {"width 6", {4, 0, 10, 8}, E_INVALIDARG},
        {"left 4, width 8", {4, 0, 12, 8}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Vandrelcam_put_LevelRangeV2(h, 0, &c.window, low, high), c.result);
    }
    // A null window is accepted, unlike a null table of levels, which put_LevelRange refuses with
    // E_POINTER.
    EXPECT_EQ(Vandrelcam_put_LevelRangeV2(h, 0, nullptr, low, high), S_OK);
    // The mode starts at 77 so that an untouched output can be told from one written as 0. The
    // levels must still come back from the same call.
    unsigned short mode = 77;
    unsigned short v2Low[4] = {}, v2High[4] = {};
    EXPECT_EQ(Vandrelcam_get_LevelRangeV2(h, &mode, nullptr, v2Low, v2High), S_OK);
    EXPECT_EQ(mode, 77) << "no level range in the camera: the mode is not reported";
    EXPECT_EQ(v2High[0], 200);
}

// The curve and the linear table follow the same rule, so each row of the table is tried on both
// calls. The tables have one entry for each value of their index type, 256 and 65536.
TEST_F(ToneOps, CurveTablesNeedTheCapabilityAndBothTablesAboveEightBits) {
    std::vector<uint8_t> t8(256, 1);
    std::vector<uint16_t> t16(65536, 2);
    struct Case {
        const char* name;
        bool deep;
        const uint8_t* table8;
        const uint16_t* table16;
        HRESULT result;
    };
    const Case cases[] = {
        {"12-bit, 8-bit table alone", true, t8.data(), nullptr, E_POINTER},
        {"12-bit, 16-bit table alone", true, nullptr, t16.data(), E_POINTER},
        {"12-bit, both", true, t8.data(), t16.data(), S_OK},
        {"12-bit, neither: the built-in curve", true, nullptr, nullptr, S_OK},
        {"8-bit, 8-bit table alone", false, t8.data(), nullptr, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowChange change;
        // A 12-bit camera needs the capability flag and the sensor depth changed together. For the
        // 8-bit row the change stays empty; Open starts from the saved row each time, so nothing
        // of the 12-bit rows before it is left over.
        if (c.deep) {
            change.add = MF_DEPTH12;
            change.sensorBits = 12;
        }
        Open(change);
        EXPECT_EQ(Vandrelcam_put_Curve(h, c.table8, c.table16), c.result);
        EXPECT_EQ(Vandrelcam_put_Linear(h, c.table8, c.table16), c.result);
        // The row change takes effect at opening, so every case needs a camera of its own. The
        // handle is cleared because TearDown closes any handle that is not null, and this one
        // would be closed twice if a later step failed.
        Vandrelcam_Close(h);
        h = nullptr;
    }
}

// The pipelines read the tables while frames run: they read the library's
// copies, so a host may change or free its own at once.
TEST_F(ToneOps, TheHostsTablesAreCopied) {
    Open();
    auto curve = std::make_unique<uint8_t[]>(256);
    auto linear = std::make_unique<uint8_t[]>(256);
    for (int v = 0; v < 256; ++v) {
        // The two tables differ, so a mix-up between them would show: entry 10 of the curve is 255
        // - 10 = 245, and entry 200 of the linear table is 200 / 2 = 100.
        curve[v] = static_cast<uint8_t>(255 - v);
        linear[v] = static_cast<uint8_t>(v / 2);
    }
    ASSERT_EQ(Vandrelcam_put_Curve(h, curve.get(), nullptr), S_OK);
    ASSERT_EQ(Vandrelcam_put_Linear(h, linear.get(), nullptr), S_OK);
    // These pointers are taken from the running pipeline itself, so the checks cover what the
    // frames would be processed with and not only what the camera object keeps.
    const uint8_t* seenCurve = Live().UserCurve8;
    const uint8_t* seenLinear = Live().linearLut8;
    ASSERT_NE(seenCurve, nullptr);
    ASSERT_NE(seenLinear, nullptr);
    EXPECT_NE(seenCurve, curve.get());
    EXPECT_NE(seenLinear, linear.get());
    // The curve is overwritten with zeros before it is freed. Freed memory often keeps its old
    // contents, so without this step a pipeline still using the host's table could read 245 and
    // pass.
    std::fill_n(curve.get(), 256, 0);
    curve.reset();
    linear.reset();
    EXPECT_EQ(seenCurve[10], 245);
    EXPECT_EQ(seenLinear[200], 100);
    // A null table drops the copy, and the built-in curve applies again;
    // no pipeline is left pointing at a dropped copy.
    ASSERT_EQ(Vandrelcam_put_Curve(h, nullptr, nullptr), S_OK);
    EXPECT_EQ(Live().UserCurve8, nullptr);
    EXPECT_EQ(Pl().userCurve8, nullptr);
    ASSERT_EQ(Vandrelcam_put_Linear(h, nullptr, nullptr), S_OK);
    EXPECT_EQ(Live().linearLut8, nullptr);
}

TEST_F(ToneOps, VignettingValuesReadBackAsTheyWereGiven) {
    Open();
    EXPECT_EQ(Vandrelcam_put_VignetEnable(h, 1), S_OK);
    int value = 0;
    EXPECT_EQ(Vandrelcam_get_VignetEnable(h, &value), S_OK);
    EXPECT_EQ(value, 1);
    // The amounts change sign and pass through 0 after a non-zero value, so a put that drops the
    // sign or takes 0 for "unchanged" fails.
    for (int amount : {10, -25, 0, 60}) {
        ASSERT_EQ(Vandrelcam_put_VignetAmountInt(h, amount), S_OK);
        EXPECT_EQ(Vandrelcam_get_VignetAmountInt(h, &value), S_OK);
        EXPECT_EQ(value, amount);
    }
    for (int midPoint : {40, 1, 100}) {
        ASSERT_EQ(Vandrelcam_put_VignetMidPointInt(h, midPoint), S_OK);
        EXPECT_EQ(Vandrelcam_get_VignetMidPointInt(h, &value), S_OK);
        EXPECT_EQ(value, midPoint);
    }
    // The pipeline holds the mid-point scaled by 0.0025, while the interface gives back the whole
    // number. The last value of the loop is 100, hence 0.25; the earlier 40 would be 0.1.
    EXPECT_DOUBLE_EQ(Live().settings.vignetMidPoint, 100 * 0.0025);
    EXPECT_EQ(Vandrelcam_get_VignetAmountInt(h, nullptr), E_POINTER);
}

using RectPut = HRESULT (*)(HVandrelcam, const OrvixcamRect*);
using RectGet = HRESULT (*)(HVandrelcam, OrvixcamRect*);

TEST_F(WindowOps, WindowsLieInsideTheImageAndAreNotEmpty) {
    Open();
    const int w = static_cast<int>(kWidth), hgt = static_cast<int>(kHeight);
    struct Window {
        const char* name;
        RectPut put;
        RectGet get;
    };
    const Window windows[] = {
        {"exposure", Vandrelcam_put_AEAuxRect, Vandrelcam_get_AEAuxRect},
        {"white balance", Vandrelcam_put_AWBAuxRect, Vandrelcam_get_AWBAuxRect},
        {"black balance", Vandrelcam_put_ABBAuxRect, Vandrelcam_get_ABBAuxRect},
    };
    struct Case {
        const char* name;
        OrvixcamRect rect;
        HRESULT result;
    };
    // Right and bottom are exclusive edges: with a width of 1280, a window from 1272 to 1280 is
    // accepted and one ending at 1281 is not. The last row must stay an accepted one, because the
    // read-back after the loop expects its left 100 and bottom 250.
    const Case cases[] = {
        {"right at the width", {w - 8, 0, w, 8}, S_OK},
        {"the whole image", {0, 0, w, hgt}, S_OK},
        {"left equal to right", {10, 10, 10, 20}, E_INVALIDARG},
        {"top equal to bottom", {10, 20, 30, 20}, E_INVALIDARG},
        {"left below 0", {-2, 0, 10, 10}, E_INVALIDARG},
        {"right beyond the width", {0, 0, w + 1, 10}, E_INVALIDARG},
        {"bottom beyond the height", {0, 0, 10, hgt + 1}, E_INVALIDARG},
        {"a window inside", {100, 50, 300, 250}, S_OK},
    };
    // The three windows obey the same limits, so one table of cases serves them all through the
    // put and get pointers. A new window of this kind needs only a row in the list above.
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(window.put(h, &c.rect), c.result);
        }
        OrvixcamRect r{};
        ASSERT_EQ(window.get(h, &r), S_OK);
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.bottom, 250) << "the last accepted window stays";
        EXPECT_EQ(window.put(h, nullptr), E_POINTER);
        EXPECT_EQ(window.get(h, nullptr), E_POINTER);
    }
}

// The window it checks is the one the camera then has: white balance and
// black balance alike.
TEST_F(WindowOps, TheWhiteBalanceRectangleIsStoredAsBothBalanceWindows) {
    Open();
    // The white balance rectangle is set on the camera object, while the two balance windows are
    // read through the C interface, so both roads must see the same values.
    ICam& camera = Camera();
    const OrvixcamRect rect{64, 32, 320, 240};
    EXPECT_EQ(camera.put_WBRect(&rect), S_OK);
    OrvixcamRect wb{}, awb{}, abb{};
    EXPECT_EQ(camera.get_WBRect(&wb), S_OK);
    EXPECT_EQ(Vandrelcam_get_AWBAuxRect(h, &awb), S_OK);
    EXPECT_EQ(Vandrelcam_get_ABBAuxRect(h, &abb), S_OK);
    for (const OrvixcamRect& r : {wb, awb, abb}) {
        EXPECT_EQ(r.left, 64);
        EXPECT_EQ(r.top, 32);
        EXPECT_EQ(r.right, 320);
        EXPECT_EQ(r.bottom, 240);
    }
    // Left equals right here, so the width is 0; this put refuses an empty window as the single
    // windows do.
    const OrvixcamRect empty{10, 10, 10, 20};
    EXPECT_EQ(camera.put_WBRect(&empty), E_INVALIDARG);
    EXPECT_EQ(camera.put_AEAuxRectBlink(1), S_OK);
    int on = 0;
    EXPECT_EQ(camera.get_AEAuxRectBlink(&on), S_OK);
    EXPECT_EQ(on, 1);
}

// Counts the calls of the two histogram hooks. The functions are static because the C interface
// takes plain function pointers, and the context pointer leads them back to the object. The
// counters are atomic since the hooks may run on a stream thread while the test polls them. The
// object must outlive the last call.
struct HistogramCalls {
    std::atomic<int> calls{0};
    std::atomic<int> fullCalls{0};
    static void Histogram(const float*, const float*, const float*, const float*, void* context) {
        ++static_cast<HistogramCalls*>(context)->calls;
    }
    static void Full(const unsigned*, unsigned, void* context) {
        ++static_cast<HistogramCalls*>(context)->fullCalls;
    }
};

TEST_F(WindowOps, HistogramAndLevelRangeHooksNeedAStream) {
    Open();
    HistogramCalls calls;
    // Without a stream these two calls are refused, whereas the V2 hook can be set beforehand and
    // starts to report once frames run.
    EXPECT_EQ(Vandrelcam_LevelRangeAuto(h), E_UNEXPECTED);
    EXPECT_EQ(Vandrelcam_GetHistogram(h, &HistogramCalls::Histogram, &calls), E_UNEXPECTED);
    EXPECT_EQ(Vandrelcam_GetHistogramV2(h, &HistogramCalls::Full, &calls), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    EXPECT_EQ(Vandrelcam_GetHistogram(h, &HistogramCalls::Histogram, &calls), S_OK);
    // Both hooks are awaited together, the one set before the start and the one set after it, as
    // either may report first.
    EXPECT_TRUE(WaitUntil([&] { return calls.calls.load() >= 1 && calls.fullCalls.load() >= 1; }));
    EXPECT_EQ(Vandrelcam_LevelRangeAuto(h), S_OK);
    // Stopping comes before the count is read, so that no frame can change it any more, and before
    // the local counters that the hooks write to go out of scope.
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    // Once: the histogram hook reported one frame and not the next ones.
    const int once = calls.calls.load();
    EXPECT_EQ(once, 1);
}

}  // namespace
}  // namespace vandrel::test
