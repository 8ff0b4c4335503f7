// PlBase: construction, the start-up steps' device calls, the pixel-format
// road, the precise frame rate and the stored automatic-exposure maximum.
#include <gtest/gtest.h>

#include "pipeline/pl_base_fixture.h"
#include "pipeline/pl_new.h"
#include "settings/settings_keys.h"
#include "support/load_settings_scope.h"

namespace vandrel::test {
namespace {

using Calls = std::vector<std::string>;

// The format bits in the flags give the count, and the model's default is kept only when its own
// bit is among them. With kRaw8 and kRaw12 a default of 4 falls back to 0, the lowest supported
// format. With no format bit at all the count and the format are both 0.
TEST(PlBaseConstruction, FormatsFromFlags) {
    struct Case {
        uint64_t flags;
        uint8_t defaultFormat;
        uint8_t count;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0},                              // no format flag
        {kRaw8 | kRaw12, 2, 2, 2},                 // default supported
        {kRaw8 | kRaw12, 4, 2, 0},                 // default not supported: lowest
        {kRaw12 | kRaw16 | kRaw12Pack, 25, 3, 2},  // default beyond the formats
        {kRaw10 | kRaw11, 13, 2, 13},
    };
    for (const Case& c : cases) {
        PlBaseModel m = BaseModel(c.flags);
        m.defaultPixelFormat = c.defaultFormat;
        Implcfg cfg("TestCam", "eeprom");
        PlBase base(m, &cfg, 1, 4, 1000);
        EXPECT_EQ(base.formatCount, c.count) << c.flags;
        EXPECT_EQ(base.pixelFormat, c.expected) << c.flags;
        EXPECT_TRUE(base.defects.factory.empty()) << "no defect table before the first read";
    }
}

TEST(PlBaseConstruction, DefaultsOfTheFieldTable) {
    // Three switches are set here and absent from the plain rig below, so the paired checks show
    // that tecOn, binSkipMode and preciseMode follow their flags. The remaining values are
    // expected without a flag of their own.
    BaseRig rig(pbflag::kCoolerSwitch | pbflag::kBinSkip | pbflag::kPreciseMode | kRaw8);
    const PlBase& b = *rig.base;
    EXPECT_EQ(b.tecOn, 1u);
    EXPECT_EQ(b.binSkipMode, 1u);
    EXPECT_EQ(b.preciseMode, 1);
    EXPECT_EQ(b.aeMaxTime, 350000u);
    EXPECT_EQ(b.aeMaxGain, 500);
    EXPECT_EQ(b.aeMinGain, 100);
    EXPECT_EQ(b.bandwidth, 100);
    EXPECT_EQ(b.usmRadius, 2);
    EXPECT_EQ(b.useModelWbGain, 1);
    EXPECT_EQ(b.colorMatrixOn, 1);
    EXPECT_EQ(b.started, 0);
    EXPECT_EQ(b.speed, 3);
    EXPECT_EQ(b.fanSpeed, 2);
    EXPECT_EQ(b.tecTarget, -100);
    EXPECT_STREQ(b.modelKey, "TestCam");
    BaseRig plain(kRaw8);
    EXPECT_EQ(plain.base->tecOn, 0u);
    EXPECT_EQ(plain.base->binSkipMode, 0u);
    EXPECT_EQ(plain.base->preciseMode, 0);
}

TEST(PlBaseConstruction, ModelKeyIsBoundedAndTerminated) {
    // 80 characters overrun the key, whose text stops at 63. For the first base the name gives way
    // to the suffix: 57 characters of name plus the 6 of "@WBRGB" make 63. The second has no
    // suffix, so the name fills all 63.
    const std::string longName(80, 'N');
    PlBaseModel m = BaseModel(kRaw8);
    Implcfg rgb(longName.c_str(), "eeprom;wbrgb");
    // The suffix is expected with the wbrgb parameter present and temptint off. The second
    // configuration changes neither, and its key is the bare name.
    rgb.temptint = false;
    PlBase a(m, &rgb, 1, 1, 100);
    EXPECT_EQ(std::string(a.modelKey), std::string(57, 'N') + "@WBRGB");
    Implcfg tt(longName.c_str(), "eeprom");
    PlBase b(m, &tt, 1, 1, 100);
    EXPECT_EQ(std::string(b.modelKey), std::string(63, 'N'));
}

TEST(PlBaseConstruction, OrderCodeFourIsMonochrome) {
    BaseRig mono(kRaw8 | kRaw12, 12, "eeprom", 4);
    EXPECT_TRUE(mono.base->IsMonochromeOrder());
    EXPECT_STREQ(mono.base->RawFormatName(), "YYYY");
    // PlbNew is called directly, so the pipeline exists without running the start-up steps. The
    // check on Live() then shows that order code 4 reaches the pipeline too and not just the
    // base's format name.
    PlbNew(*mono.base, nullptr);
    ASSERT_NE(mono.base->Live(), nullptr);
    EXPECT_TRUE(mono.base->Live()->IsMonoModel());
    BaseRig colour(kRaw8 | kRaw12, 12, "eeprom", 1);
    EXPECT_STREQ(colour.base->RawFormatName(), "RGGB");
}

// A model with exposure controls, the precise frame rate, the cooler group,
// black level and conversion gain; the device has denoise, sharpening, the
// AE percentage, HDR and global reset.
struct StepRig : BaseRig {
    // The extra flags are added to the fixed set. The fields are written on the base before step
    // 1, so the pipeline is created from them. hdrK and hdrThreshold must differ from the model's
    // 1 and 4000, or the HDR calls expected below would not be made.
    StepRig(uint64_t extra = 0)
        : BaseRig(MF_SENSOR0 | pbflag::kPreciseMode | pbflag::kBlackLevel | kCoolerGroup |
                  pbflag::kConversionGain | kRaw8 | kRaw12 | extra) {
        device.denoise = device.sharpening = device.hdr = device.globalReset = true;
        device.hwPercent = 1;
        device.preciseMax = 50;
        base->denoise = 3;
        base->usmStrength = 100;
        base->hdrK = 5;
        base->hdrB = 6;
        base->hdrThreshold = 7;
        base->blackLevel = 16;
        base->curExpoTime = 10000;
        base->pixelFormat = kFormatRaw12;
    }
};

TEST(PlBaseStep2, DeviceCallsInOrder) {
    StepRig rig;
    PlBase& b = *rig.base;
    b.InitPipeLineStep1(0);
    ASSERT_NE(b.Live(), nullptr);
    // Time, gain and percentage are read back from the pipeline after step 1, because step 2 sends
    // the pipeline's values and these need not equal what the rig put on the base.
    const uint32_t time = b.Live()->curExpoTime;
    const uint16_t gain = b.Live()->curGain;
    const uint8_t percent = b.Live()->settings.aePercent;
    // Drops what step 1 sent, so the comparison covers step 2 alone.
    rig.device.calls.clear();
    EXPECT_EQ(b.InitPipeLineStep2(), S_OK);
    // The whole list is compared, so a missing, additional or moved call fails the test. ExpoTime
    // appears twice on purpose: first to carry the precise frame rate, then again next to the gain
    // as the exposure pair.
    const Calls expected = {
        "Bandwidth(100,0)",
        // The precise value (FixPrecise(0) with max 50: 45) reaches a USB
        // device with the exposure time, which sets its frame length.
        "ExpoTime(" + std::to_string(time) + ")",
        "Denoise(3)",
        "Usm(100,2,0)",
        "HwPercent(" + std::to_string(percent) + ")",
        "HdrKb(5,6)",
        "HdrThreshold(7)",
        "GlobalReset(0)",
        "ExpoTime(" + std::to_string(time) + ")",
        "ExpoGain(" + std::to_string(gain) + ")",
        "BlackLevel(16)",  // RAW12 is current: unscaled
        "TecTarget(-100)",
        "Fan(2)",
        "Tec(1)",
        "Heat(0)",
        "LightSource(0)",
        "CG(0)",
    };
    EXPECT_EQ(rig.device.calls, expected);
    EXPECT_EQ(b.precise, 45u);
}

TEST(PlBaseStep2, HdrValuesEqualToTheModelsAreNotSent) {
    StepRig rig;
    // hdrB is still 6 from the rig, yet it must not be sent: k alone decides whether the pair goes
    // out.
    rig.base->hdrK = 1;  // the model's k: neither k nor b is sent
    rig.base->hdrThreshold = 4000;
    rig.base->InitPipeLineStep1(0);
    rig.device.calls.clear();
    rig.base->InitPipeLineStep2();
    // rfind with position 0 matches a prefix only, so this one test covers both HdrKb and
    // HdrThreshold.
    for (const std::string& call : rig.device.calls)
        EXPECT_EQ(call.rfind("Hdr", 0), std::string::npos) << call;
}

TEST(PlBaseStep2, WithoutPreciseModeBandwidthFollowsSpeed) {
    StepRig rig;
    rig.base->preciseMode = 0;
    rig.base->speed = 1;  // (1 + 1) x 100 / (3 + 1) = 50
    rig.base->InitPipeLineStep1(0);
    rig.device.calls.clear();
    rig.base->InitPipeLineStep2();
    // Guards the two index accesses below: with fewer calls the test stops here and does not read
    // past the end of the vector.
    ASSERT_GE(rig.device.calls.size(), 2u);
    EXPECT_EQ(rig.device.calls[0], "Bandwidth(50,0)");
    EXPECT_EQ(rig.base->precise, 50u);  // the frame-rate limit
    EXPECT_EQ(rig.device.calls[1],
              "ExpoTime(" + std::to_string(rig.base->Live()->curExpoTime) + ")");
}

// With the processor switched off its units must still be reset, or they would keep whatever they
// held before. Unity gain is 256, the black offsets are 0, the matrix starts with 1 and 0, and a
// straight 10-bit table ends at 1023, which is 2^10 - 1. ispActive is nevertheless 1 afterwards.
TEST(PlBaseStep2, HardwareIspWithSwitchOffGetsNeutralValues) {
    BaseRig rig(pbflag::kHardwareIsp | kRaw8 | kRaw12, 10, "eeprom;isp=0");
    rig.cfg->ispSwitch = -1;
    PlBase& b = *rig.base;
    b.InitPipeLineStep1(0);
    rig.device.calls.clear();
    b.InitPipeLineStep2();
    EXPECT_EQ(b.ispActive, 1);
    // Takes the first four calls, since the reset must come before the other settings. The minimum
    // keeps the end iterator inside the vector, so a shorter list fails the comparison and causes
    // no invalid access.
    const Calls head(rig.device.calls.begin(),
                     rig.device.calls.begin() + std::min<size_t>(4, rig.device.calls.size()));
    const Calls expected = {"IspWB(256,256,256)", "IspBB(0,0,0)", "IspMatrix(1,0)",
                            "IspGamma(10,0,1023)"};
    EXPECT_EQ(head, expected);
}

// Both ends of the range, 10000 and 5000000, are accepted. A value one step outside is discarded
// in favour of the default 350000 and is not clamped to the nearer end.
TEST(PlBaseStep2, StoredAeMaximumWithinItsRange) {
    struct Case {
        uint32_t stored;
        uint32_t expected;
    };
    const Case cases[] = {{9999, 350000}, {10000, 10000}, {5000000, 5000000}, {5000001, 350000}};
    for (const Case& c : cases) {
        BaseRig rig(kRaw8);
        // The base is already constructed when the value is stored, so it has to be picked up by
        // one of the two steps and not by the constructor.
        rig.cfg->putInt<uint32_t>(keys::kAeMaxTime, c.stored);
        rig.base->InitPipeLineStep1(0);
        rig.base->InitPipeLineStep2();
        EXPECT_EQ(rig.base->aeMaxTime, c.expected) << c.stored;
    }
}

TEST(PlBaseStep1, StartsAndTakesTheResolutionsLimits) {
    static const PlExpoLimit kTable[] = {{10, 1000, 500}, {20, 2000, 700}};
    BaseRig rig(kRaw8 | pbflag::kTriggerSoft);
    rig.device.antiShutter = true;
    rig.base->expoLimitTable = kTable;
    // The argument is the resolution index and also the row of the limit table: index 1 selects
    // {20, 2000, 700}, which become the minimum, the maximum and the video mode time.
    // ExposureLimits() must then report the same maximum of 2000.
    rig.base->InitPipeLineStep1(1);
    EXPECT_EQ(rig.base->started, 1);
    EXPECT_EQ(rig.base->resIndex, 1);
    EXPECT_EQ(rig.base->modeTimeMin, 20u);
    EXPECT_EQ(rig.base->modeTimeMax, 2000u);
    EXPECT_EQ(rig.base->videoModeTime, 700u);
    ASSERT_NE(rig.base->Live(), nullptr);
    EXPECT_EQ(rig.base->ExposureLimits().max, 2000u);
    EXPECT_EQ(rig.device.calls.back(), "AntiShutter(0)");
}

// kFormatRaw14 is not among the model's three formats. Both requests pass true, the value that
// lets the other format tests reach the device, so the silence comes from the format check.
TEST(PlBaseFormat, SameOrUnsupportedFormatMakesNoCall) {
    BaseRig rig(kRaw8 | kRaw12 | kRaw16);
    PlBase& b = *rig.base;
    b.InitPipeLineStep1(0);
    rig.device.calls.clear();
    b.SetPixelFormat(b.pixelFormat, true);
    b.SetPixelFormat(kFormatRaw14, true);
    EXPECT_TRUE(rig.device.calls.empty());
}

TEST(PlBaseFormat, TwoFormatsTellTheDeviceTheDepth) {
    BaseRig rig(kRaw8 | kRaw12 | pbflag::kBlackLevel);
    PlBase& b = *rig.base;
    // The format is forced before step 1 so that the 8-bit pipeline is built first. The switch to
    // RAW12 then has to create the 16-bit one.
    b.pixelFormat = kFormatRaw8;
    b.blackLevel = 64;
    b.InitPipeLineStep1(0);
    ASSERT_NE(b.pipeline8, nullptr);
    rig.device.calls.clear();
    b.SetPixelFormat(kFormatRaw12, true);
    EXPECT_EQ(b.pixelFormat, kFormatRaw12);
    EXPECT_NE(b.pipeline16, nullptr);
    ASSERT_FALSE(rig.device.calls.empty());
    // The black level is the last call because its scale depends on the new depth. It is stored in
    // 12-bit units, so RAW12 sends 64 as it is. The position of BitDepth is left open by the
    // search below.
    EXPECT_EQ(rig.device.calls.back(), "BlackLevel(64)");
    EXPECT_NE(std::find(rig.device.calls.begin(), rig.device.calls.end(), "BitDepth(1)"),
              rig.device.calls.end());
    rig.device.calls.clear();
    b.SetPixelFormat(kFormatRaw8, true);
    EXPECT_NE(std::find(rig.device.calls.begin(), rig.device.calls.end(), "BitDepth(0)"),
              rig.device.calls.end());
    EXPECT_EQ(rig.device.calls.back(), "BlackLevel(4)");  // 64 >> (12 - 8)
}

// Three formats: the device is told the format it must deliver from now on.
struct FormatBase : PlBase {
    using PlBase::PlBase;
    // Records the format and reports success, so the test can see which formats the base asks for
    // without a device command behind it.
    HRESULT SendPixelFormat(uint8_t format) override {
        sent.push_back(format);
        return S_OK;
    }
    std::vector<uint8_t> sent;
};

TEST(PlBaseFormat, ThreeFormatsTellTheDeviceTheNewFormat) {
    PlBaseModel m = BaseModel(kRaw8 | kRaw12 | kRaw16, 16);
    Implcfg cfg("TestCam", "eeprom");
    RecordingCam device;
    {
        // The base holds pointers to the configuration and the device. Both are declared outside
        // this block and so outlive it.
        FormatBase b(m, &cfg, 1, 4, 640 * 480 * 2);
        b.SetDevice(&device);
        b.multiThread = 0;
        b.pixelFormat = kFormatRaw12;
        b.InitPipeLineStep1(0);
        b.SetPixelFormat(kFormatRaw16, true);
        b.SetPixelFormat(kFormatRaw8, false);  // not streaming: stored only
        // One entry only: the RAW8 request made with false is missing from the list, while
        // pixelFormat below has still changed to it.
        EXPECT_EQ(b.sent, std::vector<uint8_t>{kFormatRaw16});
        EXPECT_EQ(b.pixelFormat, kFormatRaw8);
    }
}

// Zero asks for a default, which here is nine tenths of the limit: 50 gives 45. Other values are
// held between minimum and maximum, so 60 becomes 50 and 3 becomes 10. For maximum 5 and minimum 9
// the limit is 9 + 1 = 10, and nine tenths of that is 9.
TEST(PlBaseFrameRate, FixPreciseClamps) {
    struct Case {
        uint32_t max, min, value, expected;
    };
    const Case cases[] = {
        {50, 1, 0, 45}, {50, 1, 60, 50}, {50, 10, 3, 10},
        {50, 0, 0, 45}, {5, 9, 0, 9},  // maximum not above the minimum: the limit is minimum + 1
    };
    for (const Case& c : cases) {
        BaseRig rig(kRaw8);
        rig.device.preciseMax = c.max;
        rig.device.preciseMin = c.min;
        EXPECT_EQ(rig.base->FixPrecise(c.value), c.expected) << c.max << " " << c.value;
    }
}

TEST(PlBaseCallbacks, EventAndOneShotResults) {
    BaseRig rig(kRaw8);
    PlBase& b = *rig.base;
    std::vector<uint32_t> events;
    b.onEvent = [&](uint32_t code) { events.push_back(code); };
    // The callbacks are plain function pointers. cbContext is what leads them back to this base,
    // so it has to be passed with each call.
    const PlCallbacks c = b.Callbacks();
    c.eventCallback(9, c.cbContext);
    EXPECT_EQ(events, std::vector<uint32_t>{9});

    // Static, because the lambda below must capture nothing to convert to a plain function
    // pointer, and it can use a static variable without a capture.
    static int fired = 0;
    b.tempTintResult.fn = [](int32_t, int32_t, void*) { ++fired; };
    c.tempTintResultCallback(6500, 1000, c.cbContext);
    c.tempTintResultCallback(6500, 1000, c.cbContext);  // cleared before the first call
    EXPECT_EQ(fired, 1);
}

TEST(PlBaseCallbacks, HardwareUnitsOnlyWithIspOnAndActive) {
    BaseRig rig(pbflag::kHardwareIsp | kRaw8);
    rig.cfg->ispSwitch = 1;
    PlBase& b = *rig.base;
    const PlCallbacks c = b.Callbacks();
    const int32_t gains[3] = {1, 2, 3};
    c.HwWbCallback(gains, c.cbContext);
    // The switch is on, but ispActive is still 0, so the gains are dropped. Setting ispActive lets
    // the same call through, which shows that the switch alone is not enough.
    EXPECT_TRUE(rig.device.calls.empty());
    b.ispActive = 1;
    c.HwWbCallback(gains, c.cbContext);
    EXPECT_EQ(rig.device.calls, Calls{"IspWB(1,2,3)"});
}

// Each unit of the camera's image processor refused at load gets nothing;
// the other two still do.
TEST(PlBaseCallbacks, HardwareUnitsOnlyWhereAllowedAtLoad) {
    // Pointers to members let one loop body refuse a different unit on each pass and compare below
    // which one it was.
    bool LoadSettings::*const refused[] = {&LoadSettings::ispGammaAllowed,
                                           &LoadSettings::ispMatrixAllowed,
                                           &LoadSettings::ispWbAllowed};
    for (bool LoadSettings::*unit : refused) {
        // A fresh scope for each pass. The refusals must not add up: with two units refused at
        // once the count of two calls below would fail.
        LoadSettingsScope scope;
        g_loadSettings.*unit = false;
        BaseRig rig(pbflag::kHardwareIsp | kRaw8);
        rig.cfg->ispSwitch = 1;
        rig.base->ispActive = 1;
        const PlCallbacks c = rig.base->Callbacks();
        const int32_t gains[3] = {1, 2, 3};
        const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const std::vector<uint16_t> table(size_t{1} << 16);  // as deep as any sensor
        c.HwWbCallback(gains, c.cbContext);
        c.HwMatrixCallback(matrix, c.cbContext);
        c.HwToneCallback(table.data(), 8, c.cbContext);
        // The count and the three checks work together: two calls were made and neither belongs to
        // the refused unit, so the other two units got theirs.
        EXPECT_EQ(rig.device.calls.size(), 2u);
        for (const std::string& call : rig.device.calls) {
            const bool isGamma = call.rfind("IspGamma", 0) == 0;
            const bool isMatrix = call.rfind("IspMatrix", 0) == 0;
            const bool isWb = call.rfind("IspWB", 0) == 0;
            EXPECT_FALSE(unit == &LoadSettings::ispGammaAllowed && isGamma) << call;
            EXPECT_FALSE(unit == &LoadSettings::ispMatrixAllowed && isMatrix) << call;
            EXPECT_FALSE(unit == &LoadSettings::ispWbAllowed && isWb) << call;
        }
    }
}

}  // namespace
}  // namespace vandrel::test

