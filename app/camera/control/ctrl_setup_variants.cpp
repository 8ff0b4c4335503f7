/*
 * Turns a few facts about an open camera into a choice of panel variants. choosePanelVariants
 * passes each known kind to one of three helpers, which start from the defaults of ZxPanelVariants
 * and overwrite only what differs. Network cameras are matched against a table whose row order is
 * the priority. No state is kept between calls, so equal input gives an equal choice.
 */
#include "camera/control/ctrl_setup_variants.h"

#include <array>

#include "vandrelnam.h"

namespace {

// A network camera's exposure and white-balance panels: the first
// capability that matches decides.
struct NetworkRow {
    unsigned capability;  // 0: the row for none
    ZxExpVariant exposure;
    ZxWBVariant whiteBalance;
};
// The row with 0 matches any camera and must stay last. A word with both the WB_RECT and the
// WB_RGB bits gets Rect, because that row comes first.
constexpr std::array<NetworkRow, 4> kNetworkRows{{
    {VANDRELNAM_CAP_WB_RECT, ZxExpVariant::Normal, ZxWBVariant::Rect},
    {VANDRELNAM_CAP_WB_GAINS, ZxExpVariant::Normal, ZxWBVariant::Gains},
    {VANDRELNAM_CAP_WB_RGB, ZxExpVariant::LowLight, ZxWBVariant::Auto},
    {0, ZxExpVariant::Normal, ZxWBVariant::TempTint},
}};

ZxPanelVariants usbVariants(const ZxSetupCamera& camera) {
    ZxPanelVariants v;
    // The OEM panel wins over the trigger time: with both true the result is Oem.
    v.capture = camera.oemPanel      ? ZxCaptureVariant::Oem
                : camera.triggerTime ? ZxCaptureVariant::Trigger
                                     : ZxCaptureVariant::Normal;
    v.chromaShown = camera.mono;
    v.histogramAndDarkFieldShown = true;
    return v;
}

ZxPanelVariants networkVariants(const ZxSetupCamera& camera) {
    ZxPanelVariants v;
    for (const NetworkRow& row : kNetworkRows) {
        if (row.capability != 0 && (camera.capabilities & row.capability) == 0) continue;
        v.exposure = row.exposure;
        v.whiteBalance = row.whiteBalance;
        break;
    }
    v.chromaShown = camera.mono;
    return v;
}

ZxPanelVariants uvcVariants(const ZxSetupCamera& camera) {
    ZxPanelVariants v;
    switch (camera.kind) {
        case 3:
            v.exposure = camera.extensionUnit ? ZxExpVariant::Normal : ZxExpVariant::LowLight;
            v.whiteBalance = camera.extensionUnit ? ZxWBVariant::Gains : ZxWBVariant::Auto;
            // chromaShown is left false here, so the kept panel is hidden even for a camera with
            // mono set.
            v.chroma = ZxChromaVariant::Kept;
            break;
        case 4:
        case 5:
            v.whiteBalance = ZxWBVariant::GainsWithMode;
            v.inMilliseconds = true;
            v.chroma = ZxChromaVariant::WithNegative;
            // Kinds 4 and 5 differ only here: with mono set, 4 shows the chroma panel and 5 does
            // not.
            v.chromaShown = camera.mono && camera.kind == 4;
            break;
        default:  // 6
            v.whiteBalance = ZxWBVariant::Rect;
            v.inMilliseconds = true;
            v.chromaShown = camera.mono;
            break;
    }
    return v;
}

}  // namespace

ZxPanelVariants choosePanelVariants(const ZxSetupCamera& camera) {
    ZxPanelVariants v;
    if (camera.kind == 1)
        v = usbVariants(camera);
    else if (camera.kind == 2)
        v = networkVariants(camera);
    else if (camera.kind >= 3 && camera.kind <= 6)
        v = uvcVariants(camera);
    else
        return v;
    // Set once for all three helpers. A kind such as 0 or 7 has already returned with known false,
    // and chooseVariants then ignores the defaults beside it.
    v.known = true;
    return v;
}
