// The advanced page's rules: the conversion-gain forms by model flags, the
// greying under HDR pixel formats, the defect word and the sharpening
// strength.
#include "dshow/pages/advanced_rules.h"

#include <gtest/gtest.h>

#include "pages/preset_cooling_camera.h"
#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

using dshow::test::PresetCoolingCamera;

// The model flags that select the form. The first is required: the other two without it give
// kNone. With it, kCgThree is decided before kCgHdr, so a model with all three gets the high, mid
// and low radios.
constexpr uint64_t kCg = 1ULL << 26, kCgHdr = 1ULL << 35, kCgThree = 1ULL << 56;
using Values = std::array<std::optional<int32_t>, kCgRadios>;
using Enabled = std::array<bool, kCgRadios>;

// One model and what its three radios must show. values[i] is the camera value behind radio i, and
// an empty one means that the form has no such radio.
struct FormCase {
    uint64_t flags;
    CgForm form;
    Values values;
    std::wstring secondCaption, thirdCaption;
    Enabled underHdr;
};

// The same camera value sits on different radios: 2 is the second radio of kHighMidLow but the
// third of kHighLowHdr. Value and radio can therefore be converted only together with the form,
// and the loop checks both directions.
TEST(ConversionGain, FormsByModelFlags) {
    const FormCase cases[] = {
        {kCgHdr | kCgThree, CgForm::kNone, {}, L"LCG", L"HDR", {false, false, false}},
        {kCg | kCgThree | kCgHdr,
         CgForm::kHighMidLow,
         {1, 2, 0},
         L"MCG",
         L"LCG",
         {false, false, false}},
        {kCg | kCgHdr, CgForm::kHighLowHdr, {1, 0, 2}, L"LCG", L"HDR", {true, true, true}},
        {kCg, CgForm::kHighLow, {1, 0, std::nullopt}, L"LCG", L"HDR", {false, false, false}},
    };
    for (const FormCase& c : cases) {
        const CgForm form = CgFormOf(c.flags);
        EXPECT_EQ(form, c.form) << c.flags;
        for (int radio = 0; radio < kCgRadios; ++radio) {
            EXPECT_EQ(CgValueOf(form, radio), c.values[size_t(radio)]) << radio;
            // The way back is checked only for radios that have a value, since the others have
            // nothing to convert.
            if (c.values[size_t(radio)]) {
                EXPECT_EQ(CgRadioOf(form, *c.values[size_t(radio)]), radio);
            }
        }
        EXPECT_EQ(CgCaptions(form)[1], c.secondCaption);
        EXPECT_EQ(CgCaptions(form)[2], c.thirdCaption);
        EXPECT_EQ(CgRadiosEnabled(form, VANDRELCAM_PIXELFORMAT_HDR12HL), c.underHdr);
    }
}

// The greying range includes both ends, so 13 and 19 are tested as the nearest formats outside it.
// The third radio of kHighLow is disabled under every format here, because that form gives it no
// value.
TEST(ConversionGain, HdrFormatsGreyTheRadiosOnlyFrom14To18) {
    const Enabled highLow = {true, true, false};
    const Enabled grey = {false, false, false};
    EXPECT_EQ(CgRadiosEnabled(CgForm::kHighLow, 13), highLow);
    EXPECT_EQ(CgRadiosEnabled(CgForm::kHighLow, 14), grey);
    EXPECT_EQ(CgRadiosEnabled(CgForm::kHighLow, 18), grey);
    EXPECT_EQ(CgRadiosEnabled(CgForm::kHighLow, 19), highLow);
    EXPECT_EQ(CgRadiosEnabled(CgForm::kHighMidLow, 0), (Enabled{true, true, true}));
}

