/*
 * Runs single still captures from a fake camera's raw frame to the finished image and compares
 * them with values worked out from that frame. PlbStillFrame reads until it gets a frame, an error
 * or a stop, applies the defect step, and then takes the data through the pipeline's stages into
 * the layout given by the requested bits. Expected pixels come from the pipeline's own tables or
 * from calling the demosaic code directly. The output buffers carry guard bytes, so a stage that
 * writes beyond the requested size is noticed.
 */
#include "pipeline/pl_still.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "isp/balance/wb_lut.h"
#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/frame_pitch.h"
#include "isp/luma_weights.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_state.h"
#include "pipeline/pl_switch.h"
#include "pipeline_fixture.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::FakeOwner;
using test::MonoModel;

// The tests pass resolution index 3 to PlbStillFrame, and these sizes must match it, or the
// expected buffer sizes would be wrong.
constexpr int kW = 64, kH = 48;  // resolution 3 of the fixture's model
constexpr uint8_t kGuard = 0xA5;

std::vector<uint8_t> Ramp16(int w, int h) {
    std::vector<uint8_t> raw(size_t(w) * h * 2);
    auto* s = reinterpret_cast<uint16_t*>(raw.data());
    // 37 shares no factor with 4096, so the 3072 samples of a 64 x 48 frame all differ, and a
    // pixel taken from the wrong place shows up.
    for (int i = 0; i < w * h; ++i) s[i] = static_cast<uint16_t>((i * 37) % 4096);
    return raw;
}

uint16_t RawAt(const std::vector<uint8_t>& raw, int x, int y) {
    // Raw rows follow each other without padding, unlike output rows, whose distance comes from
    // the pitch functions.
    return reinterpret_cast<const uint16_t*>(raw.data())[y * kW + x];
}

struct StillRun {
    PlbStillResult result;
    std::vector<uint8_t> out;
};

StillRun Still(FakeOwner& owner, uint8_t bits, size_t bytes, void* rawCopy = nullptr) {
    StillRun r;
    // The 64 extra bytes hold the guard pattern. The image area is filled with it too, so a part
    // that was never written does not look like zeros.
    r.out.assign(bytes + 64, kGuard);
    std::atomic<uint8_t> running{1};
    r.result = PlbStillFrame(owner, r.out.data(), rawCopy, bits, &running, 3);
    return r;
}

bool GuardIntact(const StillRun& r, size_t bytes) {
    // With bytes at 0 the whole buffer is checked, which proves that nothing was written to it.
    for (size_t i = bytes; i < r.out.size(); ++i)
        if (r.out[i] != kGuard) return false;
    return true;
}

TEST(PlbStillFrame, StagesInOrder) {
    const char* const* names;
    const size_t n = StillStageNames(&names);
    std::string joined;
    // Joining the names checks their order as well as their presence. White balance and the linear
    // table, for example, must come before the demosaic, because they work on raw samples.
    for (size_t i = 0; i < n; ++i) joined += std::string(names[i]) + ";";
    EXPECT_EQ(
        joined,
        "black balance;white balance;linear table;monochrome demosaic;demosaic;vignetting;tone;"
        "colour transform;level range;curve;unsharp mask;dynamic defect;grey;"
        "reduction to 8 bits;widening to 16 bits;output;");
}

