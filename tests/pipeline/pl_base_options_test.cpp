// PlBase camera options: capability, range, store, save and "sent when"
// rules, as one table per group of setters.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "pipeline/pl_base_fixture.h"
#include "pipeline/pl_new.h"
#include "settings/camera_settings.h"
#include "settings/settings_keys.h"

namespace vandrel::test {
namespace {

using Calls = std::vector<std::string>;

// One row: flags are added to RAW8 and RAW12, setup prepares the rig, and call is the single
// setter under test. Both its return value and the exact list of device calls are compared, so an
// empty list asserts that nothing was sent.
struct OptionCase {
    const char* name;
    uint64_t flags;
    bool started;
    std::function<void(BaseRig&)> setup;  // may be empty
    std::function<HRESULT(PlBase&)> call;
    HRESULT result;
    Calls calls;
};

// A fresh rig per row keeps stored options from leaking into the next one, so rows can be
// reordered or removed freely. The name is added to both failure messages because the line number
// is the same for the whole table.
void RunCases(const std::vector<OptionCase>& cases) {
    for (const OptionCase& c : cases) {
        BaseRig rig(c.flags | kRaw8 | kRaw12);
        rig.base->pixelFormat = kFormatRaw12;
        // Setting the field marks the camera as started without running the start sequence. It
        // comes before setup, so setters called there already act on a started camera.
        if (c.started) rig.base->started = 1;
        if (c.setup) c.setup(rig);
        // Drops what SetDevice and setup caused, leaving just the calls of the setter under test.
        // Moved above setup, it would let preparation calls into the comparison.
        rig.device.calls.clear();
        EXPECT_EQ(c.call(*rig.base), c.result) << c.name;
        EXPECT_EQ(rig.device.calls, c.calls) << c.name;
    }
}

constexpr uint64_t kNone = 0;
constexpr bool kStarted = true, kIdle = false;

// The return values tell the outcomes apart: E_NOTIMPL for a missing capability, E_INVALIDARG for
// a value out of range, S_FALSE for an accepted value that was not sent, and S_OK here with the
// matching device call. Limits are tested on both sides where the table has a pair, such as 496
// and 497.
TEST(PlBaseOptions, RangesAndCapabilities) {
    const uint64_t bl = pbflag::kBlackLevel;
    // Setting a target needs both flags. The row with kCooler alone expects E_NOTIMPL, and the
    // other target rows use this pair so that they get as far as the range and open checks.
    const uint64_t tec = pbflag::kCooler | pbflag::kCoolerSwitch;
    // SetHdrKb takes k in the high 16 bits and b in the low 16. 25500 << 16 | 7 is sent as
    // HdrKb(25500,7), while 0x00000005 has k = 0 and is refused. The heat, light source and fan
    // limits are the 5, 7 and 2 set in BaseModel.
    RunCases({
        {"black level without capability",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetBlackLevel(1); },
         E_NOTIMPL,
         {}},
        {"black level 496 on RAW12",
         bl,
         kStarted,
         {},
         [](PlBase& b) { return b.SetBlackLevel(496); },
         S_OK,
         {"BlackLevel(496)"}},
        {"black level 497 on RAW12",
         bl,
         kStarted,
         {},
         [](PlBase& b) { return b.SetBlackLevel(497); },
         E_INVALIDARG,
         {}},
        {"black level not started",
         bl,
         kIdle,
         {},
         [](PlBase& b) { return b.SetBlackLevel(10); },
         S_FALSE,
         {}},
        {"tec target -501",
         tec,
         kStarted,
         {},
         [](PlBase& b) { return b.SetTecTarget(-501); },
         E_INVALIDARG,
         {}},
        {"tec target 401",
         tec,
         kStarted,
         {},
         [](PlBase& b) { return b.SetTecTarget(401); },
         E_INVALIDARG,
         {}},
        {"tec target -500",
         tec,
         kIdle,
         {},
         [](PlBase& b) { return b.SetTecTarget(-500); },
         S_OK,
         {"TecTarget(-500)"}},
        {"tec target 400",
         tec,
         kIdle,
         {},
         [](PlBase& b) { return b.SetTecTarget(400); },
         S_OK,
         {"TecTarget(400)"}},
        {"tec target needs the switch",
         pbflag::kCooler,
         kIdle,
         {},
         [](PlBase& b) { return b.SetTecTarget(0); },
         E_NOTIMPL,
         {}},
        {"tec target device closed",
         tec,
         kStarted,
         [](BaseRig& r) { r.device.open = false; },
         [](PlBase& b) { return b.SetTecTarget(0); },
         S_FALSE,
         {}},
        {"hdr threshold 4095",
         kNone,
         kIdle,
         {},
         [](PlBase& b) { return b.SetHdrThreshold(4095); },
         E_INVALIDARG,
         {}},
        {"hdr threshold 4094 always sent",
         kNone,
         kIdle,
         {},
         [](PlBase& b) { return b.SetHdrThreshold(4094); },
         S_OK,
         {"HdrThreshold(4094)"}},
        {"hdr kb k 0",
         kNone,
         kIdle,
         [](BaseRig& r) { r.device.hdr = true; },
         [](PlBase& b) { return b.SetHdrKb(0x00000005); },
         E_INVALIDARG,
         {}},
        {"hdr kb k 25501",
         kNone,
         kIdle,
         [](BaseRig& r) { r.device.hdr = true; },
         [](PlBase& b) { return b.SetHdrKb(25501u << 16); },
         E_INVALIDARG,
         {}},
        {"hdr kb k 25500",
         kNone,
         kIdle,
         [](BaseRig& r) { r.device.hdr = true; },
         [](PlBase& b) { return b.SetHdrKb(25500u << 16 | 7); },
         S_OK,
         {"HdrKb(25500,7)"}},
        {"hdr kb without hdr",
         kNone,
         kIdle,
         {},
         [](PlBase& b) { return b.SetHdrKb(1u << 16); },
         E_NOTIMPL,
         {}},
        {"heat above the maximum",
         pbflag::kHeater,
         kIdle,
         {},
         [](PlBase& b) { return b.SetHeat(6); },
         E_INVALIDARG,
         {}},
        {"heat at the maximum",
         pbflag::kHeater,
         kIdle,
         {},
         [](PlBase& b) { return b.SetHeat(5); },
         S_OK,
         {"Heat(5)"}},
        {"light source above the maximum",
         pbflag::kLightSource,
         kIdle,
         {},
         [](PlBase& b) { return b.SetLightSource(8); },
         E_INVALIDARG,
         {}},
        {"fan above the maximum",
         pbflag::kFan,
         kIdle,
         {},
         [](PlBase& b) { return b.SetFan(3); },
         E_INVALIDARG,
         {}},
    });
}

// Bandwidth is clamped rather than refused: 0 becomes 1 and 250 becomes 100, and the bool argument
// appears as the second number. Setters given the value already held return S_FALSE and send
// nothing, unless forced as in the speed row; speed 3 is the default from BaseModel, which is why
// it counts as unchanged.
TEST(PlBaseOptions, SpeedBandwidthAndModes) {
    RunCases({
        {"bandwidth 0 sends 1",
         kNone,
         kIdle,
         {},
         [](PlBase& b) { return b.PlbSetBandwidth(0, false); },
         S_OK,
         {"Bandwidth(1,0)"}},
        {"bandwidth 250 sends 100",
         kNone,
         kIdle,
         {},
         [](PlBase& b) { return b.PlbSetBandwidth(250, true); },
         S_OK,
         {"Bandwidth(100,1)"}},
        {"loose bandwidth unchanged",
         kNone,
         kIdle,
         {},
         [](PlBase& b) { return b.SetBandwidthLoose(100); },
         S_FALSE,
         {}},
        {"speed unchanged",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetSpeed(3, false); },
         S_FALSE,
         {}},
        {"speed forced while streaming",
         MF_SENSOR0,
         kStarted,
         [](BaseRig& r) { r.base->CreatePipeline(); },
         [](PlBase& b) { return b.SetSpeed(3, true); },
         S_OK,
         {"Speed(3)", "ExpoTime(10000)"}},
        {"speed not started: stored",
         kNone,
         kIdle,
         {},
         [](PlBase& b) { return b.SetSpeed(1, false); },
         S_FALSE,
         {}},
        {"speed as bandwidth",
         pbflag::kBandwidthSpeed,
         kIdle,
         [](BaseRig& r) { r.device.preciseMax = 50; },
         [](PlBase& b) { return b.SetSpeed(1, false); },
         S_OK,
         {"Bandwidth(50,1)"}},
        // The precise frame rate reaches the device with the exposure time:
        // once from the precise value, once from the speed.
        {"speed as bandwidth while streaming",
         pbflag::kBandwidthSpeed | MF_SENSOR0,
         kStarted,
         [](BaseRig& r) {
             // Set before the pipeline is created, so the limit is already in place then. Device
             // calls made by CreatePipeline are cleared before the comparison and do not count
             // among the three expected.
             r.device.preciseMax = 50;
             r.base->CreatePipeline();
         },
         [](PlBase& b) { return b.SetSpeed(1, false); },
         S_OK,
         {"Bandwidth(50,1)", "ExpoTime(10000)", "ExpoTime(10000)"}},
        {"bin/skip same truth value",
         pbflag::kBinSkip,
         kStarted,
         [](BaseRig& r) {
             // Going through 0 and then 3 leaves a nonzero mode stored whatever the starting value
             // was. The 5 under test is nonzero as well, so it counts as no change.
             r.base->SetBinSkipMode(0);
             r.base->SetBinSkipMode(3);
             // Must be nonzero for this row to prove its point: at resolution 0 the mode is not
             // sent anyway, and S_FALSE would then come from the resolution instead of the
             // unchanged mode.
             r.base->resIndex = 1;
         },
         [](PlBase& b) { return b.SetBinSkipMode(5); },
         S_FALSE,
         {}},
        {"bin/skip at resolution 0 not sent",
         pbflag::kBinSkip,
         kStarted,
         {},
         [](PlBase& b) { return b.SetBinSkipMode(0); },
         S_FALSE,
         {}},
        {"bin/skip at resolution 1",
         pbflag::kBinSkip,
         kStarted,
         [](BaseRig& r) { r.base->resIndex = 1; },
         [](PlBase& b) { return b.SetBinSkipMode(0); },
         S_OK,
         {"BinSkip(0)"}},
        {"overclock unchanged",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetOverclock(0); },
         S_FALSE,
         {}},
        {"overclock",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetOverclock(2); },
         S_OK,
         {"Overclock(2)"}},
        {"global reset",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetGlobalReset(1); },
         S_OK,
         {"GlobalReset(1)"}},
        {"readout without capability",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetReadoutMode(1); },
         E_NOTIMPL,
         {}},
        {"readout mode",
         kNone,
         kStarted,
         [](BaseRig& r) { r.device.readout = true; },
         [](PlBase& b) { return b.SetReadoutMode(1); },
         S_OK,
         {"ReadoutMode(1)"}},
        {"low power",
         kNone,
         kStarted,
         [](BaseRig& r) { r.device.lowPower = true; },
         [](PlBase& b) { return b.SetLowPower(1); },
         S_OK,
         {"LowPower(1)"}},
        {"denoise unchanged",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetDenoise(0); },
         S_FALSE,
         {}},
        {"denoise",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetDenoise(4); },
         S_OK,
         {"Denoise(4)"}},
        {"conversion gain",
         pbflag::kConversionGain,
         kStarted,
         {},
         [](PlBase& b) { return b.PL_SetCG(2); },
         S_OK,
         {"CG(2)"}},
        {"conversion gain without capability",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.PL_SetCG(1); },
         E_NOTIMPL,
         {}},
        {"ae percent without device feature",
         kNone,
         kStarted,
         {},
         [](PlBase& b) { return b.SetAePercent(50); },
         S_OK,
         {}},
        {"ae percent",
         kNone,
         kStarted,
         [](BaseRig& r) { r.device.hwPercent = 1; },
         [](PlBase& b) { return b.SetAePercent(150); },
         S_OK,
         {"HwPercent(150)"}},
    });
}

