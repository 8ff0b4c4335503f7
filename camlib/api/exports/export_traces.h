#pragma once
// Trace tags and argument formats of the traced C exports, kept in one table.
// An export body writes its trace line with one statement:
//
//     VTRACE_EXPORT(kTrace_put_ExpoTime, h, Time);
//
// Exports that share one body share one record; its tag is the shared name
// from its underscore on ("_AwbOnce" for Vandrelcam_AwbOnce and
// Vandrelcam_AwbOnePush), which the trace line completes with DllPrefix. The
// private Dll exports trace under their whole name. Exports without a trace
// line have no record.
#include <cstddef>

#include "api/exports/api_trace.h"

namespace vandrel {

struct ExportTrace {
    const char* tag;     // export name, or "_Name" of a shared body
    const char* format;  // printf format of the arguments ("%p" is the handle)
};

// The correction files' paths are wide text in the Windows build.
#if defined(_WIN32)
#define VANDREL_PATH_TRACE "%p, %ls"
#else
#define VANDREL_PATH_TRACE "%p, %s"
#endif

// X(record, tag, format): kTrace_<record>. Formats are the program's own and
// are written out exactly, quirks included (put_AutoExpoRange separates its
// two times by a blank only).
#define VANDREL_EXPORT_TRACES(X)                                                           \
    /* Library-level exports */                                                            \
    X(Open, "Vandrelcam_Open", "%s")                                                       \
    X(DllOpen, "DllOpen", "%s")                                                            \
    X(OpenByIndex, "Vandrelcam_OpenByIndex", "%u")                                         \
    X(put_Name, "_put_Name", "%s, %s") /* Vandrelcam_put_Name, DllputName */               \
    X(Replug, "_Replug", "%s")         /* Vandrelcam_Replug, DllReplug */                  \
    X(DllGigeWriteId, "DllGigeWriteId", "%s, %c, %u, %p")                                  \
    X(Update, "Vandrelcam_Update", "%s, %s, %p, %p")                                       \
    X(HotPlug, "Vandrelcam_HotPlug", "%p, %p")                                             \
    /* Streaming start, stop and pause */                                                  \
    X(StartPushMode, "Vandrelcam_StartPushMode", "%p, %p, %p")                             \
    X(StartPushModeV2, "Vandrelcam_StartPushModeV2", "%p, %p, %p")                         \
    X(StartPushModeV3, "Vandrelcam_StartPushModeV3", "%p, %p, %p, %p, %p")                 \
    X(StartPullModeWithCallback, "_StartPullModeWithCallback", "%p, %p, %p")               \
    X(Stop, "Vandrelcam_Stop", "%p")                                                       \
    X(Pause, "Vandrelcam_Pause", "%p, %d")                                                 \
    X(Close, "Vandrelcam_Close", "%p")                                                     \
    X(Flush, "Vandrelcam_Flush", "%p")                                                     \
    /* Pulling and waiting; the short forms trace their full form's line */                \
    X(PullImageWithRowPitchV2, "_PullImageWithRowPitchV2", "%p, %p, %d, %d, %p")           \
    X(PullImageWithRowPitch, "_PullImageWithRowPitch", "%p, %p, %d, %d, %p, %p")           \
    X(PullStillImageWithRowPitchV2, "_PullStillImageWithRowPitchV2", "%p, %p, %d, %d, %p") \
    X(PullStillImageWithRowPitch, "_PullStillImageWithRowPitch", "%p, %p, %d, %d, %p, %p") \
    X(WaitImageV3, "Vandrelcam_WaitImageV3", "%p, %u, %p, %d, %d, %d, %p")                 \
    X(PullImageV3, "_PullImageV3", "%p, %p, %d, %d, %d, %p")                               \
    X(DllPullImageExt, "DllPullImageExt", "%p, %p, %d, %d, %d, %p")                        \
    /* Still capture and trigger */                                                        \
    X(Snap, "Vandrelcam_Snap", "%p, %u")                                                   \
    X(SnapN, "Vandrelcam_SnapN", "%p, %u, %u")                                             \
    X(SnapR, "Vandrelcam_SnapR", "%p, %u, %u")                                             \
    X(Trigger, "Vandrelcam_Trigger", "%p, %hu")                                            \
    X(TriggerSync, "Vandrelcam_TriggerSync", "%p, %u, %p, %d, %d, %p")                     \
    X(put_SelfTrigger, "Vandrelcam_put_SelfTrigger", "%p")                                 \
    /* Resolution, region and readout */                                                   \
    X(put_Size, "Vandrelcam_put_Size", "%p, %u, %u")                                       \
    X(put_eSize, "Vandrelcam_put_eSize", "%p, %u")                                         \
    X(put_Roi, "Vandrelcam_put_Roi", "%p, %u, %u, %u, %u")                                 \
    X(put_RoiMode, "Vandrelcam_put_RoiMode", "%p, %d, %u, %u")                             \
    X(put_XY, "Vandrelcam_put_XY", "%p, %d, %d")                                           \
    X(put_Mode, "Vandrelcam_put_Mode", "%p, %d")                                           \
    X(put_Speed, "Vandrelcam_put_Speed", "%p, %hu")                                        \
    X(put_HZ, "Vandrelcam_put_HZ", "%p, %d")                                               \
    X(put_RealTime, "Vandrelcam_put_RealTime", "%p, %d")                                   \
    /* Exposure and gain */                                                                \
    X(put_AutoExpoEnable, "Vandrelcam_put_AutoExpoEnable", "%p, %d")                       \
    X(put_AutoExpoTarget, "Vandrelcam_put_AutoExpoTarget", "%p, %hu")                      \
    X(put_ExpoTime, "Vandrelcam_put_ExpoTime", "%p, %u")                                   \
    X(put_ExpoAGain, "Vandrelcam_put_ExpoAGain", "%p, %hu")                                \
    X(put_MaxAutoExpoTimeAGain, "Vandrelcam_put_MaxAutoExpoTimeAGain", "%p, %u, %hu")      \
    X(put_MinAutoExpoTimeAGain, "Vandrelcam_put_MinAutoExpoTimeAGain", "%p, %u, %hu")      \
    X(put_AutoExpoRange, "Vandrelcam_put_AutoExpoRange", "%p, %u %u, %hu, %u")             \
    X(put_ExpoCallback, "Vandrelcam_put_ExpoCallback", "%p, %p, %p")                       \
    X(put_AEAuxRect, "Vandrelcam_put_AEAuxRect", "%p, %p")                                 \
    /* White balance, black balance and colour */                                          \
    X(put_TempTint, "Vandrelcam_put_TempTint", "%p, %d, %d")                               \
    X(put_WhiteBalanceGain, "Vandrelcam_put_WhiteBalanceGain", "%p, %p")                   \
    X(AwbOnce, "_AwbOnce", "%p, %p, %p") /* AwbOnce, AwbOnePush */                         \
    X(AwbInit, "Vandrelcam_AwbInit", "%p, %p, %p")                                         \
    X(put_AWBAuxRect, "Vandrelcam_put_AWBAuxRect", "%p, %p")                               \
    X(put_InitWBGain, "Vandrelcam_put_InitWBGain", "%p, %p")                               \
    X(put_BlackBalance, "Vandrelcam_put_BlackBalance", "%p, %p")                           \
    X(AbbOnce, "_AbbOnce", "%p, %p, %p") /* AbbOnce, AbbOnePush */                         \
    X(put_ABBAuxRect, "Vandrelcam_put_ABBAuxRect", "%p, %p")                               \
    X(put_Hue, "Vandrelcam_put_Hue", "%p, %d")                                             \
    X(put_Saturation, "Vandrelcam_put_Saturation", "%p, %d")                               \
    X(put_Brightness, "Vandrelcam_put_Brightness", "%p, %d")                               \
    X(put_Contrast, "Vandrelcam_put_Contrast", "%p, %d")                                   \
    X(put_Gamma, "Vandrelcam_put_Gamma", "%p, %d")                                         \
    X(put_Chrome, "Vandrelcam_put_Chrome", "%p, %d")                                       \
    X(put_ChromeCallback, "Vandrelcam_put_ChromeCallback", "%p, %p, %p")                   \
    X(put_ColorMatrix, "Vandrelcam_put_ColorMatrix", "%p, %p")                             \
    X(put_Demosaic, "Vandrelcam_put_Demosaic", "%p, %p, %p")                               \
    /* Tone, level range and orientation */                                                \
    X(put_VFlip, "Vandrelcam_put_VFlip", "%p, %d")                                         \
    X(put_HFlip, "Vandrelcam_put_HFlip", "%p, %d")                                         \
    X(put_Negative, "Vandrelcam_put_Negative", "%p, %d")                                   \
    X(put_LevelRange, "Vandrelcam_put_LevelRange", "%p, %p, %p")                           \
    X(put_LevelRangeV2, "Vandrelcam_put_LevelRangeV2", "%p, %hu, %p, %p, %p")              \
    X(LevelRangeAuto, "Vandrelcam_LevelRangeAuto", "%p")                                   \
    X(put_Linear, "Vandrelcam_put_Linear", "%p, %p, %p")                                   \
    X(put_Curve, "Vandrelcam_put_Curve", "%p, %p, %p")                                     \
    X(put_VignetEnable, "Vandrelcam_put_VignetEnable", "%p, %d")                           \
    X(put_VignetAmountInt, "Vandrelcam_put_VignetAmountInt", "%p, %d")                     \
    X(put_VignetMidPointInt, "Vandrelcam_put_VignetMidPointInt", "%p, %d")                 \
    /* Field corrections */                                                                \
    X(FfcOnce, "_FfcOnce", "%p") /* FfcOnce, FfcOnePush */                                 \
    X(DfcOnce, "_DfcOnce", "%p") /* DfcOnce, DfcOnePush */                                 \
    X(FpncOnce, "Vandrelcam_FpncOnce", "%p")                                               \
    X(FfcImport, "Vandrelcam_FfcImport", VANDREL_PATH_TRACE)                               \
    X(DfcImport, "Vandrelcam_DfcImport", VANDREL_PATH_TRACE)                               \
    X(FpncImport, "Vandrelcam_FpncImport", VANDREL_PATH_TRACE)                             \
    /* Temperature and options */                                                          \
    X(put_Temperature, "Vandrelcam_put_Temperature", "%p, %hu")                            \
    X(put_Option, "Vandrelcam_put_Option", "%p, 0x%02x, %d")                               \
    /* Device input/output, memory and raw access */                                       \
    X(IoControl, "Vandrelcam_IoControl", "%p, %u, %u, %d, %p")                             \
    X(put_LEDState, "Vandrelcam_put_LEDState", "%p, %hu, %hu, %hu")                        \
    X(write_EEPROM, "Vandrelcam_write_EEPROM", "%p, 0x%04x, %p, %u")                       \
    X(write_UART, "Vandrelcam_write_UART", "%p, %p, %u")                                   \
    X(write_Pipe, "Vandrelcam_write_Pipe", "%p, %u, %p, %u")                               \
    X(feed_Pipe, "Vandrelcam_feed_Pipe", "%p, %u")                                         \
    X(rwc_Flash, "Vandrelcam_rwc_Flash", "%p, 0x%08x, 0x%08x, %u, %p")                     \
    X(DllRwcFlash, "DllRwcFlash", "%p, 0x%08x, 0x%08x, %u, %p")                            \
    X(ST4PlusGuide, "Vandrelcam_ST4PlusGuide", "%p, %u, %u")                               \
    /* Identity and names */                                                               \
    X(set_Name, "Vandrelcam_set_Name", "%p, %s")                                           \
    /* Lens (AAF traces only odd actions) */                                               \
    X(AAF, "Vandrelcam_AAF", "%p, %d, %d")                                                 \
    /* Network camera access */                                                            \
    X(DllGigeWrite, "DllGigeWrite", "%p, %c, %u, %p")                                      \
    X(DllGigeVendor, "DllGigeVendor", "%p, %d, %d, %d, %d")                                \
    /* The Windows-only entries */                                                         \
    X(StartPullModeWithWndMsg, "Vandrelcam_StartPullModeWithWndMsg", "%p, %p, %u")         \
    X(StartPushModeV4, "Vandrelcam_StartPushModeV4", "%p, %p, %p, %p, %p")                 \
    X(put_TempTintInit, "Vandrelcam_put_TempTintInit", "%p, %p, %p")

#define VANDREL_DEFINE_EXPORT_TRACE(record, tag, format) \
    constexpr ExportTrace kTrace_##record{tag, format};
VANDREL_EXPORT_TRACES(VANDREL_DEFINE_EXPORT_TRACE)
#undef VANDREL_DEFINE_EXPORT_TRACE

// Every record, for checks over the whole table.
#define VANDREL_LIST_EXPORT_TRACE(record, tag, format) kTrace_##record,
constexpr ExportTrace kExportTraces[] = {VANDREL_EXPORT_TRACES(VANDREL_LIST_EXPORT_TRACE)};
#undef VANDREL_LIST_EXPORT_TRACE
constexpr std::size_t kExportTraceCount = sizeof kExportTraces / sizeof kExportTraces[0];

}  // namespace vandrel

// Writes the export's trace line (debug level, log file open) from its record;
// the compiler checks the arguments against the record's format.
#define VTRACE_EXPORT(record, ...) VTRACE((record).tag, (record).format, __VA_ARGS__)