TEST(PlbStillFrame, ReadErrorsStopsAndBadRequests) {
    FakeOwner owner(MonoModel());
    owner.rawFrame = Ramp16(kW, kH);
    PlbNew(owner, nullptr);
    // Eight bytes per pixel is room for the largest layout, 64 bits.
    std::vector<uint8_t> out(kW * kH * 8);
    std::atomic<uint8_t> running{1};

    // A read result of 0 means no frame yet and is tried again, while a negative one ends the call
    // and is passed on: two retries and the error make three reads.
    owner.readResults = {0, 0, -7};
    PlbStillResult r = PlbStillFrame(owner, out.data(), nullptr, 24, &running, 3);
    EXPECT_EQ(r.result, -7);
    EXPECT_EQ(owner.reads, 3);
    EXPECT_EQ(r.pixelFormat, 2);

    // With running cleared, an empty read ends the call with 0 instead of starting another
    // attempt.
    running = 0;
    owner.readResults = {0};
    r = PlbStillFrame(owner, out.data(), nullptr, 24, &running, 3);
    EXPECT_EQ(r.result, 0);

    // These requests return E_INVALIDARG even though running is 0, so a refusal cannot be mistaken
    // for a stop.
    EXPECT_EQ(PlbStillFrame(owner, out.data(), nullptr, 12, &running, 3).result, E_INVALIDARG);
    EXPECT_EQ(PlbStillFrame(owner, out.data(), nullptr, 24, &running, 2).result, E_INVALIDARG);
    EXPECT_EQ(PlbStillFrame(owner, out.data(), nullptr, 24, &running, 9).result, E_INVALIDARG);
    // A 12-bit frame of this size takes 64 * 48 * 2 = 6144 bytes.
    owner.maxFrameBytes = 100;  // smaller than one frame
    EXPECT_EQ(PlbStillFrame(owner, out.data(), nullptr, 24, &running, 3).result, E_INVALIDARG);
}

TEST(PlbStillFrame, RawCopyAndRawOutput) {
    FakeOwner owner(ColourModel());
    owner.rawFrame = Ramp16(kW, kH);
    owner.defectMark = true;  // the defect code zeroes the first sample
    PlbNew(owner, nullptr);
    // The fill value differs from what the raw frame would leave, so a byte missed by the copy
    // shows in the comparison.
    std::vector<uint8_t> copy(kW * kH * 2, 0xEE);
    std::atomic<uint8_t> running{1};
    // A null output is accepted when just the raw copy is wanted.
    PlbStillResult r = PlbStillFrame(owner, nullptr, copy.data(), 24, &running, 3);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.info.seq, 7u);
    EXPECT_EQ(r.info.flag, 0x8000u);
    std::vector<uint8_t> want = owner.rawFrame;
    // The raw copy is taken after the defect step, so it carries that step's mark: the first
    // sample, two bytes, is zero.
    want[0] = want[1] = 0;
    EXPECT_EQ(copy, want);
    ASSERT_EQ(owner.defectCalls.size(), 1u);
    EXPECT_TRUE(owner.defectCalls[0].rawCopyRequested);
    EXPECT_EQ(owner.defectCalls[0].listIndex, 3u);
    EXPECT_TRUE(owner.defectPipelineSixteen[0]);

    // Zero bits asks for raw data in the output buffer, and it contains the defect step's change
    // too.
    StillRun raw = Still(owner, 0, kW * kH * 2);
    EXPECT_EQ(raw.result.result, 1);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), raw.out.begin()));
    EXPECT_TRUE(GuardIntact(raw, kW * kH * 2));
    EXPECT_FALSE(owner.defectCalls[1].rawCopyRequested);
}

TEST(PlbStillFrame, PerResolutionDefectLists) {
    PlModelInfo m = ColourModel();
    // With this flag the list index comes from the owner; in the test above, without it, the index
    // was the resolution, 3.
    m.flags |= plflag::kDefectListPerResolution;
    FakeOwner owner(m);
    owner.rawFrame = Ramp16(kW, kH);
    PlbNew(owner, nullptr);
    Still(owner, 0, kW * kH * 2);
    EXPECT_EQ(owner.defectCalls.back().listIndex, 13u);  // the owner's index
}

TEST(PlbStillFrame, NoPipelineOfTheFramesDepth) {
    FakeOwner owner(ColourModel());
    owner.rawFrame = Ramp16(kW, kH);
    // The format is changed between creation and capture, so the owner has an 8-bit pipeline but
    // delivers a frame that needs the 16-bit one.
    owner.pixelFormat = 0;
    PlbNew(owner, nullptr);  // the 8-bit pipeline
    owner.pixelFormat = 2;   // but a 12-bit frame
    // With a size of 0 the buffer is nothing but guard bytes. The frame was read, so the result is
    // 1, but no image is written.
    StillRun r = Still(owner, 24, 0);
    EXPECT_EQ(r.result.result, 1);
    EXPECT_TRUE(GuardIntact(r, 0));  // untouched
}

