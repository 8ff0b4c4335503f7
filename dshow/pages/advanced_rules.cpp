/*
 * Translates between the advanced page's controls and the camera's option values. The model flags
 * select a CgForm, and one table row per form supplies the captions and the values the radios
 * write; reading, clicking and enabling all go through that table. Defect correction and
 * sharpening each pack several settings into one word, so a slider move reads the word, replaces
 * its own part and writes the whole word back.
 */
#include "dshow/pages/advanced_rules.h"

#include <cwchar>

#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

constexpr uint64_t kFlagCg = 1ULL << 26;
constexpr uint64_t kFlagCgHdr = 1ULL << 35;
constexpr uint64_t kFlagCgThreeLevels = 1ULL << 56;
constexpr int32_t kFirstHdrFormat = VANDRELCAM_PIXELFORMAT_HDR8HL;
constexpr int32_t kLastHdrFormat = VANDRELCAM_PIXELFORMAT_HDR14HL;
constexpr int32_t kNoValue = -1;

// The values the radios write, by form; kNoValue for none.
struct FormRow {
    CgForm form;
    std::array<int32_t, kCgRadios> values;
    std::array<const wchar_t*, kCgRadios> captions;
};

// CgRadio order, left to right. The row for kNone must stay first, since RowOf falls back to it.
// Values differ by form: LCG is 0 in all three forms that have values, but HDR and MCG both use 2.
constexpr FormRow kForms[] = {
    {CgForm::kNone, {kNoValue, kNoValue, kNoValue}, {L"HCG", L"LCG", L"HDR"}},
    {CgForm::kHighMidLow, {1, 2, 0}, {L"HCG", L"MCG", L"LCG"}},
    {CgForm::kHighLowHdr, {1, 0, 2}, {L"HCG", L"LCG", L"HDR"}},
    {CgForm::kHighLow, {1, 0, kNoValue}, {L"HCG", L"LCG", L"HDR"}},
};

const FormRow& RowOf(CgForm form) {
    for (const FormRow& row : kForms)
        if (row.form == form) return row;
    return kForms[0];
}

std::wstring Formatted(const wchar_t* format, double value) {
    wchar_t text[32];
    std::swprintf(text, 32, format, value);
    return text;
}

int32_t ReadDefectWord(ICam& camera) {
    // Preset to the disabled word, which is what callers get when the camera writes nothing.
    int32_t word = kDefectDisabled;
    camera.get_Option(VANDRELCAM_OPTION_DYNAMIC_DEFECT, &word);
    return word;
}

}  // namespace

// Without bit 26 the other two bits are ignored. Bit 56 is tested before bit 35, so a model with
// both gets the three levels and no HDR radio.
CgForm CgFormOf(uint64_t flags) {
    if (!(flags & kFlagCg)) return CgForm::kNone;
    if (flags & kFlagCgThreeLevels) return CgForm::kHighMidLow;
    if (flags & kFlagCgHdr) return CgForm::kHighLowHdr;
    return CgForm::kHighLow;
}

std::array<const wchar_t*, kCgRadios> CgCaptions(CgForm form) {
    return RowOf(form).captions;
}

std::optional<int32_t> CgValueOf(CgForm form, int radio) {
    if (radio < 0 || radio >= kCgRadios) return std::nullopt;
    const int32_t value = RowOf(form).values[size_t(radio)];
    if (value == kNoValue) return std::nullopt;
    return value;
}

// In kHighMidLow the value 2 gives radio 1; in kHighLow no radio has it, so the result is empty. A
// camera value of -1 matches nothing either, because CgValueOf never returns kNoValue.
std::optional<int> CgRadioOf(CgForm form, int32_t value) {
    for (int radio = 0; radio < kCgRadios; ++radio)
        if (CgValueOf(form, radio) == value) return radio;
    return std::nullopt;
}

bool CgGreysForHdr(CgForm form) {
    return form == CgForm::kHighMidLow || form == CgForm::kHighLow;
}

std::array<bool, kCgRadios> CgRadiosEnabled(CgForm form, int32_t pixelFormat) {
    std::array<bool, kCgRadios> enabled{};
    // Both ends of the format range count as HDR.
    const bool hdr = pixelFormat >= kFirstHdrFormat && pixelFormat <= kLastHdrFormat;
    for (int radio = 0; radio < kCgRadios; ++radio)
        enabled[size_t(radio)] =
            CgValueOf(form, radio).has_value() && !(CgGreysForHdr(form) && hdr);
    return enabled;
}

std::wstring ThresholdLabel(int threshold) {
    // A threshold of 13 reads "1.3".
    return Formatted(L"%.1f", threshold * 0.1);
}

std::wstring ValueLabel(int value) {
    return Formatted(L"%.2f", value * 0.01);
}

int32_t MoveDefectThreshold(ICam& camera, int threshold) {
    // With the word 0xD0064 (T 13, Z 100), moving T to 20 writes 0x140064, and Z stays 100.
    const int32_t word = DefectWord(threshold, DefectValue(ReadDefectWord(camera)));
    camera.put_Option(VANDRELCAM_OPTION_DYNAMIC_DEFECT, word);
    return word;
}

int32_t MoveDefectValue(ICam& camera, int value) {
    const int32_t word = DefectWord(DefectThreshold(ReadDefectWord(camera)), value);
    camera.put_Option(VANDRELCAM_OPTION_DYNAMIC_DEFECT, word);
    return word;
}

void MoveSharpness(ICam& camera, int strength) {
    int32_t word = 0;
    camera.get_Option(VANDRELCAM_OPTION_SHARPENING, &word);
    // Masking as unsigned keeps the upper half intact even when the word is negative. For example,
    // 0x20064 with strength 200 becomes 0x200C8.
    const int32_t kept = static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFFF0000u);
    camera.put_Option(VANDRELCAM_OPTION_SHARPENING, kept | (strength & 0xFFFF));
}

CgView ReadCg(ICam& camera, CgForm form) {
    CgView view;
    if (form != CgForm::kNone) {
        int32_t value = 0;
        camera.get_Option(VANDRELCAM_OPTION_CG, &value);
        view.checked = CgRadioOf(form, value);
    }
    // No value here means the form does not depend on the pixel format, so the 0 passed instead
    // has no effect on the result.
    view.enabled = ReadCgEnabling(camera, form).value_or(CgRadiosEnabled(form, 0));
    return view;
}

std::optional<std::array<bool, kCgRadios>> ReadCgEnabling(ICam& camera, CgForm form) {
    // Forms that do not grey return before the camera is asked for its format.
    if (!CgGreysForHdr(form)) return std::nullopt;
    int32_t format = 0;
    camera.get_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, &format);
    return CgRadiosEnabled(form, format);
}

void ClickCg(ICam& camera, CgForm form, int radio) {
    // The third radio of kHighLow, and all radios of kNone, have no value, so a click on them
    // leaves the camera alone.
    if (const std::optional<int32_t> value = CgValueOf(form, radio))
        camera.put_Option(VANDRELCAM_OPTION_CG, *value);
}

}  // namespace vandrel::pages
