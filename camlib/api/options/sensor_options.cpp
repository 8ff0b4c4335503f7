// Options of the sensor: bit depth and pixel format, trigger mode, black
// level, binning, conversion gain, frame memory, test pattern, precise frame
// rate and bandwidth, the camera's image processor, sensor modes.
#include "api/options/option_rows.h"
#include "base/log.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

// Any nonzero value counts as on, so 2 and -1 both equal 1 when the low-noise and full-well
// setters compare a request with the present state.
bool Bool(int32_t value) {
    return value != 0;
}

// The first raw format a model offers for BITDEPTH 1, in this order.
struct DeepFormat {
    uint64_t flag;
    uint8_t format;
};
// Table order is the priority, not the numeric depth: the scan in BitDepthFormat stops at the
// first flag that matches. A model with both MF_DEPTH12 and MF_DEPTH16 gets RAW12, so reordering
// the rows changes the format such a model runs in.
constexpr DeepFormat kDeepFormats[] = {
    {MF_DEPTH10, VANDRELCAM_PIXELFORMAT_RAW10},
    {MF_DEPTH12, VANDRELCAM_PIXELFORMAT_RAW12},
    {0x0020000000000000ULL, VANDRELCAM_PIXELFORMAT_RAW12PACK},
    {MF_DEPTH14, VANDRELCAM_PIXELFORMAT_RAW14},
    {MF_DEPTH16, VANDRELCAM_PIXELFORMAT_RAW16},
    {MF_DEPTH11, VANDRELCAM_PIXELFORMAT_RAW11},
    {MF_GMCY12, VANDRELCAM_PIXELFORMAT_GMCY12},
};

// The format BITDEPTH `value` selects, or -1.
int BitDepthFormat(uint64_t flags, int32_t value) {
    // Depth 0 prefers RAW8 over GMCY8. A model with neither flag has no 8-bit choice, and
    // PutBitDepth turns the -1 into E_INVALIDARG.
    if (value == 0) {
        if (flags & MF_RAW8_DEFAULT) return VANDRELCAM_PIXELFORMAT_RAW8;
        if (flags & MF_GMCY8) return VANDRELCAM_PIXELFORMAT_GMCY8;
        return -1;
    }
    // Any nonzero value reaches this scan, negative ones included, so 1 and 5 select the same
    // format.
    for (const DeepFormat& deep : kDeepFormats)
        if (flags & deep.flag) return deep.format;
    return -1;
}

// A null pipeline object counts as not deep. GetBitDepth dereferences call.Pl() without a test, so
// GateBitDepth has to pass before it is called.
bool DeepSensor(const PlBase* pl) {
    return pl && pl->Entry().sensorBits > 8;
}

// A new pixel format, the stream restarted around the change.
HRESULT SwitchPixelFormat(OptionCall& call, PlBase& pl, uint8_t format) {
    // The lambda asks call.Streaming() when RestartInPlace runs it, not beforehand, so
    // SetPixelFormat is told the state of that moment.
    return call.camera.RestartInPlace([&]() -> HRESULT {
        pl.SetPixelFormat(format, call.Streaming());
        return S_OK;
    });
}

// Binning factor 1 stores 1; factors 2 to 8 with mode 0x00, 0x40 or 0x80.
bool ValidBinning(uint8_t byte) {
    // The low nibble is the factor, the high nibble the mode: 0x42 is factor 2 in mode 0x40 and
    // passes, 0x49 fails on factor 9 and 0x22 on mode 0x20. Factor 0 fails. Factor 1 passes with
    // any mode, because PutBinning drops the mode before storing it.
    const uint8_t factor = byte & 0x0F;
    const uint8_t mode = byte & 0xF0;
    if (factor == 1) return true;
    return factor >= 2 && factor <= 8 && (mode == 0x00 || mode == 0x40 || mode == 0x80);
}

}  // namespace

