// The miscellaneous pages: the variants, the deepest raw format and its
// captions, refreshing every group, and which writes and notices follow a
// click.
#include <gtest/gtest.h>

#include "dshow/pages/misc_formats.h"
#include "dshow/pages/misc_page_rules.h"
#include "fake_page_view.h"
#include "page_camera.h"

namespace vandrel::pages::test {
namespace {

using namespace misc_ids;
using Calls = std::vector<std::string>;
using Notices = std::vector<PageNotice>;

// The one must be 64 bits wide before shifting, since bits such as 53 lie beyond an int. n has to
// be within 0..63.
constexpr uint64_t Bit(int n) {
    return uint64_t{1} << n;
}

// One page with its own camera and view. rules is declared last because members are built in
// declaration order and its constructor is given the other two.
struct MiscPage {
    // The variant pointer is dereferenced unchecked, so dialog must be an id MiscVariantOf knows;
    // 124, for example, gives null.
    MiscPage(int dialog, MiscCameraFacts facts)
        : rules(camera, view, *MiscVariantOf(dialog), facts) {}
    PageCamera camera;
    FakePageView view;
    MiscPageRules rules;
};

TEST(MiscFormats, DeepestRawFormatFirstMatchWins) {
    // The deepest format wins, so bits 15 and 13 together give 16 bits. Bit 33 counts only for the
    // caption: alone it gives none for writing but 12 bits for the caption, where it also goes
    // ahead of the packed format of bit 53.
    const struct {
        uint64_t flags;
        bool forCaption;
        int32_t code;  // -1: none
        unsigned bits;
        bool packed;
    } cases[] = {
        {Bit(15) | Bit(13), false, VANDRELCAM_PIXELFORMAT_RAW16, 16, false},
        {Bit(14) | Bit(12), false, VANDRELCAM_PIXELFORMAT_RAW14, 14, false},
        {Bit(53) | Bit(55), false, VANDRELCAM_PIXELFORMAT_RAW12PACK, 12, true},
        {Bit(55) | Bit(12), false, VANDRELCAM_PIXELFORMAT_RAW11, 11, false},
        {Bit(12), false, VANDRELCAM_PIXELFORMAT_RAW10, 10, false},
        {Bit(33), false, -1, 0, false},
        {Bit(33), true, VANDRELCAM_PIXELFORMAT_RAW12, 12, false},
        {Bit(33) | Bit(53), true, VANDRELCAM_PIXELFORMAT_RAW12, 12, false},
        {Bit(31), true, -1, 0, false},
    };
    for (const auto& c : cases) {
        const auto deep = DeepestRawFormat(c.flags, c.forCaption);
        // Has to be an assertion that ends the test, because the checks below dereference deep
        // whenever it holds a value.
        ASSERT_EQ(deep.has_value(), c.code >= 0) << std::hex << c.flags;
        if (!deep) continue;
        EXPECT_EQ(deep->code, c.code) << std::hex << c.flags;
        EXPECT_EQ(deep->bits, c.bits) << std::hex << c.flags;
        EXPECT_EQ(deep->packed, c.packed) << std::hex << c.flags;
    }
}

TEST(MiscFormats, BitsPerFormatAndCaptions) {
    // Indexed by pixel format code, 0 to 18: code 14 has 18 bits and code 17 has 16, the depths
    // the HDR captions below show.
    const unsigned bits[] = {8,  10, 12, 14, 16, 12, 16, 24, 24, 8,
                             12, 12, 12, 11, 18, 16, 16, 16, 16};
    for (int code = 0; code < 19; ++code) EXPECT_EQ(FormatBits(code), bits[code]) << code;
    // Codes just outside the table on either side give 0 instead of reading past its ends.
    EXPECT_EQ(FormatBits(19), 0u);
    EXPECT_EQ(FormatBits(-1), 0u);

    FakePageView view;
    EXPECT_EQ(DeepCaption(view, Bit(15) | Bit(13)), L"16 Bits");
    EXPECT_EQ(DeepCaption(view, Bit(53)), L"12 Bits (Packed)");
    EXPECT_EQ(DeepCaption(view, Bit(31)), std::nullopt);
    EXPECT_EQ(HdrCaption(view, 17), L"16 Bits (HDR12HL)");
    EXPECT_EQ(HdrCaption(view, 14), L"18 Bits (HDR8HL)");
    // The number's pattern is itself a translated text, so a translation has to keep the %u or the
    // depth would vanish from the caption.
    view.translations = {{L"%u Bits", L"%u bits"}, {L"Packed", L"gepackt"}};
    EXPECT_EQ(DeepCaption(view, Bit(53)), L"12 bits (gepackt)");
}

TEST(MiscPage, TheNineVariantsAndTheirGroups) {
    // The nine dialogs are three layouts, each with the three depth groups. In these rows a dialog
    // has either contrast and gamma or tone mapping, and sampling occurs only together with the
    // colour or gray choice.
    const struct {
        int dialog;
        bool chrome, sampling, contrastGamma, toneMapping;
        DepthGroup depth;
    } cases[] = {
        {1086, false, false, true, false, DepthGroup::kNone},
        {1097, false, false, true, false, DepthGroup::kBitDepth},
        {1093, false, false, true, false, DepthGroup::kPixelFormat},
        {1090, true, false, false, true, DepthGroup::kNone},
        {1099, true, false, false, true, DepthGroup::kBitDepth},
        {1098, true, false, false, true, DepthGroup::kPixelFormat},
        {126, true, true, false, true, DepthGroup::kNone},
        {1101, true, true, false, true, DepthGroup::kBitDepth},
        {1084, true, true, false, true, DepthGroup::kPixelFormat},
    };
    for (const auto& c : cases) {
        const MiscVariant* variant = MiscVariantOf(c.dialog);
        // Stops the test on an unknown dialog, as the lines below dereference the pointer.
        ASSERT_NE(variant, nullptr) << c.dialog;
        EXPECT_EQ(variant->hasChrome, c.chrome) << c.dialog;
        EXPECT_EQ(variant->hasSampling, c.sampling) << c.dialog;
        EXPECT_EQ(variant->hasContrastGamma, c.contrastGamma) << c.dialog;
        EXPECT_EQ(variant->hasToneMapping, c.toneMapping) << c.dialog;
        EXPECT_EQ(variant->depth, c.depth) << c.dialog;
    }
    EXPECT_EQ(MiscVariantOf(124), nullptr);
}

TEST(MiscPage, SetUpCaptionsHidesAndShowsTheCamera) {
    // The facts are the depth kind, the raw format flags and the HDR format code. Here the
    // camera's current format, 17, equals that code, so the HDR button must be the checked one.
    MiscPage page(1084, {3, Bit(15) | Bit(13), 17});
    page.camera.values = {{"hz", 0}, {"chrome", 1}, {"hflip", 1}, {"vflip", 0}, {"mode", 1}};
    page.camera.options = {{VANDRELCAM_OPTION_CURVE, 1}, {VANDRELCAM_OPTION_PIXEL_FORMAT, 17}};
    page.rules.SetUp();
    EXPECT_EQ(page.view.texts[kEightBits], L"8 Bits");
    EXPECT_EQ(page.view.texts[kDeep], L"16 Bits");
    EXPECT_EQ(page.view.texts[kHdr], L"16 Bits (HDR12HL)");
    EXPECT_EQ(page.view.hidden, std::set<int>{kLowNoise});  // no low-noise option
    // The whole map is compared, so a button that is off must be set to false explicitly, and a
    // button the page should not touch would show up as an extra entry.
    const std::map<int, bool> checked = {
        {kAc50, false},      {kAc60, true},         {kDc, false},        {kColour, false},
        {kGray, true},       {kVertical, false},    {kHorizontal, true}, {kBin, false},
        {kSkip, true},       {kLogarithmic, false}, {kPolynomial, true}, {kCurveOff, false},
        {kEightBits, false}, {kDeep, false},        {kHdr, true}};
    EXPECT_EQ(page.view.checked, checked);
    // This dialog has no contrast and gamma group, so no slider may get a range.
    EXPECT_TRUE(page.view.ranges.empty());
    EXPECT_TRUE(page.camera.calls.empty());
}

TEST(MiscPage, MonochromeSetUpHidesHighFullwellAndShowsContrastAndBitDepth) {
    // The last fact is 0, meaning no HDR format, so the HDR button gets no caption.
    MiscPage page(1097, {1, Bit(33), 0});
    // HasControl answers from this set, so the high-fullwell box has to be listed for the page to
    // find it.
    page.view.controls = {kHighFullwell};
    page.camera.values = {{"contrast", -30}, {"gamma", 90}, {"bitdepth", 1}};
    page.camera.options = {{VANDRELCAM_OPTION_LOW_NOISE, 1}, {VANDRELCAM_OPTION_HIGH_FULLWELL, 1}};
    page.rules.SetUp();
    EXPECT_EQ(page.view.hidden, std::set<int>{kHighFullwell});
    EXPECT_EQ(page.view.texts[kDeep], L"12 Bits");  // bit 33 counts as bit 13
    EXPECT_EQ(page.view.texts.count(kHdr), 0u);
    EXPECT_EQ(page.view.ranges[kContrast], std::make_pair(-150, 150));
    EXPECT_EQ(page.view.ranges[kGamma], std::make_pair(20, 180));
    EXPECT_EQ(page.view.texts[kContrastLabel], L"-30");
    // Gamma is held in hundredths, so 90 reads "0.90", while contrast is shown as a plain signed
    // number.
    EXPECT_EQ(page.view.texts[kGammaLabel], L"0.90");
    EXPECT_TRUE(page.view.checked[kDeep]);
    EXPECT_TRUE(page.view.checked[kLowNoise]);
    // Hiding the box does not stop the page from setting its check mark from the option.
    EXPECT_TRUE(page.view.checked[kHighFullwell]);
    EXPECT_EQ(page.view.checked.count(kGray), 0u);  // no mode group
}

TEST(MiscPage, DepthShowsTheCameraWhateverTheGetterAnswers) {
    // Format 0 checks "8 Bits", as does a failed read. The HDR button is not tied to the
    // configured code alone: with 14 configured, 18 selects it too, whereas 12 counts as deep
    // although the flags offer 16 bits.
    const struct {
        int kind;
        std::optional<int32_t> format;  // none: the read fails
        int chosen;
    } cases[] = {
        {2, 0, kEightBits}, {2, 4, kDeep}, {3, 12, kDeep},
        {3, 14, kHdr},      {2, 18, kHdr}, {2, std::nullopt, kEightBits},
    };
    for (const auto& c : cases) {
        MiscPage page(1098, {c.kind, Bit(15), 14});
        // Left out of options when the row has no format, which is what makes the read fail.
        if (c.format) page.camera.options[VANDRELCAM_OPTION_PIXEL_FORMAT] = *c.format;
        page.rules.Refresh();
        // Exactly one button may be checked. Indexing the map creates a false entry for an
        // untouched button, so this loop cannot tell unset from off.
        for (const int button : {kEightBits, kDeep, kHdr})
            EXPECT_EQ(page.view.checked[button], button == c.chosen) << c.kind << " " << button;
    }
    MiscPage noDepth(1090, {0, Bit(15), 0});
    noDepth.rules.Refresh();
    // Uses count because indexing would insert the entry; without a depth group the button must
    // never have been set at all.
    EXPECT_EQ(noDepth.view.checked.count(kEightBits), 0u);
}

TEST(MiscPage, ClicksWriteAndTellTheOtherPages) {
    // Choice buttons write a fixed value and ignore the box state, while the flip and low-noise
    // boxes write the state itself, 1 or 0. A control whose group the dialog lacks writes nothing
    // and sends nothing. Low noise sends its notice only when bit 38 is set, and the HDR button
    // writes the code from the facts, such as 16.
    const struct {
        int dialog;
        MiscCameraFacts facts;
        int control;
        bool checked;  // the box's state after the click
        Calls calls;
        Notices notices;
    } cases[] = {
        {126, {}, kAc50, false, {"put_HZ 1"}, {PageNotice::kExpoTimeChanged}},
        {126, {}, kAc60, false, {"put_HZ 0"}, {PageNotice::kExpoTimeChanged}},
        {126, {}, kDc, false, {"put_HZ 2"}, {PageNotice::kExpoTimeChanged}},
        {126, {}, kHorizontal, true, {"put_HFlip 1"}, {}},
        {1086, {}, kVertical, false, {"put_VFlip 0"}, {}},
        {126, {}, kGray, false, {"put_Chrome 1"}, {}},
        {126, {}, kColour, false, {"put_Chrome 0"}, {}},
        {1086, {}, kGray, false, {}, {}},  // no mode group
        {126, {}, kSkip, false, {"put_Mode 1"}, {PageNotice::kSamplingChanged}},
        {126, {}, kBin, false, {"put_Mode 0"}, {PageNotice::kSamplingChanged}},
        {1090, {}, kSkip, false, {}, {}},  // no sampling group
        {1090, {}, kLogarithmic, false, {"put_Option 10 2"}, {}},
        {1090, {}, kPolynomial, false, {"put_Option 10 1"}, {}},
        {1090, {}, kCurveOff, false, {"put_Option 10 0"}, {}},
        {1086, {}, kCurveOff, false, {}, {}},  // no tone mapping
        {1086, {}, kContrastGammaDefaults, false, {"put_Contrast 0", "put_Gamma 100"}, {}},
        {1090, {}, kContrastGammaDefaults, false, {}, {}},
        // "8 Bits" goes through the pixel-format option on every kind
        {1099, {1, Bit(33)}, kEightBits, false, {"put_Option 26 0"}, {PageNotice::kFormatChanged}},
        {1099, {1, Bit(33)}, kDeep, false, {"put_BitDepth 1"}, {PageNotice::kFormatChanged}},
        {1098,
         {2, Bit(15) | Bit(13)},
         kDeep,
         false,
         {"put_Option 26 4"},
         {PageNotice::kFormatChanged}},
        // no deep raw format: nothing written, the notice all the same
        {1098, {3, Bit(31)}, kDeep, false, {}, {PageNotice::kFormatChanged}},
        {1098, {3, Bit(15), 16}, kHdr, false, {"put_Option 26 16"}, {PageNotice::kFormatChanged}},
        {1099, {1, Bit(33)}, kHdr, false, {}, {}},
        {1090, {0, Bit(15)}, kDeep, false, {}, {}},
        {1090, {0, 0}, kLowNoise, true, {"put_Option 56 1"}, {}},
        {1090, {0, Bit(38)}, kLowNoise, false, {"put_Option 56 0"}, {PageNotice::kLowNoiseChanged}},
    };
    for (const auto& c : cases) {
        MiscPage page(c.dialog, c.facts);
        // The box must hold its new state before the command runs, since OnCommand reads it from
        // the view.
        page.view.SetChecked(c.control, c.checked);
        page.rules.OnCommand(c.control);
        // Both lists are compared in order, so the defaults button must write contrast before
        // gamma.
        EXPECT_EQ(page.camera.calls, c.calls) << c.dialog << " " << c.control;
        EXPECT_EQ(page.view.notices, c.notices) << c.dialog << " " << c.control;
    }
}

TEST(MiscPage, ContrastAndGammaSlidersOnlyWhereTheGroupIs) {
    MiscPage mono(1093, {});
    // Dialog 1093 has the contrast and gamma group, so each move is written at once and its label
    // updated, with 60 shown as 0.60.
    mono.rules.OnSlider(kContrast, 40);
    mono.rules.OnSlider(kGamma, 60);
    EXPECT_EQ(mono.camera.calls, (Calls{"put_Contrast 40", "put_Gamma 60"}));
    EXPECT_EQ(mono.view.texts[kContrastLabel], L"40");
    EXPECT_EQ(mono.view.texts[kGammaLabel], L"0.60");
    MiscPage colour(126, {});
    // Dialog 126 lacks the group, so the same slider id has to be ignored and must not reach the
    // camera.
    colour.rules.OnSlider(kContrast, 40);
    EXPECT_TRUE(colour.camera.calls.empty());
}

}  // namespace
}  // namespace vandrel::pages::test
