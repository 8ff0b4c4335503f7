/*
 * Tests each axis against the full area, tests again with the other bar's thickness taken off,
 * then sets each page to the length that stays visible.
 */
#include "twain/preview/preview_scroll_bars.h"

namespace vandrel::twain {

PreviewBars PlanPreviewBars(ClientArea zoomed, ClientArea area, ScrollBarThickness bars) {
    bool horizontal = zoomed.width > area.width;
    bool vertical = zoomed.height > area.height;
    // With bars 17 thick, a 120 × 90 image in 100 × 100 gets both, since 90 > 83.
    if (horizontal && !vertical) vertical = zoomed.height > area.height - bars.horizontalBarHeight;
    if (vertical && !horizontal) horizontal = zoomed.width > area.width - bars.verticalBarWidth;
    PreviewBars plan;
    if (horizontal)
        plan.horizontal = {true, zoomed.width - 1,
                           area.width - (vertical ? bars.verticalBarWidth : 0)};
    if (vertical)
        plan.vertical = {true, zoomed.height - 1,
                         area.height - (horizontal ? bars.horizontalBarHeight : 0)};
    return plan;
}

}  // namespace vandrel::twain
