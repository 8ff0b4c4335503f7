// Colour settings through the C interface: ranges of hue, saturation,
// brightness, contrast and gamma, the monochrome model's refusals, the two
// white-balance modes with their keys, the black-balance bound, the
// monochrome view with its callback and the colour matrix.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include "api/loaded_library.h"
#include "api/settings_ops/settings_ops_fixture.h"
#include "settings/settings_keys.h"

namespace vandrel::test {
namespace {

using ColourOps = SettingsOpsTest;

using IntPut = HRESULT (*)(HVandrelcam, int);
using IntGet = HRESULT (*)(HVandrelcam, int*);

// One put and the get that belongs to it. The function pointers let a single loop check five
// settings that share the same signature.
struct ValueCase {
    const char* name;
    IntPut put;
    IntGet get;
    int value;
    HRESULT result;
};

TEST_F(ColourOps, ValuesOutsideTheirRangesAreRefusedAndTheOthersRead) {
    Open();
    // The rows sit on the edges of each range, for example hue 180 accepted and 181 refused. They
    // run on one camera, so an accepted value is the starting point of the next row for that
    // setting.
    const ValueCase cases[] = {
        {"hue 181", Vandrelcam_put_Hue, Vandrelcam_get_Hue, 181, E_INVALIDARG},
        {"hue -181", Vandrelcam_put_Hue, Vandrelcam_get_Hue, -181, E_INVALIDARG},
        {"hue -180", Vandrelcam_put_Hue, Vandrelcam_get_Hue, -180, S_OK},
        {"hue 180", Vandrelcam_put_Hue, Vandrelcam_get_Hue, 180, S_OK},
        {"saturation -1", Vandrelcam_put_Saturation, Vandrelcam_get_Saturation, -1, E_INVALIDARG},
        {"saturation 256", Vandrelcam_put_Saturation, Vandrelcam_get_Saturation, 256, E_INVALIDARG},
        {"saturation 255", Vandrelcam_put_Saturation, Vandrelcam_get_Saturation, 255, S_OK},
        {"brightness 129", Vandrelcam_put_Brightness, Vandrelcam_get_Brightness, 129, E_INVALIDARG},
        {"brightness -128", Vandrelcam_put_Brightness, Vandrelcam_get_Brightness, -128, S_OK},
        {"contrast 151", Vandrelcam_put_Contrast, Vandrelcam_get_Contrast, 151, E_INVALIDARG},
        {"contrast -150", Vandrelcam_put_Contrast, Vandrelcam_get_Contrast, -150, S_OK},
        {"gamma 19", Vandrelcam_put_Gamma, Vandrelcam_get_Gamma, 19, E_INVALIDARG},
        {"gamma 181", Vandrelcam_put_Gamma, Vandrelcam_get_Gamma, 181, E_INVALIDARG},
        {"gamma 20", Vandrelcam_put_Gamma, Vandrelcam_get_Gamma, 20, S_OK},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker lies outside all the ranges tested, so a get that returned S_OK without
        // writing would be noticed after an accepted put.
        int before = 12345;
        ASSERT_EQ(c.get(h, &before), S_OK);
        EXPECT_EQ(c.put(h, c.value), c.result);
        int after = 12345;
        ASSERT_EQ(c.get(h, &after), S_OK);
        // An accepted value must be read back, and a refused one must leave the old value: after
        // gamma 19 and 181 are refused, gamma still reads what it did before each put.
        EXPECT_EQ(after, c.result == S_OK ? c.value : before);
        EXPECT_EQ(c.get(h, nullptr), E_POINTER);
    }
}

TEST_F(ColourOps, EachOfTheTriplesMembersKeepsTheOthers) {
    Open();
    ASSERT_EQ(Vandrelcam_put_Hue(h, 30), S_OK);
    ASSERT_EQ(Vandrelcam_put_Saturation(h, 100), S_OK);
    ASSERT_EQ(Vandrelcam_put_Brightness(h, -20), S_OK);
    ASSERT_EQ(Vandrelcam_put_Contrast(h, 40), S_OK);
    ASSERT_EQ(Vandrelcam_put_Gamma(h, 150), S_OK);
    // All five are read only after all five were written, so a setter that reset its neighbours
    // would show. None of the values written is 0, hence a get that wrote nothing fails as well.
    int hue = 0, saturation = 0, brightness = 0, contrast = 0, gamma = 0;
    EXPECT_EQ(Vandrelcam_get_Hue(h, &hue), S_OK);
    EXPECT_EQ(Vandrelcam_get_Saturation(h, &saturation), S_OK);
    EXPECT_EQ(Vandrelcam_get_Brightness(h, &brightness), S_OK);
    EXPECT_EQ(Vandrelcam_get_Contrast(h, &contrast), S_OK);
    EXPECT_EQ(Vandrelcam_get_Gamma(h, &gamma), S_OK);
    EXPECT_EQ(hue, 30);
    EXPECT_EQ(saturation, 100);
    EXPECT_EQ(brightness, -20);
    EXPECT_EQ(contrast, 40);
    EXPECT_EQ(gamma, 150);
}

TEST_F(ColourOps, AMonochromeModelRefusesColourFirstAndReportsItsView) {
    Open({MF_MONO});
    // These arguments are well formed, so the E_NOTIMPL answers below can only come from the model
    // being monochrome.
    const unsigned short gains[3] = {256, 256, 256};
    const int wb[3] = {0, 0, 0};
    const OrvixcamRect rect{0, 0, 8, 8};
    EXPECT_EQ(Vandrelcam_put_Hue(h, 500), E_NOTIMPL) << "before the range";
    EXPECT_EQ(Vandrelcam_get_Hue(h, nullptr), E_NOTIMPL) << "before the pointer";
    EXPECT_EQ(Vandrelcam_put_Saturation(h, 10), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_Brightness(h, 10), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_TempTint(h, 6503, 1000), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_WhiteBalanceGain(h, wb), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_InitWBGain(h, gains), E_NOTIMPL);
    // On a colour model a null matrix is a valid request that brings back the model's own matrix;
    // here the model check refuses it first.
    EXPECT_EQ(Vandrelcam_put_ColorMatrix(h, nullptr), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_AWBAuxRect(h, &rect), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_Chrome(h, 0), E_NOTIMPL);
    int mono = 0;
    // The view is reported as 1 with S_FALSE, whereas a colour model switched to the monochrome
    // view reports 1 with S_OK. The status thus tells a fixed view from a chosen one.
    EXPECT_EQ(Vandrelcam_get_Chrome(h, &mono), S_FALSE);
    EXPECT_EQ(mono, 1);
    EXPECT_EQ(Vandrelcam_get_MonoMode(h), S_OK);
    // Tone is not colour.
    EXPECT_EQ(Vandrelcam_put_Contrast(h, 10), S_OK);
    // The three offsets of a monochrome camera are one.
    const unsigned short unequal[3] = {1, 2, 1}, equal[3] = {9, 9, 9};
    EXPECT_EQ(Vandrelcam_put_BlackBalance(h, unequal), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_BlackBalance(h, equal), S_OK);
}

TEST_F(ColourOps, TemperatureAndTintInTheirModeWithTheirKeys) {
    OpenWithStore();
    struct Case {
        int temperature, tint;
        HRESULT result;
    };
    // The first four rows step just outside each limit, the last two use the limits themselves:
    // 1000 to 25000 for the temperature, 100 to 2500 for the tint. The repeated 4000 and 1200 must
    // directly follow its first use, since S_FALSE means that nothing changed.
    const Case cases[] = {{999, 1000, E_INVALIDARG}, {25001, 1000, E_INVALIDARG},
                          {6503, 99, E_INVALIDARG},  {6503, 2501, E_INVALIDARG},
                          {4000, 1200, S_OK},        {4000, 1200, S_FALSE},
                          {25000, 2500, S_OK},       {1000, 100, S_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.temperature);
        EXPECT_EQ(Vandrelcam_put_TempTint(h, c.temperature, c.tint), c.result) << c.tint;
    }
    int temperature = 0, tint = 0;
    EXPECT_EQ(Vandrelcam_get_TempTint(h, &temperature, &tint), S_OK);
    EXPECT_EQ(temperature, 1000);
    EXPECT_EQ(tint, 100);
    // Either output may be left out, but not both, as then there would be nothing to report.
    EXPECT_EQ(Vandrelcam_get_TempTint(h, nullptr, &tint), S_OK);
    EXPECT_EQ(Vandrelcam_get_TempTint(h, nullptr, nullptr), E_POINTER);
    // The store holds the last accepted pair, so the settings are written under their keys at the
    // put and not only kept in the camera.
    EXPECT_EQ(Stored(keys::kWhiteBalanceTemp), 1000);
    EXPECT_EQ(Stored(keys::kWhiteBalanceTint), 100);
    int gains[3] = {};
    EXPECT_EQ(Vandrelcam_put_WhiteBalanceGain(h, gains), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_WhiteBalanceGain(h, gains), E_NOTIMPL);
}

TEST_F(ColourOps, RgbGainsAreClampedStoredAndReadBack) {
    // The parameter selects the gain mode, which swaps the roles of the previous test: temperature
    // and tint are now refused and the gains work.
    OpenWithStore({}, "wb=rgb");
    EXPECT_EQ(Vandrelcam_put_TempTint(h, 6503, 1000), E_NOTIMPL);
    int temperature = 0;
    EXPECT_EQ(Vandrelcam_get_TempTint(h, &temperature, nullptr), E_NOTIMPL);
    // One value above the limit, one inside and one below. Out-of-range gains are not refused but
    // clamped to -127 to 127, so 200 becomes 127 and -300 becomes -127, both in the store and on
    // reading back.
    const int in[3] = {200, 0, -300};
    ASSERT_EQ(Vandrelcam_put_WhiteBalanceGain(h, in), S_OK);
    EXPECT_EQ(Stored(keys::kWbGainR), 127);
    EXPECT_EQ(Stored(keys::kWbGainG), 0);
    EXPECT_EQ(Stored(keys::kWbGainB), -127);
    int out[3] = {};
    ASSERT_EQ(Vandrelcam_get_WhiteBalanceGain(h, out), S_OK);
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], -127);
    // The pipeline holds the gain shifted by 128: 127 becomes 255 and -127 becomes 1, so the
    // smallest live value is still above 0.
    EXPECT_EQ(Live().wbGain[0], 255);
    EXPECT_EQ(Live().wbGain[2], 1);
    EXPECT_EQ(Vandrelcam_put_WhiteBalanceGain(h, nullptr), E_POINTER);
    EXPECT_EQ(Vandrelcam_get_WhiteBalanceGain(h, nullptr), E_POINTER);
}

