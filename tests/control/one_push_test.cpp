/*
 * Runs the one-shot black and white balance from request to report. Most tests raise a request
 * flag on the live pipeline, push a synthetic frame through PlbProcessFrame, then look at the
 * settings, the output bytes and the reports that the ControlOwner fixture collected. The frame
 * that serves a request also clears its flag, so a second frame shows that nothing is reported
 * twice and that the new offsets are applied. The last two tests cover the calls in front of this:
 * the checks that decide whether a flag is raised, and the limits on offsets set by hand.
 */
#include "control/one_push.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "control/black_balance_limits.h"
#include "control/one_push_request.h"
#include "control/process_frame.h"
#include "control/stats_trailer.h"
#include "control_fixture.h"
#include "isp/output/output_format.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::ControlOwner;
using test::FrameBuffers;
using test::MakePipeline;
using test::MonoModel;

constexpr size_t kPixels = 640 * 480;
using Offsets = std::array<uint16_t, 3>;

// A raw frame whose red, green and blue sites hold the three values.
template <typename T>
void FillBayer(const PlPipeline& p, T* raw, int w, int h, const int values[3]) {
    // Each colour order has four map entries, indexed by column parity times two plus row parity:
    // an odd column on an even row reads entry 2. With ColorBGR set, 2 - pos swaps positions 0 and
    // 2 and leaves the middle one, so values stays in red, green, blue order.
    const uint8_t* map = p.BayerChannelMap + 4 * p.OrderCode();
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const int pos = map[(x & 1) * 2 + (r & 1)];
            raw[r * w + x] = static_cast<T>(values[p.ColorBGR ? 2 - pos : pos]);
        }
}

void Process(ControlOwner& owner, FrameBuffers& b, uint8_t format, const int32_t* roi = nullptr) {
    PlbProcessFrame(owner, b.frame.data(), format, b.output.data(), nullptr, roi, 1, 0);
}

TEST(OneShotBlackBalance, GreyFieldGivesItsLevelAndReportsOnce) {
    struct Case {
        uint8_t sensorBits, format;
        int grey;
    };
    // The 12-bit case expects the offset in the sensor's own scale: 1000 is reported as 1000, not
    // reduced to eight bits.
    for (const Case c : {Case{8, kFormatRaw8, 64}, Case{12, kFormatRaw12, 1000}}) {
        SCOPED_TRACE(c.grey);
        ControlOwner owner(ColourModel(c.sensorBits));
        MakePipeline(owner, c.format);
        PlPipeline& p = *owner.Live();
        FrameBuffers b(kPixels);
        const int grey[3] = {c.grey, c.grey, c.grey};
        if (c.sensorBits > 8)
            FillBayer(p, b.frame16(), 640, 480, grey);
        else
            FillBayer(p, b.frame.data(), 640, 480, grey);
        // Setting the flag directly leaves out the checks of PL_AbbOnce, which have their own test
        // below.
        p.bbRequest = 1;
        Process(owner, b, c.format);
        const auto g = static_cast<uint16_t>(c.grey);
        EXPECT_EQ(owner.blacks, (std::vector<Offsets>{{g, g, g}}));
        EXPECT_EQ(p.bbRequest.load(), 0);
        // This model has no black subtraction in the camera, so no offsets are sent to the
        // hardware and the software takes them off.
        EXPECT_TRUE(owner.hwBlacks.empty());
        // The request was consumed: the next frame reports nothing.
        Process(owner, b, c.format);
        EXPECT_EQ(owner.blacks.size(), 1u);
        // The offsets are taken off: the grey field is black now.
        EXPECT_EQ(b.output[1000], 0);
    }
}