// Order is what the first two rows check: the cooler goes off before the fan stops, and the fan
// runs before the cooler goes on. The fan speed of 2 is both the default and the maximum in
// BaseModel, so the row does not show which of them was taken.
TEST(PlBaseOptions, CoolerGroup) {
    RunCases({
        {"fan 0 switches the cooler off first",
         kCoolerGroup,
         kIdle,
         {},
         [](PlBase& b) { return b.SetFan(0); },
         S_OK,
         {"Tec(0)", "Fan(0)"}},
        {"cooler on without fan starts the fan",
         kCoolerGroup,
         kIdle,
         [](BaseRig& r) { r.base->fanSpeed = 0; },
         [](PlBase& b) { return b.SetTec(1); },
         S_OK,
         {"Fan(2)", "Tec(1)"}},
        {"cooler without switch",
         pbflag::kCooler,
         kIdle,
         {},
         [](PlBase& b) { return b.SetTec(1); },
         E_NOTIMPL,
         {}},
    });
    // A cooler that cannot be switched reads as on, and a model with no cooler reads as off. Where
    // the switch exists, the value last set is returned, here after an explicit 0.
    BaseRig noSwitch(pbflag::kCooler);
    EXPECT_EQ(noSwitch.base->GetTec(), 1u);
    BaseRig none(kNone);
    EXPECT_EQ(none.base->GetTec(), 0u);
    BaseRig sw(kCoolerGroup);
    sw.base->SetTec(0);
    EXPECT_EQ(sw.base->GetTec(), 0u);
}

