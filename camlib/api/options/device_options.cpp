// Options of the camera device: cooling, heater and light source, device
// reset, focus and lens, sequencer, heartbeat and hardware events, network
// camera switches, delays, high dynamic range, overclock, motors.
#include <algorithm>

#include "api/options/option_rows.h"
#include "base/log.h"
#include "usb/cusb.h"

namespace vandrel {
namespace {

bool Bool(int32_t value) {
    return value != 0;
}

// Turns a gate's condition into its answer. The Put functions test such a gate with "< 0", so
// E_NOTIMPL stops them and S_OK lets them go on.
HRESULT Supported(bool yes) {
    return yes ? S_OK : E_NOTIMPL;
}

// The hardware-event types EVENT_HARDWARE takes (0: the master switch).
bool HardwareEventType(uint32_t type) {
    // A type not listed here is refused by GateEventType with E_INVALIDARG, so a new event must be
    // added before it can be switched.
    switch (type) {
        case 0:
        case VANDRELCAM_EVENT_EXPO_START:
        case VANDRELCAM_EVENT_EXPO_STOP:
        case VANDRELCAM_EVENT_TRIGGER_ALLOW:
        case VANDRELCAM_EVENT_DEVICE_STATUS:
        case VANDRELCAM_EVENT_TRIGGER_IN:
        case 0xF001:
            return true;
        default:
            return false;
    }
}

// Index of a delay option in OptionValues::delays.
size_t DelayIndex(uint32_t id) {
    // The order must match WriteDelay, which turns the index back into a device call: 0 and 1 are
    // the exposure delays, 2 and 3 the line delays. An id other than the first three falls to 3,
    // so callers must pass delay options only.
    switch (id) {
        case VANDRELCAM_OPTION_EXPOSURE_PRE_DELAY:
            return 0;
        case VANDRELCAM_OPTION_EXPOSURE_POST_DELAY:
            return 1;
        case VANDRELCAM_OPTION_LINE_PRE_DELAY:
            return 2;
        default:
            return 3;
    }
}

HRESULT WriteDelay(Cam& device, size_t index, uint32_t value) {
    switch (index) {
        case 0:
            return device.SetExpoPreDelay(value);
        case 1:
            return device.SetExpoPostDelay(value);
        case 2:
            return device.SetLinePreDelay(value);
        default:
            return device.SetLinePostDelay(value);
    }
}

}  // namespace

// The cooler and fan options are the camera object's cooling operations.
HRESULT PutFan(OptionCall& call, int32_t value) {
    return call.camera.put_Fan(static_cast<uint16_t>(value));
}

HRESULT GateFan(OptionCall& call) {
    return Supported(call.Has(MF_FAN));
}

// Without a pipeline, or without the fan flag in its entry, the speed reads as 0 and the call
// still succeeds.
HRESULT GetFan(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl && (pl->Entry().flags & MF_FAN) ? pl->fanSpeed : 0;
    return S_OK;
}

HRESULT PutTec(OptionCall& call, int32_t value) {
    return call.camera.put_TEC(value != 0 ? 1 : 0);
}

HRESULT GateTec(OptionCall& call) {
    return Supported(call.Has(MF_TEC));
}

HRESULT GetTec(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl && pl->GetTec() ? 1 : 0;
    return S_OK;
}

HRESULT PutTecTarget(OptionCall& call, int32_t value) {
    return call.camera.put_TECTarget(value);
}

HRESULT GetTecTarget(OptionCall& call, int32_t* value) {
    return call.camera.get_TECTarget(value);
}

HRESULT GetTecVoltage(OptionCall& call, int32_t* value) {
    // The lost-camera test comes first, so that no open is tried on a camera already known to be
    // gone.
    if (call.camera.CameraLost()) return E_UNEXPECTED;
    const HRESULT open = call.camera.EnsureOpen();
    if (open < 0) return open;
    // The device call returns voltage and errors in one number: E_NOTIMPL is passed on, -1 becomes
    // E_FAIL, and other results are taken as the voltage.
    const int32_t volts = call.Device()->bGetTecVoltage();
    if (volts == E_NOTIMPL) return E_NOTIMPL;
    if (volts == -1) return E_FAIL;
    *value = volts;
    return S_OK;
}

namespace {

// The cooler-voltage range the device reports, else the one its pipeline
// adapter reports (maximum << 16 | minimum).
uint32_t TecVoltageRange(OptionCall& call) {
    // A nonzero maximum marks a range reported by the device. A maximum of 120 and a minimum of 30
    // give 120 * 65536 + 30 = 7864350. With neither a reported range nor a pipeline the result is
    // 0.
    const OptionValues& values = call.Values();
    if (values.tecVoltageMax) return (uint32_t{values.tecVoltageMax} << 16) | values.tecVoltageMin;
    const PlBase* pl = call.Pl();
    return pl ? pl->CoolerVoltageRange() : 0;
}

}  // namespace

HRESULT PutTecVoltageMax(OptionCall& call, int32_t value) {
    if (!call.Has(MF_TEC)) return E_NOTIMPL;
    OptionValues& values = call.Values();
    // An unchanged limit answers S_FALSE before the range is looked up or the device is written.
    if (values.tecVoltageLimit == value) return S_FALSE;
    // The device reports its range; a device that reports none sets no bound.
    const uint32_t range = TecVoltageRange(call);
    const int32_t low = static_cast<int32_t>(range & 0xFFFF),
                  high = static_cast<int32_t>(range >> 16);
    // A high bound of 0 means that no range is known, and only the 16-bit check below applies.
    // With a range of 30 to 120, both 29 and 121 are refused.
    if (high && (value < low || value > high)) return E_INVALIDARG;
    if (value < 0 || value > 0xFFFF) return E_INVALIDARG;
    Cam* device = call.Device();
    if (!device) return E_UNEXPECTED;
    VLOG_DEBUG("%s: %u", "bSetTecVoltageMax", static_cast<uint32_t>(value));
    const HRESULT hr = device->SetTecVoltageMax(static_cast<uint16_t>(value));
    // Remembered only after the device accepted it, so a refused value is tried again next time
    // and GetTecVoltageMax keeps answering the old one.
    if (hr >= 0) values.tecVoltageLimit = static_cast<uint16_t>(value);
    return hr;
}

HRESULT GetTecVoltageMax(OptionCall& call, int32_t* value) {
    *value = call.Values().tecVoltageLimit;
    return S_OK;
}

HRESULT GetTecVoltageRange(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(TecVoltageRange(call));
    return S_OK;
}

// The option's value is ignored: any write resets the device, which is opened first when needed.
HRESULT PutDeviceReset(OptionCall& call, int32_t) {
    const HRESULT open = call.camera.EnsureOpen();
    if (open < 0) return open;
    return call.Device()->ResetDevice();
}

HRESULT PutFocusPos(OptionCall& call, int32_t value) {
    if (!call.Has(MF_FOCUSMOTOR)) return E_NOTIMPL;
    Cam* device = call.Device();
    return device ? device->SetFocusPos(value) : E_NOTIMPL;
}

HRESULT GateFocusMotor(OptionCall& call) {
    return Supported(call.Has(MF_FOCUSMOTOR) && call.Device());
}

// Needs GateFocusMotor to have passed, because that is where the device pointer is checked.
HRESULT GetFocusPos(OptionCall& call, int32_t* value) {
    return call.Device()->GetFocusPos(value);
}

// The lens options reach the camera's lens controller, which autofocus
// models get at the device open.
HRESULT PutAfMode(OptionCall& call, int32_t value) {
    if (GateLens(call) < 0) return E_NOTIMPL;
    return call.camera.put_AFMode(static_cast<uint32_t>(value));
}

HRESULT GateLens(OptionCall& call) {
    return Supported(call.Has(MF_AUTOFOCUS) && call.camera.Lens());
}

// The lens controller fills one state record, from which this getter takes the mode and
// GetAfStatus the status. Both need GateLens to have passed, since it checks that the controller
// exists.
HRESULT GetAfMode(OptionCall& call, int32_t* value) {
    OrvixcamAFState state{};
    call.camera.Lens()->GetState(state);
    *value = static_cast<int32_t>(state.mode);
    return S_OK;
}

HRESULT GetAfStatus(OptionCall& call, int32_t* value) {
    OrvixcamAFState state{};
    call.camera.Lens()->GetState(state);
    *value = static_cast<int32_t>(state.status);
    return S_OK;
}

HRESULT PutReload(OptionCall& call, int32_t) {
    if (GateReload(call) < 0) return E_NOTIMPL;
    Cam* device = call.Device();
    // A reload is accepted only in a trigger mode; mode 0 answers E_UNEXPECTED. The gate above has
    // already established that the device exists.
    if (device->TriggerMode() == 0) return E_UNEXPECTED;
    return device->Reload();
}

HRESULT GateReload(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasReload());
}

