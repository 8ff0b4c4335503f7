// The bit-depth and pixel-format panels' rules and the colour panels' slider
// table: labels, the radio a format checks, the list's entries and the
// deepest flagged raw format.
#include <gtest/gtest.h>

#include "twain/panels/colour_panel_rules.h"
#include "twain/panels/format_panel_rules.h"

namespace vandrel::twain {
namespace {

constexpr uint64_t Bit(unsigned n) {
    // The constant must be 64 bits wide, as the tests use flags up to bit 55.
    return 1ull << n;
}

const Translate kEnglish = [](const wchar_t* text) { return std::wstring(text); };
// Translates the number pattern and the word "Packed" separately, which shows that a label is put
// together from translated parts and not looked up whole.
const Translate kGerman = [](const wchar_t* text) {
    const std::wstring english = text;
    if (english == L"%u Bits") return std::wstring(L"%u Bit");
    if (english == L"Packed") return std::wstring(L"Gepackt");
    return english;
};

// The depth must exceed 8, so 8 itself is inactive. The last two arguments must match, and a false
// first argument switches the panel off whatever the rest.
TEST(FormatPanelRules, ActiveOnlyDeeperThanEightBitsAndOfItsKind) {
    EXPECT_TRUE(FormatPanelActive(true, 12, 2, 2));
    EXPECT_FALSE(FormatPanelActive(true, 8, 2, 2));
    EXPECT_FALSE(FormatPanelActive(true, 12, 3, 2));
    EXPECT_FALSE(FormatPanelActive(false, 12, 2, 2));
}

// The label names the deepest flagged format: with bits 12 and 15 set it is 16 bits, not 10.
// `second` selects which panel's flags count. If none is flagged, the last argument supplies the
// depth, so flags of 0 give "12 Bits".
TEST(FormatPanelRules, DeepRadioLabels) {
    struct Case {
        uint64_t flags;
        bool second;
        const wchar_t* label;
    };
    const Case cases[] = {
        {Bit(53), false, L"12 Bits(Packed)"},
        {Bit(12) | Bit(15), false, L"16 Bits"} /* the deepest, not the first */,
        {Bit(12), false, L"10 Bits"},
        {Bit(55), false, L"11 Bits"},
        {Bit(14) | Bit(13), false, L"14 Bits"},
        {Bit(33), true, L"12 Bits"},
        {Bit(33), false, L"12 Bits"} /* none flagged for the panel: the camera's 12 */,
        {0, false, L"12 Bits"},
    };
    for (const Case& c : cases) EXPECT_EQ(DeepRadioLabel(kEnglish, c.flags, c.second, 12), c.label);
    EXPECT_EQ(DeepRadioLabel(kGerman, Bit(53), false, 12), L"12 Bit(Gepackt)");
}

// A code maps to one of three radios: 0 to the 8-bit one, 14 and 18 to HDR, and 4 and 12 to the
// deep one. An unknown code such as 99 gets the name RAW8.
TEST(FormatPanelRules, HdrLabelAndTheRadioOfACode) {
    EXPECT_EQ(HdrRadioLabel(kEnglish, 17), L"16 Bits (HDR12HL)");
    EXPECT_EQ(HdrRadioLabel(kEnglish, 0), L"16 Bits (RAW8)");
    EXPECT_EQ(Format3RadioOf(0), kRadioEightBits);
    EXPECT_EQ(Format3RadioOf(12), kRadioDeep) << "RAW12PACK is neither 8-bit nor HDR";
    EXPECT_EQ(Format3RadioOf(4), kRadioDeep);
    EXPECT_EQ(Format3RadioOf(14), kRadioHdr);
    EXPECT_EQ(Format3RadioOf(18), kRadioHdr);
    EXPECT_STREQ(PixelFormatName(18), "HDR14HL");
    EXPECT_STREQ(PixelFormatName(99), "RAW8");
}

// The six flags give the first six entries, in the list's own order and not by bit number. The
// device's formats 14, 17 and 2 follow in the order given. Nothing is merged, so code 2 appears
// twice, as "12 Bits" and as "RAW12".
TEST(FormatPanelRules, TheListFromTheFlagsThenTheDevicesFormats) {
    const uint64_t flags = Bit(31) | Bit(53) | Bit(13) | Bit(15) | Bit(30) | Bit(27);
    const std::vector<FormatEntry> entries = FormatListEntries(kEnglish, flags, {14, 17, 2});
    const std::vector<std::pair<std::wstring, int32_t>> expected{
        {L"8 Bits", 0}, {L"12 Bits", 2}, {L"12 Bits (Packed)", 12}, {L"16 Bits", 4},
        {L"RGB888", 8}, {L"YUV411", 5},  {L"18 Bits (HDR8HL)", 14}, {L"16 Bits (HDR12HL)", 17},
        {L"RAW12", 2},
    };
    // Must stop the test on a mismatch, because the loop indexes both vectors by the expected
    // size.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].label, expected[i].first) << i;
        EXPECT_EQ(entries[i].code, expected[i].second) << i;
    }
    EXPECT_TRUE(FormatListEntries(kEnglish, 0, {}).empty());
}

// Gamma is kept in hundredths and shown with two decimals, so 20 reads 0.20, while hue is shown as
// the plain number. Brightness needs a colour camera and contrast does not.
TEST(ColourPanelRules, SlidersLabelsAndDefaults) {
    EXPECT_EQ(ColourLabel(ColourSetting::kGamma, 100), L"1.00");
    EXPECT_EQ(ColourLabel(ColourSetting::kGamma, 20), L"0.20");
    EXPECT_EQ(ColourLabel(ColourSetting::kHue, -180), L"-180");
    EXPECT_EQ(ColourSlider(ColourSetting::kSaturation).byDefault, 128);
    EXPECT_EQ(ColourSlider(ColourSetting::kGamma).byDefault, 100);
    EXPECT_EQ(ColourSlider(ColourSetting::kContrast).min, -150);
    EXPECT_TRUE(NeedsColour(ColourSetting::kBrightness));
    EXPECT_FALSE(NeedsColour(ColourSetting::kContrast));
    EXPECT_EQ(kTemperatureSlider.byDefault, 6503);
    EXPECT_EQ(kTintSlider.byDefault, 1000);
    for (const SliderRow& gain : kGainSliders) EXPECT_EQ(gain.byDefault, 0);
}

}  // namespace
}  // namespace vandrel::twain
