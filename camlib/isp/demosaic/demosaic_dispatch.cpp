/*
 * Runs the chosen demosaic method on one Bayer frame of 16-bit or 8-bit samples. The two entry
 * points instantiate the same Demosaic template with Ushort or Byte, whose static functions
 * forward to the method's form for that sample type, so the selection logic exists once. An
 * installed callback replaces all of it. Otherwise the arguments are checked, the method number
 * picks the algorithm, and the basic one serves as the fallback. Some results are limited to the
 * bit depth afterwards.
 */
#include "isp/demosaic/demosaic_dispatch.h"

#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/clamp_to_depth.h"
#include "isp/demosaic/edge/demosaic_edge.h"
#include "isp/demosaic/gradients/demosaic_gradients.h"
#include "isp/demosaic/homogeneity/demosaic_homogeneity.h"

namespace vandrel {

namespace {

// Each function unpacks DemosaicParams into its method's own argument list, which gives the
// template one common signature to call.
struct Ushort {
    using Sample = uint16_t;
    static void Basic(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                      const uint16_t* raw, uint16_t* out) {
        DemosaicBasicUshort(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                            p.simdEnabled);
    }
    static void Gradients(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                          const uint16_t* raw, uint16_t* out) {
        DemosaicGradientsUshort(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                                p.simdEnabled);
    }
    static void Edge(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                     const uint16_t* raw, uint16_t* out) {
        DemosaicEdgeUshort(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                           p.simdEnabled);
    }
    static void Homogeneity(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                            const uint16_t* raw, uint16_t* out) {
        // The scratch pointer is dereferenced here without a check, so Demosaic tests it for null
        // before calling.
        DemosaicHomogeneityUshort(*p.homogeneityScratch, p.colorBgr, code, map, w, h, raw, out,
                                  p.bitDepth, p.channels, p.upsideDown, p.simdEnabled);
    }
    // The vendor library's results may overshoot the depth; the pipeline limits them.
    static void Limit(const DemosaicParams& p, int w, int h, uint16_t* out) {
        ClampToDepth(out, p.bitDepth, w, h, p.channels);
    }
};

// Must keep the same member names and argument order as Ushort, because the template reaches both
// through Depth.
struct Byte {
    using Sample = uint8_t;
    static void Basic(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                      const uint8_t* raw, uint8_t* out) {
        DemosaicBasicByte(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                          p.simdEnabled);
    }
    static void Gradients(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                          const uint8_t* raw, uint8_t* out) {
        DemosaicGradientsByte(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                              p.simdEnabled);
    }
    static void Edge(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                     const uint8_t* raw, uint8_t* out) {
        DemosaicEdgeByte(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                         p.simdEnabled);
    }
    static void Homogeneity(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                            const uint8_t* raw, uint8_t* out) {
        DemosaicHomogeneityByte(*p.homogeneityScratch, p.colorBgr, code, map, w, h, raw, out,
                                p.bitDepth, p.channels, p.upsideDown, p.simdEnabled);
    }
    // Does nothing, but has to exist because the template calls Limit for both sample types. Byte
    // results stay as the method left them.
    static void Limit(const DemosaicParams&, int, int, uint8_t*) {}
};

// T follows from Depth::Sample, so a caller names only the trait, and raw and out must both point
// to that sample type.
template <typename Depth, typename T = typename Depth::Sample>
void Demosaic(const DemosaicParams& p, uint8_t code, const uint8_t* channelMap, uint8_t method,
              int width, int height, const T* raw, T* out) {
    // This comes before the argument check, so the hook gets the pointers and sizes exactly as the
    // caller passed them, null included. It isn't told the channel count or row order, and no
    // limiting follows it.
    if (p.callback) {
        p.callback(BayerFourCc(code), width, height, raw, out, p.bitDepth, p.callbackContext);
        return;
    }
    // The code selects a group of four channel-map entries, starting at code * 4 in BayerView.
    // Code 3 thus uses entries 12..15, and a larger one would read past those four groups.
    if (!raw || !out || !channelMap || (p.channels != 3 && p.channels != 4) || code > 3) return;
    switch (method) {
        case kDemosaicGradients:
            Depth::Gradients(p, code, channelMap, width, height, raw, out);
            // The limit applies only when ippEnabled is set, and only here and after the
            // homogeneity method; edge and basic results are returned as they are.
            if (p.ippEnabled) Depth::Limit(p, width, height, out);
            return;
        case kDemosaicEdge:
            Depth::Edge(p, code, channelMap, width, height, raw, out);
            return;
        case kDemosaicHomogeneity:
            // Leaves the switch instead of returning, so without scratch memory the frame still
            // gets the basic demosaic.
            if (!p.homogeneityScratch) break;
            Depth::Homogeneity(p, code, channelMap, width, height, raw, out);
            if (p.ippEnabled) Depth::Limit(p, width, height, out);
            return;
        default:
            break;
    }
    // 0, 4 (the vendor library's bilinear conversion, which this build lacks) and
    // every other value.
    Depth::Basic(p, code, channelMap, width, height, raw, out);
}

}  // namespace

// Naming the trait here fixes the sample type at compile time; params.bitDepth gives only the
// significant bits within it.
void DemosaicUshort(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                    uint8_t method, int width, int height, const uint16_t* raw, uint16_t* out) {
    Demosaic<Ushort>(params, code, channelMap, method, width, height, raw, out);
}

void DemosaicByte(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                  uint8_t method, int width, int height, const uint8_t* raw, uint8_t* out) {
    Demosaic<Byte>(params, code, channelMap, method, width, height, raw, out);
}

}  // namespace vandrel
