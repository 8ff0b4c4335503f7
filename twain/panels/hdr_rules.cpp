/*
 * Connects three sliders, their labels and a defaults button to two camera options. K and B share
 * one option word, so changing either reads the word first and replaces only its own half. A
 * reread, asked for by code or following the defaults button, refreshes the labels and positions
 * from the camera.
 */
#include "twain/panels/hdr_rules.h"

#include <string>

#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kOptionKb = 0x57;
constexpr uint32_t kOptionThreshold = 0x58;

// K counts hundredths: 150 shows as "1.50", and the slider's top of 25500 as "255.00".
std::wstring KText(uint32_t k) {
    return FormatText(L"%.2f", k / 100.0);
}

}  // namespace

void HdrRules::OnInit() {
    view().SetRange(kK, 1, 25500);
    view().SetRange(kB, 0, 65535);
    view().SetRange(kThreshold, 0, 4094);
}

// A failed read counts as 0, which makes both K and B 0.
int32_t HdrRules::ReadKb(ICam& cam) const {
    int32_t kb = 0;
    return cam.get_Option(kOptionKb, &kb) < 0 ? 0 : kb;
}

void HdrRules::OnCommand(int id, int notification) {
    ICam* cam = camera();
    if (!cam || id != kDefaults || notification != kClicked) return;
    // -1 restores the camera's own values, which are then read back.
    cam->put_Option(kOptionKb, -1);
    cam->put_Option(kOptionThreshold, -1);
    Reread();
}

void HdrRules::OnScroll(int id) {
    ICam* cam = camera();
    if (!cam) return;
    const int position = view().Position(id);
    if (id == kK) {
        view().SetText(kKLabel, KText(static_cast<uint32_t>(position)));
        // With K 150 and B 20 the word is 0x00960014; moving K to 200 writes 0x00C80014, and B
        // survives.
        cam->put_Option(kOptionKb, WithHdrK(ReadKb(*cam), static_cast<uint32_t>(position)));
    } else if (id == kB) {
        view().SetText(kBLabel, FormatText(L"%u", static_cast<unsigned>(position)));
        cam->put_Option(kOptionKb, WithHdrB(ReadKb(*cam), static_cast<uint32_t>(position)));
    } else if (id == kThreshold) {
        view().SetText(kThresholdLabel, FormatText(L"%d", position));
        cam->put_Option(kOptionThreshold, position);
    }
}

void HdrRules::OnCode(int code) {
    if (code == kCodeReread) Reread();
}

void HdrRules::Reread() {
    ICam* cam = camera();
    // The null probe tells a model without the feature.
    if (!cam || cam->get_Option(kOptionThreshold, nullptr) == E_NOTIMPL) return;
    const int32_t kb = ReadKb(*cam);
    view().SetText(kKLabel, KText(HdrK(kb)));
    view().SetPosition(kK, static_cast<int>(HdrK(kb)));
    view().SetText(kBLabel, FormatText(L"%u", HdrB(kb)));
    view().SetPosition(kB, static_cast<int>(HdrB(kb)));
    // Starts at 0 so that the label and slider have a defined value if the read fails.
    int32_t threshold = 0;
    cam->get_Option(kOptionThreshold, &threshold);
    view().SetText(kThresholdLabel, FormatText(L"%d", threshold));
    view().SetPosition(kThreshold, threshold);
}

}  // namespace vandrel::twain
