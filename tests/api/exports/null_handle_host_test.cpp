// Every camera-handle export called once with a null handle, as a host that
// binds the library by name calls it: each answers 0x80070057 (a pointer
// result: null; Close: nothing) and writes exactly its trace line, or none.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "api/exports/export_table.h"
#include "support/temp_dir.h"
#include "vandrelcam.h"

namespace vandrel::test {
namespace {

// Owns one dlopen reference to the shared library for as long as the object lives. Function
// pointers obtained from Fn must not be used after it is destroyed, because dlclose may unmap the
// code they point to.
class HostLibrary {
  public:
    // RTLD_NOW resolves the library's function references while loading, so an unresolved one
    // fails here and not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the
    // global scope, which leaves Fn as the way to reach them. A failed load leaves handle_ null
    // and throws nothing; Loaded reports it.
    HostLibrary() : handle_(dlopen(VANDRELCAM_SO_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~HostLibrary() {
        if (handle_) dlclose(handle_);
    }
    // A copy would hold the same handle and close it a second time on destruction.
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;
    bool Loaded() const { return handle_ != nullptr; }
    // T is a function type, as decltype gives for a declared export, so the result is a plain
    // pointer to that function. A name the library does not export gives null, and the caller has
    // to check for it. Call this only after Loaded is true: on Linux a null handle means
    // RTLD_DEFAULT to dlsym, which would search the test program's own global symbols instead of
    // failing.
    template <class T>
    T* Fn(const char* name) const {
        // The cast takes the type from the header on trust, since dlsym knows only the name. A
        // header declaration that no longer matches the built library would still compile here and
        // then call with the wrong arguments.
        return reinterpret_cast<T*>(dlsym(handle_, name));
    }

  private:
    void* handle_;
};

// What a null handle must give for each result type.
bool NullAnswer(HRESULT hr) {
    // Only this one code passes. Another failure code, such as E_UNEXPECTED, counts as a wrong
    // answer just as S_OK does.
    return hr == E_INVALIDARG;
}
// Chosen by overload resolution when an export returns a pointer. An HRESULT cannot match T*, so
// the two overloads never compete for the same result.
template <class T>
bool NullAnswer(T* pointer) {
    return pointer == nullptr;
}

// Calls an export with a null handle in front of the row's other arguments and judges the result.
// The arguments are deduced first and converted to the parameter types only at the call. A pointer
// argument therefore has to be written as nullptr in the rows: a literal 0 would be deduced as
// int, which does not convert to a pointer.
template <class F, class... Args>
bool CallNull(F* fn, Args... args) {
    // A void result cannot be handed to NullAnswer, so the branch has to be chosen at compile
    // time; with a plain if, both would have to compile. The call inside decltype is never
    // executed, so the export runs exactly once.
    if constexpr (std::is_void_v<decltype(fn(nullptr, args...))>) {
        fn(nullptr, args...);
        // Coming back from the call is all a void export can show here. What it wrote is checked
        // by the test through the log.
        return true;
    } else {
        return NullAnswer(fn(nullptr, args...));
    }
}

// One expected outcome, built by ROW. The macro takes the lookup name and the function type from
// the same token, so a row cannot look up one export and call it with the signature of another.
struct NullRow {
    const char* name;
    // Holds the text without the closing bracket of the stamps and without the newline; the test
    // adds both before it compares.
    const char* trace;  // the line after the stamps, or null for none
    // Takes the library as an argument because the rows are built without one. It gives false both
    // for a wrong answer and for an export the library does not have, so a missing name fails its
    // row instead of calling through null.
    std::function<bool(const HostLibrary&)> call;
};

// The export by its declaration, called with a null handle and `...`.
#define ROW(fn, trace, ...)                                                         \
    NullRow {                                                                       \
#fn, trace, [](const HostLibrary& lib) {                                          \
            auto* f = lib.Fn<decltype(fn)>(#fn);                                           \
            return f && CallNull(f, ##__VA_ARGS__);                                       \
        } \
    }

// The lambdas made by ROW capture nothing, so a row can use only constants and objects with static
// storage, like this one. A local variable of Rows could not be passed by address there.
int dummy[4];
// With a null pointer in its place, E_INVALIDARG could come from a check of that argument and
// would say nothing about the handle. Its type is void*, which converts to no other object pointer
// without a cast, so it fits only void pointer parameters.
void* const P = dummy;  // a pointer argument that is not null
// The three import rows expect this text in their trace lines, so a change here has to be repeated
// in those strings. The export rows pass it too, but expect no line.
const char* const kPathText = "f.dat";

// Builds one row per export that takes a handle. In ROW the second item is the trace and the rest
// are the arguments after the handle. ROW(Vandrelcam_get_ExpoTime, nullptr, nullptr) therefore
// means no trace line and one null output pointer, while ROW(Vandrelcam_get_MaxBitDepth, nullptr)
// passes the handle alone. The name does not tell whether a line is written: the get_ rows have
// none, but neither do some put_ rows, such as Vandrelcam_put_RoiN and Vandrelcam_put_AFMode.
std::vector<NullRow> Rows() {
    const OrvixcamVendorCommand command{{1, 2, 3, 4}};
    (void)command;
    // Several rows pass more than 16 bits to show that only the low 16 reach the line: 0x10078 is
    // traced as 120 (0x78), 0x300C8 as 200 (0xC8) and 0x101F4 as 500 (0x1F4). A temperature of -50
    // appears as 65486, which is 65536 - 50. Other rows expect the name of a different export:
    // Vandrelcam_PullImage is traced as Vandrelcam_PullImageWithRowPitch with a pitch of 0, and
    // Vandrelcam_AwbOnePush as Vandrelcam_AwbOnce. DllPullImageExt, in contrast, keeps its own
    // name.
    return {
        // Streaming
        ROW(Vandrelcam_StartPushMode, "Vandrelcam_StartPushMode: arg = ((nil), (nil), (nil))",
            nullptr, nullptr),
        ROW(Vandrelcam_StartPushModeV2, "Vandrelcam_StartPushModeV2: arg = ((nil), (nil), (nil))",
            nullptr, nullptr),
        ROW(Vandrelcam_StartPushModeV3,
            "Vandrelcam_StartPushModeV3: arg = ((nil), (nil), (nil), (nil), (nil))", nullptr,
            nullptr, nullptr, nullptr),
        ROW(Vandrelcam_StartPullModeWithCallback,
            "Vandrelcam_StartPullModeWithCallback: arg = ((nil), (nil), (nil))", nullptr, nullptr),
        ROW(DllStartPullModeWithCallback,
            "Vandrelcam_StartPullModeWithCallback: arg = ((nil), (nil), (nil))", nullptr, nullptr),
        ROW(Vandrelcam_Stop, "Vandrelcam_Stop: arg = ((nil))"),
        ROW(Vandrelcam_Pause, "Vandrelcam_Pause: arg = ((nil), 7)", 7),
        ROW(Vandrelcam_Close, "Vandrelcam_Close: arg = ((nil))"),
        ROW(Vandrelcam_Flush, "Vandrelcam_Flush: arg = ((nil))"),
        // Pulls
        ROW(Vandrelcam_PullImageWithRowPitchV2,
            "Vandrelcam_PullImageWithRowPitchV2: arg = ((nil), (nil), 24, -1, (nil))", nullptr, 24,
            -1, nullptr),
        ROW(DllPullImageWithRowPitchV2,
            "Vandrelcam_PullImageWithRowPitchV2: arg = ((nil), (nil), 24, -1, (nil))", nullptr, 24,
            -1, nullptr),
        ROW(Vandrelcam_PullImageV2,
            "Vandrelcam_PullImageWithRowPitchV2: arg = ((nil), (nil), 32, 0, (nil))", nullptr, 32,
            nullptr),
        ROW(Vandrelcam_PullImageWithRowPitch,
            "Vandrelcam_PullImageWithRowPitch: arg = ((nil), (nil), 24, 8, (nil), (nil))", nullptr,
            24, 8, nullptr, nullptr),
        ROW(Vandrelcam_PullImage,
            "Vandrelcam_PullImageWithRowPitch: arg = ((nil), (nil), 48, 0, (nil), (nil))", nullptr,
            48, nullptr, nullptr),
        ROW(Vandrelcam_PullStillImageWithRowPitchV2,
            "Vandrelcam_PullStillImageWithRowPitchV2: arg = ((nil), (nil), 24, 4, (nil))", nullptr,
            24, 4, nullptr),
        ROW(Vandrelcam_PullStillImageV2,
            "Vandrelcam_PullStillImageWithRowPitchV2: arg = ((nil), (nil), 8, 0, (nil))", nullptr,
            8, nullptr),
        ROW(Vandrelcam_PullStillImageWithRowPitch,
            "Vandrelcam_PullStillImageWithRowPitch: arg = ((nil), (nil), 24, 0, (nil), (nil))",
            nullptr, 24, 0, nullptr, nullptr),
        ROW(Vandrelcam_PullStillImage,
            "Vandrelcam_PullStillImageWithRowPitch: arg = ((nil), (nil), 16, 0, (nil), (nil))",
            nullptr, 16, nullptr, nullptr),
        ROW(Vandrelcam_WaitImageV3,
            "Vandrelcam_WaitImageV3: arg = ((nil), 500, (nil), 1, 24, 0, (nil))", 500u, nullptr, 1,
            24, 0, nullptr),
        ROW(Vandrelcam_PullImageV3, "Vandrelcam_PullImageV3: arg = ((nil), (nil), 0, 24, 0, (nil))",
            nullptr, 0, 24, 0, nullptr),
        ROW(DllPullImageV3, "Vandrelcam_PullImageV3: arg = ((nil), (nil), 1, 24, 0, (nil))",
            nullptr, 1, 24, 0, nullptr),
        ROW(DllPullImageExt, "DllPullImageExt: arg = ((nil), (nil), 0, 24, 0, (nil))", nullptr, 0,
            24, 0, nullptr),
        ROW(Vandrelcam_get_FrameRate, nullptr, nullptr, nullptr, nullptr),
        // Stills and trigger
        ROW(Vandrelcam_Snap, "Vandrelcam_Snap: arg = ((nil), 1)", 1u),
        ROW(Vandrelcam_SnapN, "Vandrelcam_SnapN: arg = ((nil), 1, 3)", 1u, 3u),
        ROW(Vandrelcam_SnapR, "Vandrelcam_SnapR: arg = ((nil), 0, 2)", 0u, 2u),
        ROW(Vandrelcam_Trigger, "Vandrelcam_Trigger: arg = ((nil), 1)", 0x10001u),
        ROW(Vandrelcam_TriggerSync,
            "Vandrelcam_TriggerSync: arg = ((nil), 100, (nil), 24, 0, (nil))", 100u, nullptr, 24, 0,
            nullptr),
        ROW(Vandrelcam_put_SelfTrigger, "Vandrelcam_put_SelfTrigger: arg = ((nil))", nullptr),
        ROW(Vandrelcam_get_SelfTrigger, nullptr, nullptr),
        // Resolution, region and readout
        ROW(Vandrelcam_put_Size, "Vandrelcam_put_Size: arg = ((nil), 640, 480)", 640u, 480u),
        ROW(Vandrelcam_get_Size, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_eSize, "Vandrelcam_put_eSize: arg = ((nil), 2)", 2u),
        ROW(Vandrelcam_get_eSize, nullptr, nullptr),
        ROW(Vandrelcam_get_FinalSize, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_get_ResolutionNumber, nullptr),
        ROW(Vandrelcam_get_Resolution, nullptr, 0u, nullptr, nullptr),
        ROW(Vandrelcam_get_ResolutionRatio, nullptr, 0u, nullptr, nullptr),
        ROW(Vandrelcam_get_StillResolution, nullptr, 0u, nullptr, nullptr),
        ROW(Vandrelcam_get_StillResolutionNumber, nullptr),
        ROW(Vandrelcam_put_Roi, "Vandrelcam_put_Roi: arg = ((nil), 2, 4, 64, 32)", 2u, 4u, 64u,
            32u),
        ROW(Vandrelcam_get_Roi, nullptr, nullptr, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_RoiN, nullptr, nullptr, nullptr, nullptr, nullptr, 0u),
        ROW(Vandrelcam_put_RoiMode, "Vandrelcam_put_RoiMode: arg = ((nil), 1, 8, 16)", 1, 8u, 16u),
        ROW(Vandrelcam_get_RoiMode, nullptr, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_XY, "Vandrelcam_put_XY: arg = ((nil), -3, 4)", -3, 4),
        ROW(Vandrelcam_get_PixelSize, nullptr, 0u, nullptr, nullptr),
        ROW(Vandrelcam_get_Field, nullptr, nullptr),
        ROW(Vandrelcam_put_Mode, "Vandrelcam_put_Mode: arg = ((nil), 1)", 1),
        ROW(Vandrelcam_get_Mode, nullptr, nullptr),
        ROW(Vandrelcam_get_RawFormat, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_get_PixelFormatSupport, nullptr, -1, nullptr),
        ROW(Vandrelcam_get_MaxBitDepth, nullptr),
        ROW(Vandrelcam_get_MonoMode, nullptr),
        ROW(Vandrelcam_put_Speed, "Vandrelcam_put_Speed: arg = ((nil), 2)", 0x20002u),
        ROW(Vandrelcam_get_Speed, nullptr, nullptr),
        ROW(Vandrelcam_get_MaxSpeed, nullptr),
        ROW(Vandrelcam_put_HZ, "Vandrelcam_put_HZ: arg = ((nil), 1)", 1),
        ROW(Vandrelcam_get_HZ, nullptr, nullptr),
        ROW(Vandrelcam_put_RealTime, "Vandrelcam_put_RealTime: arg = ((nil), -2)", -2),
        ROW(Vandrelcam_get_RealTime, nullptr, nullptr),
        // Exposure and gain
        ROW(Vandrelcam_put_AutoExpoEnable, "Vandrelcam_put_AutoExpoEnable: arg = ((nil), 3)", 3),
        ROW(Vandrelcam_get_AutoExpoEnable, nullptr, nullptr),
        ROW(Vandrelcam_put_AutoExpoTarget, "Vandrelcam_put_AutoExpoTarget: arg = ((nil), 120)",
            0x10078u),
        ROW(Vandrelcam_get_AutoExpoTarget, nullptr, nullptr),
        ROW(Vandrelcam_put_ExpoTime, "Vandrelcam_put_ExpoTime: arg = ((nil), 4000000000)",
            4000000000u),
        ROW(Vandrelcam_get_ExpoTime, nullptr, nullptr),
        ROW(Vandrelcam_get_RealExpoTime, nullptr, nullptr),
        ROW(Vandrelcam_get_ExpTimeRange, nullptr, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_ExpoAGain, "Vandrelcam_put_ExpoAGain: arg = ((nil), 200)", 0x300C8u),
        ROW(Vandrelcam_get_ExpoAGain, nullptr, nullptr),
        ROW(Vandrelcam_get_ExpoAGainRange, nullptr, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_MaxAutoExpoTimeAGain,
            "Vandrelcam_put_MaxAutoExpoTimeAGain: arg = ((nil), 350000, 500)", 350000u, 0x101F4u),
        ROW(Vandrelcam_get_MaxAutoExpoTimeAGain, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_MinAutoExpoTimeAGain,
            "Vandrelcam_put_MinAutoExpoTimeAGain: arg = ((nil), 100, 100)", 100u, 100u),
        ROW(Vandrelcam_get_MinAutoExpoTimeAGain, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_AutoExpoRange,
            "Vandrelcam_put_AutoExpoRange: arg = ((nil), 350000 100, 500, 100)", 350000u, 100u,
            0x201F4u, 0x10064u),
        ROW(Vandrelcam_get_AutoExpoRange, nullptr, nullptr, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_ExpoCallback, "Vandrelcam_put_ExpoCallback: arg = ((nil), (nil), (nil))",
            nullptr, nullptr),
        ROW(Vandrelcam_put_AEAuxRect, "Vandrelcam_put_AEAuxRect: arg = ((nil), (nil))", nullptr),
        ROW(Vandrelcam_get_AEAuxRect, nullptr, nullptr),
        // White balance, black balance and colour
        ROW(Vandrelcam_put_TempTint, "Vandrelcam_put_TempTint: arg = ((nil), 6503, 1000)", 6503,
            1000),
        ROW(Vandrelcam_get_TempTint, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_WhiteBalanceGain,
            "Vandrelcam_put_WhiteBalanceGain: arg = ((nil), (nil))", nullptr),
        ROW(Vandrelcam_get_WhiteBalanceGain, nullptr, nullptr),
        ROW(Vandrelcam_AwbOnce, "Vandrelcam_AwbOnce: arg = ((nil), (nil), (nil))", nullptr,
            nullptr),
        ROW(Vandrelcam_AwbOnePush, "Vandrelcam_AwbOnce: arg = ((nil), (nil), (nil))", nullptr,
            nullptr),
        ROW(Vandrelcam_AwbInit, "Vandrelcam_AwbInit: arg = ((nil), (nil), (nil))", nullptr,
            nullptr),
        ROW(Vandrelcam_put_AWBAuxRect, "Vandrelcam_put_AWBAuxRect: arg = ((nil), (nil))", nullptr),
        ROW(Vandrelcam_get_AWBAuxRect, nullptr, nullptr),
        ROW(Vandrelcam_put_InitWBGain, "Vandrelcam_put_InitWBGain: arg = ((nil), (nil))", nullptr),
        ROW(Vandrelcam_put_BlackBalance, "Vandrelcam_put_BlackBalance: arg = ((nil), (nil))",
            nullptr),
        ROW(Vandrelcam_get_BlackBalance, nullptr, nullptr),
        ROW(Vandrelcam_AbbOnce, "Vandrelcam_AbbOnce: arg = ((nil), (nil), (nil))", nullptr,
            nullptr),
        ROW(Vandrelcam_AbbOnePush, "Vandrelcam_AbbOnce: arg = ((nil), (nil), (nil))", nullptr,
            nullptr),
        ROW(Vandrelcam_put_ABBAuxRect, "Vandrelcam_put_ABBAuxRect: arg = ((nil), (nil))", nullptr),
        ROW(Vandrelcam_get_ABBAuxRect, nullptr, nullptr),
        ROW(Vandrelcam_put_Hue, "Vandrelcam_put_Hue: arg = ((nil), -10)", -10),
        ROW(Vandrelcam_get_Hue, nullptr, nullptr),
        ROW(Vandrelcam_put_Saturation, "Vandrelcam_put_Saturation: arg = ((nil), 128)", 128),
        ROW(Vandrelcam_get_Saturation, nullptr, nullptr),
        ROW(Vandrelcam_put_Brightness, "Vandrelcam_put_Brightness: arg = ((nil), 5)", 5),
        ROW(Vandrelcam_get_Brightness, nullptr, nullptr),
        ROW(Vandrelcam_put_Contrast, "Vandrelcam_put_Contrast: arg = ((nil), 6)", 6),
        ROW(Vandrelcam_get_Contrast, nullptr, nullptr),
        ROW(Vandrelcam_put_Gamma, "Vandrelcam_put_Gamma: arg = ((nil), 100)", 100),
        ROW(Vandrelcam_get_Gamma, nullptr, nullptr),
        ROW(Vandrelcam_put_Chrome, "Vandrelcam_put_Chrome: arg = ((nil), 1)", 1),
        ROW(Vandrelcam_get_Chrome, nullptr, nullptr),
        ROW(Vandrelcam_put_ChromeCallback,
            "Vandrelcam_put_ChromeCallback: arg = ((nil), (nil), (nil))", nullptr, nullptr),
        ROW(Vandrelcam_put_ColorMatrix, "Vandrelcam_put_ColorMatrix: arg = ((nil), (nil))",
            nullptr),
        ROW(Vandrelcam_put_Demosaic, "Vandrelcam_put_Demosaic: arg = ((nil), (nil), (nil))",
            nullptr, nullptr),
        // Tone, level range, orientation, histogram
        ROW(Vandrelcam_put_VFlip, "Vandrelcam_put_VFlip: arg = ((nil), 1)", 1),
        ROW(Vandrelcam_get_VFlip, nullptr, nullptr),
        ROW(Vandrelcam_put_HFlip, "Vandrelcam_put_HFlip: arg = ((nil), 0)", 0),
        ROW(Vandrelcam_get_HFlip, nullptr, nullptr),
        ROW(Vandrelcam_put_Negative, "Vandrelcam_put_Negative: arg = ((nil), 1)", 1),
        ROW(Vandrelcam_get_Negative, nullptr, nullptr),
        ROW(Vandrelcam_put_LevelRange, "Vandrelcam_put_LevelRange: arg = ((nil), (nil), (nil))",
            nullptr, nullptr),
        ROW(Vandrelcam_get_LevelRange, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_put_LevelRangeV2,
            "Vandrelcam_put_LevelRangeV2: arg = ((nil), 1, (nil), (nil), (nil))", 0x70001u, nullptr,
            nullptr, nullptr),
        ROW(Vandrelcam_get_LevelRangeV2, nullptr, nullptr, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_LevelRangeAuto, "Vandrelcam_LevelRangeAuto: arg = ((nil))"),
        ROW(Vandrelcam_put_Linear, "Vandrelcam_put_Linear: arg = ((nil), (nil), (nil))", nullptr,
            nullptr),
        ROW(Vandrelcam_put_Curve, "Vandrelcam_put_Curve: arg = ((nil), (nil), (nil))", nullptr,
            nullptr),
        ROW(Vandrelcam_put_VignetEnable, "Vandrelcam_put_VignetEnable: arg = ((nil), 1)", 1),
        ROW(Vandrelcam_get_VignetEnable, nullptr, nullptr),
        ROW(Vandrelcam_put_VignetAmountInt, "Vandrelcam_put_VignetAmountInt: arg = ((nil), -50)",
            -50),
        ROW(Vandrelcam_get_VignetAmountInt, nullptr, nullptr),
        ROW(Vandrelcam_put_VignetMidPointInt, "Vandrelcam_put_VignetMidPointInt: arg = ((nil), 20)",
            20),
        ROW(Vandrelcam_get_VignetMidPointInt, nullptr, nullptr),
        ROW(Vandrelcam_GetHistogram, nullptr, nullptr, nullptr),
        ROW(Vandrelcam_GetHistogramV2, nullptr, nullptr, nullptr),
        // Field corrections and defect tables
        ROW(Vandrelcam_FfcOnce, "Vandrelcam_FfcOnce: arg = ((nil))"),
        ROW(Vandrelcam_FfcOnePush, "Vandrelcam_FfcOnce: arg = ((nil))"),
        ROW(Vandrelcam_DfcOnce, "Vandrelcam_DfcOnce: arg = ((nil))"),
        ROW(Vandrelcam_DfcOnePush, "Vandrelcam_DfcOnce: arg = ((nil))"),
        ROW(Vandrelcam_FpncOnce, "Vandrelcam_FpncOnce: arg = ((nil))"),
        ROW(Vandrelcam_FfcImport, "Vandrelcam_FfcImport: arg = ((nil), f.dat)", kPathText),
        ROW(Vandrelcam_FfcExport, nullptr, kPathText),
        ROW(Vandrelcam_DfcImport, "Vandrelcam_DfcImport: arg = ((nil), f.dat)", kPathText),
        ROW(Vandrelcam_DfcExport, nullptr, kPathText),
        ROW(Vandrelcam_FpncImport, "Vandrelcam_FpncImport: arg = ((nil), f.dat)", kPathText),
        ROW(Vandrelcam_FpncExport, nullptr, kPathText),
        ROW(DllReadDefect, nullptr, 16u, P),
        ROW(DllWriteDefect, nullptr, 16u, P),
        ROW(DllResetDefect, nullptr),
        ROW(DllWrAdOffset, nullptr, P, 4u),
        ROW(DllRdAdOffset, nullptr, P, 4u),
        // Temperature, cooling and options
        ROW(Vandrelcam_put_Temperature, "Vandrelcam_put_Temperature: arg = ((nil), 65486)", -50),
        ROW(Vandrelcam_get_Temperature, nullptr, nullptr),
        ROW(Vandrelcam_get_FanMaxSpeed, nullptr),
        ROW(Vandrelcam_put_Option, "Vandrelcam_put_Option: arg = ((nil), 0x1b, -1)", 0x1Bu, -1),
        ROW(Vandrelcam_get_Option, nullptr, 0x1Bu, nullptr),
        ROW(DllIspEnable, nullptr, 1),
        // Device input/output, memory and raw access
        ROW(Vandrelcam_IoControl, "Vandrelcam_IoControl: arg = ((nil), 1, 4, -1, (nil))", 1u, 4u,
            -1, nullptr),
        ROW(Vandrelcam_put_LEDState, "Vandrelcam_put_LEDState: arg = ((nil), 1, 2, 100)", 1u, 2u,
            100u),
        ROW(Vandrelcam_read_EEPROM, nullptr, 0u, nullptr, 0u),
        ROW(Vandrelcam_write_EEPROM, "Vandrelcam_write_EEPROM: arg = ((nil), 0x0010, (nil), 8)",
            0x10u, nullptr, 8u),
        ROW(DllRdEEPROM, nullptr, 0u, nullptr, 0u),
        ROW(DllWrEEPROM, nullptr, 0u, nullptr, 0u),
        ROW(Vandrelcam_read_UART, nullptr, nullptr, 0u),
        ROW(Vandrelcam_write_UART, "Vandrelcam_write_UART: arg = ((nil), (nil), 3)", nullptr, 3u),
        ROW(Vandrelcam_read_Pipe, nullptr, 2u, nullptr, 0u),
        ROW(Vandrelcam_write_Pipe, "Vandrelcam_write_Pipe: arg = ((nil), 1, (nil), 5)", 1u, nullptr,
            5u),
        ROW(Vandrelcam_feed_Pipe, "Vandrelcam_feed_Pipe: arg = ((nil), 2)", 2u),
        ROW(Vandrelcam_rwc_Flash,
            "Vandrelcam_rwc_Flash: arg = ((nil), 0x00ffffff, 0x00000040, 16, (nil))", 0xFFFFFFu,
            0x40u, 16u, nullptr),
        ROW(DllRwcFlash, "DllRwcFlash: arg = ((nil), 0x01000000, 0x00000040, 16, (nil))",
            0x1000000u, 0x40u, 16u, nullptr),
        ROW(DllWriteFlashBlock, nullptr, nullptr, 0u, 0u, 0u),
        ROW(DllVenReq, nullptr, 0u, 0u, 0u, 0u, 0u, nullptr, 0u, nullptr),
        ROW(DllSetHwEvent, nullptr, 0x4000u, 1, nullptr, 0u, 0u),
        ROW(Vandrelcam_ST4PlusGuide, "Vandrelcam_ST4PlusGuide: arg = ((nil), 3, 250)", 3u, 250u),
        ROW(Vandrelcam_ST4PlusGuideState, nullptr),
        // Identity, names and settings
        ROW(Vandrelcam_get_SerialNumber, nullptr, nullptr),
        ROW(Vandrelcam_get_FwVersion, nullptr, nullptr),
        ROW(Vandrelcam_get_HwVersion, nullptr, nullptr),
        ROW(Vandrelcam_get_ProductionDate, nullptr, nullptr),
        ROW(Vandrelcam_get_FpgaVersion, nullptr, nullptr),
        ROW(Vandrelcam_get_Revision, nullptr, nullptr),
        ROW(Vandrelcam_query_Model, nullptr),
        ROW(Vandrelcam_set_Name, "Vandrelcam_set_Name: arg = ((nil), scope)", "scope"),
        ROW(Vandrelcam_query_Name, nullptr, nullptr),
        ROW(Vandrelcam_export_Cfg, nullptr, kPathText),
        // Lens and focus
        ROW(Vandrelcam_get_FocusMotor, nullptr, nullptr),
        ROW(Vandrelcam_get_LensInfo, nullptr, nullptr),
        ROW(Vandrelcam_get_AFState, nullptr, nullptr),
        ROW(Vandrelcam_put_AFMode, nullptr, 1u),
        ROW(Vandrelcam_put_AFRoi, nullptr, 0u, 0u, 0u, 0u),
        ROW(Vandrelcam_put_AFAperture, nullptr, static_cast<unsigned char>(3)),
        ROW(Vandrelcam_put_AFFMPos, nullptr, 10),
        ROW(Vandrelcam_AAF, "Vandrelcam_AAF: arg = ((nil), 3, 9)", 3, 9, nullptr),
        // Network camera access
        ROW(DllGigeRead, nullptr, 'I', 4u, P),
        ROW(DllGigeWrite, "DllGigeWrite: arg = ((nil), I, 4, (nil))", 'I', 4u, nullptr),
        ROW(DllGigeVendor, nullptr, nullptr, 0),
    };
}

// Gives each test its own load of the library with a log file open and tracing on. The tests then
// measure what a call wrote by comparing the log before and after it.
class NullHandleHost : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use lib_
        // without checking it again.
        ASSERT_TRUE(lib_.Loaded()) << dlerror();
        path_ = dir_.File("host.log");
        // S_OK is possible only if no log is open yet in the loaded library, since a second file
        // is refused with E_UNEXPECTED. Lines written during set-up do no harm, because the tests
        // take their starting size afterwards.
        ASSERT_EQ(lib_.Fn<decltype(Vandrelcam_log_File)>("Vandrelcam_log_File")(path_.c_str()),
                  S_OK);
        // Level 2 is the lowest that writes trace lines. At level 1 the rows with a trace would
        // fail, and the rows without one would pass without proving anything.
        lib_.Fn<decltype(Vandrelcam_log_Level)>("Vandrelcam_log_Level")(2);
    }
    // Reads the file afresh on each call, so the library must have written a line out by the time
    // the export returns. A line still held in a buffer would be missing here and be counted
    // against a later row.
    size_t LogSize() const { return ReadWholeFile(path_).size(); }
    // An offset equal to the size gives an empty string, which is the case of a call that wrote
    // nothing. An offset beyond the end would make substr throw, but the log only grows during a
    // test.
    std::string LogFrom(size_t offset) const { return ReadWholeFile(path_).substr(offset); }

    // Members are destroyed in reverse order, so lib_ lets go of the library, and with it the log,
    // before dir_ goes away. Keep lib_ last.
    TempDir dir_;
    std::string path_;
    HostLibrary lib_;
};

// Runs each row once against the same library and the same log, then compares the names with the
// export table. The checks inside the loop are EXPECTs, so one bad export does not hide the
// results of those after it.
TEST_F(NullHandleHost, EveryHandleExportRefusesANullHandleAndTracesItsLine) {
    const std::vector<NullRow> rows = Rows();
    std::set<std::string> called;
    for (const NullRow& row : rows) {
        // Adds the export's name to any failure in this pass of the loop; the checks below do not
        // name it themselves.
        SCOPED_TRACE(row.name);
        // The set comparison at the end cannot see a repeated row, because a set keeps one copy of
        // a name. The result of insert is the only place where it shows.
        EXPECT_TRUE(called.insert(row.name).second) << "listed twice";
        // Taken anew for each row, so lines from earlier rows are not counted.
        const size_t before = LogSize();
        EXPECT_TRUE(row.call(lib_)) << "wrong answer to a null handle";
        const std::string written = LogFrom(before);
        if (!row.trace) {
            // The whole addition must be empty, so a row without a trace also fails if the export
            // logs some other message.
            EXPECT_EQ(written, "");
            continue;
        }
        // The bracket ties the text to the end of the stamps. An export name with something in
        // front of it, or a longer name with the same ending, does not match.
        const std::string line = std::string("]") + row.trace + "\n";
        // The stamps vary, so only the tail is compared. When less was written than the line is
        // long, the subtraction would wrap to a huge position and substr would throw; comparing
        // the whole text instead gives a readable failure, for example an empty string against the
        // expected line.
        EXPECT_EQ(
            written.size() >= line.size() ? written.substr(written.size() - line.size()) : written,
            line);
        // The tail comparison alone would accept extra lines before the right one. The count
        // catches an export that traces itself and then calls another that traces again, as a
        // forwarding call like Vandrelcam_PullImage could.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    }
    // The rows are exactly the exports of the table that take a handle.
    std::set<std::string> handleExports;
    // The operation is dereferenced, so it must not be null in any row of the table; a zero there
    // marks an export without a handle and leaves it out.
    for (const ExportRow& row : kExportTable)
        if (*row.operation) handleExports.insert(row.name);
    // Equality works in both directions: a new handle export in the table fails until it gets a
    // row in Rows, and a row whose export has left the table, or takes no handle there, fails as
    // well.
    EXPECT_EQ(called, handleExports);
}

// Covers two silent cases that the rows leave out, since each export has a single row there with
// one set of arguments.
TEST_F(NullHandleHost, ShortCheckedExportsTraceBeforeTheirChecksOrAfterThem) {
    // The vendor command is tested with the handle before any line is written.
    const OrvixcamVendorCommand command{{1, 2, 3, 4}};
    size_t before = LogSize();
    // The row for this export passes a null command as well. Here the command is valid and only
    // the handle is null, and still no line may appear.
    EXPECT_EQ(lib_.Fn<decltype(DllGigeVendor)>("DllGigeVendor")(nullptr, &command, 0),
              E_INVALIDARG);
    EXPECT_EQ(LogFrom(before), "");
    // The autofocus adapter traces odd actions only.
    before = LogSize();
    // Action 3 is traced in Rows as "3, 9", while action 2 must leave the log unchanged. Both give
    // E_INVALIDARG, so the answer does not depend on whether a line was written.
    auto* aaf = lib_.Fn<decltype(Vandrelcam_AAF)>("Vandrelcam_AAF");
    EXPECT_EQ(aaf(nullptr, 2, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(LogFrom(before), "");
}

}  // namespace
}  // namespace vandrel::test
