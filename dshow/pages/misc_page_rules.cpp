/*
 * Drives a dialog of camera switches from a table row, which names the groups the dialog holds,
 * and from facts read beforehand from the camera. SetUp fixes ranges and captions and ends in
 * Refresh, which copies the camera's state into the controls. OnCommand and OnSlider go the other
 * way: they write to the camera and, for some changes, broadcast a notice to the other pages. The
 * object holds references to camera, view and variant, so all three have to outlive it.
 */
#include "dshow/pages/misc_page_rules.h"

#include <array>
#include <optional>

#include "dshow/pages/misc_formats.h"
#include "dshow/shared/pixel_formats.h"
#include "vandrelcam.h"

namespace vandrel::pages {

using namespace misc_ids;

namespace {

// The flags run in the order chrome, sampling, contrast and gamma, tone mapping. Contrast and
// gamma appear only in rows without chrome and tone mapping, and sampling only in rows with
// chrome.
constexpr std::array<MiscVariant, 9> kVariants = {{
    {"CMisc2PropertyPage", 1086, false, false, true, false, DepthGroup::kNone},
    {"CMisc2BitDepthPropertyPage", 1097, false, false, true, false, DepthGroup::kBitDepth},
    {"CMisc2FormatPropertyPage", 1093, false, false, true, false, DepthGroup::kPixelFormat},
    {"CMisc4PropertyPage", 1090, true, false, false, true, DepthGroup::kNone},
    {"CMisc4BitDepthPropertyPage", 1099, true, false, false, true, DepthGroup::kBitDepth},
    {"CMisc4FormatPropertyPage", 1098, true, false, false, true, DepthGroup::kPixelFormat},
    {"CMisc5PropertyPage", 126, true, true, false, true, DepthGroup::kNone},
    {"CMisc5BitDepthPropertyPage", 1101, true, true, false, true, DepthGroup::kBitDepth},
    {"CMisc5FormatPropertyPage", 1084, true, true, false, true, DepthGroup::kPixelFormat},
}};

// Models whose low-noise switch changes what other pages show.
constexpr uint64_t kLowNoiseNoticeFlag = uint64_t{1} << 38;

struct RadioValue {
    int button;
    int32_t value;
};
constexpr std::array<RadioValue, 3> kFrequencies = {{{kAc50, 1}, {kAc60, 0}, {kDc, 2}}};
constexpr std::array<RadioValue, 3> kCurves = {
    {{kLogarithmic, 2}, {kPolynomial, 1}, {kCurveOff, 0}}};

// Turns a clicked button into the value the camera takes; an empty answer lets OnCommand go on to
// the next group.
template <size_t N>
std::optional<int32_t> ValueOf(const std::array<RadioValue, N>& group, int button) {
    for (const RadioValue& row : group)
        if (row.button == button) return row.value;
    return std::nullopt;
}

// A value that no row holds clears the whole group, since each button is compared on its own.
template <size_t N>
void CheckByValue(PageView& view, const std::array<RadioValue, N>& group, int32_t value) {
    for (const RadioValue& row : group) view.SetChecked(row.button, row.value == value);
}

}  // namespace

// The result points into the constant table, so it stays valid for the reference that
// MiscPageRules keeps.
const MiscVariant* MiscVariantOf(int dialogId) {
    for (const MiscVariant& variant : kVariants)
        if (variant.dialogId == dialogId) return &variant;
    return nullptr;
}

MiscCameraFacts ReadMiscCameraFacts(ICam& camera) {
    MiscCameraFacts facts;
    facts.kind = dshow::MiscPageKind(camera);
    const OrvixcamModelInfo* model = camera.query_Model();
    // Without a model no flag is set, so DeepCaption finds nothing and the low-noise notice is not
    // sent.
    facts.flags = model ? model->flag : 0;
    // On failure the field is set back to 0, whatever the call may have left in it.
    if (camera.get_DeviceTableByte(0, &facts.firstDeviceFormat) < 0) facts.firstDeviceFormat = 0;
    return facts;
}

MiscPageRules::MiscPageRules(ICam& camera, PageView& view, const MiscVariant& variant,
                             const MiscCameraFacts& facts)
    : camera_(camera), view_(view), variant_(variant), facts_(facts) {}

void MiscPageRules::SetUp() {
    // The ranges have to stand before Refresh places the sliders. Gamma is in hundredths, so its
    // default of 100 lies midway between 20 and 180.
    if (variant_.hasContrastGamma) {
        view_.SetRange(kContrast, -150, 150);
        view_.SetRange(kGamma, 20, 180);
    }
    view_.SetText(kEightBits, BitsCaption(view_, 8));
    if (facts_.kind != 0) {
        // When no deep format is flagged, the button keeps the text it already has.
        if (const std::optional<std::wstring> deep = DeepCaption(view_, facts_.flags))
            view_.SetText(kDeep, *deep);
    }
    if (facts_.kind >= 2) view_.SetText(kHdr, HdrCaption(view_, facts_.firstDeviceFormat));
    if (view_.HasControl(kHighFullwell)) view_.Hide(kHighFullwell);
    int32_t lowNoise = 0;
    // A failed read is taken to mean that the camera has no such switch, so the box is hidden
    // instead of showing an unread state.
    if (camera_.get_Option(VANDRELCAM_OPTION_LOW_NOISE, &lowNoise) < 0)
        view_.Hide(kLowNoise);
    else
        view_.SetChecked(kLowNoise, lowNoise != 0);
    Refresh();
}

// Most groups change only when their getter succeeds, so a failed read leaves what the control
// showed. The tone curve and the depth group are set regardless of the result.
void MiscPageRules::Refresh() {
    int32_t frequency = 2;
    if (camera_.get_HZ(&frequency) >= 0) CheckByValue(view_, kFrequencies, frequency);
    if (variant_.hasChrome) {
        int32_t gray = 0;
        if (camera_.get_Chrome(&gray) >= 0)
            CheckOneOf(view_, {kColour, kGray}, gray ? kGray : kColour);
    }
    int32_t flip = 0;
    if (camera_.get_VFlip(&flip) >= 0) view_.SetChecked(kVertical, flip != 0);
    flip = 0;
    if (camera_.get_HFlip(&flip) >= 0) view_.SetChecked(kHorizontal, flip != 0);
    if (variant_.hasSampling) {
        int32_t skip = 0;
        if (camera_.get_Mode(&skip) >= 0) CheckOneOf(view_, {kBin, kSkip}, skip ? kSkip : kBin);
    }
    if (variant_.hasContrastGamma) {
        int32_t contrast = 0, gamma = 100;
        if (camera_.get_Contrast(&contrast) >= 0)
            ShowSliderValue(view_, kContrast, kContrastLabel, contrast);
        if (camera_.get_Gamma(&gamma) >= 0) {
            view_.SetPosition(kGamma, gamma);
            view_.SetText(kGammaLabel, GammaText(gamma));
        }
    }
    if (variant_.hasToneMapping) {
        int32_t curve = 0;
        // The result is not tested: if the call fails and leaves `curve` at 0, the group shows
        // kCurveOff.
        camera_.get_Option(VANDRELCAM_OPTION_CURVE, &curve);
        CheckByValue(view_, kCurves, curve);
    }
    RefreshDepth();
    int32_t value = 0;
    if (view_.HasControl(kHighFullwell) &&
        camera_.get_Option(VANDRELCAM_OPTION_HIGH_FULLWELL, &value) >= 0)
        view_.SetChecked(kHighFullwell, value != 0);
    value = 0;
    if (camera_.get_Option(VANDRELCAM_OPTION_LOW_NOISE, &value) >= 0)
        view_.SetChecked(kLowNoise, value != 0);
}

// The depth group shows the camera's state whatever its getter answers:
// a failed read shows "8 Bits".
void MiscPageRules::RefreshDepth() {
    // Kind 1 reads a two-way depth switch; from kind 2 on the state is a pixel-format code. Kind 0
    // touches none of the buttons.
    if (facts_.kind == 1) {
        int32_t high = 0;
        camera_.get_BitDepth(&high);
        CheckOneOf(view_, {kEightBits, kDeep}, high ? kDeep : kEightBits);
    } else if (facts_.kind >= 2) {
        int32_t format = 0;
        camera_.get_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, &format);
        // Code 0 is eight bits and an HDR code selects the HDR button. Any other code selects the
        // deep button, even one that differs from the format this page would write.
        const int chosen = format == 0 ? kEightBits : dshow::IsHdrFormatCode(format) ? kHdr : kDeep;
        CheckOneOf(view_, {kEightBits, kDeep, kHdr}, chosen);
    }
}