// For VANDRELCAM_OPTION_DEVICE_VALUE the answer is the return code itself, and the value pointer
// is neither tested nor written. For any other id the device's open result is written to the
// pointer and the call returns S_OK, even without a device, when the written answer is
// E_UNEXPECTED.
HRESULT GetDeviceAnswer(OptionCall& call, uint32_t id, int32_t* value) {
    Cam* device = call.Device();
    if (id == VANDRELCAM_OPTION_DEVICE_VALUE)
        return device ? device->GetDeviceValue() : E_UNEXPECTED;
    if (!value) return E_POINTER;
    *value = device ? device->OpenResult() : E_UNEXPECTED;
    return S_OK;
}

// Capability is checked first, then the argument, then the present state. A sensor of 8 bits or
// fewer therefore gets E_NOTIMPL whatever the value, and S_FALSE means the stream was left running
// untouched.
HRESULT PutBitDepth(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!DeepSensor(pl)) return E_NOTIMPL;
    const int format = BitDepthFormat(call.camera.CameraFlags(), value);
    if (format < 0) {
        VLOG_DEBUG("%s: invalidarg, %d", "putOption", 19);
        return E_INVALIDARG;
    }
    // Formats are compared, not depths: a camera in RAW16 whose first match in the table is RAW12
    // is switched to RAW12 by value 1, although it already delivers more than 8 bits.
    if (pl->pixelFormat == format) {
        VLOG_DEBUG("%s: sfalse, %d", "putOption", format);
        return S_FALSE;
    }
    return SwitchPixelFormat(call, *pl, static_cast<uint8_t>(format));
}

HRESULT GateBitDepth(OptionCall& call) {
    return DeepSensor(call.Pl()) ? S_OK : E_NOTIMPL;
}

// Derived from the current format rather than from the last BITDEPTH value, so a change made
// through PutPixelFormat shows up here too.
HRESULT GetBitDepth(OptionCall& call, int32_t* value) {
    *value = PixelFormatBits(call.Pl()->pixelFormat) > 8 ? 1 : 0;
    return S_OK;
}

// Works in two halves. The public value is first reduced to a device mode plus a sync mark and
// checked against the model, with nothing changed yet; then the device is updated, with the stream
// stopped around the change if it was running.
HRESULT PutTrigger(OptionCall& call, int32_t value) {
    Cam* device = call.Device();
    if (!device) return E_UNEXPECTED;
    uint8_t mode = 0;
    bool sync = false;
    if (value == VANDRELCAM_TRIGGERMODE_SELF) {
        if (!call.Has(MF_SELF_TRIGGER)) return E_INVALIDARG;
        mode = VANDRELCAM_TRIGGERMODE_SELF;
    } else if (value == VANDRELCAM_TRIGGERMODE_EXTERNAL_SEQUENCER) {
        const OrvixcamModelInfo* model = call.camera.ModelInfo();
        if (!model || !model->ioctrol || !device->HasSequencer()) return E_NOTIMPL;
        // The sequencer is stored as plain external mode plus the sync mark, which is how
        // GetTrigger tells the two apart. It still has to pass the external-trigger flag tests
        // below.
        mode = VANDRELCAM_TRIGGERMODE_EXTERNAL;
        sync = true;
    } else if (value < 0 || value > 2) {
        return E_INVALIDARG;
    } else {
        // Only 0 to 2 get here, so the narrowing cast loses nothing.
        mode = static_cast<uint8_t>(value);
    }
    // Without triggerFlags only external mode is refused, so software mode still passes. With it,
    // software and external mode each need their own flag.
    const bool triggerFlags = call.Has(MF_TRIGGER_SOFT | MF_TRIGGER_EXT);
    if (!triggerFlags && mode == VANDRELCAM_TRIGGERMODE_EXTERNAL) return E_NOTIMPL;
    if (triggerFlags && mode == VANDRELCAM_TRIGGERMODE_SOFTWARE && !call.Has(MF_TRIGGER_SOFT))
        return E_NOTIMPL;
    if (triggerFlags && mode == VANDRELCAM_TRIGGERMODE_EXTERNAL && !call.Has(MF_TRIGGER_EXT))
        return E_NOTIMPL;
    // Both parts must match: going from external to sequencer keeps the mode and changes only the
    // sync mark, yet it is a real change that needs the steps below.
    if (device->TriggerMode() == mode && device->SyncMark() == sync) return S_FALSE;

    BaseImpl& camera = call.camera;
    // This must stay ahead of stopStep, because everything after it alters the camera; a refusal
    // here leaves mode, statistics and stream as they were.
    const HRESULT wrong = camera.CheckWrongThread();
    if (wrong < 0) return wrong;
    // Read before SetTriggerMode overwrites it, since ApplyTriggerMode needs the previous mode at
    // the end.
    const uint8_t oldMode = device->TriggerMode();
    const bool streaming = camera.Started();
    if (streaming) camera.stopStep();
    camera.ResetStatistics();
    device->SetTriggerMode(mode);
    device->SetSyncMark(sync);
    Implcfg* cfg = call.Settings();
    if (cfg && cfg->god && triggerFlags && call.Owner()) call.Owner()->ApplyModeExpoTime();
    camera.SetDdrRealtime();
    // An idle camera only has the mode and sync mark recorded; ApplyTriggerMode is called just for
    // a stream that was running, between its stop and its restart.
    if (!streaming) return S_OK;
    device->ApplyTriggerMode(oldMode);
    // A failed restart is reported, and leaves a camera that stop ends.
    const HRESULT restart = camera.startStep(false);
    if (restart < 0) {
        camera.EvtCallback(VANDRELCAM_EVENT_ERROR);
        return restart;
    }
    return S_OK;
}

