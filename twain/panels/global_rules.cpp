/*
 * Reads and writes the white-balance and byte-order switches in the registry and builds captions
 * with a bracketed note.
 */
#include "twain/panels/global_rules.h"

#include "twain/source/host_quirks.h"
#include "twain/source/settings_store.h"

namespace vandrel::twain {
namespace {

constexpr const win::WCHAR* kRgbWhiteBalance = VWTEXT("AwbRGB");

}  // namespace

// False when nothing is stored.
bool RgbWhiteBalanceSetting(SourceSwitches& switches) {
    return ReadRegBool(switches.Registry(), kRgbWhiteBalance, false);
}

void TakeRgbWhiteBalance(SourceSwitches& switches, bool rgb) {
    WriteRegBool(switches.Registry(), kRgbWhiteBalance, rgb);
}

void TakeByteOrder(SourceSwitches& switches, bool bgr) {
    // The switch comes before the early return, so it takes effect even without a host name to
    // store it under.
    switches.SetSwapRedBlue(bgr);
    const win::WideString host = switches.HostExecutable();
    if (host.empty()) return;
    WriteRegBool(switches.Registry(), ByteOrderSettingName(host).c_str(), bgr);
}

// "Gain" and "auto" give "Gain (auto)".
win::WideString CaptionWithNote(win::WideView caption, win::WideView note) {
    if (caption.empty() || note.empty()) return win::WideString(caption);
    win::WideString text(caption);
    text += VWTEXT(" (");
    text += note;
    text += VWTEXT(")");
    return text;
}

}  // namespace vandrel::twain