// The limit is 31 at 8 bits and doubles with each further bit: 31 << (depth - 8) gives 124 at 10,
// 248 at 11, 496 at 12, 1984 at 14 and 7936 at 16.
TEST(PlBaseOptions, BlackLevelLimitFollowsTheDeepestFormat) {
    struct Case {
        uint64_t flags;
        uint16_t limit;
    };
    const Case cases[] = {
        {kRaw8, 31},
        {kRaw10, 124},
        {kRaw10 | kRaw16, 7936},  // the deepest format counts, not the first tested
        {kRaw11, 248},
        {kRaw12Pack, 496},
        {kRaw10 | kRaw12, 496},
        {pbflag::kHardwareLevelRange | kRaw10, 124},  // level range is no depth
        {kRaw14, 1984},
        {kRaw16, 7936},
    };
    // Checks the helper and the setter against the same number, so the two cannot drift apart
    // unnoticed. The flags are printed in hex to match the constants.
    for (const Case& c : cases) {
        EXPECT_EQ(LargestBlackLevel(c.flags), c.limit) << std::hex << c.flags;
        PlBaseModel m = BaseModel(c.flags | pbflag::kBlackLevel);
        Implcfg cfg("TestCam", "eeprom");
        // No device is attached and the camera is not started. The limit itself therefore gives
        // S_FALSE, accepted but not sent, while one more gives E_INVALIDARG, which shows that the
        // range is checked even when nothing could be sent.
        PlBase b(m, &cfg, 1, 4, 100);
        EXPECT_EQ(b.SetBlackLevel(c.limit), S_FALSE);
        EXPECT_EQ(b.SetBlackLevel(c.limit + 1), E_INVALIDARG);
    }
}

