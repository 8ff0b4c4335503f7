#include "control/correction_size.h"

#include "pipeline/pl_base.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// The frames' own binning: the factor is the low four bits of the binning
// byte, its mode the high ones.
constexpr uint8_t kBinFactorBits = 0x0F;

uint32_t Binned(int32_t side, uint32_t factor) {
    if (side <= 0) return 0;
    const auto s = static_cast<uint32_t>(side);
    return factor > 1 ? s / factor & ~1u : s;
}

}  // namespace

CorrectionSize GetCorrectionSize(const PlBase& base) {
    const PlRect region = base.cam ? base.cam->RegionRect() : PlRect{};
    PlResolution size = base.CurrentFrame();
    if (!region.IsZero()) size = {region.right - region.left, region.bottom - region.top};
    const uint32_t factor = base.Device() ? base.Device()->Binning() & kBinFactorBits : 1;
    return {Binned(size.width, factor), Binned(size.height, factor)};
}

}  // namespace vandrel
