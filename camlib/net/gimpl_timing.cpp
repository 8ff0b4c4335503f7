// The precise frame rate of a network camera: its limits from the sensor
// clock and the current resolution's line timing, and the set that sends the
// value with the line length it assumes; the bandwidth share that bounds it.
#include <algorithm>

#include "net/gimpl.h"
#include "net/gimpl_paras.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

constexpr uint32_t kHighestPrecise = 0xFFFE;

struct PreciseTiming {
    uint32_t lineLength = 0;  // T, the shortest line for the frame
    uint32_t lines = 0;       // L
    uint32_t lineTime = 0;    // the entry's line time for the depth
};

bool TimingOf(const GDesc& desc, uint32_t resolution, bool deep, const DeviceRect& roi,
              PreciseTiming& t) {
    if (resolution >= desc.res.size()) return false;
    const ResEntry& e = desc.res[resolution];
    const RoiRect r{roi.left, roi.top, roi.right, roi.bottom};
    t.lineLength = MinLineLength(desc, resolution, deep, r);
    if (e.vtotal)
        t.lines = e.vtotal;
    else if (!roi.IsZero())
        t.lines = static_cast<uint32_t>(roi.bottom - roi.top) + desc.vminmargin;
    else
        t.lines = desc.vminmargin + e.height;
    t.lineTime = deep ? e.lineTimeHigh : e.lineTime8;
    return true;
}

}  // namespace

uint32_t GImpl::GetPreciseFrameRateMax() {
    const GDesc* desc = Desc();
    if (!desc || !HasFlag(MF_PRECISE_FRAMERATE)) return 0;
    const bool deep = Entry().sensorBits > 8 && PixelFormatBits(pixelFormat) > 8;
    PreciseTiming t;
    if (!TimingOf(*desc, ResolutionIndex(), deep, TransferRect(), t)) return 0;
    const uint32_t share = bandwidth ? bandwidth : 100;
    const uint64_t c = uint64_t{t.lineLength} * 100 / share;
    const uint64_t denominator = uint64_t{t.lines} * c;
    if (denominator == 0) return 0;
    uint64_t max = std::min<uint64_t>(desc->sensorclock / denominator, kHighestPrecise);
    if (max % 2) ++max;  // rounded up to even
    return static_cast<uint32_t>(max);
}

uint32_t GImpl::GetPreciseFrameRateMin() {
    const GDesc* desc = Desc();
    if (!desc || !HasFlag(MF_PRECISE_FRAMERATE)) return 1;
    const bool deep = Entry().sensorBits > 8 && PixelFormatBits(pixelFormat) > 8;
    PreciseTiming t;
    if (!TimingOf(*desc, ResolutionIndex(), deep, TransferRect(), t)) return 1;
    const uint64_t denominator = uint64_t{t.lineTime} * desc->vminmax;
    if (denominator == 0) return 1;
    return static_cast<uint32_t>(desc->sensorclock / denominator + 1);
}

HRESULT GImpl::SetPreciseFrameRate(uint32_t value) {
    const GDesc* desc = Desc();
    if (!desc) return E_UNEXPECTED;
    if (!HasFlag(MF_PRECISE_FRAMERATE)) return E_NOTIMPL;
    const uint32_t min = GetPreciseFrameRateMin();
    const uint32_t max = std::max(min, GetPreciseFrameRateMax());
    value = std::clamp(value, min, max);
    precise = value;
    const bool deep = Entry().sensorBits > 8 && PixelFormatBits(pixelFormat) > 8;
    PreciseTiming t;
    TimingOf(*desc, ResolutionIndex(), deep, TransferRect(), t);
    return PutRecord(gpara::kPrecise, Words(value, t.lineLength));
}

HRESULT GImpl::SetBandwidth(uint8_t percent, uint8_t reapply) {
    if (!HasFlag(MF_PRECISE_FRAMERATE)) return E_NOTIMPL;
    const HRESULT hr = Put(gpara::kBandwidth, percent);
    if (hr < 0 || !reapply) return hr;
    const HRESULT set = SetPreciseFrameRate(precise);
    return set < 0 ? set : hr;
}

}  // namespace vandrel