// The order of the tests matters little, as the ids are distinct, but groups that a dialog may
// lack are also checked against the variant before anything is written.
void MiscPageRules::OnCommand(int control) {
    if (const std::optional<int32_t> frequency = ValueOf(kFrequencies, control)) {
        camera_.put_HZ(*frequency);
        // Sent after the write, so that pages re-reading the exposure time see the effect of the
        // new anti-flicker setting.
        view_.Broadcast(PageNotice::kExpoTimeChanged);
    } else if (control == kHorizontal) {
        camera_.put_HFlip(view_.Checked(kHorizontal) ? 1 : 0);
    } else if (control == kVertical) {
        camera_.put_VFlip(view_.Checked(kVertical) ? 1 : 0);
    } else if (variant_.hasChrome && (control == kColour || control == kGray)) {
        camera_.put_Chrome(control == kGray ? 1 : 0);
    } else if (variant_.hasSampling && (control == kBin || control == kSkip)) {
        camera_.put_Mode(control == kSkip ? 1 : 0);
        view_.Broadcast(PageNotice::kSamplingChanged);
    } else if (const std::optional<int32_t> curve = ValueOf(kCurves, control);
               curve && variant_.hasToneMapping) {
        // On a variant without tone mapping the curve ids match no later branch either, so such a
        // click does nothing.
        camera_.put_Option(VANDRELCAM_OPTION_CURVE, *curve);
    } else if (control == kContrastGammaDefaults && variant_.hasContrastGamma) {
        // Both values take the same path as a slider move, which keeps slider, label and camera in
        // step.
        PutContrast(0);
        PutGamma(100);
    } else if (control == kEightBits || control == kDeep || control == kHdr) {
        OnDepthCommand(control);
    } else if (control == kLowNoise) {
        camera_.put_Option(VANDRELCAM_OPTION_LOW_NOISE, view_.Checked(kLowNoise) ? 1 : 0);
        // Models without the flag still get the new setting, but the other pages are not told to
        // re-read.
        if (facts_.flags & kLowNoiseNoticeFlag) view_.Broadcast(PageNotice::kLowNoiseChanged);
    }
}

