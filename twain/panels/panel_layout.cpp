/*
 * Computes the panel stack's geometry from the entry list alone, touching no window. All the
 * functions walk the entries in order and skip invisible ones, and they must agree on the extent
 * of an entry, or clicks and windows would drift apart from the scroll range.
 */
#include "twain/panels/panel_layout.h"

namespace vandrel::twain {
namespace {

// The room an entry takes below its header's top.
int EntryExtent(const PanelEntry& entry, int headerHeight) {
    return headerHeight + (entry.expanded ? entry.height : 0);
}

}  // namespace

int StackHeight(const std::vector<PanelEntry>& entries, int headerHeight) {
    int total = 0;
    for (const PanelEntry& entry : entries)
        if (entry.visible) total += EntryExtent(entry, headerHeight);
    return total;
}

// With a stack of 500 and a client of 200, max is 499, page 200 and the last position 300; a
// position of 350 comes back as 300 and is marked to be written. When everything fits, the plan
// asks for position 0.
ScrollBarPlan PlanScrollBar(int stackHeight, int clientHeight, int position) {
    ScrollBarPlan plan;
    if (stackHeight <= clientHeight) {
        plan.setPosition = true;
        return plan;
    }
    plan.shown = true;
    plan.max = stackHeight - 1;
    plan.page = clientHeight;
    // The bar keeps its position inside 0..max - page + 1, as a scroll bar
    // with a page does: a shorter stack pulls the view back.
    const int last = plan.max - plan.page + 1;
    plan.position = position;
    if (position > last) {
        plan.position = last;
        plan.setPosition = true;
    }
    return plan;
}

std::vector<PanelPlacement> PlacePanels(const std::vector<PanelEntry>& entries, int headerHeight,
                                        int scroll) {
    std::vector<PanelPlacement> placements;
    int y = -scroll;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PanelEntry& entry = entries[i];
        if (!entry.visible) continue;
        y += headerHeight;
        // The index is the one in `entries`, not a count of visible ones, and `y` already lies
        // below the header. Collapsed entries are placed too, as hidden.
        placements.push_back({i, entry.expanded, y});
        if (entry.expanded) y += entry.height;
    }
    return placements;
}

std::optional<size_t> HitHeader(const std::vector<PanelEntry>& entries, int headerHeight,
                                int scroll, int x, int y, int clientWidth) {
    if (x < 0 || x >= clientWidth) return std::nullopt;
    int top = -scroll;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PanelEntry& entry = entries[i];
        if (!entry.visible) continue;
        if (y >= top && y < top + headerHeight) return i;
        top += EntryExtent(entry, headerHeight);
    }
    return std::nullopt;
}

}  // namespace vandrel::twain