// Support reported: 0, the value left as it was.
HRESULT GetReload(OptionCall&, int32_t*) {
    return S_OK;
}

HRESULT GateSequencer(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasSequencer());
}

HRESULT PutSequencerOnOff(OptionCall& call, int32_t value) {
    if (GateSequencer(call) < 0) return E_NOTIMPL;
    return call.Device()->SetSequencerOn(Bool(value) ? 1 : 0);
}

HRESULT GetSequencerOnOff(OptionCall& call, int32_t* value) {
    uint8_t on = 0;
    const HRESULT hr = call.Device()->GetSequencerOn(&on);
    if (hr < 0) return hr;
    *value = on ? 1 : 0;
    return S_OK;
}

HRESULT PutSequencerNumber(OptionCall& call, int32_t value) {
    if (value < 1 || value > 255) return E_INVALIDARG;
    if (GateSequencer(call) < 0) return E_NOTIMPL;
    VLOG_DEBUG("%s: %u", "bSetSequencerNumber", static_cast<uint32_t>(value));
    OptionValues& values = call.Values();
    // Step 0 is the ordinary exposure and is not stored, so both lists hold one entry fewer than
    // the step count: 4 gives three entries for steps 1 to 3, and 1 empties the lists. Growing
    // keeps the existing entries and fills the new ones with zeros.
    values.sequencerTimes.resize(static_cast<size_t>(value) - 1, 0);
    values.sequencerGains.resize(static_cast<size_t>(value) - 1, 0);
    return call.Device()->SetSequencerNumber(static_cast<uint16_t>(value));
}

