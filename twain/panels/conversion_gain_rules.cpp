/*
 * Drives the conversion-gain radios from a table: each form pairs its radio ids with the option
 * values they send and carries a test of the model flags. Clicks and panel codes both go through
 * ActiveCamera first, so a form that the open camera does not select neither writes to the camera
 * nor touches its controls.
 */
#include "twain/panels/conversion_gain_rules.h"

#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kOptionCg = 0x19;
constexpr uint32_t kOptionPixelFormat = 0x1A;
constexpr uint64_t kGainFlag = 1ull << 26;
constexpr uint64_t kGainHdrFlag = 1ull << 35;
constexpr uint64_t kGainThreeLevelsFlag = 1ull << 56;

// Gives way when either of the richer forms' flags is set as well.
bool HighLowActive(uint64_t flags) {
    return (flags & kGainFlag) && !(flags & (kGainHdrFlag | kGainThreeLevelsFlag));
}
bool HighLowHdrActive(uint64_t flags) {
    return flags & kGainHdrFlag;
}
bool HighMediumLowActive(uint64_t flags) {
    return (flags & kGainFlag) && (flags & kGainThreeLevelsFlag);
}

}  // namespace

constexpr int kHcg = 1034, kSecond = 1035, kThird = 1036;
// Radios and values run in parallel. Control 1035 sends 0 in the first two forms but 2 in the
// third, so an id has no fixed value.
const ConversionGainForm kHighLowForm{2, {kHcg, kSecond, 0}, {1, 0, 0}, true, &HighLowActive};
const ConversionGainForm kHighLowHdrForm{
    3, {kHcg, kSecond, kThird}, {1, 0, 2}, false, &HighLowHdrActive};
const ConversionGainForm kHighMediumLowForm{
    3, {kHcg, kSecond, kThird}, {1, 2, 0}, true, &HighMediumLowActive};

bool IsHighDynamicRangeFormat(int32_t pixelFormat) {
    return pixelFormat >= 14 && pixelFormat <= 18;
}

ICam* ConversionGainRules::ActiveCamera() const {
    ICam* cam = camera();
    if (!cam) return nullptr;
    // Without a model record no form applies.
    const OrvixcamModelInfo* model = cam->query_Model();
    return model && form_.active(model->flag) ? cam : nullptr;
}

void ConversionGainRules::OnCommand(int id, int notification) {
    ICam* cam = ActiveCamera();
    if (!cam || notification != kClicked) return;
    for (int i = 0; i < form_.radioCount; ++i)
        if (form_.radios[i] == id) cam->put_Option(kOptionCg, form_.values[i]);
}

void ConversionGainRules::OnCode(int code) {
    ICam* cam = ActiveCamera();
    if (!cam) return;
    if (code == kCodeReread) ShowGain(*cam);
    if (form_.formatGreys && (code == kCodeReread || code == kCodeFormatChanged))
        GreyForFormat(*cam);
}

void ConversionGainRules::ShowGain(ICam& cam) {
    int32_t gain = 0;
    // A failed read checks the radio that stands for 0; a value the form does not list leaves all
    // its radios unchecked.
    if (cam.get_Option(kOptionCg, &gain) < 0) gain = 0;
    for (int i = 0; i < form_.radioCount; ++i)
        view().Check(form_.radios[i], form_.values[i] == gain);
}

void ConversionGainRules::GreyForFormat(ICam& cam) {
    int32_t format = 0;
    if (cam.get_Option(kOptionPixelFormat, &format) < 0) format = 0;
    for (int i = 0; i < form_.radioCount; ++i)
        view().Enable(form_.radios[i], !IsHighDynamicRangeFormat(format));
}

}  // namespace vandrel::twain