HRESULT GetTrigger(OptionCall& call, int32_t* value) {
    const Cam* device = call.Device();
    if (!device) return E_UNEXPECTED;
    // Reverses the mapping of PutTrigger. The sync mark counts only together with external mode;
    // other modes are reported as they are.
    const uint8_t mode = device->TriggerMode();
    *value = mode == VANDRELCAM_TRIGGERMODE_EXTERNAL && device->SyncMark()
                 ? VANDRELCAM_TRIGGERMODE_EXTERNAL_SEQUENCER
                 : mode;
    return S_OK;
}

HRESULT PutBlackLevel(OptionCall& call, int32_t value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    uint32_t present = 0;
    // A failed read is not an error here: it only means the present level is unknown, so the
    // request goes on as a change.
    if (pl->GetBlackLevel(&present) >= 0 && present == static_cast<uint32_t>(value)) return S_FALSE;
    if (!(pl->Entry().flags & MF_BLACKLEVEL)) return E_NOTIMPL;
    uint32_t level = static_cast<uint32_t>(value);
    const uint8_t depth = pl->Entry().sensorBits;
    // Given in 8-bit units while an 8-bit format runs on a deeper sensor.
    if (depth > 8 && PixelFormatBits(pl->pixelFormat) <= 8) level <<= (depth - 8);
    // The limit applies to the scaled level, because SetBlackLevel takes 16 bits: with the shift
    // of 4 above, 4095 gives 65520 and passes, while 4096 gives 65536 and is refused.
    if (level > 0xFFFF) return E_INVALIDARG;
    return pl->SetBlackLevel(static_cast<uint16_t>(level));
}

HRESULT GateBlackLevel(OptionCall& call) {
    return call.Has(MF_BLACKLEVEL) ? S_OK : E_NOTIMPL;
}

HRESULT GetBlackLevel(OptionCall& call, int32_t* value) {
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    uint32_t level = 0;
    const HRESULT hr = pl->GetBlackLevel(&level);
    if (hr >= 0) *value = static_cast<int32_t>(level);
    return hr;
}