// A monochrome camera's still: RGB48 is written straight from the 16-bit
// stages, RGB24 goes through a working frame and the 8-bit reduction.
TEST(PlbStillFrame, SixteenBitPipelineDirectOrThroughAWorkingFrame) {
    FakeOwner owner(MonoModel());
    owner.rawFrame = Ramp16(kW, kH);
    PlbNew(owner, nullptr);
    // UshortPitch counts samples, not bytes, so buffer sizes need the factor 2 while sample
    // indices do not.
    const size_t bytes48 = UshortPitch(kW, 3) * 2 * kH;
    StillRun r48 = Still(owner, 48, bytes48);
    ASSERT_EQ(r48.result.result, 1);
    EXPECT_TRUE(GuardIntact(r48, bytes48));
    // The samples keep their 12-bit values and are not stretched to 16 bits; with neutral settings
    // the three channels equal the raw sample.
    const auto* px48 = reinterpret_cast<const uint16_t*>(r48.out.data());
    // Bottom-up rows: raw row y is output row kH - 1 - y.
    for (int y : {0, 7, kH - 1})
        for (int x : {0, 5, kW - 1})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(px48[(kH - 1 - y) * UshortPitch(kW, 3) + x * 3 + c],
                          RawAt(owner.rawFrame, x, y));

    const size_t bytes24 = BytePitch(kW, 3) * kH;
    StillRun r24 = Still(owner, 24, bytes24);
    ASSERT_EQ(r24.result.result, 1);
    EXPECT_TRUE(GuardIntact(r24, bytes24));
    for (int y : {0, 7, kH - 1})
        for (int x : {0, 5, kW - 1})
            EXPECT_EQ(r24.out[(kH - 1 - y) * BytePitch(kW, 3) + x * 3 + 1],
                      RawAt(owner.rawFrame, x, y) >> 4);

    const size_t bytes8 = BytePitch(kW, 1) * kH;
    StillRun r8 = Still(owner, 8, bytes8);
    EXPECT_TRUE(GuardIntact(r8, bytes8));
    // Raw row 0 is the last output row, and the reduction drops four bits: sample 5 is 185, which
    // becomes 11.
    EXPECT_EQ(r8.out[(kH - 1) * BytePitch(kW, 1) + 5], RawAt(owner.rawFrame, 5, 0) >> 4);
}

// A colour camera's still with neutral settings is the demosaic of its raw
// frame: RGB48 straight, RGB24 reduced, grey 8 the luma; the still's own
// method and the white balance on raw data are the pipeline's.
TEST(PlbStillFrame, ColourStillIsTheDemosaicOfTheBalancedFrame) {
    FakeOwner owner(ColourModel());
    owner.rawFrame = Ramp16(kW, kH);
    PlbNew(owner, nullptr);
    PlPipeline& p = *owner.Live();
    const auto* raw = reinterpret_cast<const uint16_t*>(owner.rawFrame.data());
    const size_t pitch = UshortPitch(kW, 3);
    std::vector<uint16_t> want(pitch * kH);
    // The reference image comes straight from the basic demosaic code, so the later comparisons
    // show that neutral stages leave it unchanged.
    DemosaicBasicUshort(0, BayerChannelMapFor(false), kW, kH, raw, want.data(), 12, 3, false,
                        false);

    StillRun r48 = Still(owner, 48, pitch * 2 * kH);
    EXPECT_TRUE(GuardIntact(r48, pitch * 2 * kH));
    EXPECT_EQ(std::memcmp(r48.out.data(), want.data(), pitch * 2 * kH), 0);

    StillRun r24 = Still(owner, 24, BytePitch(kW, 3) * kH);
    EXPECT_TRUE(GuardIntact(r24, BytePitch(kW, 3) * kH));
    for (int y : {0, 20, kH - 1})
        for (int i : {0, 4, 3 * kW - 1})
            EXPECT_EQ(r24.out[y * BytePitch(kW, 3) + i], want[y * pitch + i] >> 4);

    StillRun grey = Still(owner, 8, BytePitch(kW, 1) * kH);
    EXPECT_TRUE(GuardIntact(grey, BytePitch(kW, 1) * kH));
    for (int x : {1, 30}) {
        const uint16_t* px = want.data() + 10 * pitch + 3 * x;
        // Luma is computed from the 12-bit samples and reduced afterwards. Reducing first could
        // round differently.
        EXPECT_EQ(grey.out[10 * BytePitch(kW, 1) + x], LumaOfSamples(px[0], px[1], px[2]) >> 4);
    }

    // The edge-directed method, on a white-balanced frame.
    PlState s;
    GetPipelineState(&p, &s);
    s.StillDemosaic = 2;
    // A temperature away from the neutral 6503 switches the white-balance table on; without that
    // the frame would pass through unbalanced.
    s.wbTemp = 4000;
    SetPipelineState(&p, &s);
    ASSERT_EQ(p.wbLutOn, 1);
    // The table is applied in place, so it works on a copy and the owner's raw frame stays intact
    // for the next still.
    std::vector<uint16_t> balanced(raw, raw + kW * kH);
    const auto& t = *p.tables16;
    ApplyWbLutUshort(BayerChannelMapFor(false), t.wbLut[0].data(), t.wbLut[1].data(),
                     t.wbLut[2].data(), kW, kH, balanced.data());
    DemosaicParams params;
    params.bitDepth = 12;
    // The same steps are repeated by hand: first the balance on raw samples, then method 2 on the
    // result. The other order would give different pixels.
    DemosaicUshort(params, 0, BayerChannelMapFor(false), 2, kW, kH, balanced.data(), want.data());
    r48 = Still(owner, 48, pitch * 2 * kH);
    EXPECT_EQ(std::memcmp(r48.out.data(), want.data(), pitch * 2 * kH), 0);
}

