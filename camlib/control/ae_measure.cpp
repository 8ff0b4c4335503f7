#include "control/ae_measure.h"

#include <algorithm>

#include "base/log.h"
#include "control/process_colour.h"
#include "control/stats_trailer.h"
#include "isp/measure/brightness_measure.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

enum class Measure : uint8_t { kNone, kPercent, kCameraSums, kAverage, kYuv, kGmcy };

bool IsRawFormat(uint8_t format) {
    return format <= kFormatRaw16 || (format >= kFormatRaw12Pack && format <= kFormatHdr14hl);
}

bool PercentMode(uint8_t percent) {
    return percent >= 1 && percent <= 99;
}

bool HasCameraSums(const PlPipeline& p) {
    return p.model && p.model->Has(plflag::kHardwareIsp | MF_AE_HW_RECT);
}

// YUV411 and YUV444 frames have no measure of their own: reading them as
// another layout would measure darkness and drive the exposure to its top.
Measure ChooseMeasure(const PlPipeline& p, uint8_t format) {
    const bool raw = IsRawFormat(format);
    if (raw && PercentMode(p.settings.aePercent)) return Measure::kPercent;
    if (HasCameraSums(p)) return Measure::kCameraSums;
    if (raw) return Measure::kAverage;
    if (format == kFormatVuyy || format == kFormatUyvy) return Measure::kYuv;
    if (format == kFormatGmcy8 || format == kFormatGmcy12) return Measure::kGmcy;
    return Measure::kNone;
}

const char* NameOf(Measure m, bool sixteenBit) {
    switch (m) {
        case Measure::kPercent:
            return sixteenBit ? "PeakAverageIntensityUshort" : "PeakAverageIntensityByte";
        case Measure::kCameraSums:
            return "GetAverageIntensityIsp";
        case Measure::kAverage:
            return sixteenBit ? "GetAverageIntensityUshort" : "GetAverageIntensityByte";
        case Measure::kYuv:
            return "GetAverageIntensityYuv";
        case Measure::kGmcy:
            return "GetAverageIntensityGmcy";
        default:
            return "AutoExposure";
    }
}

// The camera's own value: the brightest-percent one in percent mode.
bool CameraValue(const PlPipeline& p, const OrvixcamFrameInfo* info, int32_t& brightness) {
    if (!info) return false;
    const int32_t v = PercentMode(p.settings.aePercent) ? info->brightpercent : info->brightness;
    if (v < 0) return false;
    brightness = std::min(v, 255);
    return true;
}

struct Geometry {
    int32_t width = 0;  // of the data
    int32_t height = 0;
    MeasureRect rect;  // relative to the data, clipped
};

// The measuring rectangle on the data; false (logged) for a rectangle
// outside the region of interest.
bool PlaceRectangle(const PlPipeline& p, const AeFrameView& f, Geometry& g) {
    const int32_t* ae = p.aeRect;
    int32_t left = ae[0], top = ae[1], right = ae[2], bottom = ae[3];
    g.width = p.width;
    g.height = p.height;
    if (f.hasRegion) {
        const PlRect& r = f.region;
        if (left < r.left || top < r.top || right > r.right || bottom > r.bottom) {
            VLOG_DEBUG("%s: bad roi, ae = [%d, %d, %d, %d], roi = [%d, %d, %d, %d]", "AutoExposure",
                       left, top, right, bottom, r.left, r.top, r.right, r.bottom);
            return false;
        }
        const PlRect& t = f.transfer;
        g.width = t.right - t.left;
        g.height = t.bottom - t.top;
        left -= t.left;
        right -= t.left;
        top -= t.top;
        bottom -= t.top;
    }
    g.rect.left = std::max(left, 0);
    g.rect.top = std::max(top, 0);
    g.rect.right = std::min(right, g.width);
    g.rect.bottom = std::min(bottom, g.height);
    return true;
}

// Bytes of the pixels in front of the camera's sums.
size_t TrailerOffset(const PlPipeline& p, uint8_t format, const Geometry& g) {
    const size_t samples = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
    if (format == kFormatRaw12Pack) return (samples * 3 / 2 + 15) & ~size_t{15};
    return samples * TrailerPixelBytes(format) * (p.sixteenBit ? 2 : 1);
}

// The data can be read as the measure reads it: a percent histogram as deep
// as the pipeline's samples, and packed frames only as whole sample pairs in
// the 16-bit pipeline.
bool Readable(const PlPipeline& p, const AeFrameView& f, const Geometry& g, Measure m) {
    if (m == Measure::kCameraSums) return true;
    if (f.pixelFormat == kFormatRaw12Pack) {
        if (!p.sixteenBit || g.width % 2 != 0) return false;
        if (m == Measure::kPercent) return p.aeHistogram.size() >= 4096;
        return true;
    }
    if (m != Measure::kPercent) return true;
    const uint8_t bits = p.sixteenBit ? std::clamp<uint8_t>(p.bitDepth, 8, 16) : 8;
    return p.aeHistogram.size() >= (size_t{1} << bits);
}