// A black-balance rectangle outside the region: nothing measured, and the
// report still comes with the old offsets. So for an empty rectangle.
TEST(OneShotBlackBalance, UnmeasurableRectangleStillReports) {
    ControlOwner owner(ColourModel(8));
    MakePipeline(owner, kFormatRaw8);
    PlPipeline& p = *owner.Live();
    // Three different offsets, none equal to the field's 64, so a measured or mixed-up report
    // could not pass for the old values.
    p.settings.blackOffset[0] = 5;
    p.settings.blackOffset[1] = 6;
    p.settings.blackOffset[2] = 7;
    FrameBuffers b(kPixels);
    std::fill(b.frame.begin(), b.frame.end(), 64);
    const int32_t roi[4] = {0, 0, 200, 200};  // the middle fifth lies outside
    p.bbRequest = 1;
    Process(owner, b, kFormatRaw8, roi);
    // Right edge equal to left edge gives a width of zero. The frame below is processed without a
    // region, so emptiness alone prevents the measurement here.
    p.abbRect[2] = p.abbRect[0];  // empty
    p.bbRequest = 1;
    Process(owner, b, kFormatRaw8);
    EXPECT_EQ(owner.blacks, (std::vector<Offsets>{{5, 6, 7}, {5, 6, 7}}));
    // White balance likewise reports its unchanged gains.
    p.awbRect[0] = 300;
    // The rectangle's left edge at 300 lies beyond the region's right edge at 200. One temperature
    // report must come all the same, and the flag must clear.
    p.wbRequest = 1;
    Process(owner, b, kFormatRaw8, roi);
    EXPECT_EQ(owner.tempTints.size(), 1u);
    EXPECT_EQ(p.wbRequest.load(), 0);
}

// The rectangle is read where the picture shows it: the camera's first row
// is the picture's top, or its bottom when the picture is shown upside down.
TEST(OneShotBlackBalance, RectangleInsideTheRegionIsMovedIntoIt) {
    struct Case {
        bool upsideDown;
        int firstRow;  // of the region's rows 20..29 from the top, in memory
    };
    for (const Case c : {Case{false, 20}, Case{true, 70}}) {
        SCOPED_TRACE(c.upsideDown);
        ControlOwner owner(ColourModel(8));
        MakePipeline(owner, kFormatRaw8);
        PlPipeline& p = *owner.Live();
        p.upsideDown = c.upsideDown ? 1 : 0;
        const int32_t roi[4] = {100, 100, 300, 200};
        FrameBuffers b(kPixels);
        std::fill(b.frame.begin(), b.frame.end(), 3);
        // The region is 200 wide and 100 high, and the frame holds only its rows, hence the stride
        // of 200. The rectangle less the region's origin starts at column 50, row 20. Upside down,
        // rows 20 to 29 lie in memory at 99 - 29 = 70 to 99 - 20 = 79. Around the patch of 40 the
        // field is 3, so a misplaced rectangle would lower the mean.
        for (int r = c.firstRow; r < c.firstRow + 10; ++r)
            std::fill_n(b.frame.data() + r * 200 + 50, 20, 40);
        const int32_t rect[4] = {150, 120, 170, 130};
        std::copy(rect, rect + 4, p.abbRect);
        p.bbRequest = 1;
        Process(owner, b, kFormatRaw8, roi);
        EXPECT_EQ(owner.blacks, (std::vector<Offsets>{{40, 40, 40}}));
    }
}

PlModelInfo HardwareStatsModel(bool mono) {
    PlModelInfo m = mono ? MonoModel(8) : ColourModel(8);
    m.flags |= plflag::kHardwareIsp;
    return m;
}

TEST(OneShotBlackBalance, MonoTrailerSumOverTheRectangle) {
    ControlOwner owner(HardwareStatsModel(true));
    owner.device.ispBlack = 1;
    MakePipeline(owner, kFormatRaw8, kOutputGrey8);
    PlPipeline& p = *owner.Live();
    ASSERT_EQ(p.ispVal1, 1);
    // A 10 by 10 rectangle has 100 pixels, so the trailer's sum of 1000 gives an offset of 10. The
    // pixels hold 77, which shows that the result comes from the trailer and not from the samples.
    const int32_t rect[4] = {0, 0, 10, 10};
    std::copy(rect, rect + 4, p.abbRect);
    FrameBuffers b(kPixels);
    std::fill_n(b.frame.data(), kPixels, 77);
    const int64_t sum = 1000;
    // The trailer follows directly after the image's kPixels bytes. Copying with memcpy avoids any
    // alignment demand on the sum's place in the byte buffer.
    std::memcpy(b.frame.data() + kPixels + trailer::kMonoBlackSum, &sum, 8);
    p.bbRequest = 1;
    Process(owner, b, kFormatRaw8);
    EXPECT_EQ(owner.blacks, (std::vector<Offsets>{{10, 10, 10}}));
    EXPECT_EQ(owner.hwBlacks, (std::vector<Offsets>{{10, 10, 10}}));
    // The camera subtracts it: the software leaves the samples alone.
    EXPECT_EQ(b.output[5000], 77);
}