namespace vandrel::test {
namespace {

TEST(PlBaseModeTime, StoredTimesWithinTheModesRange) {
    struct Case {
        const char* params;
        bool trigger;
        // Wider than the stored 32-bit value, so -1 can mean "no entry" without taking a value
        // that could be stored.
        int64_t stored;  // -1: absent
        bool answer;
        uint32_t time;
    };
    // Without god=1 a missing or out-of-range time is refused and the caller gets false. With it
    // the method answers in all three cases: 3000000 is lowered to 2000000, 50 is raised to 100,
    // and a missing trigger time gives 5000000.
    const Case cases[] = {
        {"eeprom", false, 5000, true, 5000},
        {"eeprom", false, 3000000, false, 0},  // beyond the maximum
        {"eeprom", false, -1, false, 0},
        {"eeprom;god=1", false, 3000000, true, 2000000},  // clamped
        {"eeprom;god=1", true, -1, true, 5000000},
        {"eeprom;god=1", false, 50, true, 100},
    };
    for (const Case& c : cases) {
        BaseRig rig(kRaw8, 8, c.params);
        // For -1 no key is written at all, which is a different case from storing zero. The
        // trigger flag selects the key, as the trigger and video times are kept apart.
        if (c.stored >= 0)
            rig.cfg->putInt<uint32_t>(c.trigger ? keys::kTriggerModeTime : keys::kVideoModeTime,
                                      static_cast<uint32_t>(c.stored));
        uint32_t time = 0;
        EXPECT_EQ(rig.base->GetModeExpoTime(c.trigger, time), c.answer) << c.params << c.stored;
        if (c.answer) {
            EXPECT_EQ(time, c.time) << c.params << c.stored;
        }
    }
}

}  // namespace
}  // namespace vandrel::test
