// The standard proc-amp and camera-control properties on a scripted camera.
#include <gtest/gtest.h>

#include "dshow/filter/camera_control.h"
#include "dshow/filter/proc_amp.h"
#include "fakes/fake_camera.h"

namespace vandrel::dshow {
namespace {

// A camera whose getters answer from plain fields and whose setters shown here only log. A set
// therefore never changes a later get, and each test scripts the camera's state directly through
// the fields.
class ControlCamera : public test::FakeCamera {
  public:
    HRESULT get_Brightness(int32_t* v) override { return Read(v, brightness); }
    HRESULT put_Brightness(int32_t v) override { return Wrote("put_Brightness", v); }
    HRESULT get_Contrast(int32_t* v) override { return Read(v, contrast); }
    HRESULT put_Contrast(int32_t v) override { return Wrote("put_Contrast", v); }
    HRESULT get_Hue(int32_t* v) override { return Read(v, 0); }
    HRESULT get_Saturation(int32_t* v) override { return Read(v, 0); }
    HRESULT get_Gamma(int32_t* v) override { return Read(v, 0); }
    HRESULT get_Chrome(int32_t* v) override { return Read(v, chrome); }
    HRESULT put_Chrome(int32_t v) override { return Wrote("put_Chrome", v); }
    // Either output may be null. The scripted result is tested first, so a failure leaves both
    // outputs unwritten.
    HRESULT get_TempTint(int32_t* t, int32_t* tint) override {
        if (tempTintResult != S_OK) return tempTintResult;
        if (t) *t = temperature;
        if (tint) *tint = this->tint;
        return S_OK;
    }
    HRESULT put_TempTint(int32_t t, int32_t tint) override {
        Record("put_TempTint", t, tint);
        return S_OK;
    }
    HRESULT get_ExpoAGain(uint16_t* g) override {
        *g = gain;
        return S_OK;
    }
    HRESULT put_ExpoAGain(uint16_t g) override { return Wrote("put_ExpoAGain", g); }
    HRESULT get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) override {
        *min = 100;
        *max = 5000;
        *def = 100;
        return S_OK;
    }
    HRESULT get_AutoExpoEnable(int32_t* a) override { return Read(a, autoExposure); }
    HRESULT put_AutoExpoEnable(int32_t a) override {
        // Logged before the scripted result is returned, so a refused call appears in the log too;
        // put_ExpoTime does the same.
        Record("put_AutoExpoEnable", a);
        return autoResult;
    }
    HRESULT get_HZ(int32_t* h) override {
        if (hzResult != S_OK) return hzResult;
        return Read(h, hz);
    }
    HRESULT put_HZ(int32_t h) override { return Wrote("put_HZ", h); }
    HRESULT get_ExpoTime(uint32_t* t) override {
        *t = exposure;
        return S_OK;
    }
    HRESULT put_ExpoTime(uint32_t t) override {
        Record("put_ExpoTime", t);
        return timeResult;
    }
    // The maximum is one hour in microseconds. It fits uint32_t but exceeds the int32_t limit of
    // 2147483647, which the range tests rely on.
    HRESULT get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) override {
        *min = 10;
        *max = 3600000000u;
        *def = 10000;
        return S_OK;
    }

