/*
 * Picks the format panel by tests in a fixed order, where the first match wins: two model flag
 * bits, then the camera's own format table, and the flagged formats alone when that table is
 * empty.
 */
#include "twain/device/format_panel_kind.h"

namespace vandrel::twain {
namespace {

constexpr uint64_t Bit(int n) {
    return uint64_t{1} << n;
}

bool IsHighDynamicRangeCode(int32_t code) {
    return code >= 14 && code <= 18;
}

}  // namespace

FormatPanelKind FormatPanelKindOf(uint64_t modelFlags, const std::vector<int32_t>& deviceFormats,
                                  FormatFlagFacts facts) {
    // Tested before bit 32, so a model with both bits gets the bit depth panel.
    if (modelFlags & Bit(33)) return kBitDepthPanel;
    if (modelFlags & Bit(32)) return kNoFormatPanel;
    const bool twoRawFlagged = facts.flaggedCount == 2 && facts.flaggedAreRaw;
    if (deviceFormats.size() > 1) return kFormatListPanel;
    // A lone code 16 with bit 31 and two raw flagged formats gives the three-choice panel; without
    // bit 31 it gives the list.
    if (deviceFormats.size() == 1)
        return IsHighDynamicRangeCode(deviceFormats[0]) && (modelFlags & Bit(31)) && twoRawFlagged
                   ? kThreeFormatPanel
                   : kFormatListPanel;
    if (facts.flaggedCount < 2) return kNoFormatPanel;
    return twoRawFlagged ? kBitDepthPanel : kFormatListPanel;
}

}  // namespace vandrel::twain
