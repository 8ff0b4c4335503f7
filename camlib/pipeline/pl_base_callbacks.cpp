// PlBase: the callbacks every new pipeline is handed, with the PlBase as
// their context. The pipeline calls them on its own threads.
#include "base/load_settings.h"
#include "base/log.h"
#include "pipeline/pl_base.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

PlBase& Self(void* context) {
    return *static_cast<PlBase*>(context);
}

// Takes the target before calling it, so that it fires once.
template <typename... Args, typename... Values>
void FireOnce(OneShot<Args...>& slot, Values... values) {
    OneShot<Args...> taken = slot;
    slot = {};
    if (taken.fn) taken.fn(values..., taken.context);
}

bool IspLive(PlBase& b) {
    return b.ispActive && b.cfg && b.cfg->getSwitch() && b.Device();
}

void EventProc(uint32_t code, void* context) {
    VLOG_DEBUG("%s: 0x%x", "EventProc", code);
    PlBase& b = Self(context);
    if (b.onEvent) b.onEvent(code);
}

// The automatic exposure's new setting on its way to the device.
void ExpoProc(uint16_t gain, void* context) {
    Self(context).ExpoProcBoth(gain);
}

void TempTintResult(int32_t temp, int32_t tint, void* context) {
    FireOnce(Self(context).tempTintResult, temp, tint);
}

void GainResult(const int32_t gain[3], void* context) {
    FireOnce(Self(context).gainResult, gain);
}

void BlackResult(const uint16_t offset[3], void* context) {
    FireOnce(Self(context).blackResult, offset);
}

// The pipeline's notifications carry no values of their own; the hooks keep
// their five-argument form for the correction code's details.
void FfcNotify(void* context) {
    PlBase& b = Self(context);
    if (b.ffcHook) b.ffcHook(0, 0, 0, 0, 0);
}
void DfcNotify(void* context) {
    PlBase& b = Self(context);
    if (b.dfcHook) b.dfcHook(0, 0, 0, 0, 0);
}
void FpncNotify(void* context) {
    PlBase& b = Self(context);
    if (b.fpncHook) b.fpncHook(0, 0, 0, 0, 0);
}

// Gamma, matrix and white-balance gains reach the camera's image processor
// only when its use for them is allowed at load.
void HwMatrix(const double* matrix, void* context) {
    PlBase& b = Self(context);
    if (IspLive(b) && g_loadSettings.ispMatrixAllowed) b.Device()->IspSetMatrix(matrix);
}
void HwWb(const int32_t gain[3], void* context) {
    PlBase& b = Self(context);
    if (IspLive(b) && g_loadSettings.ispWbAllowed) b.Device()->IspSetWB(gain);
}
void HwBb(const uint16_t offset[3], void* context) {
    PlBase& b = Self(context);
    if (IspLive(b)) b.Device()->IspSetBB(offset);
}
void HwTone(const uint16_t* table, uint8_t, void* context) {
    PlBase& b = Self(context);
    if (IspLive(b) && g_loadSettings.ispGammaAllowed)
        b.Device()->IspSetGamma(table, b.Entry().sensorBits);
}

}  // namespace

PlCallbacks PlBase::Callbacks() {
    PlCallbacks c;
    c.eventCallback = EventProc;
    c.expoCallback = ExpoProc;
    c.tempTintResultCallback = TempTintResult;
    c.gainResultCallback = GainResult;
    c.blackResultCallback = BlackResult;
    c.ffcNotify = FfcNotify;
    c.dfcNotify = DfcNotify;
    c.fpncNotify = FpncNotify;
    c.HwMatrixCallback = HwMatrix;
    c.HwWbCallback = HwWb;
    c.HwBbCallback = HwBb;
    c.HwToneCallback = HwTone;
    c.cbContext = this;
    return c;
}

}  // namespace vandrel