// An offset equal to 2^bits would clear every sample (and does not fit the
// byte path at all): the largest offset is the largest sample value.
TEST_F(ColourOps, BlackBalanceStopsAtTheLargestSampleValue) {
    Open();
    struct Case {
        unsigned short offsets[3];
        HRESULT result;
    };
    // With 8-bit samples the largest value is 2^8 - 1 = 255. The 256 is tried in the first and in
    // the last position, so a check of only one channel would be caught.
    const Case cases[] = {{{255, 255, 255}, S_OK},
                          {{256, 0, 0}, E_INVALIDARG},
                          {{0, 0, 256}, E_INVALIDARG},
                          {{10, 20, 30}, S_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsets[0] + c.offsets[2]);
        EXPECT_EQ(Vandrelcam_put_BlackBalance(h, c.offsets), c.result);
    }
    // The read returns the last accepted row; three different values show that the channels are
    // not mixed up.
    unsigned short offsets[3] = {};
    EXPECT_EQ(Vandrelcam_get_BlackBalance(h, offsets), S_OK);
    EXPECT_EQ(offsets[0], 10);
    EXPECT_EQ(offsets[1], 20);
    EXPECT_EQ(offsets[2], 30);
    EXPECT_EQ(Vandrelcam_put_BlackBalance(h, nullptr), E_POINTER);
}

