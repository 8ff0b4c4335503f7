/*
 * Routes one prepared frame, under the owner's processing lock, to the mono, colour or bitmap
 * path, by sample depth first and sensor kind second. The 16-bit and 8-bit pipelines are separate
 * objects of the owner, and either may be absent. Ahead of a mono path, the level range found
 * behind the pixels goes into the pipeline settings, so the frame that carried it is processed
 * with it. The frame counter advances after the guarded call.
 */
#include "control/process_frame.h"

#include <cstring>

#include "base/log.h"
#include "control/bitmap_convert.h"
#include "control/frame_geometry.h"
#include "control/process_bitmap.h"
#include "control/process_colour.h"
#include "control/process_mono.h"
#include "control/stats_trailer.h"
#include "pipeline/pixel_formats.h"
#include "pipeline/pl_guard.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_setters.h"
#include "settings/implcfg.h"
#include "settings/pipeline_keys.h"

namespace vandrel {
namespace {

constexpr uint32_t kEventLevelRange = 12;

// The converted image, then the RGB/YUV path on it.
void ProcessBitmapFrame(PlOwner& owner, uint8_t* frame, uint8_t* output, const int32_t* roi,
                        uint8_t binFactor) {
    PlPipeline* p = owner.pipeline8.get();
    // The conversion writes straight into the output buffer, so without one there is nowhere to
    // work.
    if (!p || !output) return;
    const FrameGeometry g = FrameGeometryOf(*p, roi, binFactor);
    ConvertBitmapFrame(owner.pixelFormat, frame, output, g.width, g.height, p->channels,
                       p->simdEnabled != 0);
    // From here on the path works on the converted image in output, no longer on the camera's
    // bytes.
    ProcessBitmapByte(p, output, roi, binFactor, frame);
}

void Dispatch(PlOwner& owner, uint8_t* frame, uint8_t pixelFormat, uint8_t* output, void* work,
              const int32_t* roi, uint8_t binFactor, uint8_t still) {
    if (!owner.model || !frame) return;
    const bool mono = owner.model->IsMono();
    // The depth comes from the format passed with the frame, while the bitmap test further down
    // asks the owner's own pixel format.
    if (PixelFormatBits(pixelFormat) > 8) {
        // A depth the model cannot have: skipped (and still counted).
        if (owner.model->sensorBits <= 8) return;
        PlPipeline* p = owner.pipeline16.get();
        if (!p) return;
        auto* samples = reinterpret_cast<uint16_t*>(frame);
        if (mono) {
            LevelRangeFromTrailer(owner, *p, frame, true, roi);
            ProcessMonoUshort(p, samples, output, work, roi, binFactor);
        } else {
            ProcessColorUshort(p, samples, output, work, roi, binFactor, still != 0);
        }
        return;
    }
    PlPipeline* p = owner.pipeline8.get();
    if (mono) {
        // The level step takes a reference, so the pipeline is tested here; ProcessMonoByte does
        // its own null test.
        if (p) LevelRangeFromTrailer(owner, *p, frame, false, roi);
        ProcessMonoByte(p, frame, output, roi, binFactor);
    } else if (IsBitmapFormat(owner.pixelFormat)) {
        ProcessBitmapFrame(owner, frame, output, roi, binFactor);
    } else {
        ProcessColorByte(p, frame, output, roi, binFactor, still != 0);
    }
}

}  // namespace

void LevelRangeFromTrailer(PlOwner& owner, PlPipeline& p, const uint8_t* frame, bool sixteenBit,
                           const int32_t* roi) {
    if (!owner.model || !owner.model->Has(plflag::kHardwareLevelRange)) return;
    const PlResolution size =
        roi ? PlResolution{roi[2] - roi[0], roi[3] - roi[1]} : owner.CurrentFrame();
    // A negative side would become a huge size_t in the product below and put the trailer address
    // far outside the frame.
    if (size.width <= 0 || size.height <= 0) return;
    const size_t samples = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
    const uint8_t* t = frame + samples * (sixteenBit ? 2 : 1);
    if (!(t[trailer::kMonoLevelValid] & 1)) return;
    uint8_t low[4], high[4];
    // The setter takes four values per bound; a mono camera has one, which is repeated.
    for (int i = 0; i < 4; ++i) {
        low[i] = t[trailer::kMonoLevelLow];
        high[i] = t[trailer::kMonoLevelHigh];
    }
    // Copied before the setter runs, so the comparison below is between old and new stored
    // settings.
    uint8_t before[8];
    std::memcpy(before, p.settings.LevelRange, sizeof before);
    PL_SetLevelRange(&p, low, high);
    // Raised for each valid trailer, even when the range is the same as before; only the saving
    // below waits for a change.
    if (p.callbacks.eventCallback)
        p.callbacks.eventCallback(kEventLevelRange, p.callbacks.cbContext);
    // Cameras repeat the same range frame after frame: store it when it changes.
    const bool changed = std::memcmp(before, p.settings.LevelRange, sizeof before) != 0;
    if (changed && owner.cfg && owner.cfg->hasTree()) SaveLevelRangeKeys(*owner.cfg, low, high);
}

void PlbProcessFrame(PlOwner& owner, uint8_t* frame, uint8_t pixelFormat, uint8_t* output,
                     void* work, const int32_t* roi, uint8_t binFactor, uint8_t still) {
    PlGuarded([&]() -> HRESULT {
        // The frame thread usually holds it already; it is recursive.
        PlLock frames(owner.processing);
        // Without the lock the frame is left unprocessed, yet it still counts below.
        if (frames.locked())
            Dispatch(owner, frame, pixelFormat, output, work, roi, binFactor, still);
        return S_OK;
    });
    owner.processedFrames.fetch_add(1);
}

}  // namespace vandrel
