// Demosaic quality on a real photograph: mosaicked in every order code, each
// method's result compared with the original. Floors sit a little under the
// measured figures, so a change that costs quality shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "isp/bayer_order.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/frame_pitch.h"
#include "photo_mosaic.h"

namespace vandrel {
namespace {

template <typename T>
double MethodPsnr(const photo::Photo& p, int code, uint8_t method, int depth, bool bgr) {
    const auto raw = photo::Mosaic<T>(p, code, depth);
    const size_t pitch = sizeof(T) == 1 ? BytePitch(p.width, 3) : UshortPitch(p.width, 3);
    std::vector<T> out(pitch * p.height);
    HomogeneityScratch scratch(p.width, p.height);
    DemosaicParams params;
    params.colorBgr = bgr;
    params.upsideDown = true;
    params.bitDepth = static_cast<uint8_t>(depth);
    params.homogeneityScratch = &scratch;
    if constexpr (sizeof(T) == 1) {
        DemosaicByte(params, code, BayerChannelMapFor(bgr), method, p.width, p.height, raw.data(),
                     out.data());
    } else {
        DemosaicUshort(params, code, BayerChannelMapFor(bgr), method, p.width, p.height, raw.data(),
                       out.data());
    }
    return photo::Psnr(p, depth, 2, [&](int x, int y, int c) {
        return static_cast<double>(out[pitch * y + x * 3 + (bgr ? 2 - c : c)]);
    });
}

TEST(DemosaicQuality, PhotographFloors) {
    // Measured on this photograph: basic 30.3, gradients 36.5, edge-directed 35.0,
    // homogeneity-directed 37.4 dB (37.9 at 12 bits), within 0.2 dB over the codes.
    const photo::Photo p = photo::LoadPpm(VANDREL_ISP_TEST_DATA "/astronaut.ppm");
    ASSERT_FALSE(p.empty());
    for (int code = 0; code < 4; ++code) {
        const bool bgr = (code & 1) != 0;
        const double basic = MethodPsnr<uint8_t>(p, code, kDemosaicBasic, 8, false);
        const double vng = MethodPsnr<uint8_t>(p, code, kDemosaicGradients, 8, bgr);
        const double edge = MethodPsnr<uint16_t>(p, code, kDemosaicEdge, 12, bgr);
        const double ahd = MethodPsnr<uint8_t>(p, code, kDemosaicHomogeneity, 8, bgr);
        const double ahd12 = MethodPsnr<uint16_t>(p, code, kDemosaicHomogeneity, 12, !bgr);
        EXPECT_GT(basic, 30.0) << code;
        EXPECT_GT(vng, 36.0) << code;
        EXPECT_GT(edge, 34.5) << code;
        EXPECT_GT(ahd, 37.0) << code;
        EXPECT_GT(ahd12, 37.5) << code;
        EXPECT_GT(ahd, vng) << code;
    }
}

}  // namespace
}  // namespace vandrel