// The level is kept in the scale of the 12-bit sensor and converted when read. Reading it in RAW8
// shifts it down by 4 bits, so 100 / 16 = 6.25 comes back as 6; the fraction is dropped.
TEST(PlBaseOptions, BlackLevelReadBackScaledForByteFormats) {
    BaseRig rig(pbflag::kBlackLevel | kRaw8 | kRaw12);
    rig.base->pixelFormat = kFormatRaw12;
    rig.base->SetBlackLevel(100);
    uint32_t v = 0;
    EXPECT_EQ(rig.base->GetBlackLevel(&v), S_OK);
    EXPECT_EQ(v, 100u);
    // Changing the field directly leaves the stored level alone, so the second read differs from
    // the first just by the format.
    rig.base->pixelFormat = kFormatRaw8;
    EXPECT_EQ(rig.base->GetBlackLevel(&v), S_OK);
    EXPECT_EQ(v, 6u);  // 100 / 2^(12 - 8)
    EXPECT_EQ(rig.base->GetBlackLevel(nullptr), E_POINTER);
}

// The argument packs strength in the low 16 bits, radius from bit 16 and threshold from bit 24.
// Strength 501 and radius 11 are each refused.
TEST(PlBaseOptions, HardwareSharpening) {
    BaseRig rig(kRaw8);
    rig.device.sharpening = true;
    rig.base->started = 1;
    PlBase& b = *rig.base;
    EXPECT_EQ(b.SetUSM(501), E_INVALIDARG);
    EXPECT_EQ(b.SetUSM(500 | 11u << 16), E_INVALIDARG);
    EXPECT_EQ(b.SetUSM(500), S_OK);  // radius 0 becomes 2
    EXPECT_EQ(b.usmRadius, 2);
    // Names the radius that the call above filled in. The comparison uses the value after that
    // substitution, so this equals what is held, returns S_FALSE and adds no second device call.
    EXPECT_EQ(b.SetUSM(500 | 2u << 16), S_FALSE);  // all unchanged
    EXPECT_EQ(rig.device.calls, Calls{"Usm(500,2,0)"});
    // The settings receive the effective values: the radius is saved as 2, not as the 0 that was
    // passed.
    EXPECT_EQ(rig.cfg->findInt<uint16_t>(keys::kUsmStrength), 500);
    EXPECT_EQ(rig.cfg->findInt<uint8_t>(keys::kUsmRadius), 2);
}