// Takes the level without scaling it by sensor depth, unlike PutBlackLevel, so the same number can
// set different levels through the two options while an 8-bit format runs.
HRESULT PutPrivateBlackLevel(OptionCall& call, int32_t value) {
    VLOG_DEBUG("%s: BLACKLEVEL= %d", "putOption", value);
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    if ((pl->Entry().flags & MF_BLACKLEVEL) && pl->blackLevel == value) return S_FALSE;
    if (value < 0 || value > 0xFFFF) return E_INVALIDARG;
    return pl->SetBlackLevel(static_cast<uint16_t>(value));
}

HRESULT GetPrivateBlackLevel(OptionCall& call, int32_t* value) {
    if (!call.Has(MF_BLACKLEVEL)) return E_NOTIMPL;
    if (!value) return E_POINTER;
    const PlBase* pl = call.Pl();
    if (!pl || !(pl->Entry().flags & MF_BLACKLEVEL)) return E_NOTIMPL;
    *value = pl->blackLevel;
    return S_OK;
}

HRESULT PutBinning(OptionCall& call, int32_t value) {
    Cam* device = call.Device();
    if (!device) return E_UNEXPECTED;
    const auto byte = static_cast<uint8_t>(value);  // bits above 7 do not count
    if (!ValidBinning(byte)) return E_INVALIDARG;
    const uint8_t factor = byte & 0x0F;
    // Factor 1 is exempt from the raw requirement because its mode nibble has no effect.
    if (factor != 1 && (byte & 0xF0) == VANDRELCAM_BINNING_SUM && !call.camera.RawOption())
        return E_NOTIMPL;
    // 0x01, 0x41 and 0x81 all become 1, so every spelling of no binning compares equal to the
    // stored value and causes no needless restart.
    const uint8_t stored = factor == 1 ? 1 : byte;
    if (device->Binning() == stored) return S_FALSE;
    // The factor and the table reset change inside one restart, after the no-change return, so
    // asking for the present binning again keeps the corrections.
    const HRESULT hr = call.camera.RestartInPlace([&]() -> HRESULT {
        device->SetBinning(stored);
        // The frame size changes: the correction tables no longer fit.
        if (call.Owner()) call.Owner()->ResetFieldCorrections();
        return S_OK;
    });
    // Success codes of the restart are folded into S_OK, which leaves S_FALSE to mean only that
    // the binning was already set.
    return hr < 0 ? hr : S_OK;
}

HRESULT GetBinning(OptionCall& call, int32_t* value) {
    const Cam* device = call.Device();
    *value = device ? device->Binning() : 1;
    return S_OK;
}

HRESULT PutCg(OptionCall& call, int32_t value) {
    if (!call.Has(MF_CG)) return E_NOTIMPL;
    // The value 2 is open only to models that pass this flag test; the others stop at 1.
    const int32_t highest = call.Has(0x0100000000000000ULL | MF_HDR) ? 2 : 1;
    if (value < 0 || value > highest) return E_INVALIDARG;
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    if (pl->GetCG() == value) return S_FALSE;
    return pl->PL_SetCG(static_cast<uint8_t>(value));
}

HRESULT GateCg(OptionCall& call) {
    return call.Has(MF_CG) && call.Pl() ? S_OK : E_NOTIMPL;
}

HRESULT GetCg(OptionCall& call, int32_t* value) {
    *value = call.Pl()->GetCG();
    return S_OK;
}

HRESULT PutPixelFormat(OptionCall& call, int32_t value) {
    // The unsigned cast lets one test cover both ends: -1 becomes 4294967295 and is refused. It
    // also keeps the index into formatSupported within 0 to 18.
    if (static_cast<uint32_t>(value) > 18) return E_INVALIDARG;
    PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    const auto format = static_cast<uint8_t>(value);
    // Support is tested before the shortcuts below, so a camera of one format still answers
    // E_NOTIMPL for a format it lacks.
    if (!pl->formatSupported[format]) return E_NOTIMPL;
    if (pl->pixelFormat == format) return S_FALSE;
    // A camera of one format has nothing to switch to.
    if (pl->formatCount == 1) return S_FALSE;
    return SwitchPixelFormat(call, *pl, format);
}

