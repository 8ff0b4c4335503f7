/*
 * Keeps one constant row per option number and answers three needs from it: finding a row, walking
 * all rows, and writing the log line of a put. The rows only point at put, gate and get functions;
 * nothing here calls them, so the caller that found a row decides the order of tests. Lookup is a
 * binary search, which makes id order a hard rule of the table, and the build stops if a new row
 * breaks it. The rows are constant data with no setup step, so there is no state to share or lock.
 */
#include "api/options/option_table.h"

#include <algorithm>
#include <iterator>

#include "api/options/option_rows.h"
#include "base/log.h"

namespace vandrel {
namespace {

// Answer of 0x80004001 for a side that has no function, used where the option is known but that
// direction is not offered. FACTORY, for example, can be put, while a get of it gives this code.
constexpr OptionAbsent kRes = OptionAbsent::kReserved;
// Answer of 0x80070057, as for a number that is no option. It also fills the absent column of a
// side that has a function, where it is not consulted. The choice between the two codes is made
// row by row: TEC_VOLTAGE answers a put with kRes, while HEAT_MAX, FRAME_BACKLOG and
// TEC_VOLTAGE_RANGE, which also lack a put, answer with kNot. Check the row before assuming
// either.
constexpr OptionAbsent kNot = OptionAbsent::kNotAnOption;
using L = OptionLog;

// id, name, log form, put side (or what it answers without one), get gate,
// get side (or what it answers without one). Ids not listed are not options.
constexpr OptionRow kRows[] = {
    {0x01, "NOFRAME_TIMEOUT", L::kSigned, PutNoFrameTimeout, kNot, nullptr, GetNoFrameTimeout,
     kNot},
    {0x02, "THREAD_PRIORITY", L::kSigned, PutThreadPriority, kNot, nullptr, GetThreadPriority,
     kNot},
    {0x04, "RAW", L::kSigned, PutRaw, kNot, nullptr, GetRaw, kNot},
    {0x05, "HISTOGRAM", L::kSigned, PutHistogram, kNot, nullptr, GetHistogram, kNot},
    {0x06, "BITDEPTH", L::kSigned, PutBitDepth, kNot, GateBitDepth, GetBitDepth, kNot},
    {0x07, "FAN", L::kSigned, PutFan, kNot, GateFan, GetFan, kNot},
    {0x08, "TEC", L::kSigned, PutTec, kNot, GateTec, GetTec, kNot},
    {0x09, "LINEAR", L::kSigned, PutLinear, kNot, nullptr, GetLinear, kNot},
    {0x0A, "CURVE", L::kSigned, PutCurve, kNot, GateCurve, GetCurveOption, kNot},
    {0x0B, "TRIGGER", L::kSigned, PutTrigger, kNot, nullptr, GetTrigger, kNot},
    {0x0C, "RGB", L::kSigned, PutRgb, kNot, nullptr, GetRgb, kNot},
    {0x0D, "COLORMATIX", L::kSigned, PutColorMatrix, kNot, GateColour, GetColorMatrix, kNot},
    {0x0E, "WBGAIN", L::kSigned, PutWbGain, kNot, GateColour, GetWbGain, kNot},
    {0x0F, "TECTARGET", L::kSigned, PutTecTarget, kNot, GateTec, GetTecTarget, kNot},
    {0x10, "AUTOEXP_POLICY", L::kSigned, PutAutoExpPolicy, kNot, nullptr, GetAutoExpPolicy, kNot},
    {0x11, "FRAMERATE", L::kSigned, PutFrameRate, kNot, nullptr, GetFrameRate, kNot},
    {0x12, "DEMOSAIC", L::kSigned, PutDemosaic, kNot, GateColour, GetDemosaicOption, kNot},
    {0x13, "DEMOSAIC_VIDEO", L::kSigned, PutDemosaicVideo, kNot, GateColour, GetDemosaicVideo,
     kNot},
    {0x14, "DEMOSAIC_STILL", L::kSigned, PutDemosaicStill, kNot, GateColour, GetDemosaicStill,
     kNot},
    {0x15, "BLACKLEVEL", L::kSigned, PutBlackLevel, kNot, GateBlackLevel, GetBlackLevel, kNot},
    {0x16, "MULTITHREAD", L::kSigned, PutMultiThread, kNot, nullptr, GetMultiThread, kNot},
    {0x17, "BINNING", L::kHex, PutBinning, kNot, nullptr, GetBinning, kNot},
    {0x18, "ROTATE", L::kSigned, PutRotate, kNot, nullptr, GetRotate, kNot},
    {0x19, "CG", L::kSigned, PutCg, kNot, GateCg, GetCg, kNot},
    {0x1A, "PIXEL_FORMAT", L::kSigned, PutPixelFormat, kNot, nullptr, GetPixelFormat, kNot},
    {0x1B, "FFC", L::kNone, PutCorrection, kNot, nullptr, GetFfc, kNot},
    {0x1C, "DDR_DEPTH", L::kSigned, PutDdrDepth, kNot, GateDdrDepth, GetDdrDepth, kNot},
    {0x1D, "DFC", L::kNone, PutCorrection, kNot, nullptr, GetDfc, kNot},
    {0x1E, "SHARPENING", L::kSigned, PutSharpening, kNot, nullptr, GetSharpening, kNot},
    {0x1F, "FACTORY", L::kSigned, PutFactory, kNot, nullptr, nullptr, kRes},
    {0x20, "TEC_VOLTAGE", L::kNone, nullptr, kRes, GateTec, GetTecVoltage, kNot},
    {0x21, "TEC_VOLTAGE_MAX", L::kUnsigned, PutTecVoltageMax, kNot, GateTec, GetTecVoltageMax,
     kNot},
    {0x22, "DEVICE_RESET", L::kValueless, PutDeviceReset, kNot, nullptr, nullptr, kRes},
    {0x23, "UPSIDE_DOWN", L::kSigned, PutUpsideDown, kNot, nullptr, GetUpsideDown, kNot},
    {0x24, "FOCUSPOS", L::kSigned, PutFocusPos, kNot, GateFocusMotor, GetFocusPos, kNot},
    {0x25, "AFMODE", L::kSigned, PutAfMode, kNot, GateLens, GetAfMode, kNot},
    {0x27, "AFSTATUS", L::kNone, nullptr, kRes, GateLens, GetAfStatus, kNot},
    {0x28, "TESTPATTERN", L::kSigned, PutTestPattern, kNot, nullptr, GetTestPattern, kNot},
    {0x29, "AUTOEXP_THRESHOLD", L::kSigned, PutAutoExpThreshold, kNot, nullptr, GetAutoExpThreshold,
     kNot},
    {0x2A, "BYTEORDER", L::kNone, PutByteOrder, kNot, GateColour, GetByteOrder, kNot},
    {0x2B, "NOPACKET_TIMEOUT", L::kSigned, PutNoPacketTimeout, kNot, nullptr, GetNoPacketTimeout,
     kNot},
    {0x2C, "PRECISE_FRAMERATE_MAX", L::kNone, nullptr, kRes, GatePrecise, GetPreciseMax, kNot},
    {0x2D, "PRECISE_FRAMERATE", L::kSigned, PutPrecise, kNot, GatePrecise, GetPrecise, kNot},
    {0x2E, "BANDWIDTH", L::kSigned, PutBandwidth, kNot, GatePrecise, GetBandwidth, kNot},
    {0x2F, "RELOAD", L::kValueless, PutReload, kNot, GateReload, GetReload, kNot},
    {0x30, "CALLBACK_THREAD", L::kSigned, PutCallbackThread, kNot, nullptr, GetCallbackThread,
     kNot},
    {0x31, "FRONTEND_DEQUE_LENGTH", L::kSigned, PutFrontendDequeLength, kNot, nullptr,
     GetFrontendDequeLength, kNot},
    {0x32, "PRECISE_FRAMERATE_MIN", L::kNone, nullptr, kRes, GatePrecise, GetPreciseMin, kNot},
    {0x33, "SEQUENCER_ONOFF", L::kSigned, PutSequencerOnOff, kNot, GateSequencer, GetSequencerOnOff,
     kNot},
    {0x34, "SEQUENCER_NUMBER", L::kSigned, PutSequencerNumber, kNot, GateSequencer,
     GetSequencerNumber, kNot},
    {0x35, "DENOISE", L::kSigned, PutDenoise, kNot, GateDenoise, GetDenoise, kNot},
    {0x36, "HEAT_MAX", L::kNone, nullptr, kNot, nullptr, GetHeatMax, kNot},
    {0x37, "HEAT", L::kSigned, PutHeat, kNot, GateHeat, GetHeat, kNot},
    {0x38, "LOW_NOISE", L::kSigned, PutLowNoise, kNot, GateLowNoise, GetLowNoise, kNot},
    {0x39, "NET_PARAM_0022", L::kNone, nullptr, kRes, nullptr, GetNetParam0022, kNot},
    {0x3A, "GLOBAL_RESET", L::kSigned, PutGlobalReset, kNot, GateGlobalReset, GetGlobalReset, kNot},
    {0x3D, "FLUSH", L::kSigned, PutFlush, kNot, nullptr, nullptr, kNot},
    {0x3E, "FRAME_BACKLOG", L::kNone, nullptr, kNot, nullptr, GetFrameBacklog, kNot},
    {0x3F, "DUMP_CFG", L::kSigned, PutDumpCfg, kNot, GateDumpCfg, GetDumpCfg, kNot},
    {0x40, "DEFECT_PIXEL", L::kSigned, PutDefectPixel, kNot, nullptr, GetDefectPixel, kNot},
    {0x41, "BACKEND_DEQUE_LENGTH", L::kSigned, PutBackendDequeLength, kNot, nullptr,
     GetBackendDequeLength, kNot},
    {0x42, "LIGHTSOURCE_MAX", L::kNone, nullptr, kRes, GateLightSource, GetLightSourceMax, kNot},
    {0x43, "LIGHTSOURCE", L::kSigned, PutLightSource, kNot, GateLightSource, GetLightSource, kNot},
    {0x44, "HEARTBEAT", L::kSigned, PutHeartbeat, kNot, GateEventHardware, GetHeartbeat, kNot},
    {0x45, "FRONTEND_QUEUED", L::kNone, nullptr, kRes, nullptr, GetFrontendQueued, kNot},
    {0x46, "BACKEND_QUEUED", L::kNone, nullptr, kRes, nullptr, GetBackendQueued, kNot},
    {0x47, "PACKET_COUNT", L::kNone, nullptr, kRes, nullptr, GetPacketCount, kNot},
    {0x48, "SLOT", L::kNone, nullptr, kRes, nullptr, nullptr, kRes},
    {0x49, "POSITION", L::kNone, nullptr, kRes, nullptr, nullptr, kRes},
    {0x4A, "AUTOEXPOSURE_PERCENT", L::kByte, PutAutoExposurePercent, kNot, nullptr,
     GetAutoExposurePercent, kNot},
    {0x4B, "ANTI_SHUTTER_EFFECT", L::kSigned, PutAntiShutter, kNot, GateAntiShutter, GetAntiShutter,
     kNot},
    {0x4C, "NET_PARAM_1024", L::kNone, nullptr, kRes, nullptr, GetNetParam1024, kNot},
    {0x4D, "NET_PARAM_1025", L::kNone, nullptr, kRes, nullptr, GetNetParam1025, kNot},
    {0x4E, "EXPOSURE_PRE_DELAY", L::kUnsigned, PutDelay, kNot, GateDelay, GetDelay, kNot},
    {0x4F, "EXPOSURE_POST_DELAY", L::kUnsigned, PutDelay, kNot, GateDelay, GetDelay, kNot},
    {0x50, "AUTOEXP_STABLE", L::kNone, nullptr, kRes, nullptr, GetAutoExpStable, kNot},
    {0x51, "AUTOEXPO_TRIGGER", L::kSigned, PutAutoExpoTrigger, kNot, nullptr, GetAutoExpoTrigger,
     kNot},
    {0x52, "LINE_PRE_DELAY", L::kUnsigned, PutDelay, kNot, GateDelay, GetDelay, kNot},
    {0x53, "LINE_POST_DELAY", L::kUnsigned, PutDelay, kNot, GateDelay, GetDelay, kNot},
    {0x54, "TEC_VOLTAGE_RANGE", L::kNone, nullptr, kNot, GateTec, GetTecVoltageRange, kNot},
    {0x55, "HIGH_FULLWELL", L::kSigned, PutHighFullwell, kNot, GateHighFullwell, GetHighFullwell,
     kNot},
    {0x56, "DYNAMIC_DEFECT", L::kHalves, PutDynamicDefect, kNot, nullptr, GetDynamicDefect, kNot},
    {0x57, "HDR_KB", L::kHalves, PutHdrKb, kNot, GateHdr, GetHdrKb, kNot},
    {0x58, "HDR_THRESHOLD", L::kUnsigned, PutHdrThreshold, kNot, GateHdr, GetHdrThreshold, kNot},
    {0x5A, "GIGETIMEOUT", L::kUnsigned, PutGigeTimeout, kNot, GateNetwork, GetGigeTimeout, kNot},
    {0x5C, "OVERCLOCK_MAX", L::kNone, nullptr, kRes, GateOverclock, GetOverclockMax, kNot},
    {0x5D, "OVERCLOCK", L::kSigned, PutOverclock, kNot, GateOverclock, GetOverclock, kNot},
    {0x5E, "RESET_SENSOR", L::kValueless, PutResetSensor, kNot, nullptr, nullptr, kRes},
    {0x5F, "ISP", L::kSigned, PutIsp, kNot, GateIsp, GetIsp, kNot},
    {0x60, "AUTOEXP_EXPOTIME_DAMP", L::kSigned, PutExpoTimeDamp, kNot, nullptr, GetExpoTimeDamp,
     kNot},
    {0x61, "AUTOEXP_GAIN_DAMP", L::kSigned, PutExpoGainDamp, kNot, nullptr, GetExpoGainDamp, kNot},
    {0x62, "MOTOR_NUMBER", L::kSigned, PutMotorNumber, kNot, nullptr, GetMotorNumber, kNot},
    {0x63, "PSEUDO_COLOR_START", L::kUnsigned, PutPseudoStart, kNot, nullptr, GetPseudoStart, kNot},
    {0x64, "PSEUDO_COLOR_END", L::kUnsigned, PutPseudoEnd, kNot, nullptr, GetPseudoEnd, kNot},
    {0x65, "PSEUDO_COLOR_ENABLE", L::kSigned, PutPseudoEnable, kNot, nullptr, GetPseudoEnable,
     kNot},
    {0x66, "LOW_POWERCONSUMPTION", L::kSigned, PutLowPower, kNot, GateLowPower, GetLowPower, kNot},
    {0x67, "FPNC", L::kNone, PutCorrection, kNot, nullptr, GetFpnc, kNot},
    {0x68, "AUTOEXP_OVEREXP_POLICY", L::kUnsigned, PutOverExpPolicy, kNot, nullptr,
     GetOverExpPolicy, kNot},
    {0x69, "READOUT_MODE", L::kSigned, PutReadoutMode, kNot, GateReadoutMode, GetReadoutMode, kNot},
    {0x1001, "DIGITAL_GAIN", L::kSigned, PutDigitalGain, kNot, nullptr, GetDigitalGain, kNot},
    {0x01000000, "SEQUENCER_EXPOTIME", L::kIndexed, PutSequencerExpoTime, kNot, GateSequencer,
     GetSequencerExpoTime, kNot},
    {0x02000000, "SEQUENCER_EXPOGAIN", L::kIndexed, PutSequencerExpoGain, kNot, GateSequencerGain,
     GetSequencerExpoGain, kNot},
    {0x04000000, "EVENT_HARDWARE", L::kEventHardware, PutEventHardware, kNot, GateEventType,
     GetEventHardware, kNot},
    {0x10000000, "MOTOR_POS", L::kIndexed, PutMotorPos, kNot, nullptr, GetMotorPos, kNot},
};

// Compares each row with the one before it, at compile time. The test is >=, so two equal ids fail
// just as two swapped ones do; starting at 1 keeps the index i - 1 inside the table.
constexpr bool RowsInIdOrder() {
    for (size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].id >= kRows[i].id) return false;
    return true;
}
// The binary search in FindOptionRow gives wrong answers on unsorted rows, so a row put in the
// wrong place must not build. Insert new rows by their number, not at the end: an id of 0x26
// belongs between AFMODE (0x25) and AFSTATUS (0x27).
static_assert(RowsInIdOrder(), "option rows are kept in id order, each id once");

}  // namespace