// Without sharpening in the device, the setting lives in the pipeline, so it fails with
// E_UNEXPECTED until one exists. The test then follows the same three values through a format
// change and into a second PlBase.
TEST(PlBaseOptions, SoftwareSharpeningSurvivesRecreationAndIsSaved) {
    BaseRig rig(kRaw8 | kRaw12, 12);
    PlBase& b = *rig.base;
    EXPECT_EQ(b.SetUSM(100), E_UNEXPECTED);  // no pipeline yet
    b.pixelFormat = kFormatRaw8;
    b.InitPipeLineStep1(0);
    ASSERT_NE(b.pipeline8, nullptr);
    // Strength 300, radius 5 and threshold 9 in one word; the three differ, so a mix-up between
    // the fields would show.
    EXPECT_EQ(b.SetUSM(300 | 5u << 16 | 9u << 24), S_OK);
    // Strength sits in the nine bits from bit 20 of pipeFlags. The mask 0x1FF allows up to 511,
    // which covers the largest accepted strength of 500.
    EXPECT_EQ((b.Live()->settings.pipeFlags >> 20) & 0x1FF, 300u);
    EXPECT_EQ(rig.cfg->findInt<uint8_t>(keys::kUsmRadius), 5);
    EXPECT_EQ(rig.cfg->findInt<uint8_t>(keys::kUsmThreshold), 9);

    // RAW12 uses the 16-bit slot, so the values checked below belong to a different pipeline
    // object and must have been carried over from PlBase.
    b.SetPixelFormat(kFormatRaw12, true);  // a new pipeline
    ASSERT_NE(b.pipeline16, nullptr);
    EXPECT_EQ(b.Live()->usmRadius, 5);
    EXPECT_EQ(b.Live()->usmThreshold, 9);
    EXPECT_EQ((b.Live()->settings.pipeFlags >> 20) & 0x1FF, 300u);

    // The next open reads them back.
    PlBase again(rig.model, rig.cfg.get(), 1, 4, 100);
    // No setter has been called on this object and it has no pipeline, so the numbers can have
    // come just from the settings tree it shares with the rig.
    EXPECT_EQ(again.softUsmRadius, 5);
    EXPECT_EQ(again.softUsmThreshold, 9);
}

