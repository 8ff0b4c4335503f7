/*
 * Reads machine-wide registry values and turns each into a process setting. ReadHklmSwitches walks
 * kSwitches and hands every value it finds to that row's function, which changes the private
 * flags, g_loadSettings or the returned SwitchResults. InitDll must set the SIMD and IPP flags
 * before this runs, because the switches can only clear them.
 */
#include "win/hklm_switches.h"

#include <algorithm>

#include "base/load_settings.h"
#include "base/private_flags.h"
#include "win/registry_values.h"
#include "win/switch_guards.h"

namespace vandrel::win {
namespace {

constexpr DWORD kBufferCountMin = 2;
constexpr DWORD kBufferCountMax = 1024;
constexpr DWORD kRealTimeMax = 2;

// LogLevel 1 to 4: the one level bit that replaces the four.
constexpr uint32_t kLogLevelBits[] = {kFlagLogError, kFlagLogDebug, kFlagLogDetail,
                                      kFlagLogVerbose};

// Clears the old level bits and sets one: value 3 selects index 2, kFlagLogDetail. Zero and other
// unlisted values keep the current level, which a marker file may have set earlier in InitDll.
void SetLogLevel(DWORD value) {
    if (value == kLogTraceGuard) {
        PutPrivateFlags(kFlagLogVerbose | kFlagDeviceTrace, kLevelBits | kFlagDeviceTrace);
    } else if (value >= 1 && value <= 4) {
        PutPrivateFlags(kLogLevelBits[value - 1], kLevelBits);
    }
}

// Clamps while the value is still unsigned, so 0xFFFFFFFF becomes 1024 instead of a negative
// count; 0 becomes 2.
int32_t BufferCount(DWORD value) {
    return static_cast<int32_t>(std::clamp(value, kBufferCountMin, kBufferCountMax));
}

using Apply = void (*)(DWORD value, SwitchResults& results);

// The functions capture nothing, which lets them convert to plain pointers. A new switch needs
// just a new row.
struct HklmSwitch {
    const WCHAR* name;
    Apply apply;
};

// In the order they are read.
const HklmSwitch kSwitches[] = {
    {VWTEXT("DisableSIMD"),
     [](DWORD v, SwitchResults&) {
         if (v == kDisableGuard) PutPrivateFlags(0, kFlagSimdAllowed);
     }},
    {VWTEXT("DisableIPP"),
     [](DWORD v, SwitchResults&) {
         if (v == kDisableGuard) PutPrivateFlags(0, kFlagIppAllowed);
     }},
    {VWTEXT("CpuPolicy"),
     [](DWORD v, SwitchResults& r) { r.cpuPolicy = std::min<DWORD>(v, kCpuPolicyUsageThread); }},
    {VWTEXT("DisableDefect"),
     [](DWORD v, SwitchResults&) {
         // Zero leaves the setting as it is, unlike the Isp and Pipeline switches, where zero
         // turns the feature off.
         if (v != 0) g_loadSettings.defectCorrectionAllowed = false;
     }},
    {VWTEXT("LogLevel"), [](DWORD v, SwitchResults&) { SetLogLevel(v); }},
    {VWTEXT("SlowGrab"), [](DWORD v, SwitchResults&) { g_loadSettings.grabDelayMs = v; }},
    {VWTEXT("FrontEnd"),
     [](DWORD v, SwitchResults&) { g_loadSettings.frontendDequeLength = BufferCount(v); }},
    {VWTEXT("BackEnd"),
     [](DWORD v, SwitchResults&) { g_loadSettings.backendDequeLength = BufferCount(v); }},
    {VWTEXT("RealTime"),
     [](DWORD v, SwitchResults&) {
         g_loadSettings.realTimeMode = static_cast<int32_t>(std::min(v, kRealTimeMax));
     }},
    {VWTEXT("IspGamma"), [](DWORD v, SwitchResults&) { g_loadSettings.ispGammaAllowed = v != 0; }},
    {VWTEXT("IspMatrix"),
     [](DWORD v, SwitchResults&) { g_loadSettings.ispMatrixAllowed = v != 0; }},
    {VWTEXT("IspWB"), [](DWORD v, SwitchResults&) { g_loadSettings.ispWbAllowed = v != 0; }},
    {VWTEXT("PipelineMatrix"),
     [](DWORD v, SwitchResults&) { g_loadSettings.pipelineMatrixAllowed = v != 0; }},
    {VWTEXT("PipelineWB"),
     [](DWORD v, SwitchResults&) { g_loadSettings.pipelineWbAllowed = v != 0; }},
};

}  // namespace

SwitchResults ReadHklmSwitches(Registry& registry) {
    SwitchResults results;
    RegKeyHolder key(registry);
    // Without the key the caller gets the default results, so the processor policy stays
    // kCpuPolicyPowerScheme.
    if (key.Open(RegRoot::kLocalMachine, VWTEXT("SYSTEM")) != kErrorSuccess) return results;
    for (const HklmSwitch& entry : kSwitches) {
        // Tests presence, not the value: a stored 0 is still applied.
        if (const auto value = ReadRegDword(registry, key.get(), entry.name))
            entry.apply(*value, results);
    }
    return results;
}

}  // namespace vandrel::win
