/*
 * Connects sliders and buttons to camera options. A defect-slider scroll reads the packed option,
 * replaces the half that moved and sends both halves back, while the buttons send fixed pairs. One
 * strength class serves both denoise and sharpening, told apart by the StrengthOption it refers
 * to. On kCodeReread both classes load the camera's values into their controls.
 */
#include "twain/panels/tuning_rules.h"

#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kOptionDynamicDefect = 0x56;
// Both numbers at the low end of their sliders, packed as 0xA0000.
constexpr int32_t kDefectOff = PackDynamicDefect(10, 0);
constexpr int32_t kDefectDefaults = PackDynamicDefect(13, 100);
// Radius 2 and threshold 0 when the camera gives no value to keep.
constexpr int32_t kSharpeningFallback = 0x20000;

}  // namespace

// Denoise fills its whole option, whereas sharpening shares one with radius and threshold, so its
// upper half has to survive a write.
const StrengthOption kDenoise{0x35, 100, true, false};
const StrengthOption kSharpening{0x1E, 500, false, true};

void DynamicDefectRules::OnInit() {
    view().SetRange(kThreshold, 10, 100);
    view().SetRange(kValue, 0, 100);
    view().SetText(kThresholdLabel, FormatText(L"%.1f", 1.0));
    view().SetText(kValueLabel, FormatText(L"%.2f", 0.0));
}

int32_t DynamicDefectRules::Read(ICam& cam) const {
    int32_t packed = 0;
    // A failed read counts as the off setting, whose threshold of 10 lies within the slider's
    // range.
    return cam.get_Option(kOptionDynamicDefect, &packed) < 0 ? kDefectOff : packed;
}

// The labels show scaled numbers and the sliders take the raw ones: 13 and 100 read as 1.3 and
// 1.00.
void DynamicDefectRules::Show(uint32_t threshold, uint32_t value) {
    view().SetText(kThresholdLabel, FormatText(L"%.1f", threshold / 10.0));
    view().SetText(kValueLabel, FormatText(L"%.2f", value / 100.0));
    view().SetPosition(kThreshold, static_cast<int>(threshold));
    view().SetPosition(kValue, static_cast<int>(value));
}

void DynamicDefectRules::Send(ICam& cam, uint32_t threshold, uint32_t value) {
    cam.put_Option(kOptionDynamicDefect, PackDynamicDefect(threshold, value));
    Show(threshold, value);
}

void DynamicDefectRules::OnCommand(int id, int notification) {
    ICam* cam = camera();
    if (!cam || notification != kClicked) return;
    // "Disable" is the weakest setting rather than a switch of its own.
    const int32_t packed = id == kDisable ? kDefectOff : id == kDefaults ? kDefectDefaults : -1;
    // -1 stands for any other control; both packed settings are positive, so the sign tells them
    // apart.
    if (packed < 0) return;
    Send(*cam, static_cast<uint32_t>(packed) >> 16, static_cast<uint32_t>(packed) & 0xFFFF);
}

void DynamicDefectRules::OnScroll(int id) {
    ICam* cam = camera();
    if (!cam || (id != kThreshold && id != kValue)) return;
    // The half that did not move comes from the camera; sending the moved one alone would reset
    // the other.
    const auto packed = static_cast<uint32_t>(Read(*cam));
    uint32_t threshold = packed >> 16, value = packed & 0xFFFF;
    (id == kThreshold ? threshold : value) = static_cast<uint32_t>(view().Position(id));
    Send(*cam, threshold, value);
}

void DynamicDefectRules::OnCode(int code) {
    ICam* cam = camera();
    if (!cam || code != kCodeReread) return;
    const auto packed = static_cast<uint32_t>(Read(*cam));
    Show(packed >> 16, packed & 0xFFFF);
}

void StrengthRules::OnInit() {
    view().SetText(kMaximumLabel, FormatText(L"%d", option_.maximum));
    view().SetRange(kSlider, 0, option_.maximum);
}

void StrengthRules::OnScroll(int id) {
    ICam* cam = camera();
    if (!cam || id != kSlider) return;
    const int position = view().Position(kSlider);
    view().SetText(kValueLabel, FormatText(L"%d", position));
    int32_t sent = position;
    if (option_.keepsUpperBits) {
        int32_t present = 0;
        // If the read fails, the upper half comes from the fallback: position 40 is then sent as
        // 0x20028.
        if (cam->get_Option(option_.option, &present) < 0) present = kSharpeningFallback;
        sent = WithSharpeningStrength(present, static_cast<uint32_t>(position));
    }
    cam->put_Option(option_.option, sent);
}

void StrengthRules::OnCode(int code) {
    ICam* cam = camera();
    if (!cam || code != kCodeReread) return;
    // An option that is not implemented leaves the label and slider as they were; any other failed
    // read shows 0.
    if (option_.probeFirst && cam->get_Option(option_.option, nullptr) == E_NOTIMPL) return;
    int32_t value = 0;
    if (cam->get_Option(option_.option, &value) < 0) value = 0;
    // 0x20028 holds strength 40; unmasked, the slider would be given 131112.
    const int strength = option_.keepsUpperBits ? (value & 0xFFFF) : value;
    view().SetText(kValueLabel, FormatText(L"%d", strength));
    view().SetPosition(kSlider, strength);
}

}  // namespace vandrel::twain