HRESULT GetSequencerNumber(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Values().sequencerTimes.size() + 1);
    return S_OK;
}

HRESULT PutSequencerExpoTime(OptionCall& call, int32_t value) {
    if (call.index > 255) return E_INVALIDARG;
    const PlBase* pl = call.Pl();
    const auto time = static_cast<uint32_t>(value);
    // The limits are tested before the sequencer gate, so a time outside them answers E_INVALIDARG
    // even on a camera without a sequencer.
    if (!pl || !pl->ExposureLimits().Holds(time)) return E_INVALIDARG;
    if (GateSequencer(call) < 0) return E_NOTIMPL;
    // Step 0 goes through the pipeline like the ordinary exposure time; the later steps are
    // written to the device.
    if (call.index == 0) return call.Pl()->SetExpoTime(time);
    std::vector<uint32_t>& times = call.Values().sequencerTimes;
    // Step n is stored at n - 1, so with three entries steps 1 to 3 are valid and step 4 is
    // refused.
    if (call.index > times.size()) return E_INVALIDARG;
    VLOG_DEBUG("%s: %u, %u", "bSetSequencerExpotime", call.index, time);
    const HRESULT hr = call.Device()->SetSequencerExpoTime(static_cast<uint16_t>(call.index), time);
    if (hr >= 0) times[call.index - 1] = time;
    return hr;
}

HRESULT GetSequencerExpoTime(OptionCall& call, int32_t* value) {
    if (call.index > 255) return E_INVALIDARG;
    // Step 0 is read from the live pipeline and answers E_UNEXPECTED when there is none. The later
    // steps come from the stored list, without asking the device.
    if (call.index == 0) {
        const PlPipeline* p = call.Live();
        if (!p) return E_UNEXPECTED;
        *value = static_cast<int32_t>(p->curExpoTime);
        return S_OK;
    }
    const std::vector<uint32_t>& times = call.Values().sequencerTimes;
    if (call.index > times.size()) return E_INVALIDARG;
    *value = static_cast<int32_t>(times[call.index - 1]);
    return S_OK;
}

// A sequencer gain needs a gain range in the model entry besides the sequencer itself.
HRESULT GateSequencerGain(OptionCall& call) {
    const PlBase* pl = call.Pl();
    if (!pl || !pl->Entry().HasGainRange()) return E_NOTIMPL;
    return GateSequencer(call);
}

