#pragma once
// Which of the preview's scroll bars a zoomed image needs, with their ranges
// and pages: a bar for each axis the image overflows, and the second bar too
// when the first one's thickness makes the image overflow the other axis.
#include "twain/preview/zoom.h"

namespace vandrel::twain {

struct PreviewBar {
    bool shown = false;
    int max = 0;  // range 0..max
    int page = 0;
};

struct PreviewBars {
    PreviewBar horizontal;
    PreviewBar vertical;
};

// `area` is the client area with the room of any bar shown now given back.
PreviewBars PlanPreviewBars(ClientArea zoomed, ClientArea area, ScrollBarThickness bars);

}  // namespace vandrel::twain
