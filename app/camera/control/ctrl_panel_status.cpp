/*
 * Stores which panels are folded and restores that on load, matching statusPanels() to the key
 * table by index.
 */
#include "camera/control/ctrl_panel_status.h"

#include "camera/control/ctrl_panel.h"
#include "common/camera_param_store.h"
#include "panels/panel.h"

// Row i describes panel i of statusPanels(), so reordering one alone would swap panels' states.
// The number is the fallback for loading, 1 meaning folded.
const std::array<ZxPanelStatusKey, 16> kPanelStatusKeys{{
    {"PanelCamList", 0},
    {"PanelCapture", 0},
    {"PanelExposure", 1},
    {"PanelWb", 1},
    {"PanelColor", 1},
    {"PanelChroma", 1},
    {"PanelFrameSpeed", 1},
    {"PanelFlip", 1},
    {"PanelPower", 1},
    {"PanelSample", 1},
    {"PanelBitdepth", 1},
    {"PanelHist", 1},
    {"PanelDfc", 1},
    {"PanelMisc", 1},
    {"PanelTec", 1},
    {"PanelGain", 1},
}};

void ZxCtrlPanel::savePanelsStatus() {
    const std::array<ZxPanel*, 16> panels = statusPanels();
    // A null panel is skipped, so this loop leaves its key unwritten.
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i])
            cfgWrite(kPanelStatusGroup, kPanelStatusKeys[i].key, panels[i]->isCollapse() ? 1 : 0);
}

void ZxCtrlPanel::loadPanelsStatus() {
    const std::array<ZxPanel*, 16> panels = statusPanels();
    for (size_t i = 0; i < panels.size(); ++i) {
        const bool folded = cfgRead(kPanelStatusGroup, kPanelStatusKeys[i].key,
                                    kPanelStatusKeys[i].folded, 0, 1) != 0;
        // changePanelStatus() takes no target state, so it is called only where the panel differs
        // from the stored one.
        if (panels[i] && panels[i]->isCollapse() != folded) panels[i]->changePanelStatus();
    }
    enablePanels(true);
}
