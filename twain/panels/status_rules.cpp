/*
 * Refreshes three text lines from the camera on a one-second timer and blanks them when the
 * no-camera code arrives. Each getter is checked on its own, so a failed read leaves its old text
 * standing.
 */
#include "twain/panels/status_rules.h"

#include "twain/panels/panel_messages.h"

namespace vandrel::twain {

void StatusRules::OnInit() {
    view().StartTimer(kTimer, 1000);
}

void StatusRules::OnTimer(int id) {
    if (id == kTimer) UpdateStatusTexts();
}

void StatusRules::OnCode(int code) {
    if (code != kCodeNoCamera) return;
    for (int line : {kTotalLine, kRateLine, kTemperatureLine}) view().SetText(line, {});
}

void StatusRules::UpdateStatusTexts() {
    // A tick may come while there is no camera.
    ICam* cam = camera();
    if (!cam) return;
    uint32_t frames = 0, milliseconds = 0, total = 0;
    // Frames over milliseconds become frames per second: 50 frames in 2000 ms show as 25.0.
    if (cam->get_FrameRate(&frames, &milliseconds, &total) >= 0) {
        view().SetText(kTotalLine, view().Translate(L"Total Frames") + FormatText(L": %u", total));
        // No rate while the measuring interval is empty.
        if (milliseconds != 0)
            view().SetText(kRateLine, view().Translate(L"Frame Rate") +
                                          FormatText(L": %.1f", frames * 1000.0 / milliseconds));
    }
    // The reading is in tenths: 253 shows as 25.3.
    int16_t temperature = 0;
    if (cam->get_Temperature(&temperature) >= 0)
        view().SetText(kTemperatureLine, view().Translate(L"Current Temperature") +
                                             FormatText(L": %.1f", temperature / 10.0));
}

}  // namespace vandrel::twain