HRESULT PutSequencerExpoGain(OptionCall& call, int32_t value) {
    const PlBase* pl = call.Pl();
    if (!pl || !pl->Entry().HasGainRange()) return E_NOTIMPL;
    // The 16-bit bounds are tested before HoldsGain, because the cast would turn 65636 into 100
    // and could let it pass as a valid gain.
    if (call.index > 255 || value < 0 || value > 0xFFFF ||
        !pl->Entry().HoldsGain(static_cast<uint16_t>(value)))
        return E_INVALIDARG;
    if (GateSequencer(call) < 0) return E_NOTIMPL;
    // Step 0 is the ordinary gain, set by the exposure control.
    if (call.index == 0) return E_NOTIMPL;
    std::vector<uint16_t>& gains = call.Values().sequencerGains;
    if (call.index > gains.size()) return E_INVALIDARG;
    VLOG_DEBUG("%s: %u, %u", "bSetSequencerExpogain", call.index, static_cast<uint32_t>(value));
    const auto gain = static_cast<uint16_t>(value);
    const HRESULT hr = call.Device()->SetSequencerExpoGain(static_cast<uint16_t>(call.index), gain);
    if (hr >= 0) gains[call.index - 1] = gain;
    return hr;
}

HRESULT GetSequencerExpoGain(OptionCall& call, int32_t* value) {
    if (call.index > 255) return E_INVALIDARG;
    if (call.index == 0) {
        const PlPipeline* p = call.Live();
        if (!p) return E_UNEXPECTED;
        *value = p->curGain;
        return S_OK;
    }
    const std::vector<uint16_t>& gains = call.Values().sequencerGains;
    if (call.index > gains.size()) return E_INVALIDARG;
    *value = gains[call.index - 1];
    return S_OK;
}

HRESULT GateDenoise(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasDenoise() && call.Pl());
}

