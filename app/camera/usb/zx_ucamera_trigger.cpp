// Trigger mode of the USB camera: video and trigger mode, software and
// external triggers, single, sequence and loop runs, the repeat timer for
// cameras that cannot count frames, and the input/output line settings.
#include <QTimerEvent>
#include <algorithm>

#include "camera/base/lib_loader.h"
#include "camera/usb/ucam_params.h"
#include "camera/usb/zx_ucamera.h"
#include "common/build_constants.h"
#include "common/window_host.h"

namespace {

// One I/O-control call of the line settings: the line (the selected one or
// line 0), the command and the field it carries.
struct IoStep {
    bool selectedLine;
    unsigned command;
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    int (*value)(const IOParam& p);
};

// The camera takes the line settings in this order.
const IoStep kIoSteps[] = {
    {true, 4, [](const IOParam& p) { return p.gpioMode != 0 ? 1 : 0; }},
    {true, 8, [](const IOParam& p) { return int(p.outputInverter); }},
    {true, 10, [](const IOParam& p) { return int(p.inputActivation); }},
    {false, 38, [](const IOParam& p) { return int(p.strobeDuration); }},
    {true, 12,
     [](const IOParam& p) {
         return int(p.lineSelect == 2 ? p.debouncerTimeG0 : p.debouncerTimeIso);
     }},
    {true, 20, [](const IOParam& p) { return int(p.counterSource); }},
    {false, 22, [](const IOParam& p) { return int(p.counterValue); }},
    {true, 32, [](const IOParam& p) { return int(p.outputMode); }},
    {false, 40, [](const IOParam& p) { return int(p.userValue); }},
    {false, 34, [](const IOParam& p) { return int(p.strobeDelayMode); }},
    {false, 36, [](const IOParam& p) { return int(p.strobeDelayTime); }},
    {false, 16, [](const IOParam& p) { return int(p.triggerDelay); }},
    {true, 30, [](const IOParam& p) { return int(p.pwmSource); }},
};

// Passed to Vandrelcam_Trigger in place of a frame count for a loop that the camera runs itself. A
// sequence passes its count through the same 16-bit argument, so 65535 cannot serve as an ordinary
// count.
constexpr unsigned kTriggerForever = 0xFFFF;

}  // namespace

// False also when no model is known. Besides gating the line commands, the answer decides how
// trigger source numbers are read.
bool ZxUCamera::hasLines() const {
    return device.model && device.model->ioctrol != 0;
}

bool ZxUCamera::isTriggerSoftware() const {
    // The number that means software depends on the camera: 5 where there are I/O lines, 0 where
    // there are none.
    return curParams.triggerSource.value == (hasLines() ? 5 : 0);
}

void ZxUCamera::setIOControl(const IOParam& p) {
    if (!handle || !hasLines()) return;
    const unsigned line = unsigned(p.lineSelect);
    // Results are not checked, so a refused step does not stop the ones after it.
    for (const IoStep& step : kIoSteps)
        g_lib->Vandrelcam_IoControl(handle, step.selectedLine ? line : 0, step.command,
                                    step.value(p), nullptr);
}