TEST(OneShotBlackBalance, MonoMeanOutsideTheIntRangeGivesZero) {
    ControlOwner owner(MonoModel(8));
    MakePipeline(owner, kFormatRaw8, kOutputGrey8);
    PlPipeline& p = *owner.Live();
    // Converting a double that is NaN or beyond int's range to int is undefined in C++, so such
    // means have to be caught before the conversion.
    for (double sum : {1e300, std::nan(""), -1e12}) {
        // Set again for each sum, so that the 0 expected below must have been written by this
        // call.
        p.settings.blackOffset[0] = 9;
        TakeMonoBlackResult(p, sum, 1);
        EXPECT_EQ(p.settings.blackOffset[0], 0) << sum;
    }
    // A count of zero has no mean and gives 0 as well.
    TakeMonoBlackResult(p, 100, 0);
    EXPECT_EQ(p.settings.blackOffset[2], 0);
    // The mean of 70000 fits an int but not the 16-bit offset, which keeps 70000 - 65536 = 4464.
    TakeMonoBlackResult(p, 70000 * 4.0, 4);  // low 16 bits of the mean
    EXPECT_EQ(p.settings.blackOffset[1], static_cast<uint16_t>(70000 & 0xFFFF));
}

TEST(OneShotWhiteBalance, RgbGainFormNormalisesAndReportsMinus128) {
    ControlOwner owner(ColourModel(8), "eeprom;wb=rgb");
    MakePipeline(owner, kFormatRaw8);
    PlPipeline& p = *owner.Live();
    FrameBuffers b(kPixels);
    const int means[3] = {100, 200, 50};
    FillBayer(p, b.frame.data(), 640, 480, means);
    p.wbRequest = 1;
    Process(owner, b, kFormatRaw8);
    // The channel with the smallest mean gets gain 128 and the others are scaled down to it: 128 *
    // 50 / 100 = 64 for red, 128 * 50 / 200 = 32 for green, 128 for blue. The report carries each
    // gain less 128, hence -64, -96 and 0.
    EXPECT_EQ(owner.gains, (std::vector<std::array<int32_t, 3>>{{-64, -96, 0}}));
    EXPECT_EQ(p.wbGain[0], 64);
    EXPECT_EQ(p.wbGain[1], 32);
    EXPECT_EQ(p.wbGain[2], 128);
    EXPECT_TRUE(owner.tempTints.empty());
    EXPECT_EQ(p.wbRequest.load(), 0);
}

TEST(OneShotWhiteBalance, TempTintFormReportsTheTemperature) {
    ControlOwner owner(ColourModel(8));
    MakePipeline(owner, kFormatRaw8);
    PlPipeline& p = *owner.Live();
    FrameBuffers b(kPixels);
    const int means[3] = {120, 100, 80};
    FillBayer(p, b.frame.data(), 640, 480, means);
    p.wbRequest = 1;
    Process(owner, b, kFormatRaw8);
    // An assertion that stops the test, because the first element is read below.
    ASSERT_EQ(owner.tempTints.size(), 1u);
    EXPECT_TRUE(owner.gains.empty());
    EXPECT_EQ(owner.tempTints[0].first, p.settings.wbTemp);
    EXPECT_GE(p.settings.wbTemp, 1000);
    EXPECT_LE(p.settings.wbTemp, 25000);
    EXPECT_NE(p.settings.wbTemp, 6503);  // a warm field moves it
}

// Without camera sums, the black balance of RGB/YUV frames averages the
// rectangle as on raw frames (it would otherwise report offsets of 0).
TEST(OneShotBlackBalance, RgbFrameWithoutCameraSumsAveragesTheRectangle) {
    ControlOwner owner(ColourModel(8));
    MakePipeline(owner, kFormatRgb888);
    PlPipeline& p = *owner.Live();
    FrameBuffers b(kPixels);
    // Three interleaved bytes per pixel, with a different level per channel so that swapped
    // channels would show in the offsets.
    for (size_t i = 0; i < kPixels; ++i) {
        b.frame[3 * i] = 30;
        b.frame[3 * i + 1] = 40;
        b.frame[3 * i + 2] = 50;
    }
    p.bbRequest = 1;
    Process(owner, b, kFormatRgb888);
    EXPECT_EQ(owner.blacks, (std::vector<Offsets>{{30, 40, 50}}));
    // The second frame has the offsets 30, 40 and 50 taken off, so pixel 1000, at bytes 3000 to
    // 3002, comes out black.
    Process(owner, b, kFormatRgb888);
    EXPECT_EQ(b.output[3000], 0);
    EXPECT_EQ(b.output[3001], 0);
    EXPECT_EQ(b.output[3002], 0);
}