HRESULT PutDenoise(OptionCall& call, int32_t value) {
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and is refused,
    // while 0 to 100 pass.
    if (static_cast<uint32_t>(value) > 100) return E_INVALIDARG;
    if (GateDenoise(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    if (pl.denoise == value) return S_FALSE;
    return pl.SetDenoise(static_cast<uint8_t>(value));
}

// Reads the pipeline directly, so GateDenoise must have passed; it includes the check that the
// pipeline exists.
HRESULT GetDenoise(OptionCall& call, int32_t* value) {
    *value = call.Pl()->denoise;
    return S_OK;
}

HRESULT GetHeatMax(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    *value = pl ? pl->Entry().maxHeat : 0;
    return S_OK;
}

HRESULT GateHeat(OptionCall& call) {
    return Supported(call.Has(MF_HEAT) && call.Pl());
}

HRESULT PutHeat(OptionCall& call, int32_t value) {
    if (GateHeat(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    if (value < 0 || value > pl.Entry().maxHeat) return E_INVALIDARG;
    // An unchanged value is skipped only while streaming. Otherwise the camera is opened when
    // needed and the value is set again, even if it equals the stored one.
    if (call.Streaming() && pl.heat == value) return S_FALSE;
    const HRESULT open = call.camera.EnsureOpen();
    if (open < 0) return open;
    return pl.SetHeat(static_cast<uint16_t>(value));
}

HRESULT GetHeat(OptionCall& call, int32_t* value) {
    *value = call.Pl()->heat;
    return S_OK;
}

namespace {

// The three network parameter getters differ only in the Cam member function they pass as `read`.
// The caller's value is written only on success, and the word keeps its bits, so one above
// 2147483647 shows as negative.
HRESULT ReadParameter(OptionCall& call, HRESULT (Cam::*read)(uint32_t*), int32_t* value) {
    Cam* device = call.Device();
    if (!device) return E_NOTIMPL;
    uint32_t word = 0;
    const HRESULT hr = (device->*read)(&word);
    if (hr >= 0) *value = static_cast<int32_t>(word);
    return hr;
}

}  // namespace

HRESULT GetNetParam0022(OptionCall& call, int32_t* value) {
    return ReadParameter(call, &Cam::GetNetParam22, value);
}

HRESULT GetNetParam1024(OptionCall& call, int32_t* value) {
    return ReadParameter(call, &Cam::GetNetParam1024, value);
}

HRESULT GetNetParam1025(OptionCall& call, int32_t* value) {
    return ReadParameter(call, &Cam::GetNetParam1025, value);
}

HRESULT PutGlobalReset(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    return pl->SetGlobalReset(Bool(value) ? 1 : 0);
}

// The pipeline is part of the condition because PutGlobalReset and GetGlobalReset work on it, not
// on the device directly.
HRESULT GateGlobalReset(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasGlobalReset() && call.Pl());
}

HRESULT GetGlobalReset(OptionCall& call, int32_t* value) {
    *value = call.Pl()->globalReset;
    return S_OK;
}

HRESULT GateLightSource(OptionCall& call) {
    return Supported(call.Has(MF_LIGHTSOURCE) && call.Pl());
}

HRESULT GetLightSourceMax(OptionCall& call, int32_t* value) {
    *value = call.Pl()->Entry().maxLightSource;
    return S_OK;
}

HRESULT PutLightSource(OptionCall& call, int32_t value) {
    if (GateLightSource(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    if (value < 0 || value > pl.Entry().maxLightSource) return E_INVALIDARG;
    // As with PutHeat, the shortcut holds only while streaming; a stopped camera gets the value
    // again even when it is unchanged.
    if (call.Streaming() && pl.lightSource == value) return S_FALSE;
    const HRESULT open = call.camera.EnsureOpen();
    if (open < 0) return open;
    return pl.SetLightSource(static_cast<uint16_t>(value));
}

HRESULT GetLightSource(OptionCall& call, int32_t* value) {
    *value = call.Pl()->lightSource;
    return S_OK;
}

HRESULT GateEventHardware(OptionCall& call) {
    return Supported(call.Has(MF_EVENT_HARDWARE) && call.Device());
}

HRESULT PutHeartbeat(OptionCall& call, int32_t value) {
    if (GateEventHardware(call) < 0) return E_NOTIMPL;
    // Zero is allowed beside 100 to 10000, so 1 to 99 are refused. Every accepted value fits the
    // 16-bit cast below.
    if (value != 0 && (value < 100 || value > 10000)) return E_INVALIDARG;
    return call.Device()->SetHeartbeat(static_cast<uint16_t>(value));
}

HRESULT GetHeartbeat(OptionCall& call, int32_t* value) {
    uint16_t ms = 0;
    const HRESULT hr = call.Device()->GetHeartbeat(&ms);
    if (hr >= 0) *value = ms;
    return hr;
}

HRESULT GetPacketCount(OptionCall& call, int32_t* value) {
    const CUsb* usb = call.camera.UsbDevice();
    // The counter belongs to the USB device object, so a camera without one answers E_NOTIMPL.
    if (!usb) return E_NOTIMPL;
    *value = static_cast<int32_t>(usb->PacketCount());
    return S_OK;
}

HRESULT GateAntiShutter(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasAntiShutter() && call.Pl());
}

HRESULT PutAntiShutter(OptionCall& call, int32_t value) {
    if (GateAntiShutter(call) < 0) return E_NOTIMPL;
    return call.Pl()->SetAntiShutterEffect(static_cast<uint8_t>(value));
}

HRESULT GetAntiShutter(OptionCall& call, int32_t* value) {
    // The answer comes from the settings of the live pipeline, not from the device; without one it
    // is E_UNEXPECTED.
    const PlPipeline* p = call.Live();
    if (!p) return E_UNEXPECTED;
    *value = p->settings.antiShutterEffect;
    return S_OK;
}

HRESULT GateDelay(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasDelays());
}

// The option's own id tells which of the four delays the call names.
HRESULT PutDelay(OptionCall& call, int32_t value) {
    if (GateDelay(call) < 0) return E_NOTIMPL;
    const size_t index = DelayIndex(call.id);
    const auto us = static_cast<uint32_t>(value);
    const HRESULT hr = WriteDelay(*call.Device(), index, us);
    // The stored copy follows the device: only an accepted delay is kept, and GetDelay answers
    // from this copy without a device call.
    if (hr >= 0) call.Values().delays[index] = us;
    return hr;
}

HRESULT GetDelay(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Values().delays[DelayIndex(call.id)]);
    return S_OK;
}

HRESULT GateHdr(OptionCall& call) {
    const PlBase* pl = call.Pl();
    Cam* device = call.Device();
    // Either the model flag or a nonzero HDR format of the pipeline is enough to count as HDR. The
    // pipeline and a device that supports it are needed in both cases, which is what lets the HDR
    // setters and getters use Pl() directly.
    const bool hdr = call.Has(MF_HDR) || (pl && pl->GetHdrFormat() != 0);
    return Supported(hdr && pl && device && device->HasHdr());
}

HRESULT PutHdrKb(OptionCall& call, int32_t value) {
    if (GateHdr(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    uint32_t packed = static_cast<uint32_t>(value);
    // -1 selects the model's defaults, with defaultHdrK in the upper and defaultHdrB in the lower
    // 16 bits: 2 and 5 give 0x00020005, which is 131077. Because -1 is taken for this, a caller
    // cannot send the pair 0xFFFF, 0xFFFF itself.
    if (value == -1)
        packed = ((pl.Entry().defaultHdrK & 0xFFFF) << 16) | (pl.Entry().defaultHdrB & 0xFFFF);
    return pl.SetHdrKb(packed);
}

HRESULT GetHdrKb(OptionCall& call, int32_t* value) {
    const PlBase& pl = *call.Pl();
    *value = static_cast<int32_t>(((pl.hdrK & 0xFFFF) << 16) | (pl.hdrB & 0xFFFF));
    return S_OK;
}

HRESULT PutHdrThreshold(OptionCall& call, int32_t value) {
    if (GateHdr(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    // -1 stands for the model's default here too, and only that value is replaced.
    const uint32_t threshold =
        value == -1 ? pl.Entry().defaultHdrThreshold : static_cast<uint32_t>(value);
    return pl.SetHdrThreshold(threshold);
}

HRESULT GetHdrThreshold(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Pl()->hdrThreshold & 0xFFFF);
    return S_OK;
}

HRESULT GateNetwork(OptionCall& call) {
    return Supported(call.Has(MF_NETWORK) && call.Device());
}

HRESULT PutGigeTimeout(OptionCall& call, int32_t value) {
    if (GateNetwork(call) < 0) return E_NOTIMPL;
    // The unsigned comparison refuses negative values together with those above 2, which leaves
    // the modes 0, 1 and 2.
    if (static_cast<uint32_t>(value) > 2) return E_INVALIDARG;
    const HRESULT hr = call.Device()->SetGigeTimeoutMode(static_cast<uint32_t>(value));
    // Kept only when the device took the mode; GetGigeTimeout reads this copy and not the device.
    if (hr >= 0) call.Values().gigeTimeout = static_cast<uint32_t>(value);
    return hr;
}

HRESULT GetGigeTimeout(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Values().gigeTimeout);
    return S_OK;
}

// A maximum of 0 means that the device offers no overclocking. The gate also covers the device and
// pipeline pointers that the overclock getters use.
HRESULT GateOverclock(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->GetOverclockMax() != 0 && call.Pl());
}

HRESULT GetOverclockMax(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Device()->GetOverclockMax());
    return S_OK;
}

HRESULT PutOverclock(OptionCall& call, int32_t value) {
    if (GateOverclock(call) < 0) return E_NOTIMPL;
    if (value < 0 || static_cast<uint32_t>(value) > call.Device()->GetOverclockMax())
        return E_INVALIDARG;
    return call.Pl()->SetOverclock(static_cast<uint8_t>(value));
}

HRESULT GetOverclock(OptionCall& call, int32_t* value) {
    *value = call.Pl()->overclock;
    return S_OK;
}

// The value is ignored. Unlike PutDeviceReset, this does not open the camera first.
HRESULT PutResetSensor(OptionCall& call, int32_t) {
    Cam* device = call.Device();
    return device ? device->ResetSensor() : E_NOTIMPL;
}

// No device of this library sets a motor count.
HRESULT PutMotorNumber(OptionCall&, int32_t value) {
    // A bad count is told apart from an unsupported one: 21 gives E_INVALIDARG, 5 gives E_NOTIMPL.
    if (value < 1 || value > 20) return E_INVALIDARG;
    return E_NOTIMPL;
}

HRESULT GetMotorNumber(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Values().motorPositions.size());
    return S_OK;
}

HRESULT GateLowPower(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasLowPower() && call.Pl());
}