// The hardware flag decides which side does the work. Software rows expect no device call. Camera
// rows send the mode on when started, except mode -2, where the camera gets the full range 0-255.
// When not started, mode 0 returns S_FALSE but mode 1 returns S_OK, both without a call.
TEST(PlBaseOptions, LevelRangeModes) {
    const uint64_t hw = pbflag::kHardwareLevelRange;
    // Static so that the lambdas below can name the arrays with an empty capture list; ordinary
    // locals would have to be captured. The four values differ, which makes it visible that entry
    // 0 is the one logged.
    static const uint16_t low[4] = {1, 2, 3, 4}, high[4] = {250, 251, 252, 253};
    // The last number of outside is 49, one past the 48 rows of resolution 3, so that row tests
    // the tightest rectangle that must be refused.
    static const int32_t inside[4] = {0, 0, 64, 48}, outside[4] = {0, 0, 64, 49};
    // Shared setup that gives a row its pipeline through PlbNew. The row with the oversized
    // rectangle does without it and selects the resolution instead, as it expects a refusal.
    auto withPipeline = [](BaseRig& r) { PlbNew(*r.base, nullptr); };
    RunCases({
        {"software mode 0 without low",
         kNone,
         kIdle,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(0, nullptr, nullptr, high); },
         E_POINTER,
         {}},
        {"software mode 0",
         kNone,
         kIdle,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(0, nullptr, low, high); },
         S_OK,
         {}},
        {"software mode 3",
         kNone,
         kIdle,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(3, nullptr, low, high); },
         E_INVALIDARG,
         {}},
        {"camera mode 0 not started",
         hw,
         kIdle,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(0, nullptr, low, high); },
         S_FALSE,
         {}},
        {"camera mode 0",
         hw,
         kStarted,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(0, nullptr, low, high); },
         S_OK,
         {"LevelRange(0,-,1-250)"}},
        {"camera mode -2 leaves the camera neutral",
         hw,
         kStarted,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(-2, nullptr, low, high); },
         S_OK,
         {"LevelRange(0,-,0-255)"}},
        {"camera mode 0 null high",
         hw,
         kStarted,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(0, nullptr, low, nullptr); },
         E_POINTER,
         {}},
        {"camera mode 2",
         hw,
         kStarted,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(2, inside, nullptr, nullptr); },
         S_OK,
         {"LevelRange(2,rect)"}},
        {"camera mode 1 not started",
         hw,
         kIdle,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(1, nullptr, nullptr, nullptr); },
         S_OK,
         {}},
        {"camera mode -1",
         hw,
         kStarted,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(-1, nullptr, nullptr, nullptr); },
         S_OK,
         {"LevelRange(-1,-)"}},
        {"camera rectangle beyond the frame",
         hw,
         kStarted,
         [](BaseRig& r) { r.base->resIndex = 3; },
         [](PlBase& b) { return b.SetLevelRangeV2(2, outside, nullptr, nullptr); },
         E_INVALIDARG,
         {}},
        {"camera mode 3",
         hw,
         kStarted,
         withPipeline,
         [](PlBase& b) { return b.SetLevelRangeV2(3, nullptr, low, high); },
         E_INVALIDARG,
         {}},
    });
}

// The camera is never started in this test, so it shows that mode and levels are saved even when
// they are not sent.
TEST(PlBaseOptions, LevelRangeSavesModeAndLevels) {
    BaseRig rig(pbflag::kHardwareLevelRange | kRaw8);
    static const uint16_t low[4] = {1, 2, 3, 4}, high[4] = {250, 251, 252, 253};
    PlbNew(*rig.base, nullptr);
    rig.base->SetLevelRangeV2(0, nullptr, low, high);
    EXPECT_EQ(rig.cfg->findInt<uint16_t>(keys::kLevelRange), 0);
    // The four levels are packed one byte each with entry 0 lowest: {1, 2, 3, 4} becomes
    // 0x04030201. A changed byte order would make saved settings read back with the channels
    // swapped.
    EXPECT_EQ(rig.cfg->findInt<int32_t>(keys::kLevelRangeLow), 0x04030201);
    // Mode 2 is accepted with no rectangle and no levels, and replaces the saved mode 0.
    rig.base->SetLevelRangeV2(2, nullptr, nullptr, nullptr);
    EXPECT_EQ(rig.cfg->findInt<uint16_t>(keys::kLevelRange), 2);
    EXPECT_EQ(rig.base->levelRangeMode, 2);
}