// The caller's demosaic hook takes the place of the method.
TEST(PlbStillFrame, DemosaicHook) {
    FakeOwner owner(ColourModel());
    owner.rawFrame = Ramp16(kW, kH);
    owner.bayerOrder = 3;
    // The lambda has to be captureless to serve as a callback, so it reports the code it received
    // through the context pointer.
    owner.demosaicCallback = [](uint32_t fourCc, int32_t w, int32_t h, const void*, void* out,
                                uint8_t depth, void* context) {
        *static_cast<uint32_t*>(context) = fourCc;
        std::memset(out, 0, UshortPitch(w, 3) * 2 * h);
        // Storing the depth in the first sample leads to the 12 expected in the output, which
        // shows that the hook's frame went on through the pipeline.
        static_cast<uint16_t*>(out)[0] = depth;
        return 0;
    };
    uint32_t seen = 0;
    owner.demosaicContext = &seen;
    PlbNew(owner, nullptr);
    StillRun r = Still(owner, 48, UshortPitch(kW, 3) * 2 * kH);
    EXPECT_EQ(seen, kFourCcGrbg);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(r.out.data())[0], 12);
}

// The layout follows the requested bits, not the pipeline's output format: a
// pipeline set to RGB64 still fills a 24-bit request with 3-byte pixels.
TEST(PlbStillFrame, RequestedBitsDecideTheLayout) {
    // Each of the six output formats is paired with six request sizes. If the pipeline's format
    // decided the layout, an RGB64 write of 24576 bytes would run far into the guard of a 24-bit
    // request, which has 9216.
    for (uint32_t outputFormat : {0u, 1u, 2u, 3u, 4u, 5u}) {
        FakeOwner owner(MonoModel());
        owner.rawFrame = Ramp16(kW, kH);
        owner.outputFormat = outputFormat;
        PlbNew(owner, nullptr);
        struct Request {
            uint8_t bits;
            size_t bytes;
        };
        const Request requests[] = {
            {8, BytePitch(kW, 1) * kH},        {16, UshortPitch(kW, 1) * 2 * kH},
            {24, BytePitch(kW, 3) * kH},       {32, BytePitch(kW, 4) * kH},
            {48, UshortPitch(kW, 3) * 2 * kH}, {64, UshortPitch(kW, 4) * 2 * kH},
        };
        for (const Request& q : requests) {
            StillRun r = Still(owner, q.bits, q.bytes);
            EXPECT_EQ(r.result.result, 1);
            EXPECT_TRUE(GuardIntact(r, q.bytes)) << outputFormat << " " << int{q.bits};
        }
    }
}

