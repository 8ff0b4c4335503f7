/*
 * Paints the whole plot into an off-screen bitmap and copies it to the target in one blit, so no
 * half-drawn state shows. The drawing helpers work in coordinates whose origin is the plot's
 * corner; PaintHistogramPlot moves the drag position into them and picks one curve, or three for
 * RGB. The axis comes first, then each curve with its own markers on top, so later curves lie over
 * earlier ones.
 */
#if defined(_WIN32)
#include "twain/win32/panels/histogram_plot_painter.h"

#include <string>
#include <vector>

namespace vandrel::twain {
namespace {

struct Curve {
    const HistogramBins* bins;
    COLORREF colour;
    unsigned entry;  // of the level range
};

// LineTo leaves out the end point, so a line to plot.bottom stops one pixel above it.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

void DrawAxis(HDC dc, const PlotPicture& p, const pages::PlotRect& plot) {
    const HGDIOBJ oldFont = ::SelectObject(dc, p.labelFont);
    ::SetBkMode(dc, TRANSPARENT);
    const int textTop = plot.bottom + p.gap;
    const int textBottom = plot.bottom + p.labelBand;
    for (unsigned k = 1; k <= 4; ++k) {
        const int x = pages::TickX(plot, k);
        Line(dc, x, plot.bottom, x, plot.bottom + p.gap);
        // Centring in a box 200 pixels wide puts the middle of the label on the tick: 50 for k =
        // 1, up to 200 for k = 4.
        RECT box{x - 100, textTop, x + 100, textBottom};
        const std::wstring label = std::to_wstring(50 * k);
        ::DrawTextW(dc, label.c_str(), -1, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    RECT left{plot.left + 2, textTop, plot.right, textBottom};
    ::DrawTextW(dc, L"0", -1, &left, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    RECT right{plot.left, textTop, plot.right - 2, textBottom};
    ::DrawTextW(dc, L"255", -1, &right, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
}

void DrawCurve(HDC dc, const PlotPicture& p, const pages::PlotRect& plot, const Curve& curve) {
    const std::vector<pages::PlotPoint> points = pages::CurvePoints(plot, *curve.bins);
    if (points.empty()) return;  // all zero: no curve and no markers
    HPEN pen = ::CreatePen(PS_SOLID, 1, curve.colour);
    // The old pen goes back before the delete, since a pen must not be deleted while it is
    // selected into a DC.
    const HGDIOBJ oldPen = ::SelectObject(dc, pen);
    std::vector<POINT> line;
    for (const pages::PlotPoint& point : points) line.push_back({point.x, point.y});
    ::Polyline(dc, line.data(), static_cast<int>(line.size()));
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);

    // With RGB each curve takes its own entry of the low and high levels; for a single channel
    // DrawnLevels makes the choice.
    const pages::LevelPair levels =
        p.channel == pages::kChannelRgb
            ? pages::LevelPair{p.levels->low[curve.entry], p.levels->high[curve.entry]}
            : pages::DrawnLevels(*p.levels, curve.entry);
    const pages::MarkerLines markers =
        pages::MarkerLinesOf(plot, levels.left, levels.right, p.drag);
    HPEN magenta = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
    const HGDIOBJ oldMarker = ::SelectObject(dc, magenta);
    Line(dc, markers.lowX, plot.top, markers.lowX, plot.bottom);
    Line(dc, markers.highX, plot.top, markers.highX, plot.bottom);
    ::SelectObject(dc, oldMarker);
    ::DeleteObject(magenta);
}

}  // namespace

void PaintHistogramPlot(HDC target, const PlotPicture& p) {
    const int width = p.plot.width(), height = p.plot.height() + p.labelBand;
    if (width <= 0 || height <= 0) return;
    HDC dc = ::CreateCompatibleDC(target);
    // Made from the target, because a new memory DC holds a monochrome bitmap and would pass that
    // format on.
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, width, height);
    const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    // Drawn at the origin, placed at the plot's corner.
    const pages::PlotRect plot{0, 0, width, p.plot.height()};
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    DrawAxis(dc, p, plot);
    const HistogramSet& h = *p.histogram;
    std::vector<Curve> curves;
    if (p.channel == pages::kChannelRgb) {
        curves = {{&h.blue, RGB(0, 0, 255), 0},
                  {&h.green, RGB(0, 255, 0), 1},
                  {&h.red, RGB(255, 0, 0), 2}};
    } else {
        const HistogramBins* bins[] = {&h.blue, &h.green, &h.red, &h.luma};
        const COLORREF colours[] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 0)};
        // Here the channel indexes both arrays and also serves as the level entry, so it must be 0
        // to 3; 2 gives the red bins, drawn in red, with entry 2.
        curves = {{bins[p.channel], colours[p.channel], p.channel}};
    }
    PlotPicture shifted = p;
    // The plot is drawn from x = 0, so the drag has to move with it: with the plot's left edge at
    // 40, a drag at 100 becomes 60.
    shifted.drag.x -= p.plot.left;
    for (const Curve& curve : curves) DrawCurve(dc, shifted, plot, curve);
    ::BitBlt(target, p.plot.left, p.plot.top, width, height, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

}  // namespace vandrel::twain
#endif
