/*
 * Turns two macro lists into compile-time rows and gives the export bodies two macros that find
 * their row by the export's name. A body usually traces through VANDREL_TRACE, tests its handle,
 * and then passes an expression to VANDREL_REACH, which runs it on the camera object through
 * ReachCamera. Operations on a secondary interface take one more step through OnInterface. Whether
 * a line is traced and whether the camera is called are both settled during compilation. The
 * reaching code does not test the handle, so each body that uses it must return kNullHandle for a
 * null one first.
 */
#pragma once
// Every C export of the library in one table: its name, the record of its
// trace line (export_traces.h; NoTrace for an export without one), the camera
// operation it reaches, and whether that operation is joined yet. The export
// bodies take their trace line and their reach from their row, the tests
// take the list of names, so the three cannot drift apart.
//
// An export whose operation is still `pending` keeps its trace line, its
// null-handle rule and its own checks, and answers 0x80004001 (a pointer
// result: null) in place of the call. Joining it to its operation, once the
// camera object has it, is the change of `pending` to `joined` in its row.
#include <cstddef>
#include <type_traits>

#include "api/camera/base_impl.h"
#include "api/camera/camera_interfaces.h"
#include "api/exports/export_traces.h"
#include "vandrelcam.h"

namespace vandrel {

// A row that says NoTrace picks this record, because the row macro pastes the second column onto
// kTrace_. The null format is what TraceExport tests to leave the trace call out. The record has
// to be defined before the tables are expanded further down, as do the ones from export_traces.h.
constexpr ExportTrace kTrace_NoTrace{nullptr, nullptr};

// The row macro fills this struct by position, so the order of the members must stay in step with
// the initializer in VANDREL_DEFINE_EXPORT_ROW. It must also remain a type that can be a
// compile-time constant: the rows are constexpr objects, and the templates below read their
// members in constant expressions.
struct ExportRow {
    // Made by turning the first column into a string, so it is spelled exactly like the row's
    // kExport_ constant. The function definition in the export files is written separately, and
    // nothing in this header compares the two spellings.
    const char* name;
    // Held by value. Several rows may name the same record: Vandrelcam_put_Name and DllputName
    // both use put_Name. The arguments of such a record have to fit each body that traces with it,
    // so a change to its format means checking all the rows that share it.
    ExportTrace trace;      // tag and argument format, or none
    // A descriptive text that the compiler does not tie to the call. The body's own expression
    // decides what runs: the row of DllWriteFlashBlock says IUpdate::WriteFlashBlock, while its
    // body calls WriteFlashBlockVerify on that interface. When an export is moved to another
    // operation, this text has to be changed by hand. Several exports can share one operation, as
    // the start exports do.
    const char* operation;  // ICam slot or secondary-interface operation; "" without a handle
    // Read by ReachCamera in an if constexpr, so it selects which code is compiled and cannot be
    // switched while the program runs. It matters only to exports that go through VANDREL_REACH;
    // for a body that calls a library function directly, as Vandrelcam_Open does, the flag changes
    // nothing.
    bool joined;
};

// X(export, trace record, operation, joined | pending), in the order of the
// public header.
#define VANDREL_EXPORT_TABLE(X)                                                                    \
    /* Identity, log and private flags */                                                          \
    X(Vandrelcam_Version, NoTrace, "", joined)                                                     \
    X(DllVersion, NoTrace, "", joined)                                                             \
    X(DllPrefix, NoTrace, "", joined)                                                              \
    X(DllCompany, NoTrace, "", joined)                                                             \
    X(DllMmgrName, NoTrace, "", joined)                                                            \
    X(DllCamName, NoTrace, "", joined)                                                             \
    X(DllAppName, NoTrace, "", joined)                                                             \
    X(Vandrelcam_log_Level, NoTrace, "", joined)                                                   \
    X(Vandrelcam_log_File, NoTrace, "", joined)                                                    \
    X(DllgetPrivateFlag, NoTrace, "", joined)                                                      \
    X(DllputPrivateFlag, NoTrace, "", joined)                                                      \
    /* Enumeration, open and the cameras known by identifier */                                    \
    X(Vandrelcam_EnumV2, NoTrace, "", joined)                                                      \
    X(DllEnumV2, NoTrace, "", joined)                                                              \
    X(DllEnumCamera, NoTrace, "", joined)                                                          \
    X(Vandrelcam_EnumWithName, NoTrace, "", joined)                                                \
    X(Vandrelcam_Enum, NoTrace, "", joined)                                                        \
    X(Vandrelcam_Open, Open, "", joined)                                                           \
    X(DllOpen, DllOpen, "", joined)                                                                \
    X(Vandrelcam_OpenByIndex, OpenByIndex, "", joined)                                             \
    X(Vandrelcam_get_Name, NoTrace, "", joined)                                                    \
    X(DllgetName, NoTrace, "", joined)                                                             \
    X(Vandrelcam_put_Name, put_Name, "", joined)                                                   \
    X(DllputName, put_Name, "", joined)                                                            \
    X(Vandrelcam_Replug, Replug, "", joined)                                                       \
    X(DllReplug, Replug, "", joined)                                                               \
    X(DllGigeReadId, NoTrace, "", joined)                                                          \
    X(DllGigeWriteId, DllGigeWriteId, "", joined)                                                  \
    X(Vandrelcam_Update, Update, "", joined) /* the firmware update engine */                      \
    /* Hot plug and the network engine */                                                          \
    X(Vandrelcam_HotPlug, HotPlug, "", joined)                                                     \
    X(Vandrelcam_GigeEnable, NoTrace, "", joined)                                                  \
    X(DllGigeEnable, NoTrace, "", joined)                                                          \
    /* Model table and stateless utilities */                                                      \
    X(Vandrelcam_get_Model, NoTrace, "", joined)                                                   \
    X(Vandrelcam_all_Model, NoTrace, "", joined)                                                   \
    X(Vandrelcam_get_PixelFormatName, NoTrace, "", joined)                                         \
    X(Vandrelcam_deBayer, NoTrace, "", joined)                                                     \
    X(Vandrelcam_deBayerV2, NoTrace, "", joined)                                                   \
    X(Vandrelcam_calc_ClarityFactor, NoTrace, "", joined)                                          \
    X(Vandrelcam_calc_ClarityFactorV2, NoTrace, "", joined)                                        \
    X(Vandrelcam_TempTint2Gain, NoTrace, "", joined)                                               \
    X(Vandrelcam_Gain2TempTint, NoTrace, "", joined)                                               \
    X(DllGetDefAE, NoTrace, "", joined)                                                            \
    X(DllAwbOnce, NoTrace, "", joined)                                                             \
    /* Streaming: start, stop, pause */                                                            \
    X(Vandrelcam_StartPushMode, StartPushMode, "start", joined)                                    \
    X(Vandrelcam_StartPushModeV2, StartPushModeV2, "start", joined)                                \
    X(Vandrelcam_StartPushModeV3, StartPushModeV3, "start", joined)                                \
    X(Vandrelcam_StartPullModeWithCallback, StartPullModeWithCallback, "start", joined)            \
    X(DllStartPullModeWithCallback, StartPullModeWithCallback, "start", joined)                    \
    X(Vandrelcam_Stop, Stop, "stop", joined)                                                       \
    X(Vandrelcam_Pause, Pause, "Pause", joined)                                                    \
    X(Vandrelcam_Close, Close, "Close", joined)                                                    \
    X(Vandrelcam_Flush, Flush, "Flush", joined)                                                    \
    /* Pulling and waiting for frames */                                                           \
    X(Vandrelcam_PullImageWithRowPitchV2, PullImageWithRowPitchV2, "PullImage", joined)            \
    X(DllPullImageWithRowPitchV2, PullImageWithRowPitchV2, "PullImage", joined)                    \
    X(Vandrelcam_PullImageV2, PullImageWithRowPitchV2, "PullImage", joined)                        \
    X(Vandrelcam_PullImageWithRowPitch, PullImageWithRowPitch, "PullImage", joined)                \
    X(Vandrelcam_PullImage, PullImageWithRowPitch, "PullImage", joined)                            \
    X(Vandrelcam_PullStillImageWithRowPitchV2, PullStillImageWithRowPitchV2, "PullStillImage",     \
      joined)                                                                                      \
    X(Vandrelcam_PullStillImageV2, PullStillImageWithRowPitchV2, "PullStillImage", joined)         \
    X(Vandrelcam_PullStillImageWithRowPitch, PullStillImageWithRowPitch, "PullStillImage", joined) \
    X(Vandrelcam_PullStillImage, PullStillImageWithRowPitch, "PullStillImage", joined)             \
    X(Vandrelcam_WaitImageV3, WaitImageV3, "WaitImageV3", joined)                                  \
    X(Vandrelcam_PullImageV3, PullImageV3, "WaitImageV3", joined)                                  \
    X(DllPullImageV3, PullImageV3, "WaitImageV3", joined)                                          \
    X(DllPullImageExt, DllPullImageExt, "PullImageWithTimeout", joined)                            \
    X(Vandrelcam_get_FrameRate, NoTrace, "get_FrameRate", joined)                                  \
    /* Still capture and trigger */                                                                \
    X(Vandrelcam_Snap, Snap, "Snap", joined)                                                       \
    X(Vandrelcam_SnapN, SnapN, "Snap", joined)                                                     \
    X(Vandrelcam_SnapR, SnapR, "Snap", joined)                                                     \
    X(Vandrelcam_Trigger, Trigger, "Trigger", joined)                                              \
    X(Vandrelcam_TriggerSync, TriggerSync, "TriggerSync", joined)                                  \
    X(Vandrelcam_put_SelfTrigger, put_SelfTrigger, "put_SelfTrigger", joined)                      \
    X(Vandrelcam_get_SelfTrigger, NoTrace, "get_SelfTrigger", joined)                              \
    /* Resolution, region and readout */                                                           \
    X(Vandrelcam_put_Size, put_Size, "put_Size", joined)                                           \
    X(Vandrelcam_get_Size, NoTrace, "get_Size", joined)                                            \
    X(Vandrelcam_put_eSize, put_eSize, "put_eSize", joined)                                        \
    X(Vandrelcam_get_eSize, NoTrace, "get_eSize", joined)                                          \
    X(Vandrelcam_get_FinalSize, NoTrace, "get_FinalSize", joined)                                  \
    X(Vandrelcam_get_ResolutionNumber, NoTrace, "get_ResolutionNumber", joined)                    \
    X(Vandrelcam_get_Resolution, NoTrace, "get_Resolution", joined)                                \
    X(Vandrelcam_get_ResolutionRatio, NoTrace, "get_ResolutionRatio", joined)                      \
    X(Vandrelcam_get_StillResolution, NoTrace, "IStillImage::get_StillResolution", joined)         \
    X(Vandrelcam_get_StillResolutionNumber, NoTrace, "IStillImage::get_StillResolutionNumber",     \
      joined)                                                                                      \
    X(Vandrelcam_put_Roi, put_Roi, "put_Roi", joined)                                              \
    X(Vandrelcam_get_Roi, NoTrace, "get_Roi", joined)                                              \
    X(Vandrelcam_put_RoiN, NoTrace, "put_RoiN", joined)                                            \
    X(Vandrelcam_put_RoiMode, put_RoiMode, "put_RoiMode", joined)                                  \
    X(Vandrelcam_get_RoiMode, NoTrace, "get_RoiMode", joined)                                      \
    X(Vandrelcam_put_XY, put_XY, "put_XY", joined)                                                 \
    X(Vandrelcam_get_PixelSize, NoTrace, "get_PixelSize", joined)                                  \
    X(Vandrelcam_get_Field, NoTrace, "get_Field", joined)                                          \
    X(Vandrelcam_put_Mode, put_Mode, "put_Mode", joined)                                           \
    X(Vandrelcam_get_Mode, NoTrace, "get_Mode", joined)                                            \
    X(Vandrelcam_get_RawFormat, NoTrace, "get_RawFormat", joined)                                  \
    X(Vandrelcam_get_PixelFormatSupport, NoTrace, "get_PixelFormatSupport", joined)                \
    X(Vandrelcam_get_MaxBitDepth, NoTrace, "get_MaxBitDepth", joined)                              \
    X(Vandrelcam_get_MonoMode, NoTrace, "get_MonoMode", joined)                                    \
    X(Vandrelcam_put_Speed, put_Speed, "put_Speed", joined)                                        \
    X(Vandrelcam_get_Speed, NoTrace, "get_Speed", joined)                                          \
    X(Vandrelcam_get_MaxSpeed, NoTrace, "get_MaxSpeed", joined)                                    \
    X(Vandrelcam_put_HZ, put_HZ, "put_HZ", joined)                                                 \
    X(Vandrelcam_get_HZ, NoTrace, "get_HZ", joined)                                                \
    X(Vandrelcam_put_RealTime, put_RealTime, "put_RealTime", joined)                               \
    X(Vandrelcam_get_RealTime, NoTrace, "get_RealTime", joined)                                    \
    /* Exposure and gain */                                                                        \
    X(Vandrelcam_put_AutoExpoEnable, put_AutoExpoEnable, "put_AutoExpoEnable", joined)             \
    X(Vandrelcam_get_AutoExpoEnable, NoTrace, "get_AutoExpoEnable", joined)                        \
    X(Vandrelcam_put_AutoExpoTarget, put_AutoExpoTarget, "put_AutoExpoTarget", joined)             \
    X(Vandrelcam_get_AutoExpoTarget, NoTrace, "get_AutoExpoTarget", joined)                        \
    X(Vandrelcam_put_ExpoTime, put_ExpoTime, "put_ExpoTime", joined)                               \
    X(Vandrelcam_get_ExpoTime, NoTrace, "get_ExpoTime", joined)                                    \
    X(Vandrelcam_get_RealExpoTime, NoTrace, "get_RealExpoTime", joined)                            \
    X(Vandrelcam_get_ExpTimeRange, NoTrace, "get_ExpTimeRange", joined)                            \
    X(Vandrelcam_put_ExpoAGain, put_ExpoAGain, "put_ExpoAGain", joined)                            \
    X(Vandrelcam_get_ExpoAGain, NoTrace, "get_ExpoAGain", joined)                                  \
    X(Vandrelcam_get_ExpoAGainRange, NoTrace, "get_ExpoAGainRange", joined)                        \
    X(Vandrelcam_put_MaxAutoExpoTimeAGain, put_MaxAutoExpoTimeAGain, "put_MaxAutoExpoTimeAGain",   \
      joined)                                                                                      \
    X(Vandrelcam_get_MaxAutoExpoTimeAGain, NoTrace, "get_MaxAutoExpoTimeAGain", joined)            \
    X(Vandrelcam_put_MinAutoExpoTimeAGain, put_MinAutoExpoTimeAGain, "put_MinAutoExpoTimeAGain",   \
      joined)                                                                                      \
    X(Vandrelcam_get_MinAutoExpoTimeAGain, NoTrace, "get_MinAutoExpoTimeAGain", joined)            \
    X(Vandrelcam_put_AutoExpoRange, put_AutoExpoRange, "put_AutoExpoRange", joined)                \
    X(Vandrelcam_get_AutoExpoRange, NoTrace, "get_AutoExpoRange", joined)                          \
    X(Vandrelcam_put_ExpoCallback, put_ExpoCallback, "put_ExpoCallback", joined)                   \
    X(Vandrelcam_put_AEAuxRect, put_AEAuxRect, "put_AEAuxRect", joined)                            \
    X(Vandrelcam_get_AEAuxRect, NoTrace, "get_AEAuxRect", joined)                                  \
    /* White balance, black balance and colour */                                                  \
    X(Vandrelcam_put_TempTint, put_TempTint, "put_TempTint", joined)                               \
    X(Vandrelcam_get_TempTint, NoTrace, "get_TempTint", joined)                                    \
    X(Vandrelcam_put_WhiteBalanceGain, put_WhiteBalanceGain, "put_WhiteBalanceGain", joined)       \
    X(Vandrelcam_get_WhiteBalanceGain, NoTrace, "get_WhiteBalanceGain", joined)                    \
    X(Vandrelcam_AwbOnce, AwbOnce, "AwbOnce", joined)                                              \
    X(Vandrelcam_AwbOnePush, AwbOnce, "AwbOnce", joined)                                           \
    X(Vandrelcam_AwbInit, AwbInit, "AwbInit", joined)                                              \
    X(Vandrelcam_put_AWBAuxRect, put_AWBAuxRect, "put_AWBAuxRect", joined)                         \
    X(Vandrelcam_get_AWBAuxRect, NoTrace, "get_AWBAuxRect", joined)                                \
    X(Vandrelcam_put_InitWBGain, put_InitWBGain, "put_InitWBGain", joined)                         \
    X(Vandrelcam_put_BlackBalance, put_BlackBalance, "put_BlackBalance", joined)                   \
    X(Vandrelcam_get_BlackBalance, NoTrace, "get_BlackBalance", joined)                            \
    X(Vandrelcam_AbbOnce, AbbOnce, "AbbOnce", joined)                                              \
    X(Vandrelcam_AbbOnePush, AbbOnce, "AbbOnce", joined)                                           \
    X(Vandrelcam_put_ABBAuxRect, put_ABBAuxRect, "put_ABBAuxRect", joined)                         \
    X(Vandrelcam_get_ABBAuxRect, NoTrace, "get_ABBAuxRect", joined)                                \
    X(Vandrelcam_put_Hue, put_Hue, "put_Hue", joined)                                              \
    X(Vandrelcam_get_Hue, NoTrace, "get_Hue", joined)                                              \
    X(Vandrelcam_put_Saturation, put_Saturation, "put_Saturation", joined)                         \
    X(Vandrelcam_get_Saturation, NoTrace, "get_Saturation", joined)                                \
    X(Vandrelcam_put_Brightness, put_Brightness, "put_Brightness", joined)                         \
    X(Vandrelcam_get_Brightness, NoTrace, "get_Brightness", joined)                                \
    X(Vandrelcam_put_Contrast, put_Contrast, "put_Contrast", joined)                               \
    X(Vandrelcam_get_Contrast, NoTrace, "get_Contrast", joined)                                    \
    X(Vandrelcam_put_Gamma, put_Gamma, "put_Gamma", joined)                                        \
    X(Vandrelcam_get_Gamma, NoTrace, "get_Gamma", joined)                                          \
    X(Vandrelcam_put_Chrome, put_Chrome, "put_Chrome", joined)                                     \
    X(Vandrelcam_get_Chrome, NoTrace, "get_Chrome", joined)                                        \
    X(Vandrelcam_put_ChromeCallback, put_ChromeCallback, "put_ChromeCallback", joined)             \
    X(Vandrelcam_put_ColorMatrix, put_ColorMatrix, "put_ColorMatrix", joined)                      \
    X(Vandrelcam_put_Demosaic, put_Demosaic, "put_Demosaic", joined)                               \
    /* Tone, level range, orientation and histogram */                                             \
    X(Vandrelcam_put_VFlip, put_VFlip, "put_VFlip", joined)                                        \
    X(Vandrelcam_get_VFlip, NoTrace, "get_VFlip", joined)                                          \
    X(Vandrelcam_put_HFlip, put_HFlip, "put_HFlip", joined)                                        \
    X(Vandrelcam_get_HFlip, NoTrace, "get_HFlip", joined)                                          \
    X(Vandrelcam_put_Negative, put_Negative, "put_Negative", joined)                               \
    X(Vandrelcam_get_Negative, NoTrace, "get_Negative", joined)                                    \
    X(Vandrelcam_put_LevelRange, put_LevelRange, "put_LevelRange", joined)                         \
    X(Vandrelcam_get_LevelRange, NoTrace, "get_LevelRange", joined)                                \
    X(Vandrelcam_put_LevelRangeV2, put_LevelRangeV2, "put_LevelRangeV2", joined)                   \
    X(Vandrelcam_get_LevelRangeV2, NoTrace, "get_LevelRangeV2", joined)                            \
    X(Vandrelcam_LevelRangeAuto, LevelRangeAuto, "LevelRangeAuto", joined)                         \
    X(Vandrelcam_put_Linear, put_Linear, "put_Linear", joined)                                     \
    X(Vandrelcam_put_Curve, put_Curve, "put_Curve", joined)                                        \
    X(Vandrelcam_put_VignetEnable, put_VignetEnable, "put_VignetEnable", joined)                   \
    X(Vandrelcam_get_VignetEnable, NoTrace, "get_VignetEnable", joined)                            \
    X(Vandrelcam_put_VignetAmountInt, put_VignetAmountInt, "put_VignetAmountInt", joined)          \
    X(Vandrelcam_get_VignetAmountInt, NoTrace, "get_VignetAmountInt", joined)                      \
    X(Vandrelcam_put_VignetMidPointInt, put_VignetMidPointInt, "put_VignetMidPointInt", joined)    \
    X(Vandrelcam_get_VignetMidPointInt, NoTrace, "get_VignetMidPointInt", joined)                  \
    X(Vandrelcam_GetHistogram, NoTrace, "GetHistogram", joined)                                    \
    X(Vandrelcam_GetHistogramV2, NoTrace, "GetHistogramV2", joined)                                \
    /* Field corrections and defect tables */                                                      \
    X(Vandrelcam_FfcOnce, FfcOnce, "FfcOnce", joined)                                              \
    X(Vandrelcam_FfcOnePush, FfcOnce, "FfcOnce", joined)                                           \
    X(Vandrelcam_DfcOnce, DfcOnce, "DfcOnce", joined)                                              \
    X(Vandrelcam_DfcOnePush, DfcOnce, "DfcOnce", joined)                                           \
    X(Vandrelcam_FpncOnce, FpncOnce, "FpncOnce", joined)                                           \
    X(Vandrelcam_FfcImport, FfcImport, "FfcImport", joined)                                        \
    X(Vandrelcam_FfcExport, NoTrace, "FfcExport", joined)                                          \
    X(Vandrelcam_DfcImport, DfcImport, "DfcImport", joined)                                        \
    X(Vandrelcam_DfcExport, NoTrace, "DfcExport", joined)                                          \
    X(Vandrelcam_FpncImport, FpncImport, "FpncImport", joined)                                     \
    X(Vandrelcam_FpncExport, NoTrace, "FpncExport", joined)                                        \
    X(DllReadDefect, NoTrace, "ReadDefect", joined)                                                \
    X(DllWriteDefect, NoTrace, "WriteDefect", joined)                                              \
    X(DllResetDefect, NoTrace, "ResetDefect", joined)                                              \
    X(DllWrAdOffset, NoTrace, "WrAdOffset", joined)                                                \
    X(DllRdAdOffset, NoTrace, "RdAdOffset", joined)                                                \
    /* Temperature, cooling and options */                                                         \
    X(Vandrelcam_put_Temperature, put_Temperature, "put_Temperature", joined)                      \
    X(Vandrelcam_get_Temperature, NoTrace, "get_Temperature", joined)                              \
    X(Vandrelcam_get_FanMaxSpeed, NoTrace, "get_FanMaxSpeed", joined)                              \
    X(Vandrelcam_put_Option, put_Option, "put_Option", joined)                                     \
    X(Vandrelcam_get_Option, NoTrace, "get_Option", joined)                                        \
    X(DllIspEnable, NoTrace, "put_Option", joined)                                                 \
    /* Device input/output, memory and raw access */                                               \
    X(Vandrelcam_IoControl, IoControl, "IoControl", joined)                                        \
    X(Vandrelcam_put_LEDState, put_LEDState, "put_LEDState", joined)                               \
    X(Vandrelcam_read_EEPROM, NoTrace, "read_EEPROM", joined)                                      \
    X(Vandrelcam_write_EEPROM, write_EEPROM, "write_EEPROM", joined)                               \
    X(DllRdEEPROM, NoTrace, "RdEEPROM", joined)                                                    \
    X(DllWrEEPROM, NoTrace, "WrEEPROM", joined)                                                    \
    X(Vandrelcam_read_UART, NoTrace, "read_UART", joined)                                          \
    X(Vandrelcam_write_UART, write_UART, "write_UART", joined)                                     \
    X(Vandrelcam_read_Pipe, NoTrace, "read_Pipe", joined)                                          \
    X(Vandrelcam_write_Pipe, write_Pipe, "write_Pipe", joined)                                     \
    X(Vandrelcam_feed_Pipe, feed_Pipe, "feed_Pipe", joined)                                        \
    X(Vandrelcam_rwc_Flash, rwc_Flash, "rwc_Flash", joined)                                        \
    X(DllRwcFlash, DllRwcFlash, "rwc_Flash", joined)                                               \
    X(DllWriteFlashBlock, NoTrace, "IUpdate::WriteFlashBlock", joined)                             \
    X(DllVenReq, NoTrace, "VenReq", joined)                                                        \
    X(DllSetHwEvent, NoTrace, "SetHwEvent", joined)                                                \
    X(Vandrelcam_ST4PlusGuide, ST4PlusGuide, "ST4PlusGuide", joined)                               \
    X(Vandrelcam_ST4PlusGuideState, NoTrace, "ST4PlusGuideState", joined)                          \
    /* Identity, names and settings */                                                             \
    X(Vandrelcam_get_SerialNumber, NoTrace, "ISerialNumber::get_SerialNumber", joined)             \
    X(Vandrelcam_get_FwVersion, NoTrace, "IVersion::get_FwVersion", joined)                        \
    X(Vandrelcam_get_HwVersion, NoTrace, "IVersion::get_HwVersion", joined)                        \
    X(Vandrelcam_get_ProductionDate, NoTrace, "IVersion::get_ProductionDate", joined)              \
    X(Vandrelcam_get_FpgaVersion, NoTrace, "IVersion::get_FpgaVersion", joined)                    \
    X(Vandrelcam_get_Revision, NoTrace, "IVersion::get_Revision", joined)                          \
    X(Vandrelcam_query_Model, NoTrace, "query_Model", joined)                                      \
    X(Vandrelcam_set_Name, set_Name, "set_Name", joined)                                           \
    X(Vandrelcam_query_Name, NoTrace, "query_Name", joined)                                        \
    X(Vandrelcam_export_Cfg, NoTrace, "export_Cfg", joined)                                        \
    /* Lens and focus */                                                                           \
    X(Vandrelcam_get_FocusMotor, NoTrace, "get_FocusMotor", joined)                                \
    X(Vandrelcam_get_LensInfo, NoTrace, "get_LensInfo", joined)                                    \
    X(Vandrelcam_get_AFState, NoTrace, "get_AFState", joined)                                      \
    X(Vandrelcam_put_AFMode, NoTrace, "put_AFMode", joined)                                        \
    X(Vandrelcam_put_AFRoi, NoTrace, "put_AFRoi", joined)                                          \
    X(Vandrelcam_put_AFAperture, NoTrace, "put_AFAperture", joined)                                \
    X(Vandrelcam_put_AFFMPos, NoTrace, "put_AFFMPos", joined)                                      \
    X(Vandrelcam_AAF, AAF, "AAF", joined)                                                          \
    /* Network camera access */                                                                    \
    X(DllGigeRead, NoTrace, "GigeRead", joined)                                                    \
    X(DllGigeWrite, DllGigeWrite, "GigeWrite", joined)                                             \
    X(DllGigeVendor, DllGigeVendor, "GigeVendor", joined)

// The exports of the Windows builds alone (their module definition lists them
// after the common ones; the Linux version script does not), in the order of
// the public header's Windows section. Every build compiles the frame
// entries' bodies; DllDumpStack and the guide port exist in the Windows
// builds only.
#define VANDREL_WINDOWS_EXPORT_TABLE(X)                                             \
    X(Vandrelcam_StartPullModeWithWndMsg, StartPullModeWithWndMsg, "start", joined) \
    X(Vandrelcam_StartPushModeV4, StartPushModeV4, "start", joined)                 \
    X(Vandrelcam_put_TempTintInit, put_TempTintInit, "AwbOnce", joined)             \
    X(Vandrelcam_put_ProcessMode, NoTrace, "", joined) /* a compatibility stub */   \
    X(Vandrelcam_get_ProcessMode, NoTrace, "", joined) /* a compatibility stub */   \
    X(DllDumpStack, NoTrace, "", joined)                                            \
    X(DllST4Connect, NoTrace, "", joined)                                           \
    X(DllST4PlusGuide, NoTrace, "", joined)                                         \
    X(DllST4PlusGuideState, NoTrace, "", joined)                                    \
    X(HandleST4PlusGuide, NoTrace, "ST4PlusGuide", joined)                          \
    X(HandleST4PlusGuideState, NoTrace, "ST4PlusGuideState", joined)

// The fourth column of a row is a bare word, pasted onto VANDREL_EXPORT_STATE_ to give the
// boolean. A misspelt word therefore leaves an undeclared name behind and the build stops, where a
// default would hide the mistake.
#define VANDREL_EXPORT_STATE_joined true
// With this state the row still defines its constant and still counts in the table, so switching a
// row between the two words leaves the export totals below as they are. Only the branch taken in
// ReachCamera changes.
#define VANDREL_EXPORT_STATE_pending false
// Makes one named constant from one row. For example, the row of Vandrelcam_Stop becomes
// kExport_Vandrelcam_Stop with the name "Vandrelcam_Stop", the record kTrace_Stop, the operation
// "stop" and true. The name, trace and state columns are used only with # and ##, so the
// preprocessor does not expand them as macros at this step. A trace column without a matching
// kTrace_ constant fails to compile.
#define VANDREL_DEFINE_EXPORT_ROW(name, trace, operation, state)         \
    constexpr ExportRow kExport_##name{#name, kTrace_##trace, operation, \
                                       VANDREL_EXPORT_STATE_##state};
// The constants are defined for both tables in every build, with no platform test around them, so
// a body can name a Windows row wherever it is compiled. As all the rows share one namespace, an
// export listed twice, even once in each table, is a redefinition error. These separate objects
// are needed beside the arrays: the templates take a row by reference as a template argument, and
// before C++20 an array element cannot serve as one.
VANDREL_EXPORT_TABLE(VANDREL_DEFINE_EXPORT_ROW)
VANDREL_WINDOWS_EXPORT_TABLE(VANDREL_DEFINE_EXPORT_ROW)
#undef VANDREL_DEFINE_EXPORT_ROW

#define VANDREL_LIST_EXPORT_ROW(name, trace, operation, state) kExport_##name,
// The exports of every build, then the Windows library's own.
constexpr ExportRow kExportTable[] = {VANDREL_EXPORT_TABLE(VANDREL_LIST_EXPORT_ROW)};
// Counts rows, not distinct operations: Vandrelcam_PullImage and Vandrelcam_PullImageWithRowPitch
// reach the same operation but add two. The division gives the number of elements whatever the
// size of ExportRow, so adding a member to the struct does not disturb it.
constexpr std::size_t kExportCount = sizeof kExportTable / sizeof kExportTable[0];
// Adding or removing an export in the common table must change this number in the same edit, or
// the build stops. The check sees only the total: a renamed row, or one row dropped while another
// is added, still passes. The export lists kept for the linker are not compared here.
static_assert(kExportCount == 236, "the library exports 236 functions");
// The Windows rows stay in an array of their own, so the common array and its count are the same
// on every platform. The elements are copies of the kExport_ constants, in the order of the macro
// list; code that walks the library's full Windows list has to go through both arrays, the common
// one first if it wants the header's order.
constexpr ExportRow kWindowsExportTable[] = {VANDREL_WINDOWS_EXPORT_TABLE(VANDREL_LIST_EXPORT_ROW)};
// Excludes the common exports, so the Windows library's total is the sum of the two counts: 236 +
// 11 = 247.
constexpr std::size_t kWindowsExportCount =
    sizeof kWindowsExportTable / sizeof kWindowsExportTable[0];
// Moving a row from one table to the other changes both totals, so this check and the one for the
// common table have to be edited together. The array is compiled in every build, which means a
// wrong count here also stops a Linux build.
static_assert(kWindowsExportCount == 11, "the Windows builds export 11 functions more");
#undef VANDREL_LIST_EXPORT_ROW

// ---- What an export body takes from its row ----

// The trace line of the row (nothing for an export without one).
template <const ExportRow& Row, class... Args>
inline void TraceExport(Args... args) {
    // For a row without a format the VTRACE call is discarded during instantiation, so such an
    // export makes no log call. The arguments are still evaluated by the caller, so a trace
    // argument must not have a side effect that is taken to happen only when tracing. They arrive
    // by value, which turns arrays into pointers. Their number, order and types have to match the
    // record's format: Vandrelcam_put_LEDState, for instance, passes the handle, the LED, the
    // state and the period, in that order.
    if constexpr (Row.trace.format != nullptr) VTRACE(Row.trace.tag, Row.trace.format, args...);
}

// The answer to a null handle: 0x80070057, or null for a pointer result.
struct NullHandleAnswer {
    // Chosen when a body that returns HRESULT says return kNullHandle. The code is also the one
    // used for bad arguments, so a caller sees the same result for a null handle and for, say, a
    // flash action out of range. The conversion is implicit on purpose of use: an explicit
    // operator would not be considered in a return statement.
    constexpr operator HRESULT() const { return E_INVALIDARG; }
    // Serves the bodies that return a pointer. The compiler deduces T from the return type, so a
    // body returning a const char pointer gets T as const char without naming it. The two
    // operators do not compete there, since an HRESULT does not convert to a pointer implicitly.
    template <class T>
    constexpr operator T*() const {
        // The pointer result carries no reason: the caller sees null for a null handle, and null
        // is also what a pending export with a pointer result answers.
        return nullptr;
    }
};
// One stateless constant serves every kind of result, so a null test reads the same in each body
// and cannot pick the wrong answer for its return type. A body must return it before
// VANDREL_REACH, because the reaching code turns the handle into a camera reference without
// looking at it.
constexpr NullHandleAnswer kNullHandle{};

// What a pending export answers in place of its operation.
template <class Result>
constexpr Result PendingAnswer() {
    // The choice has to be made with if constexpr, because the branches do not all compile for one
    // type: nullptr cannot be returned as an HRESULT, nor a value from a void function. A pointer
    // result gives null, and an HRESULT gives 0x80004001. For void neither branch remains and the
    // function simply ends. A result of another arithmetic type would get the error code converted
    // to that type, so a new kind of export result needs a look here.
    if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else if constexpr (!std::is_void_v<Result>)
        return E_NOTIMPL;
}

// The row's operation on the camera of `handle`: `call` (a generic lambda
// taking the camera object) when the row is joined, else the pending answer.
// A pending call is never compiled against the camera object, so the row's
// operation need not exist yet.
template <const ExportRow& Row, class Result, class Call>
inline Result ReachCamera(HVandrelcam handle, Call&& call) {
    // The cast to BaseImpl is not checked at run time, so a handle has to stand for a camera
    // object of that class and must not be null. In the pending branch the handle and the lambda
    // are only cast to void, which keeps them from being reported as unused, and the comma
    // expression then yields the pending answer; this form also works when Result is void. Both
    // branches depend on the template's arguments, so the one not taken is not instantiated.
    if constexpr (Row.joined)
        return call(*static_cast<BaseImpl*>(CameraOf(handle)));
    else
        return (void)handle, (void)call, PendingAnswer<Result>();
}

// A secondary interface of the camera: `call` on it, or 0x80004001 when the
// camera does not offer it.
template <class Interface, class Call>
inline HRESULT OnInterface(ICam& camera, const Iid& iid, Call&& call) {
    // Starts as null so that a query that reports success without storing a pointer can be
    // recognised by the next test.
    void* found = nullptr;
    // A negative result is a failure code; S_OK and S_FALSE are not negative and pass. Both
    // conditions are needed before the pointer is used. The original failure code is not handed
    // on: whatever QueryInterface answers, the export reports E_NOTIMPL, the same value as for a
    // pending operation.
    if (camera.QueryInterface(iid, &found) < 0 || !found) return E_NOTIMPL;
    // The pointer comes back untyped, so this cast relies on iid naming the very interface given
    // as Interface, and on QueryInterface having stored a pointer to that type. The compiler
    // cannot check the pairing: DllWriteFlashBlock has to pass kIidIUpdate together with IUpdate.
    // The callback runs before this function returns and its result becomes the export's result.
    return call(*static_cast<Interface*>(found));
}

}  // namespace vandrel

// Export bodies: the trace line, and the operation reached through the row.
#define VANDREL_TRACE(exportName, ...) \
    ::vandrel::TraceExport<::vandrel::kExport_##exportName>(__VA_ARGS__)
// Wraps the expression in a generic lambda whose parameter is called camera, the name the
// expression must use. Being generic, its calls on camera are checked only when the lambda is
// instantiated, that is, for a joined row; names that do not depend on camera must exist in either
// case. The locals are captured by reference, which holds because ReachCamera calls the lambda
// before returning. Commas inside round brackets are fine, but a comma between template arguments
// would split the macro's arguments, so such an expression needs brackets around it.
#define VANDREL_REACH(exportName, Result, handle, expression)        \
    ::vandrel::ReachCamera<::vandrel::kExport_##exportName, Result>( \
        handle, [&](auto& camera) -> Result { return expression; })
