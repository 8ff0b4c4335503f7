/*
 * Checks the demosaic dispatcher by comparing its output with that of the routine a method number
 * should reach, row padding included. The two Dispatch overloads run it on a sentinel-filled
 * buffer, so a refused call shows as a buffer that kept its sentinels. Params turns a Frame of the
 * oracle header into dispatcher parameters, and the tests then vary the hook, the vendor flag and
 * the working images. The last test covers GetDemosaic, which reads one of two stored method
 * numbers or both at once.
 */
#include "isp/demosaic/demosaic_dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "demosaic_oracle.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/demosaic_setting.h"
#include "isp/demosaic/edge/demosaic_edge.h"
#include "isp/demosaic/gradients/demosaic_gradients.h"
#include "isp/demosaic/homogeneity/demosaic_homogeneity.h"
#include "isp/isp_test_support.h"

namespace vandrel {
namespace {

using demosaic_oracle::Frame;

// Filled through the context pointer. The frame pointers are kept so the test can compare
// addresses, which shows that the hook gets the caller's own buffers and not copies.
struct CallbackLog {
    int calls = 0;
    uint32_t fourCc = 0;
    int32_t width = 0, height = 0;
    const void* raw = nullptr;
    void* out = nullptr;
    uint8_t depth = 0;
};

// The return value of -1 must not send the dispatcher on to a routine of its own: the test expects
// nothing but the first output byte to change.
int RecordingCallback(uint32_t fourCc, int32_t width, int32_t height, const void* raw, void* out,
                      uint8_t bitDepth, void* context) {
    auto* log = static_cast<CallbackLog*>(context);
    ++log->calls;
    log->fourCc = fourCc;
    log->width = width;
    log->height = height;
    log->raw = raw;
    log->out = out;
    log->depth = bitDepth;
    static_cast<uint8_t*>(out)[0] = 0x5C;  // what the hook writes is the result
    return -1;
}

// The scratch is borrowed, so it must outlive the calls made with the result. Null is allowed and
// turns method 3 into the basic method.
DemosaicParams Params(const Frame& f, HomogeneityScratch* scratch, bool ipp = false) {
    DemosaicParams p;
    p.colorBgr = f.bgr;
    p.upsideDown = f.upsideDown;
    p.bitDepth = static_cast<uint8_t>(f.depth);
    p.channels = static_cast<uint8_t>(f.channels);
    p.ippEnabled = ipp;
    p.homogeneityScratch = scratch;
    return p;
}

// The channel map is passed beside the parameters, so it has to come from the same Frame as
// colorBgr. Filling pitch times height samples makes a write into the row padding visible to the
// comparisons.
std::vector<uint16_t> Dispatch(const DemosaicParams& p, const Frame& f, uint8_t method,
                               const std::vector<uint16_t>& raw) {
    std::vector<uint16_t> out(f.Pitch<uint16_t>() * f.height, demosaic_oracle::kSentinel16);
    DemosaicUshort(p, f.code, BayerChannelMapFor(f.bgr), method, f.width, f.height, raw.data(),
                   out.data());
    return out;
}

// The element type of raw picks the overload, so a test switches to the byte routines just by
// making its noise as uint8_t.
std::vector<uint8_t> Dispatch(const DemosaicParams& p, const Frame& f, uint8_t method,
                              const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(f.Pitch<uint8_t>() * f.height, demosaic_oracle::kSentinel8);
    DemosaicByte(p, f.code, BayerChannelMapFor(f.bgr), method, f.width, f.height, raw.data(),
                 out.data());
    return out;
}

TEST(DemosaicDispatch, CallbackTakesEveryMethodAndGetsTheFourCc) {
    const auto raw = isp_test::RandomSamples<uint16_t>(64, 4095, 1);
    for (uint8_t code : {0, 1, 2, 3}) {
        // The list runs past the methods with a routine of their own up to the largest uint8_t,
        // since the hook has to be called whatever the number is.
        for (uint8_t method : {0, 1, 2, 3, 4, 5, 255}) {
            const Frame f{code, 8, 8, 12, 3, code == 2, false};
            CallbackLog log;
            // Method 1 also sets the vendor flag, which shows that the hook goes before that
            // choice too.
            DemosaicParams p = Params(f, nullptr, method == 1);
            p.callback = &RecordingCallback;
            p.callbackContext = &log;
            std::vector<uint16_t> out(f.Pitch<uint16_t>() * 8, demosaic_oracle::kSentinel16);
            DemosaicUshort(p, code, BayerChannelMapFor(f.bgr), method, 8, 8, raw.data(),
                           out.data());
            ASSERT_EQ(log.calls, 1);
            EXPECT_EQ(log.fourCc, BayerFourCc(code));
            EXPECT_EQ(log.width, 8);
            EXPECT_EQ(log.height, 8);
            EXPECT_EQ(log.raw, raw.data());
            EXPECT_EQ(log.out, out.data());
            EXPECT_EQ(log.depth, 12);
            std::vector<uint16_t> expected(out.size(), demosaic_oracle::kSentinel16);
            // Written through a byte pointer as in the hook, so the expected first sample is right
            // on either byte order.
            reinterpret_cast<uint8_t*>(expected.data())[0] = 0x5C;
            EXPECT_EQ(out, expected);
        }
    }
    CallbackLog log;
    DemosaicParams p;
    p.callback = &RecordingCallback;
    p.callbackContext = &log;
    std::vector<uint8_t> out(64 * 3);
    // The raw frame can be null because the hook never reads it, while out must be a real buffer
    // since the hook writes its first byte.
    DemosaicByte(p, 3, BayerChannelMapFor(false), 2, 8, 8, nullptr, out.data());
    EXPECT_EQ(log.fourCc, 0x47425247u);  // "GRBG"
    DemosaicByte(p, 1, BayerChannelMapFor(false), 2, 8, 8, nullptr, out.data());
    EXPECT_EQ(log.fourCc, 0x42474752u);  // "RGGB"
}

TEST(DemosaicDispatch, MethodsReachTheirRoutinesInTheWantedChannelOrder) {
    const int w = 12, h = 9;
    const auto raw = isp_test::RandomSamples<uint16_t>(w * h, 4095, 2);
    for (bool bgr : {false, true}) {
        const Frame f{1, w, h, 12, 4, bgr, true};
        const uint8_t* map = BayerChannelMapFor(bgr);
        // Separate scratch objects keep the dispatched run and the direct run from sharing working
        // images, so neither can pass on leftovers of the other.
        HomogeneityScratch scratch, direct;
        const DemosaicParams p = Params(f, &scratch);
        auto fresh = [&] {
            return std::vector<uint16_t>(f.Pitch<uint16_t>() * h, demosaic_oracle::kSentinel16);
        };
        auto basic = fresh(), gradients = fresh(), edge = fresh(), homogeneity = fresh();
        DemosaicBasicUshort(1, map, w, h, raw.data(), basic.data(), 12, 4, true, false);
        DemosaicGradientsUshort(1, map, w, h, raw.data(), gradients.data(), 12, 4, true);
        DemosaicEdgeUshort(1, map, w, h, raw.data(), edge.data(), 12, 4, true);
        DemosaicHomogeneityUshort(direct, bgr, 1, map, w, h, raw.data(), homogeneity.data(), 12, 4,
                                  true, false);
        EXPECT_EQ(Dispatch(p, f, 0, raw), basic);
        EXPECT_EQ(Dispatch(p, f, 1, raw), gradients);
        EXPECT_EQ(Dispatch(p, f, 2, raw), edge);
        EXPECT_EQ(Dispatch(p, f, 3, raw), homogeneity);
        EXPECT_EQ(Dispatch(p, f, 4, raw), basic);  // bilinear: the basic method here
        EXPECT_EQ(Dispatch(p, f, 9, raw), basic);
        // Without the pipeline's working images method 3 is the basic method.
        EXPECT_EQ(Dispatch(Params(f, nullptr), f, 3, raw), basic);
    }
}

TEST(DemosaicDispatch, VendorLibraryFlag) {
    const int w = 10, h = 8;
    const Frame f{2, w, h, 12, 3, false, false};
    HomogeneityScratch scratch;
    // With the flag set the own methods stand in: method 4 is still method 0, and
    // method 2 does not change.
    for (uint32_t range : {4095u, 65535u}) {
        // The second range exceeds the 12-bit maximum of 4095, which makes samples that the
        // frame's depth does not allow.
        const auto raw = isp_test::RandomSamples<uint16_t>(w * h, range, 3);
        for (uint8_t method : {0, 1, 2, 3, 4}) {
            const auto on = Dispatch(Params(f, &scratch, true), f, method, raw);
            const uint8_t plain = method == 4 ? 0 : method;
            // Equality with the flag off is required just for samples within the depth. Beyond it
            // the flag limits the results, so the two runs may differ.
            if (range == 4095) {
                EXPECT_EQ(on, Dispatch(Params(f, &scratch, false), f, plain, raw)) << int{method};
            }
            if (method == 1 || method == 3) {
                for (size_t i = 0; i < on.size(); ++i) ASSERT_LE(on[i], 4095) << int{method};
            }
        }
    }
    // The basic method that stands in for a failed method 3 is limited too: its
    // own samples keep out-of-range raw values otherwise.
    HomogeneityScratch failing(0, 0, [](size_t) { return AlignedBuffer(); });
    // The failing scratch gets an allocator that returns an empty buffer, so method 3 cannot
    // obtain its working images and the basic method takes over.
    const auto hot = isp_test::RandomSamples<uint16_t>(w * h, 65535, 4);
    const auto off = Dispatch(Params(f, &failing, false), f, 3, hot);
    const auto on = Dispatch(Params(f, &failing, true), f, 3, hot);
    // Proves that the noise really produces values above 4095 without the flag; otherwise the next
    // check would pass without testing the limit.
    EXPECT_GT(*std::max_element(off.begin(), off.end()), 4095);
    EXPECT_LE(*std::max_element(on.begin(), on.end()), 4095);
}

TEST(DemosaicDispatch, ByteMethodsAndRefusedLayouts) {
    const int w = 9, h = 7;
    const auto raw = isp_test::RandomSamples<uint8_t>(w * h, 255, 5);
    const Frame f{0, w, h, 8, 3, true, false};
    HomogeneityScratch scratch;
    const uint8_t* map = BayerChannelMapFor(true);
    std::vector<uint8_t> edge(f.Pitch<uint8_t>() * h, demosaic_oracle::kSentinel8);
    DemosaicEdgeByte(0, map, w, h, raw.data(), edge.data(), 8, 3, false);
    EXPECT_EQ(Dispatch(Params(f, &scratch), f, 2, raw), edge);
    std::vector<uint8_t> vng(edge.size(), demosaic_oracle::kSentinel8);
    DemosaicGradientsByte(0, map, w, h, raw.data(), vng.data(), 8, 3, false);
    EXPECT_EQ(Dispatch(Params(f, &scratch), f, 1, raw), vng);

    // One channel is no colour layout, and a null frame is no frame: nothing written.
    Frame grey = f;
    // Dispatch sizes its buffer from the changed frame, so the expected buffer below must use the
    // one-channel pitch as well.
    grey.channels = 1;
    const auto untouched = Dispatch(Params(grey, &scratch), grey, 2, raw);
    EXPECT_EQ(untouched,
              std::vector<uint8_t>(grey.Pitch<uint8_t>() * h, demosaic_oracle::kSentinel8));
    std::vector<uint8_t> out(edge.size(), demosaic_oracle::kSentinel8);
    // Method 3 is given valid working images here, so the null raw pointer is what stops the call.
    DemosaicByte(Params(f, &scratch), 0, map, 3, w, h, nullptr, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(edge.size(), demosaic_oracle::kSentinel8));
}

TEST(GetDemosaic, SettingsAndRefusals) {
    // Selector 1 reads the first number and 2 the second. Selector 0 asks for both at once and is
    // answered when they agree, as in {2, 2}, but refused for {1, 3}.
    const DemosaicMethods differing{1, 3}, same{2, 2};
    int32_t out = -1;
    EXPECT_EQ(GetDemosaic(&differing, 0, &out), E_INVALIDARG);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(GetDemosaic(&differing, 2, &out), S_OK);
    // The variable held -1, all bits set, so a write of one byte would leave 0xFFFFFF03, which is
    // -253 and not 3.
    EXPECT_EQ(out, 3);  // all 32 bits
    EXPECT_EQ(GetDemosaic(&differing, 1, &out), S_OK);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(GetDemosaic(&same, 0, &out), S_OK);
    EXPECT_EQ(out, 2);
    // Reset, so that the refusals below can be seen to leave the output alone.
    out = -1;
    EXPECT_EQ(GetDemosaic(&same, 3, &out), E_INVALIDARG);
    EXPECT_EQ(GetDemosaic(&same, -1, &out), E_INVALIDARG);
    EXPECT_EQ(out, -1);
    // The cast is needed because the literal is unsigned while HRESULT is signed.
    EXPECT_EQ(GetDemosaic(nullptr, 1, &out), static_cast<HRESULT>(0x8000FFFF));
    EXPECT_EQ(GetDemosaic(&same, 1, nullptr), static_cast<HRESULT>(0x8000FFFF));
}

}  // namespace
}  // namespace vandrel