HRESULT PutLowPower(OptionCall& call, int32_t value) {
    if (GateLowPower(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    // Compared as on or off, so 5 counts as unchanged when low power is already 1.
    if ((pl.lowPower != 0) == Bool(value)) return S_FALSE;
    return pl.SetLowPower(Bool(value) ? 1 : 0);
}

HRESULT GetLowPower(OptionCall& call, int32_t* value) {
    *value = call.Pl()->lowPower;
    return S_OK;
}

HRESULT GateReadoutMode(OptionCall& call) {
    Cam* device = call.Device();
    return Supported(device && device->HasReadoutMode() && call.Pl());
}

HRESULT PutReadoutMode(OptionCall& call, int32_t value) {
    if (GateReadoutMode(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    const auto mode = static_cast<uint8_t>(value);
    // The mode already stored in the pipeline answers S_FALSE, and nothing is set.
    if (pl.readoutMode == mode) return S_FALSE;
    return pl.SetReadoutMode(mode);
}

HRESULT GetReadoutMode(OptionCall& call, int32_t* value) {
    *value = call.Pl()->readoutMode;
    return S_OK;
}

HRESULT PutDigitalGain(OptionCall& call, int32_t value) {
    Cam* device = call.Device();
    return device ? device->SetDigitalGain(static_cast<uint16_t>(value)) : E_NOTIMPL;
}

HRESULT GetDigitalGain(OptionCall& call, int32_t* value) {
    Cam* device = call.Device();
    if (!device) return E_NOTIMPL;
    uint16_t gain = 0;
    const HRESULT hr = device->GetDigitalGain(&gain);
    // The gain is asked of the device on each call, and the caller's value stays untouched when
    // that fails.
    if (hr >= 0) *value = gain;
    return hr;
}

// The two refusals differ: E_NOTIMPL when the camera has no hardware events or no device,
// E_INVALIDARG when it has them but the index names an unknown type.
HRESULT GateEventType(OptionCall& call) {
    if (GateEventHardware(call) < 0) return E_NOTIMPL;
    return HardwareEventType(call.index) ? S_OK : E_INVALIDARG;
}

HRESULT PutEventHardware(OptionCall& call, int32_t value) {
    const HRESULT gate = GateEventType(call);
    if (gate < 0) return gate;
    // Types other than 0 go straight to the device, even while streaming; the tests below concern
    // the master switch alone.
    if (call.index != 0)
        return call.Device()->SetHwEvent(static_cast<uint16_t>(call.index), Bool(value) ? 1 : 0);
    // The master switch starts the event thread at the next start.
    if (call.Streaming()) return E_UNEXPECTED;
    if ((call.EventHardware() != 0) == Bool(value)) return S_FALSE;
    // The master switch is only remembered in the camera object; no device call is made here.
    call.EventHardware() = Bool(value) ? 1 : 0;
    return S_OK;
}

HRESULT GetEventHardware(OptionCall& call, int32_t* value) {
    if (call.index == 0) {
        *value = call.EventHardware() ? 1 : 0;
        return S_OK;
    }
    // The device returns the state in the result itself: negative is an error, 0 is off and a
    // positive value is on.
    const HRESULT on = call.Device()->GetHwEvent(static_cast<uint16_t>(call.index));
    if (on < 0) return on;
    *value = on ? 1 : 0;
    return S_OK;
}

HRESULT PutMotorPos(OptionCall& call, int32_t value) {
    if (call.index > 20 || value < 1 || value > 702) return E_INVALIDARG;
    std::vector<int32_t>& positions = call.Values().motorPositions;
    // Motors count from 0 and must have an entry in the list: with three entries 0 to 2 are
    // accepted, and an empty list refuses every index.
    if (call.index >= positions.size()) return E_INVALIDARG;
    Cam* device = call.Device();
    if (!device) return E_NOTIMPL;
    const HRESULT hr = device->SetMotorPos(call.index, value);
    if (hr >= 0) positions[call.index] = value;
    return hr;
}

// Answers from the stored list without asking the device; PutMotorPos changes an entry only after
// the device accepted the new position.
HRESULT GetMotorPos(OptionCall& call, int32_t* value) {
    const std::vector<int32_t>& positions = call.Values().motorPositions;
    if (call.index > 20 || call.index >= positions.size()) return E_INVALIDARG;
    *value = positions[call.index];
    return S_OK;
}

}  // namespace vandrel