// The output stage gets its target in every format: the negative reaches a
// 32-bit and a 16-bit still too.
TEST(PlbStillFrame, OutputStageRunsForEveryRequest) {
    FakeOwner owner(MonoModel());
    owner.rawFrame = Ramp16(kW, kH);
    PlbNew(owner, nullptr);
    // The flag is set directly on the live settings, without a setter, because the output stage
    // looks at it when a still is made.
    owner.Live()->settings.pipeFlags |= kPlNegative;
    const uint16_t v = RawAt(owner.rawFrame, 3, 0);
    StillRun r32 = Still(owner, 32, BytePitch(kW, 4) * kH);
    // Sample 3 is 111. The negative is taken after the reduction, so 111 >> 4 = 6 becomes 249; the
    // 16-bit still below gets 4095 - 111 = 3984.
    EXPECT_EQ(r32.out[(kH - 1) * BytePitch(kW, 4) + 3 * 4], 255 - (v >> 4));
    StillRun r16 = Still(owner, 16, UshortPitch(kW, 1) * 2 * kH);
    const auto* g = reinterpret_cast<const uint16_t*>(r16.out.data());
    EXPECT_EQ(g[(kH - 1) * UshortPitch(kW, 1) + 3], 4095 - v);
}

// Tone, level range and pseudo colour of a monochrome camera's still.
TEST(PlbStillFrame, ToneLevelRangeAndPseudoColour) {
    FakeOwner owner(MonoModel());
    owner.rawFrame = Ramp16(kW, kH);
    PlbNew(owner, nullptr);
    PlPipeline& p = *owner.Live();
    PL_SetContrastGamma(&p, 0, 150);
    // The fourth pair belongs to the grey channel. The colour pairs keep their full range, so just
    // the grey table changes.
    const uint8_t low[4] = {0, 0, 0, 16}, high[4] = {255, 255, 255, 235};
    PL_SetLevelRange(&p, low, high);
    const size_t bytes = UshortPitch(kW, 1) * 2 * kH;
    StillRun grey = Still(owner, 16, bytes);
    const auto* g = reinterpret_cast<const uint16_t*>(grey.out.data());
    for (int x : {3, 40, 63}) {
        const uint16_t v = RawAt(owner.rawFrame, x, 0);
        // The nesting fixes the order: the tone table is read first and its result goes into the
        // level range.
        EXPECT_EQ(g[(kH - 1) * UshortPitch(kW, 1) + x],
                  p.tables16->levelGrey[p.tables16->toneLut[v]])
            << x;
    }

    PlState s;
    GetPipelineState(&p, &s);
    // Gamma and the grey levels go back to neutral, so the sample reaches the pseudo-colour tables
    // unchanged.
    s.pseudoIndex = 1;
    s.gamma = 100;
    s.LevelRange[3] = 0;
    s.LevelRange[7] = 255;
    SetPipelineState(&p, &s);
    ASSERT_EQ(p.PseudoActive, 1);
    StillRun colour = Still(owner, 24, BytePitch(kW, 3) * kH);
    const uint8_t* px = colour.out.data() + (kH - 1) * BytePitch(kW, 3) + 3 * 9;
    // Sample 9 is 333, and 333 >> 4 = 20 is the entry read from the red, green and blue tables.
    const uint8_t level = static_cast<uint8_t>(RawAt(owner.rawFrame, 9, 0) >> 4);
    EXPECT_EQ(px[0], p.pseudo.Red8()[level]);
    EXPECT_EQ(px[1], p.pseudo.Green8()[level]);
    EXPECT_EQ(px[2], p.pseudo.Blue8()[level]);
}