// Value 2 checks radio 1 in this form. ReadCgEnabling returns an empty result for kHighLowHdr,
// which is different from three disabled radios: that form's radios stay enabled under HDR formats
// too.
TEST(ConversionGain, ReadAndClickOnTheCamera) {
    PresetCoolingCamera camera;
    camera.options[VANDRELCAM_OPTION_CG] = 2;
    camera.options[VANDRELCAM_OPTION_PIXEL_FORMAT] = VANDRELCAM_PIXELFORMAT_HDR8HL;
    const CgView view = ReadCg(camera, CgForm::kHighMidLow);
    EXPECT_EQ(view.checked, 1);
    EXPECT_EQ(view.enabled, (Enabled{false, false, false}));
    camera.options[VANDRELCAM_OPTION_PIXEL_FORMAT] = 0;  // "8 Bits" again
    EXPECT_EQ(ReadCgEnabling(camera, CgForm::kHighMidLow), (Enabled{true, true, true}));
    EXPECT_FALSE(ReadCgEnabling(camera, CgForm::kHighLowHdr));

    // The third radio writes 2 in this form and 0 in kHighMidLow. The two clicks between them have
    // no value to write, so exactly two writes are recorded.
    ClickCg(camera, CgForm::kHighLowHdr, kCgThird);
    ClickCg(camera, CgForm::kHighLow, kCgThird);  // writes nothing
    ClickCg(camera, CgForm::kNone, kCgFirst);     // writes nothing
    ClickCg(camera, CgForm::kHighMidLow, kCgThird);
    using Write = std::pair<uint32_t, int32_t>;
    EXPECT_EQ(camera.optionWrites,
              (std::vector<Write>{{VANDRELCAM_OPTION_CG, 2}, {VANDRELCAM_OPTION_CG, 0}}));
}

// The word holds the threshold in its upper 16 bits and the value in its lower 16. Each move reads
// the camera's current word, replaces one half and writes it back: 25 is 0x19 and 40 is 0x28,
// giving 0x190028. The labels show tenths for the threshold and hundredths for the value.
TEST(DefectCorrection, TheSlidersReplaceOnlyTheirHalf) {
    PresetCoolingCamera camera;
    camera.options[VANDRELCAM_OPTION_DYNAMIC_DEFECT] = DefectWord(13, 77);
    EXPECT_EQ(MoveDefectThreshold(camera, 25), DefectWord(25, 77));
    EXPECT_EQ(ThresholdLabel(25), L"2.5");
    EXPECT_EQ(MoveDefectValue(camera, 40), DefectWord(25, 40));
    EXPECT_EQ(ValueLabel(40), L"0.40");
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_DYNAMIC_DEFECT], 0x190028);
}

// Both constants are complete words, so disabling also sets the threshold to 10, shown as 1.0,
// with value 0.
TEST(DefectCorrection, DisableAndDefaultsAreThresholdAndValuePairs) {
    EXPECT_EQ(DefectThreshold(kDefectDisabled), 10);
    EXPECT_EQ(DefectValue(kDefectDisabled), 0);
    EXPECT_EQ(DefectThreshold(kDefectDefaults), 13);
    EXPECT_EQ(DefectValue(kDefectDefaults), 100);
    EXPECT_EQ(ThresholdLabel(10), L"1.0");
    EXPECT_EQ(ValueLabel(100), L"1.00");
    // An unreadable word counts as disabled: T stays 10 under a new Z.
    PresetCoolingCamera camera;
    EXPECT_EQ(MoveDefectValue(camera, 5), DefectWord(10, 5));
}

// The strength is the lower 16 bits: 0x64 is 100 and 321 is 0x141. The new strength does not fit
// in one byte, so the case also shows that it stays clear of the two upper bytes.
TEST(Sharpening, TheSliderKeepsRadiusAndThreshold) {
    PresetCoolingCamera camera;
    camera.options[VANDRELCAM_OPTION_SHARPENING] = 0x0203'0064;
    MoveSharpness(camera, 321);
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_SHARPENING], 0x0203'0141);
    EXPECT_EQ(SharpeningStrength(camera.options[VANDRELCAM_OPTION_SHARPENING]), 321);
}

}  // namespace
}  // namespace vandrel::pages
