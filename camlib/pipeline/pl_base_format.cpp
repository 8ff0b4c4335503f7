// PlBase: the pixel formats of the model and the switch between them.
#include <algorithm>

#include "base/log.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_switch.h"

namespace vandrel {
namespace {

// The model flag of each pixel format; the HDR formats have none.
constexpr uint64_t kFormatFlags[kPixelFormatCount] = {0x80000000,
                                                      0x1000,
                                                      0x2000,
                                                      0x4000,
                                                      0x8000,
                                                      0x8000000,
                                                      0x10000000,
                                                      0x20000000,
                                                      0x40000000,
                                                      0x100000000,
                                                      0x200000000,
                                                      0x400000000,
                                                      0x20000000000000,
                                                      0x80000000000000,
                                                      0,
                                                      0,
                                                      0,
                                                      0,
                                                      0};

// Decides, for a model with exactly two formats, whether a request has to leave the 8-bit
// pipeline. RGB and HDR formats count as neither deep nor byte here.
bool IsDeepFormat(uint8_t f) {
    return f == kFormatRaw10 || f == kFormatRaw11 || f == kFormatRaw12 || f == kFormatRaw12Pack ||
           f == kFormatRaw14 || f == kFormatRaw16 || f == kFormatGmcy12;
}

bool IsByteFormat(uint8_t f) {
    return f == kFormatRaw8 || f == kFormatGmcy8;
}

}  // namespace

// An index outside the table gives 0, the same answer as an HDR format, so 0 means that there is
// no model flag to test and not that the index was valid.
uint64_t PixelFormatFlag(uint8_t format) {
    return format < kPixelFormatCount ? kFormatFlags[format] : 0;
}

// The model's preferred format wins only if it is also marked as supported. Otherwise the lowest
// supported index is taken. With nothing supported the result is 0, which a caller cannot tell
// from format 0 being chosen.
uint8_t PlBase::GetDefaultPixelFormat() const {
    const uint8_t preferred = entry_.defaultPixelFormat;
    if (preferred < kPixelFormatCount && formatSupported[preferred]) return preferred;
    for (uint8_t i = 0; i < kPixelFormatCount; ++i)
        if (formatSupported[i]) return i;
    return 0;
}

bool PlBase::IsUshortPipeline() const {
    return UsesUshortPipeline(entry_, pixelFormat);
}

// The answer is 1 or 0 for whether the model supports a format of the HDR range, both ends
// included; it is not the index of that format.
uint8_t PlBase::GetHdrFormat() const {
    for (uint8_t i = kFormatHdr8hl; i <= kFormatHdr14hl; ++i)
        if (formatSupported[i]) return 1;
    return 0;
}

// Monochrome is tested first because bayerOrder says nothing useful there. The mask keeps the
// index inside the four names, so an order of 5 reads entry 1, "RGGB".
const char* PlBase::RawFormatName() const {
    static const char* const kOrders[4] = {"GBRG", "RGGB", "BGGR", "GRBG"};
    if (IsMonochromeOrder()) return "YYYY";
    return kOrders[bayerOrder & 3];
}

void PlBase::SetPixelFormat(uint8_t format, bool streaming) {
    VLOG_DEBUG("%s: newformat = %hhu", "SetPixelFormat", format);
    if (format >= kPixelFormatCount || !formatSupported[format] || format == pixelFormat) return;
    bool switched = false;
    if (formatCount == 2) {
        // With two formats the device is told only a depth: 1 for deep, 0 for byte. An 8-bit
        // pipeline asked for a deep format is switched, while a request matching the running depth
        // falls through and changes nothing.
        if (pipeline8 && IsDeepFormat(format)) {
            PlbSwitchPipeline(*this, format, false, streaming);
            if (streaming) SendBitDepth(1);
            switched = true;
        } else if (pipeline16 && IsByteFormat(format)) {
            PlbSwitchPipeline(*this, format, false, streaming);
            if (streaming) SendBitDepth(0);
            switched = true;
        }
    } else if (formatCount > 2) {
        PlbSwitchPipeline(*this, format, false, streaming);
        // The device is told the format it must now deliver, so that device
        // and pipeline agree.
        if (streaming) SendPixelFormat(format);
        switched = true;
    }
    if (!switched) return;
    ReapplyOwnerValues();
    // SetBlackLevel shifts the kept level by DepthShift() as it sends it, so the kept level goes
    // through it once more after the switch.
    if (streaming) SetBlackLevel(blackLevel);
}

}  // namespace vandrel