// An 8-bit camera asked for 16-bit samples: the byte results widened.
TEST(PlbStillFrame, EightBitPipelineWidensSixteenBitRequests) {
    PlModelInfo m = MonoModel(8);
    FakeOwner owner(m);
    owner.rawFrame.resize(kW * kH);
    // The cast wraps the values at 256, which fills the frame with the full spread of byte values.
    for (int i = 0; i < kW * kH; ++i) owner.rawFrame[i] = static_cast<uint8_t>(i * 7);
    PlbNew(owner, nullptr);
    ASSERT_NE(owner.pipeline8, nullptr);
    const size_t bytes = UshortPitch(kW, 3) * 2 * kH;
    StillRun r = Still(owner, 48, bytes);
    EXPECT_TRUE(GuardIntact(r, bytes));
    const auto* px = reinterpret_cast<const uint16_t*>(r.out.data());
    // Widening keeps the number and does not scale it: sample 9 is 63 and stays 63 in 16 bits.
    for (int x : {0, 9, kW - 1})
        EXPECT_EQ(px[(kH - 1) * UshortPitch(kW, 3) + x * 3 + 2], owner.rawFrame[x]);
}

TEST(PlbStillFrame, BlackBalanceAndLinearTableOnRawData) {
    FakeOwner owner(MonoModel());
    owner.rawFrame = Ramp16(kW, kH);
    reinterpret_cast<uint16_t*>(owner.rawFrame.data())[2] = 60000;  // beyond 12 bits
    std::vector<uint16_t> linear(65536);
    // The falling curve makes the table visible in the result, and 7777 beyond the 12-bit range
    // would betray a read past the last valid entry.
    for (size_t i = 0; i < linear.size(); ++i)
        linear[i] = static_cast<uint16_t>(i < 4096 ? 4095 - i : 7777);  // 7777: never read
    owner.linearLut16 = linear.data();
    PlbNew(owner, nullptr);
    const uint16_t offsets[3] = {10, 10, 10};
    // The offsets are subtracted before the linear table is read, and a result below zero is held
    // at 0.
    PL_SetBlackBalance(owner, offsets);
    owner.Live()->settings.processFlags = kPlProcessLinear;
    const size_t bytes = UshortPitch(kW, 1) * 2 * kH;
    StillRun r = Still(owner, 16, bytes);
    const auto* g = reinterpret_cast<const uint16_t*>(r.out.data());
    for (int x : {0, 1, 30}) {
        const uint16_t v = RawAt(owner.rawFrame, x, 0);
        const uint16_t balanced = v > 10 ? v - 10 : 0;
        // Sample 0 stays 0 and gives 4095, sample 1 is 37 - 10 = 27 and gives 4068, and sample 30
        // is 1110 - 10 = 1100 and gives 2995.
        EXPECT_EQ(g[(kH - 1) * UshortPitch(kW, 1) + x], 4095 - balanced) << x;
    }
    // The table covers the pipeline's depth: a larger sample reads its last entry.
    EXPECT_EQ(g[(kH - 1) * UshortPitch(kW, 1) + 2], linear[4095]);
}

// The still uses the pipeline's scratch areas: it waits while a live frame holds
// the pipeline, and never runs its stages beside it.
TEST(PlbStillFrame, WaitsForTheLiveFrame) {
    FakeOwner owner(MonoModel());
    owner.rawFrame = Ramp16(kW, kH);
    PlbNew(owner, nullptr);
    std::atomic<bool> done{false};
    std::vector<uint8_t> out(kW * kH * 8);
    // The thread is declared outside the block so that it can be joined after the scope has ended.
    std::thread still;
    {
        // This holds the pipeline as a live frame would, and it must be in place before the thread
        // starts.
        PlFrameScope scope(owner);
        still = std::thread([&] {
            std::atomic<uint8_t> running{1};
            PlbStillFrame(owner, out.data(), nullptr, 24, &running, 3);
            done = true;
        });
        while (owner.reads.load() == 0) std::this_thread::yield();
        // Time for a still that did not wait to reach its stages.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Reading the frame does not need the pipeline, so a read has already happened, but the
        // defect step comes after the wait and must not have run.
        EXPECT_TRUE(owner.defectCalls.empty());
        EXPECT_FALSE(done.load());
    }
    // Joining inside the block would never return, since the still waits for the scope and the
    // scope would wait for the still.
    still.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(owner.defectCalls.size(), 1u);
}

}  // namespace
}  // namespace vandrel