// Counts both ways in which the change is announced. The two functions are static to fit the C
// callbacks and get this object back as context, so it must live until the stream has stopped.
struct ChromeEvents {
    std::atomic<int> chromeEvents{0};
    std::atomic<int> callbacks{0};
    static void Event(unsigned code, void* context) {
        if (code == VANDRELCAM_EVENT_CHROME) ++static_cast<ChromeEvents*>(context)->chromeEvents;
    }
    static void Chrome(void* context) { ++static_cast<ChromeEvents*>(context)->callbacks; }
};

TEST_F(ColourOps, TheMonochromeViewIsAnnouncedWithEventThreeAndTheCallback) {
    Open();
    ChromeEvents events;
    // A start in pull mode forgets the result callbacks: installed after it.
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &ChromeEvents::Event, &events), S_OK);
    ASSERT_EQ(Vandrelcam_put_ChromeCallback(h, &ChromeEvents::Chrome, &events), S_OK);
    ASSERT_EQ(Vandrelcam_put_Chrome(h, 1), S_OK);
    int mono = 0;
    EXPECT_EQ(Vandrelcam_get_Chrome(h, &mono), S_OK);
    EXPECT_EQ(mono, 1);
    // The wait watches the callback only. The event count is read straight afterwards, so the
    // event has to be counted by the time the callback has run.
    EXPECT_TRUE(WaitUntil([&] { return events.callbacks.load() == 1; }));
    EXPECT_EQ(events.chromeEvents.load(), 1);
    EXPECT_EQ(Vandrelcam_get_MonoMode(h), S_FALSE) << "a colour model";
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
}