TEST(OneShotRequests, ChecksBeforeTheFlag) {
    struct Case {
        const char* name;
        bool mono;
        const char* params;
        bool streaming;
        bool pipeline;
        HRESULT awbInit, awbOnce, abbOnce;
    };
    // The results also fix the order of the checks. Without streaming, the temp/tint model gets
    // E_UNEXPECTED from PL_AwbInit instead of E_NOTIMPL, so streaming is tested before the gain
    // form. Without a pipeline, the rgb model still gets E_NOTIMPL from PL_AwbOnce, so the form is
    // tested before the pipeline.
    const Case cases[] = {
        {"temp/tint", false, "eeprom", true, true, E_NOTIMPL, S_OK, S_OK},
        {"rgb gains", false, "eeprom;wb=rgb", true, true, S_OK, E_NOTIMPL, S_OK},
        {"monochrome", true, "eeprom", true, true, E_NOTIMPL, E_NOTIMPL, S_OK},
        {"not streaming", false, "eeprom", false, true, E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED},
        {"no pipeline", false, "eeprom;wb=rgb", true, false, E_UNEXPECTED, E_NOTIMPL, E_UNEXPECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlOwner owner(c.mono ? MonoModel(8) : ColourModel(8), c.params);
        if (c.pipeline) MakePipeline(owner, kFormatRaw8);
        EXPECT_EQ(PL_AwbInit(owner, c.streaming), c.awbInit);
        EXPECT_EQ(PL_AwbOnce(owner, c.streaming), c.awbOnce);
        EXPECT_EQ(PL_AbbOnce(owner, c.streaming), c.abbOnce);
        if (c.pipeline) {
            // Both white balance calls raise the same flag, so it is set if either succeeded; a
            // refused call must leave it at 0.
            EXPECT_EQ(owner.Live()->wbRequest.load(), c.awbInit == S_OK || c.awbOnce == S_OK);
            EXPECT_EQ(owner.Live()->bbRequest.load(), c.abbOnce == S_OK);
        }
    }
}

TEST(PutBlackBalance, DepthLimits) {
    struct Case {
        const char* name;
        uint8_t sensorBits, format;
        bool mono;
        Offsets offsets;
        HRESULT result;
    };
    // The limit follows the format as well as the sensor: a 12-bit model takes 4095 in a 12-bit
    // format but refuses 256 in an 8-bit one. Any one channel over the limit refuses the whole
    // set, and a monochrome model also needs three equal offsets.
    const Case cases[] = {
        {"12-bit at the largest sample", 12, kFormatRaw12, false, {4095, 0, 0}, S_OK},
        {"12-bit at 2^12", 12, kFormatRaw12, false, {0, 4096, 0}, E_INVALIDARG},
        {"12-bit model, 8-bit format", 12, kFormatRaw8, false, {0, 0, 256}, E_INVALIDARG},
        {"8-bit at 255", 8, kFormatRaw8, false, {255, 255, 255}, S_OK},
        {"8-bit at 256", 8, kFormatRaw8, false, {256, 0, 0}, E_INVALIDARG},
        {"14-bit at 2^14", 14, kFormatRaw14, false, {16384, 0, 0}, E_INVALIDARG},
        {"mono unequal", 12, kFormatRaw12, true, {1, 2, 1}, E_INVALIDARG},
        {"mono equal", 12, kFormatRaw12, true, {9, 9, 9}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlOwner owner(c.mono ? MonoModel(c.sensorBits) : ColourModel(c.sensorBits));
        MakePipeline(owner, c.format);
        EXPECT_EQ(PutBlackBalance(owner, c.offsets.data()), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(owner.Live()->settings.blackOffset[0], c.offsets[0]);
        }
    }
    // No pipeline is made here: the limit is worked out from the owner's model and pixel format,
    // 2^16 - 1 for 16 bits, and a null pointer is answered with E_POINTER.
    ControlOwner owner(ColourModel(16));
    owner.pixelFormat = kFormatRaw16;
    EXPECT_EQ(BlackBalanceLimit(owner), 65535u);
    EXPECT_EQ(PutBlackBalance(owner, nullptr), E_POINTER);
}

}  // namespace
}  // namespace vandrel