    HRESULT Read(int32_t* out, int32_t value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    HRESULT Wrote(const char* name, int32_t value) {
        Record(name, value);
        return S_OK;
    }

    // Mostly distinct, non-default values, so that a property wired to the wrong getter is
    // noticed.
    int32_t brightness = 12, contrast = -7, chrome = 0, temperature = 6000, tint = 900;
    int32_t autoExposure = 0, hz = 1;
    uint16_t gain = 250;
    uint32_t exposure = 10000;
    HRESULT tempTintResult = S_OK, hzResult = S_OK, autoResult = S_OK, timeResult = S_OK;
};

TEST(ProcAmp, MonochromeColourPropertiesFollowTheHostRule) {
    ControlCamera camera;
    camera.mono = true;
    // The bool argument chooses the rule: with false these four are reported as not found, with
    // true they are answered with neutral values without asking the camera.
    for (int32_t property : {kBrightness, kHue, kSaturation, kColorEnable}) {
        int32_t value = -1, flags = -1;
        EXPECT_EQ(ProcAmpGet(&camera, false, property, &value, &flags), kPropertyNotFound);
        EXPECT_EQ(ProcAmpSet(&camera, false, property, 1, kFlagsManual), kPropertyNotFound);
        EXPECT_EQ(
            ProcAmpGetRange(&camera, false, property, {&value, nullptr, nullptr, nullptr, nullptr}),
            kPropertyNotFound);
        ASSERT_EQ(ProcAmpGet(&camera, true, property, &value, &flags), S_OK) << property;
        // Saturation's neutral value is its default of 128. Colour enable gives 0 here although
        // its table default is 1, since a monochrome camera shows no colour.
        EXPECT_EQ(value, property == kSaturation ? 128 : 0);
        EXPECT_EQ(flags, kFlagsManual);
        // The set reports success but is dropped; the empty call log after the loop proves it.
        EXPECT_EQ(ProcAmpSet(&camera, true, property, 1, 0), S_OK);
        int32_t min = 0, max = 0;
        EXPECT_EQ(ProcAmpGetRange(&camera, true, property, {&min, &max, nullptr, nullptr, nullptr}),
                  S_OK);
    }
    EXPECT_TRUE(camera.calls.empty());
    int32_t contrast = 0;
    // Contrast is not one of the colour properties, so it still reaches the camera under the
    // strict rule.
    EXPECT_EQ(ProcAmpGet(&camera, false, kContrast, &contrast, nullptr), S_OK);
    EXPECT_EQ(contrast, -7);
}

TEST(ProcAmp, RangesOfTheTable) {
    struct Case {
        int32_t property;
        int32_t min, max, step, def, caps;
    };
    // The caps are the DirectShow flags: 1 for auto, 2 for manual, so 3 offers both and only gain
    // does. Gain's limits are the ones the camera reports; the other rows come out fixed.
    const Case cases[] = {
        {kBrightness, -128, 128, 1, 0, 2},
        {kContrast, -150, 150, 1, 0, 2},
        {kHue, -180, 180, 1, 0, 2},
        {kSaturation, 0, 255, 1, 128, 2},
        {kGamma, 20, 180, 1, 100, 2},
        {kColorEnable, 0, 1, 1, 1, 2},
        {kWhiteBalance, 1000, 25000, 1, 6503, 2},  // manual only
        {kGain, 100, 5000, 1, 100, 3},
        {kPowerlineFrequency, 0, 2, 1, 0, 2},
    };
    ControlCamera camera;
    for (const Case& c : cases) {
        int32_t min, max, step, def, caps;
        ASSERT_EQ(ProcAmpGetRange(&camera, false, c.property, {&min, &max, &step, &def, &caps}),
                  S_OK)
            << c.property;
        EXPECT_EQ(min, c.min) << c.property;
        EXPECT_EQ(max, c.max) << c.property;
        EXPECT_EQ(step, c.step) << c.property;
        EXPECT_EQ(def, c.def) << c.property;
        EXPECT_EQ(caps, c.caps) << c.property;
    }
    // The lenient rule does not help here: it covers properties the filter knows, and these
    // numbers are not among them.
    for (int32_t property : {4, 8, 10, 11, 12, 14, -1}) {
        int32_t v = 0;
        EXPECT_EQ(ProcAmpGet(&camera, true, property, &v, nullptr), kPropertyNotFound);
        EXPECT_EQ(ProcAmpSet(&camera, true, property, 0, 0), kPropertyNotFound);
        EXPECT_EQ(ProcAmpGetRange(&camera, true, property, {}), kPropertyNotFound);
    }
    // Without a camera the fixed ranges stay; gain and power line do not.
    int32_t max = 0;
    EXPECT_EQ(ProcAmpGetRange(nullptr, false, kHue, {nullptr, &max, nullptr, nullptr, nullptr}),
              S_OK);
    EXPECT_EQ(max, 180);
    // The two camera-dependent ranges fail differently without a camera: gain with E_UNEXPECTED,
    // power line as a property that does not exist. The empty braces pass null for every output.
    EXPECT_EQ(ProcAmpGetRange(nullptr, false, kGain, {}), E_UNEXPECTED);
    EXPECT_EQ(ProcAmpGetRange(nullptr, false, kPowerlineFrequency, {}), kPropertyNotFound);
    int32_t v = 0;
    EXPECT_EQ(ProcAmpGet(nullptr, false, kBrightness, &v, nullptr), E_UNEXPECTED);
}

TEST(ProcAmp, WhiteBalanceKeepsTheTintAndNeedsTemperatureMode) {
    ControlCamera camera;
    int32_t value = 0, flags = 0;
    ASSERT_EQ(ProcAmpGet(&camera, false, kWhiteBalance, &value, &flags), S_OK);
    EXPECT_EQ(value, 6000);
    EXPECT_EQ(flags, kFlagsManual);
    EXPECT_EQ(ProcAmpSet(&camera, false, kWhiteBalance, 5000, kFlagsAuto), S_OK);
    // The camera takes temperature and tint together, so the tint of 900 is read first and written
    // back with the new 5000. The auto flag is ignored, as only manual is offered.
    EXPECT_EQ(camera.calls, std::vector<std::string>{"put_TempTint 5000 900"});

    camera.tempTintResult = E_NOTIMPL;  // RGB-gain mode
    EXPECT_EQ(ProcAmpGet(&camera, false, kWhiteBalance, &value, nullptr), kPropertyNotFound);
    EXPECT_EQ(ProcAmpSet(&camera, false, kWhiteBalance, 5000, 0), kPropertyNotFound);
    EXPECT_EQ(ProcAmpGetRange(&camera, false, kWhiteBalance, {}), kPropertyNotFound);
    // Under the lenient rule the mode without a temperature reads as the default 6503 and swallows
    // sets; the log still holds just the one earlier call.
    ASSERT_EQ(ProcAmpGet(&camera, true, kWhiteBalance, &value, nullptr), S_OK);
    EXPECT_EQ(value, 6503);
    EXPECT_EQ(ProcAmpSet(&camera, true, kWhiteBalance, 5000, 0), S_OK);
    EXPECT_EQ(camera.calls.size(), 1u);
    // Only E_NOTIMPL is taken as the sign of the other mode. Any other failure is passed on, even
    // under the lenient rule.
    camera.tempTintResult = E_FAIL;
    EXPECT_EQ(ProcAmpGet(&camera, true, kWhiteBalance, &value, nullptr), E_FAIL);
}

TEST(ProcAmp, GainFlagsFollowAutoExposureAndColourEnableInverts) {
    ControlCamera camera;
    camera.autoExposure = 1;
    int32_t value = 0, flags = 0;
    ASSERT_EQ(ProcAmpGet(&camera, false, kGain, &value, &flags), S_OK);
    EXPECT_EQ(value, 250);
    // Gain has no auto state of its own: its flag mirrors the camera's auto exposure.
    EXPECT_EQ(flags, kFlagsAuto);
    camera.autoExposure = 0;
    ProcAmpGet(&camera, false, kGain, nullptr, &flags);
    EXPECT_EQ(flags, kFlagsManual);
    // The value is cut to the camera's 16 bits: 0x10123 becomes 0x0123, which is 291. The auto
    // flag causes no auto-exposure call.
    EXPECT_EQ(ProcAmpSet(&camera, false, kGain, 0x10123, kFlagsAuto), S_OK);
    ASSERT_EQ(ProcAmpGet(&camera, false, kColorEnable, &value, nullptr), S_OK);
    EXPECT_EQ(value, 1);  // colour shown
    // The camera's chrome switch means the opposite of colour enable, so 0 here is written as 1,
    // and a chrome of 0 was read as 1 above.
    EXPECT_EQ(ProcAmpSet(&camera, false, kColorEnable, 0, 0), S_OK);
    EXPECT_EQ(ProcAmpSet(&camera, false, kBrightness, -5, 0), S_OK);
    EXPECT_EQ(camera.calls,
              (std::vector<std::string>{"put_ExpoAGain 291", "put_Chrome 1", "put_Brightness -5"}));
}

TEST(ProcAmp, PowerlineFrequencyMapsBothWays) {
    ControlCamera camera;
    int32_t value = -1;
    // Property value 1 and camera value 1 are the same, while 0 and 2 trade places: camera 0 reads
    // as 2, and setting 0 writes 2.
    ASSERT_EQ(ProcAmpGet(&camera, false, kPowerlineFrequency, &value, nullptr), S_OK);
    EXPECT_EQ(value, 1);  // 50 Hz either way
    camera.hz = 0;
    ProcAmpGet(&camera, false, kPowerlineFrequency, &value, nullptr);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(ProcAmpSet(&camera, false, kPowerlineFrequency, 2, kFlagsManual), S_OK);
    EXPECT_EQ(ProcAmpSet(&camera, false, kPowerlineFrequency, 0, kFlagsManual), S_OK);
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"put_HZ 0", "put_HZ 2"}));
    // Values outside 0 to 2 must be stopped here, before the mapping.
    EXPECT_EQ(ProcAmpSet(&camera, false, kPowerlineFrequency, 3, 0), E_INVALIDARG);
    EXPECT_EQ(ProcAmpSet(&camera, false, kPowerlineFrequency, -1, 0), E_INVALIDARG);
    // Unlike white balance and gain, which accept the auto flag, this property rejects it.
    EXPECT_EQ(ProcAmpSet(&camera, false, kPowerlineFrequency, 1, kFlagsAuto), kPropertyNotFound);
    camera.hzResult = E_NOTIMPL;
    EXPECT_EQ(ProcAmpGet(&camera, true, kPowerlineFrequency, &value, nullptr), kPropertyNotFound);
    EXPECT_EQ(ProcAmpSet(&camera, true, kPowerlineFrequency, 1, 0), kPropertyNotFound);
    EXPECT_EQ(ProcAmpGetRange(&camera, true, kPowerlineFrequency, {}), kPropertyNotFound);
}