HRESULT GetPixelFormat(OptionCall& call, int32_t* value) {
    const PlBase* pl = call.Pl();
    if (!pl) return E_UNEXPECTED;
    *value = pl->pixelFormat;
    return S_OK;
}

HRESULT PutDdrDepth(OptionCall& call, int32_t value) {
    if (!call.Has(MF_SENSOR2 | MF_HW_ROI | MF_MONO)) return E_NOTIMPL;
    if (value < -1 || value > 1) return E_INVALIDARG;
    if (call.DdrDepth() == value) return S_FALSE;
    // DdrDepth() gives a reference, so this assignment is the store itself. It precedes the
    // streaming test so that an idle camera keeps the choice.
    call.DdrDepth() = value;
    if (!call.Streaming()) return S_FALSE;  // applied at the next start
    return call.camera.SetDdrRealtime();
}

HRESULT GateDdrDepth(OptionCall& call) {
    return call.Has(MF_SENSOR2 | MF_HW_ROI | MF_MONO) ? S_OK : E_NOTIMPL;
}

HRESULT GetDdrDepth(OptionCall& call, int32_t* value) {
    *value = call.DdrDepth();
    return S_OK;
}

HRESULT PutTestPattern(OptionCall& call, int32_t value) {
    int32_t& stored = call.Values().testPattern;
    if (stored == value) return S_FALSE;
    // Stored before the pipeline is looked at, so a pattern chosen while stopped is kept. S_FALSE
    // therefore covers two cases: the value was already stored, or it was stored now with no
    // running stream to send it to.
    stored = value;
    const PlBase* pl = call.Pl();
    Cam* device = call.Device();
    if (pl && pl->started && device) return device->SetTestPattern(static_cast<uint16_t>(value));
    return S_FALSE;
}

HRESULT GetTestPattern(OptionCall& call, int32_t* value) {
    *value = call.Values().testPattern;
    return S_OK;
}

// Serves both the precise rate and the bandwidth. PutPrecise and PutBandwidth dereference
// call.Pl() or call.Device() right after it, so the two null tests must stay part of it.
HRESULT GatePrecise(OptionCall& call) {
    return call.Has(MF_PRECISE_FRAMERATE) && call.Pl() && call.Device() ? S_OK : E_NOTIMPL;
}

HRESULT GetPreciseMax(OptionCall& call, int32_t* value) {
    if (!call.Streaming()) return E_UNEXPECTED;
    *value = static_cast<int32_t>(call.Pl()->GetFrameRateLimit());
    return S_OK;
}

HRESULT GetPreciseMin(OptionCall& call, int32_t* value) {
    if (!call.Streaming()) return E_UNEXPECTED;
    // A device minimum of 0 is reported as 1, the same floor PutPrecise applies.
    const uint32_t lowest = call.Device()->GetPreciseFrameRateMin();
    *value = static_cast<int32_t>(lowest ? lowest : 1);
    return S_OK;
}