// The broadcast follows the write whatever its result, so that the other
// pages re-read what the camera actually holds.
void MiscPageRules::OnDepthCommand(int control) {
    // Without a depth control there is neither a write nor a notice.
    if (facts_.kind == 0) return;
    if (control == kEightBits) {
        camera_.put_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, 0);
    } else if (control == kDeep) {
        // Kind 1 uses the two-way switch. Otherwise the flags pick the format, without the
        // caption's bit 33 substitution: with bits 15 and 13 set, the RAW16 row comes first and
        // its code is written.
        if (facts_.kind == 1) {
            camera_.put_BitDepth(1);
        } else if (const std::optional<RawFormat> deep = DeepestRawFormat(facts_.flags, false)) {
            camera_.put_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, deep->code);
        }
    } else {
        // The HDR button needs a pixel-format camera; lower kinds leave before the broadcast.
        if (facts_.kind < 2) return;
        camera_.put_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, facts_.firstDeviceFormat);
    }
    view_.Broadcast(PageNotice::kFormatChanged);
}

// Positions are passed on unscaled, because SetUp gave the sliders ranges in the camera's own
// units.
void MiscPageRules::OnSlider(int slider, int position) {
    if (!variant_.hasContrastGamma) return;
    if (slider == kContrast) PutContrast(position);
    if (slider == kGamma) PutGamma(position);
}

void MiscPageRules::PutContrast(int contrast) {
    ShowSliderValue(view_, kContrast, kContrastLabel, contrast);
    camera_.put_Contrast(contrast);
}

// The label is formatted but the camera gets the raw number: 45 is written as 45 and shown as
// "0.45".
void MiscPageRules::PutGamma(int gamma) {
    view_.SetPosition(kGamma, gamma);
    view_.SetText(kGammaLabel, GammaText(gamma));
    camera_.put_Gamma(gamma);
}

}  // namespace vandrel::pages