void ZxUCamera::onCaptureModeChanged(bool videoMode) {
    if (!canTrigger()) return;
    if (videoMode) {
        triggerMode = 0;
        stopTimer();
        applyFrameRateLimit();
        g_lib->Vandrelcam_put_Option(handle, ucam::kOptTrigger, 0);
        // Trigger mode replaced the exposure time and switched auto exposure off without touching
        // these two curParams fields, so they still hold the video settings to restore.
        g_lib->Vandrelcam_put_ExpoTime(handle, unsigned(curParams.expTime.value));
        g_lib->Vandrelcam_put_AutoExpoEnable(handle, int(curParams.autoExp.value));
        return;
    }
    triggerMode = 1;
    applyFrameRateLimit();
    // Auto exposure is off while triggering, so that the camera keeps the trigger time.
    // curParams.autoExp stays unchanged for the return to video.
    g_lib->Vandrelcam_put_AutoExpoEnable(handle, 0);
    const bool external = device.model->flag & ucam::kTriggerExternal;
    // Kind 1 is software and 2 is external. With I/O lines the model's flag decides, whatever the
    // stored source; without them the source does, so source 0 gives 1 and any other gives 2.
    const int kind = hasLines() ? (external ? 2 : 1) : (curParams.triggerSource.value ? 2 : 1);
    g_lib->Vandrelcam_put_Option(handle, ucam::kOptTrigger, kind);
    if (g_mw) setIOControl(g_mw->ioParam());
    if (kind == 2 && hasLines()) {
        // External frames arrive without a call to onEventTrigger, so the state is set here to
        // make triggerBookkeeping count them as a sequence.
        triggerState = TriggerSequence;
        g_lib->Vandrelcam_IoControl(handle, 0, ucam::kIoSetTriggerSource,
                                    int(curParams.triggerSource.value), nullptr);
        g_lib->Vandrelcam_IoControl(handle, 0, ucam::kIoSetFramesPerTrigger,
                                    int(curParams.triggerNumber.value), nullptr);
        g_lib->Vandrelcam_put_ExpoTime(handle, unsigned(curParams.triggerTime.value));
    }
}

// Ignored outside trigger mode and while the trigger time is 0. The new state is stored before the
// camera is triggered, because triggerBookkeeping and timerEvent choose what to do by it.
void ZxUCamera::onEventTrigger(eTriggerType type) {
    if (!canTrigger() || curParams.triggerTime.value == 0 || triggerMode != 1) return;
    triggerState = unsigned(type);
    // Stopped for every type, so a repeat timer from an earlier run cannot fire into the new one.
    stopTimer();
    const unsigned exposure = unsigned(curParams.triggerTime.value);
    // When set, one call hands the whole run to the camera; otherwise the timer asks for the
    // frames one at a time.
    const bool counts = curParams.triggerNumber.enabled;
    switch (type) {
        case TriggerStop:
            g_lib->Vandrelcam_Trigger(handle, 0);
            break;
        case TriggerSingle:
            g_lib->Vandrelcam_put_ExpoTime(handle, exposure);
            g_lib->Vandrelcam_Trigger(handle, 1);
            break;
        case TriggerSequence:
            g_lib->Vandrelcam_put_ExpoTime(handle, exposure);
            triggerCount = 0;
            if (counts) {
                g_lib->Vandrelcam_Trigger(handle,
                                          static_cast<uint16_t>(curParams.triggerNumber.value));
            } else {
                startTimer();
                // The first frame is requested at once; timerEvent requests the rest until
                // triggerBookkeeping has counted enough.
                g_lib->Vandrelcam_Trigger(handle, 1);
            }
            break;
        case TriggerLoop:
            g_lib->Vandrelcam_put_ExpoTime(handle, exposure);
            if (counts) {
                g_lib->Vandrelcam_Trigger(handle, kTriggerForever);
            } else {
                startTimer();
                g_lib->Vandrelcam_Trigger(handle, 1);
            }
            break;
    }
}

void ZxUCamera::startTimer() {
    stopTimer();
    // The trigger time is divided by 1000 to give the timer's milliseconds, and 500 ms are added
    // so the next trigger comes after the exposure has ended. A time of 200000 gives 700 ms.
    const int interval = int(curParams.triggerTime.value / 1000) + 500;
    // The qualified name is needed because this class's own startTimer hides the one in QObject.
    triggerTimerId = QObject::startTimer(interval, Qt::CoarseTimer);
}

void ZxUCamera::stopTimer() {
    // QObject timer ids are never 0, so 0 marks that no timer is running.
    if (triggerTimerId == 0) return;
    killTimer(triggerTimerId);
    triggerTimerId = 0;
}

// Other timers belong to the base class. A tick outside a sequence or loop does nothing, and a
// closed camera or a refused trigger ends the run.
void ZxUCamera::timerEvent(QTimerEvent* event) {
    if (event->timerId() != triggerTimerId) return ZxCamera::timerEvent(event);
    if (triggerState != TriggerSequence && triggerState != TriggerLoop) return;
    if (!handle || g_lib->Vandrelcam_Trigger(handle, 1) < 0) endTriggerRun();
}