TEST(Exponents, BothWaysAndOutsideTheRange) {
    // Entry i holds 2 to the power (i - 19) seconds in whole microseconds. Entry 19 is one second;
    // entry 12 is 1/128 s, or 7812.5, cut to 7812.
    const auto& table = ExposureExponentTable();
    EXPECT_EQ(table[12], 7812u);
    EXPECT_EQ(table[19], 1000000u);
    struct ToExponent {
        uint32_t us;
        int32_t exponent;
    };
    // The result is the first table entry not below the time: 10000 lies between 7812 and 15625
    // and so gives -6, and 1000001 already gives 1. Times beyond the last entry stay at 11.
    for (const ToExponent c : {ToExponent{0, -19},
                               {1, -19},
                               {2, -18},
                               {10000, -6},
                               {15625, -6},
                               {1000000, 0},
                               {1000001, 1},
                               {2048000000u, 11},
                               {4000000000u, 11}})
        EXPECT_EQ(ExponentOfMicroseconds(c.us), c.exponent) << c.us;
    struct ToUs {
        int32_t exponent;
        uint32_t us;
    };
    // This direction accepts more than the table holds. At -20 the time is about 0.95 microseconds
    // and is cut to 0, and 12 gives 4096000000, which still fits uint32_t.
    for (const ToUs c : {ToUs{-6, 15625},
                         {-1, 500000},
                         {-19, 1},
                         {-20, 0},
                         {-31, 0},
                         {0, 1000000},
                         {11, 2048000000u},
                         {12, 4096000000u}}) {
        // Starts at a value that is not expected anywhere, so the zeros for -20 and -31 are proved
        // to be written.
        uint32_t us = 7;
        ASSERT_TRUE(MicrosecondsOfExponent(c.exponent, &us)) << c.exponent;
        EXPECT_EQ(us, c.us) << c.exponent;
    }
    uint32_t us = 0;
    // 13 would need 8192000000, more than uint32_t holds; -32 is just below the accepted range.
    EXPECT_FALSE(MicrosecondsOfExponent(13, &us));
    EXPECT_FALSE(MicrosecondsOfExponent(-32, &us));
}