int32_t CameraSums(const PlPipeline& p, const AeFrameView& f, const Geometry& g) {
    const uint8_t* trailer = f.data + TrailerOffset(p, f.pixelFormat, g);
    int64_t sums[3];
    for (int c = 0; c < 3; ++c) sums[c] = TrailerI64(trailer, trailer::kExposureSums + 8 * c);
    VLOG_VERBOSE("%s: %lld, %lld, %lld", "GetAverageIntensityIsp", static_cast<long long>(sums[0]),
                 static_cast<long long>(sums[1]), static_cast<long long>(sums[2]));
    const uint8_t bits = p.sixteenBit ? p.bitDepth : (p.model ? p.model->sensorBits : 8);
    const int32_t v = GetAverageIntensityIsp(sums, g.rect.Pixels(), bits);
    VLOG_VERBOSE("%s = %lld", "GetAverageIntensityIsp", static_cast<long long>(v));
    return v;
}

// Which way the frame's rows lie in the delivered picture. The demosaic
// turns a raw (or GMCY) frame into the bottom-up image, so the camera's first
// row is the picture's top, unless the pipeline shows the picture upside
// down; a YUV frame is copied into the image row for row, its first row
// at the picture's bottom.
bool BottomUp(const PlPipeline& p, Measure m) {
    return m == Measure::kYuv || p.upsideDown != 0;
}

int32_t SampleMeasure(PlPipeline& p, const AeFrameView& f, const Geometry& g, Measure m) {
    const bool packed = f.pixelFormat == kFormatRaw12Pack;
    const bool bottomUp = BottomUp(p, m);
    const MeasureFrame<uint8_t> bytes{f.data, g.width, g.height, bottomUp};
    const MeasureFrame<uint16_t> words{reinterpret_cast<const uint16_t*>(f.data), g.width, g.height,
                                       bottomUp};
    const uint32_t percent = p.settings.aePercent;
    uint32_t* histogram = p.aeHistogram.data();
    if (m == Measure::kPercent) {
        uint32_t v = 0;
        if (!p.sixteenBit)
            v = PeakAverageIntensityByte(bytes, g.rect, percent, histogram);
        else if (packed)
            v = PeakAverageIntensityPacked12(bytes, g.rect, percent, histogram);
        else
            v = PeakAverageIntensityUshort(words, g.rect, percent, p.bitDepth, histogram);
        VLOG_VERBOSE("%s: %u", NameOf(m, p.sixteenBit), v);
        return static_cast<int32_t>(std::min<uint32_t>(v, 255));
    }
    uint32_t v = 0;
    if (!p.sixteenBit)
        v = GetAverageIntensityByte(bytes, g.rect);
    else
        v = packed ? GetAverageIntensityPacked12(bytes, g.rect)
                   : GetAverageIntensityUshort(words, g.rect, p.bitDepth);
    VLOG_VERBOSE("%s: %u", NameOf(m, p.sixteenBit), v);
    return static_cast<int32_t>(std::min<uint32_t>(v, 255));
}

}  // namespace

bool MeasureBrightness(PlPipeline& p, const AeFrameView& f, int32_t& brightness) {
    if (p.deviceAeFlag) return CameraValue(p, f.info, brightness);
    if (!f.data) return false;
    const Measure m = ChooseMeasure(p, f.pixelFormat);
    if (m == Measure::kNone) {
        VLOG_DETAIL("%s: no measure, pixelformat = %hhu", "AutoExposure", f.pixelFormat);
        return false;
    }
    Geometry g;
    if (!PlaceRectangle(p, f, g) || !Readable(p, f, g, m)) return false;
    const MeasureRect& rc = g.rect;
    if (rc.right <= rc.left || rc.bottom <= rc.top) {
        VLOG_DEBUG("%s: bad, w = %d, h = %d, rc = [%d, %d, %d, %d]", NameOf(m, p.sixteenBit),
                   g.width, g.height, rc.left, rc.top, rc.right, rc.bottom);
        return false;
    }
    int32_t v = 0;
    switch (m) {
        case Measure::kCameraSums:
            v = CameraSums(p, f, g);
            break;
        case Measure::kYuv: {
            const YuvLayout layout =
                f.pixelFormat == kFormatVuyy ? YuvLayout::kVuyy : YuvLayout::kUyvy;
            const uint32_t mean = GetAverageIntensityYuv(
                MeasureFrame<uint8_t>{f.data, g.width, g.height, BottomUp(p, m)}, rc, layout,
                p.yScale);
            VLOG_VERBOSE("%s = %llu", "GetAverageIntensityYuv",
                         static_cast<unsigned long long>(mean));
            v = static_cast<int32_t>(std::min<uint32_t>(mean, 255));
            break;
        }
        case Measure::kGmcy:
            v = GetAverageIntensityGmcy(
                MeasureFrame<uint8_t>{f.data, g.width, g.height, BottomUp(p, m)}, rc);
            VLOG_VERBOSE("%s = %u", "GetAverageIntensityGmcy",
                         static_cast<unsigned>(std::max(v, 0)));
            if (v < 0) return false;
            break;
        default:
            v = SampleMeasure(p, f, g, m);
            break;
    }
    brightness = std::min(v, 255);
    return true;
}

}  // namespace vandrel