void ZxUCamera::endTriggerRun() {
    // The timer goes first, so a receiver that starts a new run straight from the event does not
    // lose its new timer.
    stopTimer();
    emit sendEvent(EventTriggerFinished, 0);
}

// A sequence ends when its frames are counted, whatever the source, so an
// external run on a camera that does not count frames ends too; the count
// then starts again for the source's next burst.
void ZxUCamera::triggerBookkeeping() {
    if (triggerState == TriggerLoop) return;
    // Outside a sequence or loop, a single frame completes the run.
    if (triggerState != TriggerSequence) {
        emit sendEvent(EventTriggerFinished, 0);
        return;
    }
    ++triggerCount;
    emit multiTriggerd(frameImage());
    // With a count of 3, the third frame is still passed on through multiTriggerd before the run
    // ends. A software run needs no reset here, since onEventTrigger clears the count at its next
    // start.
    if (triggerCount == curParams.triggerNumber.value) {
        endTriggerRun();
        if (!isTriggerSoftware()) triggerCount = 0;
    }
}

void ZxUCamera::onTriggerTimeChanged(qulonglong t) {
    if (!canTrigger() || triggerMode != 1) return;
    const stParam& range = curParams.triggerTime;
    // Negative limits are raised to 0 before the unsigned comparison; a minimum of -1 would
    // otherwise become a huge number and put nearly every time outside.
    const bool outside = t < qulonglong(std::max(range.minimum, 0LL)) ||
                         t > qulonglong(std::max(range.maximum, 0LL));
    if (outside) {
        bool external = false;
        if (hasLines()) {
            int kind = 0;
            // With I/O lines the camera's actual trigger mode decides, not the stored source. An
            // external trigger refuses a time outside the range with a warning, while a software
            // trigger lets it through to the code below.
            g_lib->Vandrelcam_get_Option(handle, ucam::kOptTrigger, &kind);
            external = kind == 2;
        } else {
            external = curParams.triggerSource.value != 0;
        }
        if (external) {
            emit sendEvent(EventWarning, WarningTimeRange);
            return;
        }
    }
    // A software trigger applies its time when it fires.
    if (!isTriggerSoftware() && g_lib->Vandrelcam_put_ExpoTime(handle, unsigned(t)) < 0) return;
    curParams.triggerTime.value = static_cast<long long>(t);
}

void ZxUCamera::onTriggerSourceChanged(int source) {
    if (!handle || !curParams.triggerSource.enabled || triggerMode != 1) return;
    stopTimer();
    // Stays S_OK when a camera with I/O lines is not in external mode; the source is then only
    // stored, and onCaptureModeChanged can send it later.
    HRESULT hr = S_OK;
    if (hasLines()) {
        int kind = 0;
        g_lib->Vandrelcam_get_Option(handle, ucam::kOptTrigger, &kind);
        if (kind == 2) {
            triggerState = TriggerSequence;
            hr = g_lib->Vandrelcam_IoControl(handle, 0, ucam::kIoSetTriggerSource, source, nullptr);
        }
    } else {
        // Without I/O lines the source selects the trigger mode itself, with 0 for software.
        hr = g_lib->Vandrelcam_put_Option(handle, ucam::kOptTrigger, source == 0 ? 1 : 2);
    }
    if (hr >= 0) curParams.triggerSource.value = source;
}

void ZxUCamera::onTriggerNumberChanged(int n) {
    if (!handle || triggerMode != 1) return;
    stParam& p = curParams.triggerNumber;
    // Out-of-range counts are clamped, not refused. For a software trigger the result is only
    // stored, and onEventTrigger uses it when the run starts.
    const long long frames = std::min(std::max<long long>(n, p.minimum), p.maximum);
    if (!isTriggerSoftware() && g_lib->Vandrelcam_IoControl(handle, 0, ucam::kIoSetFramesPerTrigger,
                                                            int(frames), nullptr) < 0)
        return;
    p.value = frames;
}