TEST(Exposure, ExponentUnitsThroughTheCamera) {
    ControlCamera camera;
    camera.autoExposure = 1;
    int32_t value = 0, flags = 0;
    ASSERT_EQ(ExposureGet(&camera, &value, &flags), S_OK);
    EXPECT_EQ(value, -6);
    EXPECT_EQ(flags, kFlagsAuto);
    // Reading and writing do not round-trip: 10000 reads as -6, but setting -6 writes 15625. The
    // time is written before the auto switch.
    EXPECT_EQ(ExposureSet(&camera, -6, kFlagsManual), S_OK);
    EXPECT_EQ(camera.calls,
              (std::vector<std::string>{"put_ExpoTime 15625", "put_AutoExpoEnable 0"}));
    EXPECT_EQ(ExposureSet(&camera, 40, kFlagsManual), E_INVALIDARG);
    // The first failure is the answer.
    camera.timeResult = static_cast<HRESULT>(0x80070057u);
    // The refused time decides the result although the auto switch would have succeeded; below,
    // the time is accepted and the auto switch's code comes through.
    EXPECT_EQ(ExposureSet(&camera, 0, kFlagsAuto), camera.timeResult);
    camera.timeResult = S_OK;
    camera.autoResult = E_NOTIMPL;
    EXPECT_EQ(ExposureSet(&camera, 0, kFlagsAuto), E_NOTIMPL);

    int32_t min, max, step, def, caps;
    ASSERT_EQ(ExposureGetRange(&camera, {&min, &max, &step, &def, &caps}), S_OK);
    // The camera's limits go through the same rounding up: 10 lies between 7 and 15, giving -16.
    // The hour is past the table's end, giving 11.
    EXPECT_EQ(min, -16);
    EXPECT_EQ(max, 11);
    EXPECT_EQ(def, -6);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(caps, 3);
    // Cleared so that values left from the call above cannot pass the checks below.
    step = caps = 0;
    // Step and caps do not depend on the camera and are filled in even when the call fails.
    EXPECT_EQ(ExposureGetRange(nullptr, {&min, nullptr, &step, nullptr, &caps}), E_UNEXPECTED);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(caps, 3);
    EXPECT_EQ(ExposureGet(nullptr, &value, nullptr), E_UNEXPECTED);
    EXPECT_EQ(ExposureSet(nullptr, 0, 0), E_UNEXPECTED);
}

