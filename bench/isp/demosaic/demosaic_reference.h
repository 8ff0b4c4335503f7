#pragma once
// The reference demosaics the own methods are set beside: OpenCV's Bayer
// conversions and LibRaw's interpolations, on frames of our order codes.
#include <libraw/libraw.h>

#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace vandrel::bench {

// OpenCV names a pattern by the second and third samples of its second row.
enum class CvDemosaic { Bilinear, Vng, EdgeAware };
inline int CvBayerCode(int orderCode, CvDemosaic kind) {
    static const int kBilinear[4] = {cv::COLOR_BayerGB2BGR, cv::COLOR_BayerBG2BGR,
                                     cv::COLOR_BayerRG2BGR, cv::COLOR_BayerGR2BGR};
    static const int kVng[4] = {cv::COLOR_BayerGB2BGR_VNG, cv::COLOR_BayerBG2BGR_VNG,
                                cv::COLOR_BayerRG2BGR_VNG, cv::COLOR_BayerGR2BGR_VNG};
    static const int kEa[4] = {cv::COLOR_BayerGB2BGR_EA, cv::COLOR_BayerBG2BGR_EA,
                               cv::COLOR_BayerRG2BGR_EA, cv::COLOR_BayerGR2BGR_EA};
    const int* table = kind == CvDemosaic::Bilinear ? kBilinear
                       : kind == CvDemosaic::Vng    ? kVng
                                                    : kEa;
    return table[orderCode & 3];
}

// LibRaw names a pattern row by row.
inline unsigned char LibRawPattern(int orderCode) {
    static const unsigned char kPatterns[4] = {LIBRAW_OPENBAYER_GRBG, LIBRAW_OPENBAYER_RGGB,
                                               LIBRAW_OPENBAYER_BGGR, LIBRAW_OPENBAYER_GBRG};
    return kPatterns[orderCode & 3];
}

// LibRaw's development of a Bayer frame with `depth`-bit samples at an
// interpolation quality (0 bilinear, 1 VNG, 3 AHD), linear, unit white balance,
// raw colours: R, G, B per pixel at the input's scale (LibRaw keeps it for
// frames handed in this way), limited to the depth. False when LibRaw refuses
// the frame.
inline bool LibRawLinear(const std::vector<uint16_t>& raw, int width, int height, int depth,
                         int orderCode, int quality, std::vector<uint16_t>& rgb) {
    LibRaw processor;
    auto& params = processor.imgdata.params;
    params.user_qual = quality;
    params.output_bps = 16;
    params.output_color = 0;
    params.gamm[0] = 1.0;
    params.gamm[1] = 1.0;
    params.no_auto_bright = 1;
    params.use_camera_wb = 0;
    params.use_auto_wb = 0;
    for (float& m : params.user_mul) m = 1.0f;
    params.user_black = 0;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(raw.data()));
    if (processor.open_bayer(data, static_cast<unsigned>(raw.size() * 2), width, height, 0, 0, 0, 0,
                             0, LibRawPattern(orderCode), 16 - depth, 0, 0) != LIBRAW_SUCCESS ||
        processor.unpack() != LIBRAW_SUCCESS || processor.dcraw_process() != LIBRAW_SUCCESS) {
        return false;
    }
    int error = 0;
    libraw_processed_image_t* image = processor.dcraw_make_mem_image(&error);
    if (!image) return false;
    const bool ok =
        image->width == width && image->height == height && image->colors == 3 && image->bits == 16;
    if (ok) {
        const auto* samples = reinterpret_cast<const uint16_t*>(image->data);
        const uint16_t max = static_cast<uint16_t>((1 << depth) - 1);
        rgb.resize(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::min(samples[i], max);
    }
    LibRaw::dcraw_clear_mem(image);
    return ok;
}

}  // namespace vandrel::bench
