#pragma once
// Draws the histogram panel's plot: white ground, the level axis with its
// labels in the band under the plot, the curves of the chosen channel(s)
// and their level markers, double-buffered into the plot control's DC.
#if defined(_WIN32)
#include <windows.h>

#include "dshow/pages_shared/histogram_levels.h"
#include "dshow/pages_shared/histogram_plot.h"
#include "twain/panels/histogram_handover.h"

namespace vandrel::twain {

struct PlotPicture {
    pages::PlotRect plot;
    int labelBand;
    int gap;  // MulDiv(2, dpi, 96): tick length and the labels' offset
    HFONT labelFont;
    const HistogramSet* histogram;
    unsigned channel;
    const pages::LevelRange* levels;  // as the camera holds them
    pages::MarkerDrag drag;
};

void PaintHistogramPlot(HDC dc, const PlotPicture& picture);

}  // namespace vandrel::twain
#endif