TEST(Exposure, RelativeCarriesMicroseconds) {
    ControlCamera camera;
    int32_t value = 0;
    ASSERT_EQ(ExposureRelativeGet(&camera, &value, nullptr), S_OK);
    EXPECT_EQ(value, 10000);
    // Zero with the auto flag means "leave the time alone", so only the switch is logged. With the
    // manual flag zero is an ordinary value and is written.
    EXPECT_EQ(ExposureRelativeSet(&camera, 0, kFlagsAuto), S_OK);  // auto, time kept
    EXPECT_EQ(ExposureRelativeSet(&camera, 0, kFlagsManual), S_OK);
    EXPECT_EQ(ExposureRelativeSet(&camera, 12345, kFlagsAuto), S_OK);
    EXPECT_EQ(camera.calls, (std::vector<std::string>{"put_AutoExpoEnable 1", "put_ExpoTime 0",
                                                      "put_AutoExpoEnable 0", "put_ExpoTime 12345",
                                                      "put_AutoExpoEnable 1"}));
    int32_t min = 0, max = 0, caps = 0;
    ASSERT_EQ(ExposureRelativeGetRange(&camera, {&min, &max, nullptr, nullptr, &caps}), S_OK);
    EXPECT_EQ(min, 10);
    // 3600000000 is held at the int32_t maximum; a plain cast would turn it negative.
    EXPECT_EQ(max, 0x7FFFFFFF);  // an hour does not fit: the longest time
    EXPECT_EQ(caps, 3);
    caps = 0;
    // The order differs from ExposureGetRange: here the camera's range comes first, so a failure
    // leaves caps as it was.
    EXPECT_EQ(ExposureRelativeGetRange(nullptr, {nullptr, nullptr, nullptr, nullptr, &caps}),
              E_UNEXPECTED);
    EXPECT_EQ(caps, 0) << "nothing written before the range is had";
}

}  // namespace
}  // namespace vandrel::dshow