// The search finds the first row whose id is not below the one asked for, which is a match only if
// the ids are equal. Ids of a family must be reduced to the family id first: 0x01000005 would land
// on the row 0x02000000 and give null, although its family 0x01000000 has a row.
const OptionRow* FindOptionRow(uint32_t id) {
    const auto* end = std::end(kRows);
    // The comparison takes a row on the left and a bare number on the right, so no dummy row has
    // to be built for the search.
    const auto* row = std::lower_bound(std::begin(kRows), end, id,
                                       [](const OptionRow& r, uint32_t v) { return r.id < v; });
    // The end test has to come first, because an id above the last row (0x10000000) leaves the
    // search past the table, where there is no row to read. The id test then catches gaps: 0x03
    // stops at the row 0x04 and gives null.
    return row != end && row->id == id ? row : nullptr;
}

// The returned pointer refers to the static table itself, so it stays valid for the whole run and
// the caller must not free it. Whatever count held before is overwritten.
const OptionRow* OptionRows(size_t& count) {
    count = std::size(kRows);
    return kRows;
}

// The row's log form picks the format, and each format must agree with the type of the arguments
// passed to it. The index matters only to kIndexed and kEventHardware; the other forms ignore it,
// so any number will do there.
void LogPutOption(const OptionRow& row, uint32_t index, int32_t value) {
    constexpr const char* kTag = "putOption";
    // The same 32 bits seen as unsigned. This keeps the shift for kHalves free of sign bits and
    // lets kUnsigned print -1 as 4294967295.
    const auto u = static_cast<uint32_t>(value);
    switch (row.log) {
        case OptionLog::kSigned:
            VLOG_DEBUG("%s: %s = %d", kTag, row.name, value);
            break;
        case OptionLog::kUnsigned:
            VLOG_DEBUG("%s: %s = %u", kTag, row.name, u);
            break;
        case OptionLog::kHex:
            VLOG_DEBUG("%s: %s = 0x%08x", kTag, row.name, u);
            break;
        case OptionLog::kHalves:
            // The high half is printed first, in the order the value is packed: 0x00140005 is
            // logged as "20, 5".
            VLOG_DEBUG("%s: %s = %hu, %hu", kTag, row.name, static_cast<unsigned short>(u >> 16),
                       static_cast<unsigned short>(u & 0xFFFF));
            break;
        case OptionLog::kByte:
            // Only the low byte is shown, so a put of 300 is logged as 44 (300 - 256). The log
            // line is no proof that the full value was in range.
            VLOG_DEBUG("%s: %s = %hhu", kTag, row.name, static_cast<unsigned char>(u));
            break;
        case OptionLog::kIndexed:
            // The index tells which member of the family was put, since the row's name is the same
            // for all of them.
            VLOG_DEBUG("%s: %s = %u, %u", kTag, row.name, index, u);
            break;
        case OptionLog::kEventHardware:
            // Here the index is an event type, shown in hex, and the value keeps its sign.
            VLOG_DEBUG("%s: %s, type = 0x%x, value = %d", kTag, row.name, index, value);
            break;
        case OptionLog::kValueless:
            // For these options the put is a command, so the value is left out of the line.
            VLOG_DEBUG("%s: %s", kTag, row.name);
            break;
        // Nothing is written here, either because the put side logs for itself, as PutByteOrder
        // does with the same tag, or because no line is wanted. There is no default case, so a
        // compiler that warns about unhandled enumerators can point out a new log form that was
        // not added.
        case OptionLog::kNone:
            break;
    }
}

}  // namespace vandrel