// Stored rectangles are left, top, right, bottom, while the device takes left, width, top, height.
// For {8, 4, 40, 36} that is left 8, width 40 - 8 = 32 and height 36 - 4 = 32. The device's top is
// counted from the other edge here: 48 - 36 = 12.
TEST(PlBaseOptions, IspRectanglesRelativeToTheWindow) {
    BaseRig rig(pbflag::kHardwareIsp | kRaw8);
    PlBase& b = *rig.base;
    b.resIndex = 3;  // 64 x 48
    PlbNew(b, nullptr);
    ASSERT_NE(b.Live(), nullptr);
    const int32_t ae[4] = {8, 4, 40, 36};
    std::copy(ae, ae + 4, b.Live()->aeRect);
    std::copy(ae, ae + 4, b.Live()->awbRect);
    b.SendIspRects();
    // The rectangles are already filled in, so the empty log can be put down to ispActive alone.
    EXPECT_TRUE(rig.device.calls.empty());  // not active yet
    b.ispActive = 1;
    b.SendIspRects();
    EXPECT_EQ(rig.device.calls, (Calls{"AeRect(8,32,12,32)", "AwbRect(8,32,12,32)"}));
    rig.device.calls.clear();
    b.upsideDown = 1;
    // The window is 40 of 48 rows, and in this orientation it covers rows 8 to 48 of the picture.
    // A rectangle has to lie inside it to be sent, and its top is then counted from row 8.
    rig.device.SetRegionRect(DeviceRect{0, 0, 64, 40});  // mirrored: rows 8..48
    b.SendAeRect();
    EXPECT_EQ(rig.device.calls, Calls{});  // top 4 lies outside the window
    // Rows 10 to 46 fit in the window. The top becomes 10 - 8 = 2 and the height 46 - 10 = 36,
    // while left and width stay 8 and 32.
    const int32_t low[4] = {8, 10, 40, 46};
    std::copy(low, low + 4, b.Live()->aeRect);
    b.SendAeRect();
    EXPECT_EQ(rig.device.calls, Calls{"AeRect(8,32,2,36)"});
}

// Several threads switch the cooler at once, and the device itself detects whether two of them are
// ever inside its call together.
TEST(PlBaseOptions, CoolerSwitchesAreSerialised) {
    // A device whose cooler call notes overlapping callers.
    struct SlowCam : RecordingCam {
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        // A caller that finds the counter above zero has met another one still inside. The 2 ms
        // sleep holds the call open long enough for an overlap to happen if nothing prevents it.
        // Unlike the base version this one records nothing, so the check does not depend on a
        // vector shared between threads.
        HRESULT bSetTec(uint16_t) override {
            if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            inside.fetch_sub(1);
            return S_OK;
        }
    };
    PlBaseModel m = BaseModel(kCoolerGroup | kRaw8);
    Implcfg cfg("TestCam", "");
    // Declared before the PlBase that uses it, so it is destroyed after it, the same order that
    // BaseRig keeps.
    SlowCam device;
    PlBase b(m, &cfg, 1, 1, 100);
    b.SetDevice(&device);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Threads with odd and even t ask for opposite states in the same round, so the
            // requests keep changing the value and are not all dropped as unchanged.
            for (int i = 0; i < 10; ++i) b.SetTec((t + i) & 1);
        });
    // All threads must have finished before the count is read, both for a final figure and because
    // they use b and device by reference.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(device.overlaps.load(), 0);
}

}  // namespace
}  // namespace vandrel::test

namespace vandrel::test {
namespace {

// The model has no hardware level range, so mode 1 is worked out in software. The call uses the
// histograms already in the pipeline, and no frame has to pass through first.
TEST(PlBaseOptions, SoftwareAutoLevelRangeFromTheLastHistograms) {
    BaseRig rig(kRaw8);
    PlbNew(*rig.base, nullptr);
    PlPipeline* p = rig.base->Live();
    ASSERT_NE(p, nullptr);
    // Fills bins 40 to 200 evenly and leaves the rest empty, with the same shape in luma and the
    // three colours. Levels found from this data must therefore lie between 40 and 200 whichever
    // histogram is used.
    for (int i = 0; i < 256; ++i) {
        const float v = (i >= 40 && i <= 200) ? 1.0f : 0.0f;
        p->histogram.luma[i] = p->histogram.red[i] = p->histogram.green[i] = p->histogram.blue[i] =
            v;
    }
    EXPECT_EQ(rig.base->SetLevelRangeV2(1, nullptr, nullptr, nullptr), S_OK);
    // Entry 0 is the first low level and entry 4 the first high one. The bounds are loose on
    // purpose of the check: levels may move inwards from the edges of the data, but not outwards
    // into the empty bins.
    EXPECT_GE(p->settings.LevelRange[0], 40);
    EXPECT_LE(p->settings.LevelRange[4], 200);
    // The two bounds alone would also accept low and high levels that had met or crossed, so their
    // order is checked separately.
    EXPECT_LT(p->settings.LevelRange[0], p->settings.LevelRange[4]);
}

}  // namespace
}  // namespace vandrel::test