TEST_F(ColourOps, ColourMatrixOfTheHostOrTheModelAndNoUnusableOne) {
    Open();
    // The values are sums of powers of two and therefore exact in binary, which is why the loop
    // below may compare them for equality. Each row adds up to 1, so grey stays grey.
    const double matrix[9] = {2, -0.5, -0.5, -0.25, 1.5, -0.25, 0, -1, 2};
    ASSERT_EQ(Vandrelcam_put_ColorMatrix(h, matrix), S_OK);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Pl().defaultColorMatrix[i], matrix[i]) << i;
    EXPECT_EQ(Live().MatrixActive, 1);
    // A matrix the pipeline cannot use leaves the one it has.
    double unusable[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A single NaN in an otherwise plain identity matrix must be enough for a refusal. The check
    // below looks at the same position, where the old 1.5 has to remain.
    unusable[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Vandrelcam_put_ColorMatrix(h, unusable), E_INVALIDARG);
    EXPECT_EQ(Pl().defaultColorMatrix[4], matrix[4]);
    // Null is a request, not an error: it replaces the host's matrix by the one in the model's
    // entry.
    ASSERT_EQ(Vandrelcam_put_ColorMatrix(h, nullptr), S_OK);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Pl().defaultColorMatrix[i], Pl().Entry().colorMatrix[i]);

    const unsigned short gains[3] = {300, 256, 200};
    ASSERT_EQ(Vandrelcam_put_InitWBGain(h, gains), S_OK);
    EXPECT_EQ(Pl().defaultWbGain[0], 300);
    EXPECT_EQ(Pl().defaultWbGain[2], 200);
    EXPECT_EQ(Vandrelcam_put_InitWBGain(h, nullptr), E_POINTER);
}

}  // namespace
}  // namespace vandrel::test
