#pragma once
// The panel host's geometry: the stack's height, the vertical scroll bar it
// needs, where each panel's window goes, and which header a point hits. All
// in host client pixels, with `scroll` the scroll bar's position.
#include <cstddef>
#include <optional>
#include <vector>

#include "twain/panels/panel_entry.h"

namespace vandrel::twain {

// Visible headers plus the expanded panels under them.
int StackHeight(const std::vector<PanelEntry>& entries, int headerHeight);

struct ScrollBarPlan {
    bool shown = false;
    int max = 0;               // range 0..max, when shown
    int page = 0;              // when shown
    int position = 0;          // the position afterwards
    bool setPosition = false;  // the position is to be written
};
ScrollBarPlan PlanScrollBar(int stackHeight, int clientHeight, int position);

// Where an entry's window goes: shown at (0, top), or hidden. Invisible
// entries get no placement.
struct PanelPlacement {
    size_t entry = 0;
    bool shown = false;
    int top = 0;
};
std::vector<PanelPlacement> PlacePanels(const std::vector<PanelEntry>& entries, int headerHeight,
                                        int scroll);

// The visible entry whose header band holds the point `y`; the bands span the
// client's width, so `x` counts only within [0, clientWidth).
std::optional<size_t> HitHeader(const std::vector<PanelEntry>& entries, int headerHeight,
                                int scroll, int x, int y, int clientWidth);

}  // namespace vandrel::twain