HRESULT PutPrecise(OptionCall& call, int32_t value) {
    if (GatePrecise(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    Cam& device = *call.Device();
    const auto lowest = static_cast<int32_t>(device.GetPreciseFrameRateMin());
    const auto highest = static_cast<int32_t>(device.GetPreciseFrameRateMax());
    // Only the device's own range refuses a value. One inside that range but above the pipeline's
    // current limit is lowered below instead.
    if (value < lowest || value > highest) return E_INVALIDARG;
    if (pl.precise == static_cast<uint32_t>(value)) return S_FALSE;
    pl.preciseMode = 1;
    const uint32_t floor = lowest > 0 ? static_cast<uint32_t>(lowest) : 1;
    const uint32_t ceiling = pl.GetFrameRateLimit();
    uint32_t clamped = static_cast<uint32_t>(value);
    // The ceiling is applied first and the floor last, so the floor wins if the two cross: with
    // floor 5 and ceiling 3, a request of 10 goes to 3 and then to 5.
    if (clamped > ceiling) clamped = ceiling;
    if (clamped < floor) clamped = floor;
    // Different requests can meet after clamping: with the rate at 30 and a ceiling of 30, a
    // request of 40 ends at 30 and SetPrecise is not called.
    if (clamped == pl.precise) {
        VLOG_DEBUG("%s: sfalse, %u, min = %u, max = %u", "SetPreciseLoose", clamped, floor,
                   ceiling);
        return S_FALSE;
    }
    return pl.SetPrecise(clamped);
}

HRESULT GetPrecise(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Pl()->precise);
    return S_OK;
}

HRESULT PutBandwidth(OptionCall& call, int32_t value) {
    if (GatePrecise(call) < 0) return E_NOTIMPL;
    if (value < 1 || value > 100) return E_INVALIDARG;
    PlBase& pl = *call.Pl();
    if (pl.bandwidth == value) return S_FALSE;
    pl.preciseMode = 1;
    return pl.SetBandwidthLoose(static_cast<uint32_t>(value));
}

HRESULT GetBandwidth(OptionCall& call, int32_t* value) {
    *value = call.Pl()->bandwidth;
    return S_OK;
}

HRESULT PutIsp(OptionCall& call, int32_t value) {
    if (!call.Has(MF_ISP)) return E_NOTIMPL;
    Implcfg* cfg = call.Settings();
    if (!cfg) return E_UNEXPECTED;
    // Refused while streaming rather than restarting the stream as the bit depth does; this setter
    // only records the switch in the settings.
    if (call.Streaming()) return E_UNEXPECTED;
    if (cfg->ispSwitch == value) return S_FALSE;
    cfg->ispSwitch = value;
    return S_OK;
}

HRESULT GateIsp(OptionCall& call) {
    return call.Has(MF_ISP) && call.Settings() ? S_OK : E_NOTIMPL;
}

HRESULT GetIsp(OptionCall& call, int32_t* value) {
    *value = call.Settings()->ispSwitch;
    return S_OK;
}

HRESULT PutLowNoise(OptionCall& call, int32_t value) {
    // The gate also establishes that call.Pl() is not null, which the next statement relies on.
    if (GateLowNoise(call) < 0) return E_NOTIMPL;
    PlBase& pl = *call.Pl();
    if ((pl.GetLowNoise() != 0) == Bool(value)) return S_FALSE;
    return pl.PL_SetLowNoise(Bool(value) ? 1 : 0);
}

HRESULT GateLowNoise(OptionCall& call) {
    return call.Has(MF_LOWNOISE) && call.Pl() ? S_OK : E_NOTIMPL;
}

HRESULT GetLowNoise(OptionCall& call, int32_t* value) {
    *value = call.Pl()->GetLowNoise() ? 1 : 0;
    return S_OK;
}

HRESULT PutHighFullwell(OptionCall& call, int32_t value) {
    if (!call.Has(MF_HIGH_FULLWELL)) return E_NOTIMPL;
    uint8_t& stored = call.Values().highFullwell;
    if ((stored != 0) == Bool(value)) return S_FALSE;
    VLOG_DEBUG("%s: %d", "SetHighFullwell", value);
    const PlBase* pl = call.Pl();
    if (!pl || !(pl->Entry().flags & MF_LOWNOISE)) return E_NOTIMPL;
    // ApplyHighFullwell takes no argument, so the flag is stored before that call; without a
    // started pipeline and a device it is just kept.
    stored = Bool(value) ? 1 : 0;
    Cam* device = call.Device();
    if (pl->started && device) return device->ApplyHighFullwell();
    return S_FALSE;
}

HRESULT GateHighFullwell(OptionCall& call) {
    return call.Has(MF_HIGH_FULLWELL) ? S_OK : E_NOTIMPL;
}

HRESULT GetHighFullwell(OptionCall& call, int32_t* value) {
    *value = call.Values().highFullwell;
    return S_OK;
}

}  // namespace vandrel
