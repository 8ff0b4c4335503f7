/*
 * Decides which panels are visible, either from the facts of an open camera or from registry
 * values, and then carries the decision out. PanelsForCamera and PanelsOfLastCamera build lists of
 * key, visibility and a stored mark without changing anything; ApplyPanelChoices writes the marked
 * choices to the registry and updates the panel entries. PanelsOfLastCamera marks none as stored,
 * so applying its list leaves the registry as it was.
 */
#include "twain/device/panel_visibility.h"

#include "twain/panels/panel_catalogue.h"
#include "twain/source/settings_store.h"

namespace vandrel::twain {
namespace {

constexpr bool Bit(uint64_t flags, int n) {
    return (flags >> n) & 1;
}

// Model flag bits the panel set depends on.
constexpr int kFlagMonochrome = 4;
// The numbers are bit positions, not masks: 5 tests the value 0x20.
constexpr int kFlagBinSkip = 5;
constexpr int kFlagConversionGain = 26;
constexpr int kFlagTecOn = 16;
constexpr int kFlagTecTarget = 17;
constexpr int kFlagCgHdr = 35;
constexpr int kFlagPreciseFrameRate = 38;
constexpr int kFlagHeat = 39;
constexpr int kFlagCgHml = 56;

}  // namespace

std::vector<PanelChoice> ConversionGainPanels(bool highMediumLow, bool withHdr, bool plain) {
    // At most one of the three is visible, with high-medium-low before HDR before plain. If all
    // three inputs are true, just the first shows; the others are still listed as false, so
    // applying the list hides them.
    const bool hml = highMediumLow, hdr = !hml && withHdr, cg = !hml && !withHdr && plain;
    return {{kKeyCgHml, hml, true}, {kKeyCgHdr, hdr, true}, {kKeyCg, cg, true}};
}

std::vector<PanelChoice> PanelsForCamera(const CameraPanelFacts& f) {
    const uint64_t flags = f.modelFlags;
    const bool mono = Bit(flags, kFlagMonochrome);
    const bool precise = Bit(flags, kFlagPreciseFrameRate);
    // Exposure and its Gh form are opposites, as are speed and precise, so one of each pair shows.
    // Precise is not stored because PanelsOfLastCamera derives it from the speed value.
    std::vector<PanelChoice> choices{
        {kKeyExposure, f.modelLimit, true},
        {kKeyExposureGh, !f.modelLimit, true},
        {kKeyBitDepth, f.formatKind == kBitDepthPanel, true},
        {kKeyFormat, f.formatKind == kFormatListPanel, true},
        {kKeyFormat3, f.formatKind == kThreeFormatPanel, true},
        {kKeySpeed, !precise, true},
        {kKeyPrecise, precise, false},
        {kKeyCool, Bit(flags, kFlagTecOn) || Bit(flags, kFlagTecTarget), true},
        {kKeyHeat, Bit(flags, kFlagHeat), true},
    };
    for (const PanelChoice& cg : ConversionGainPanels(
             Bit(flags, kFlagCgHml), Bit(flags, kFlagCgHdr), Bit(flags, kFlagConversionGain)))
        choices.push_back(cg);
    // A monochrome camera gets neither the mode panel nor a white-balance panel. The two
    // white-balance choices are not stored, since they follow from the mode value and the RGB
    // setting.
    choices.insert(choices.end(), {
                                      {kKeySample, Bit(flags, kFlagBinSkip), true},
                                      {kKeyNr, f.denoise, true},
                                      {kKeyHdr, f.highDynamicRange, true},
                                      {kKeyMode, !mono, true},
                                      {kKeyWbRgb, f.rgbWhiteBalance && !mono, false},
                                      {kKeyTempTint, !f.rgbWhiteBalance && !mono, false},
                                  });
    return choices;
}

std::vector<PanelChoice> PanelsOfLastCamera(win::Registry& registry, bool rgbWhiteBalance) {
    const auto read = [&](const win::WCHAR* key) { return ReadRegBool(registry, key, true); };
    // This one value settles both exposure panels, so they cannot both show whatever the registry
    // holds under the Gh key.
    const bool exposure = read(kKeyExposure);
    const bool mode = read(kKeyMode);
    const bool speed = read(kKeySpeed);
    std::vector<PanelChoice> choices{
        {kKeyExposure, exposure, false},
        {kKeyExposureGh, !exposure, false},
        {kKeyMode, mode, false},
        {kKeyWbRgb, rgbWhiteBalance && mode, false},
        {kKeyTempTint, !rgbWhiteBalance && mode, false},
        {kKeyBitDepth, read(kKeyBitDepth), false},
        {kKeySpeed, speed, false},
        {kKeyPrecise, !speed, false},
        {kKeyCool, read(kKeyCool), false},
        {kKeyHeat, read(kKeyHeat), false},
    };
    // The stored values pass through the same precedence again, so a registry with several of them
    // set still shows one panel.
    const bool hml = read(kKeyCgHml), hdr = read(kKeyCgHdr), cg = read(kKeyCg);
    for (const PanelChoice& choice : ConversionGainPanels(hml, hdr, cg)) choices.push_back(choice);
    for (const win::WCHAR* key : {kKeySample, kKeyNr, kKeyDynamicDefect, kKeyHdr})
        choices.push_back({key, read(key), false});
    return choices;
}

void ApplyPanelChoices(std::vector<PanelEntry>& entries, const std::vector<PanelChoice>& choices,
                       win::Registry& registry, const std::function<void(PanelEntry&)>& hide) {
    for (const PanelChoice& choice : choices) {
        // Written before the entries are searched, so a choice is stored even when no panel has
        // its key.
        if (choice.stored) WriteRegBool(registry, choice.key, choice.visible);
        for (PanelEntry& entry : entries) {
            // The search goes on after a match, so entries sharing a key change together. Entries
            // that no choice names keep their visibility.
            if (entry.key != choice.key) continue;
            entry.visible = choice.visible;
            // The flag is already false when hide runs, and hide is called even if the entry was
            // hidden before. An empty function is allowed and leaves just the flag changed.
            if (!choice.visible && hide) hide(entry);
        }
    }
}

}  // namespace vandrel::twain
