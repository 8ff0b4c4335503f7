#include "control/auto_exposure.h"

#include "base/log.h"
#include "control/ae_step.h"
#include "pipeline/pixel_formats.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_lock.h"

namespace vandrel {
namespace {

// The frame's region and the rectangle its data covers; rows mirrored when
// the pipeline turns the image upside down.
void RegionOf(const PlBase& owner, const FrontBuffer& frame, AeFrameView& view) {
    view.hasRegion = frame.roiPresent != 0;
    if (!view.hasRegion) return;
    const PlResolution full = owner.CurrentFrame();
    view.region = frame.roi;
    view.transfer = frame.sensorRoiPresent && !frame.sensorRoi.IsZero()
                        ? frame.sensorRoi
                        : PlRect{0, 0, full.width, full.height};
    if (!owner.upsideDown) return;
    for (PlRect* r : {&view.region, &view.transfer}) {
        const int32_t top = r->top;
        r->top = full.height - r->bottom;
        r->bottom = full.height - top;
    }
}

// The pipeline of the frame's depth: the 16-bit one for formats of more than
// 8 bits on a deeper sensor, else the 8-bit one for formats of up to 8 bits.
PlPipeline* PipelineFor(const PlBase& owner, uint8_t pixelFormat) {
    const uint8_t bits = PixelFormatBits(pixelFormat);
    if (owner.model && owner.model->sensorBits > 8 && owner.pipeline16 && bits > 8)
        return owner.pipeline16.get();
    if (owner.pipeline8 && bits <= 8) return owner.pipeline8.get();
    return nullptr;
}

uint32_t IntervalOf(const PlPipeline& p) {
    return p.model ? p.model->aeInterval : 0;
}

// What a step leaves for after the locks: the gain to hand on, the event.
struct StepOutcome {
    bool changed = false;
    uint16_t gain = 0;
    uint32_t code = 0;
    PlCallbacks callbacks;
};

// Steps 6 to 8 on the chosen pipeline, under the slot lock.
StepOutcome RunStep(PlPipeline& p, const AeFrameView& view) {
    StepOutcome out;
    out.callbacks = p.callbacks;
    const int32_t statusBefore = p.aeStatus;
    out.code = AutoExposure(p, view);
    PlLock state(p.stateMutex);
    if (!state.locked()) return out;
    const uint32_t time = p.settings.expoTime;
    out.gain = p.settings.expoGain;
    if (time != p.curExpoTime || out.gain != p.curGain) {
        VLOG_DEBUG("%s: call, new = %u, %hu, old = %u, %hu", "PL_AutoExposure", time, out.gain,
                   p.curExpoTime, p.curGain);
        p.frameCounter = 0;
        p.curExpoTime = time;
        p.curGain = out.gain;
        out.changed = true;
    } else {
        VLOG_VERBOSE("%s: idle, %u, %hu", "PL_AutoExposure", time, out.gain);
        // The search started over: the next frame is evaluated at once.
        const uint32_t n = IntervalOf(p);
        if (statusBefore != 0 && p.aeStatus == 0) p.frameCounter = n ? n - 1 : 0;
    }
    return out;
}

}  // namespace

uint32_t AutoExposure(PlPipeline& p, const AeFrameView& frame) {
    int32_t brightness = 0;
    if (!MeasureBrightness(p, frame, brightness)) return kAeNothing;
    PlLock state(p.stateMutex);
    if (!state.locked()) return kAeNothing;
    const OrvixcamFrameInfo none{};
    return AeStep(p, brightness).Run(frame.info ? *frame.info : none);
}

void PL_AutoExposure(PlBase& owner, FrontBuffer& frame) {
    // Packed frames are repaired once unpacked, on the pipeline thread.
    if (frame.pixelFormat != kFormatRaw12Pack) owner.CorrectFrameDefects(frame);
    if (owner.cam && owner.cam->TriggerMode() && !owner.autoExpoTrigger) return;

    AeFrameView view;
    view.data = frame.data;
    view.pixelFormat = frame.pixelFormat;
    view.info = &frame.info;
    RegionOf(owner, frame, view);

    StepOutcome out;
    {
        // The pipeline stays as long as the step uses it.
        PlLock slots(owner.slotMutex);
        if (!slots.locked()) return;
        PlPipeline* p = PipelineFor(owner, frame.pixelFormat);
        if (!p || p->settings.aeEnable == 0) return;
        out = RunStep(*p, view);
    }
    // Hand-offs after the locks: the exposure procedure and the event may
    // reach the host, which may change the pipeline.
    const PlCallbacks& c = out.callbacks;
    if (out.changed && c.expoCallback) c.expoCallback(out.gain, c.cbContext);
    if (out.code != kAeNothing && c.eventCallback) c.eventCallback(out.code, c.cbContext);
}

int32_t PL_GetAeStable(PlOwner& owner) {
    PlLock slots(owner.slotMutex);
    const PlPipeline* p = owner.Live();
    return p ? p->stable : 0;
}

}  // namespace vandrel
