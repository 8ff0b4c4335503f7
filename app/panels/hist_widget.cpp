/*
 * Draws normalised histograms with two draggable level handles. New data passes through
 * setHistogram(), which scales it once so that painting only multiplies by the plot height. A
 * press within reach of a handle sets a drag flag, moves turn the cursor position into a level,
 * and afterDragStep() repaints and reports all four level pairs. The channel decides which rows
 * are drawn and, through pairOf(), which pair the handles show and edit.
 */
#include "panels/hist_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The smallest normal float: the divisor of an all-zero histogram.
constexpr double kLeastScale = 1.1754943508222875e-38;
// How near, in pixels, the cursor must come to take a handle.
constexpr double kHandleReach = 3;
constexpr int kAxisMax = 255;
constexpr int kTickStep = 50;
// The loop over ticks ends at 200; the end of the axis, 255, is drawn separately because it is no
// multiple of 50.
constexpr int kLastTick = 200;

// The low alpha lets overlapping colour curves show through one another in the RGB view.
const QColor kRowColours[ZxHistWidget::kRows] = {QColor(255, 0, 0, 100), QColor(0, 255, 0, 100),
                                                 QColor(0, 0, 255, 100),
                                                 QColor(192, 192, 192, 100)};
const QColor kLowHandleColour(255, 0, 255, 255);
const QColor kHighHandleColour(0, 255, 255, 255);

// Divides rows [first, last) by their common maximum (never below the least
// scale, so zeros stay zeros).
void normaliseRows(float (&hist)[ZxHistWidget::kRows][ZxHistWidget::kBins], int first, int last) {
    double maximum = 0;
    for (int row = first; row < last; ++row)
        for (const float value : hist[row]) maximum = std::max<double>(maximum, value);
    if (std::fabs(maximum) < kLeastScale) maximum = kLeastScale;
    for (int row = first; row < last; ++row)
        for (float& value : hist[row]) value = static_cast<float>(value / maximum);
}

// Which level pair a channel shows and edits.
int pairOf(uchar channel) {
    switch (channel) {
        case ZxHistWidget::Rgb:
            return 2;
        case ZxHistWidget::Grey:
            return 3;
        default:
            return channel;
    }
}

}  // namespace

ZxHistWidget::ZxHistWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // when it merely hovers over a handle.
    setMouseTracking(true);
}

void ZxHistWidget::setHistogram(const float hist[kRows][kBins]) {
    std::copy(&hist[0][0], &hist[0][0] + kRows * kBins, &m_hist[0][0]);
    // Rows 0 to 2 form one group, since the end row Rgb (3) is exclusive; the grey row follows
    // alone.
    normaliseRows(m_hist, Red, Rgb);
    normaliseRows(m_hist, 3, kRows);
    update();
}

void ZxHistWidget::setHistogramChannel(uchar channel) {
    if (channel > Grey) return;
    m_channel = channel;
    // Runs on each call with this channel, even if it was already shown. Pairs 10-200, 20-240 and
    // 5-180 all become 5-240; the grey pair stays as it is but is part of the report.
    if (channel == Rgb) {
        ushort low = m_levels[0].low, high = m_levels[0].high;
        for (int pair = 1; pair < 3; ++pair) {
            low = std::min(low, m_levels[pair].low);
            high = std::max(high, m_levels[pair].high);
        }
        low &= 0xff;
        high &= 0xff;
        for (int pair = 0; pair < 3; ++pair) m_levels[pair] = {low, high};
        emitLevels({low, low, low, m_levels[3].low}, {high, high, high, m_levels[3].high});
    }
    update();
}

void ZxHistWidget::setLevel(const ushort low[kRows], const ushort high[kRows]) {
    for (int pair = 0; pair < kRows; ++pair) m_levels[pair] = {low[pair], high[pair]};
    update();
}

ZxHistWidget::Level& ZxHistWidget::shownLevel() {
    return m_levels[pairOf(m_channel)];
}

// Maps 0 to the left edge and 255 to the right: at width 510, level 100 stands at 200.
double ZxHistWidget::levelX(ushort level) const {
    return level * width() / double(kAxisMax);
}

void ZxHistWidget::emitLevels(const std::array<ushort, kRows>& low,
                              const std::array<ushort, kRows>& high) {
    // Receivers get copies: what they keep past the call is theirs.
    std::array<ushort, kRows> lows = low, highs = high;
    emit levelChanged(lows.data(), highs.data());
}

void ZxHistWidget::afterDragStep() {
    // The drag edited pair 2 alone, so it is copied to the other two colours before the report is
    // gathered.
    if (m_channel == Rgb) m_levels[0] = m_levels[1] = m_levels[2];
    update();
    std::array<ushort, kRows> lows, highs;
    for (int pair = 0; pair < kRows; ++pair) {
        lows[pair] = m_levels[pair].low;
        highs[pair] = m_levels[pair].high;
    }
    emitLevels(lows, highs);
}

// With levels 100-150, dragging low to 160 gives 160-150, which is swapped to 150-160, and the
// high flag takes over. Equal levels are not swapped. The pair thus stays ordered throughout a
// drag.
void ZxHistWidget::dragLowTo(int value) {
    Level& level = shownLevel();
    level.low = static_cast<ushort>(value);
    if (level.low > level.high) {
        // Past the other handle: the drag goes on as the high handle's.
        std::swap(level.low, level.high);
        std::swap(m_dragLow, m_dragHigh);
    }
    afterDragStep();
}

void ZxHistWidget::dragHighTo(int value) {
    Level& level = shownLevel();
    level.high = static_cast<ushort>(value);
    if (level.high < level.low) {
        std::swap(level.low, level.high);
        std::swap(m_dragLow, m_dragHigh);
    }
    afterDragStep();
}

// A press only marks the handle as taken; the level does not change until the mouse moves.
void ZxHistWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int x = qRound(event->localPos().x());
        const Level& level = shownLevel();
        // The low handle wins when both are within reach.
        if (std::fabs(levelX(level.low) - x) < kHandleReach)
            m_dragLow = true;
        else if (std::fabs(levelX(level.high) - x) < kHandleReach)
            m_dragHigh = true;
    }
    QWidget::mousePressEvent(event);
}

void ZxHistWidget::mouseMoveEvent(QMouseEvent* event) {
    const int x = qRound(event->localPos().x());
    const int w = width();
    // Positions outside the widget are skipped but the drag flags stay set, so a drag resumes on
    // return. The check also keeps the division below from a zero width and the value within
    // 0..255.
    if (w <= 0 || x < 0 || x > w) return;
    const Level& level = shownLevel();
    const bool nearHandle = std::fabs(levelX(level.low) - x) < kHandleReach ||
                            std::fabs(levelX(level.high) - x) < kHandleReach;
    setCursor(nearHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
    // Integer division rounds down: x 100 at width 400 gives 63, and x equal to the width gives
    // exactly 255.
    const int value = x * kAxisMax / w;
    // If this call swaps the handles, the next line runs too with the same value, leaving the
    // level as it is and reporting once more.
    if (m_dragLow) dragLowTo(value);
    if (m_dragHigh) dragHighTo(value);
    QWidget::mouseMoveEvent(event);
}

void ZxHistWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Both flags are cleared because a swap may have moved the drag to the other handle since the
    // press.
    if (event->button() == Qt::LeftButton) m_dragLow = m_dragHigh = false;
    QWidget::mouseReleaseEvent(event);
}

void ZxHistWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width(), h = height();
    // A strip one text line high at the bottom holds the axis labels; the curves use the h - f
    // above it. Handles are painted last so that they lie over the curves.
    const int f = painter.fontMetrics().height();
    painter.fillRect(rect(), Qt::white);
    paintAxis(painter, w, h, f);
    switch (m_channel) {
        case Rgb:
            for (int row = Red; row <= Blue; ++row) paintCurve(painter, row, w, h, f);
            break;
        case Grey:
            paintCurve(painter, 3, w, h, f);
            break;
        default:
            paintCurve(painter, m_channel, w, h, f);
            break;
    }
    paintHandles(painter, w, h, f);
}

void ZxHistWidget::paintAxis(QPainter& painter, int w, int h, int f) const {
    const QFontMetrics metrics = painter.fontMetrics();
    const int axisY = h - f;
    const int tickTop = h - (2 * f) / 3;
    painter.drawLine(0, axisY, w, axisY);
    for (int v = 0; v <= kLastTick; v += kTickStep) {
        const double x = v * w / double(kAxisMax);
        const int xi = static_cast<int>(x);
        painter.drawLine(xi, axisY, xi, tickTop);
        // The 0 label is drawn after the loop, flush with the left edge, because centred on its
        // tick it would be cut in half. The 255 label is set flush right for the same reason.
        if (v == 0) continue;
        const QString text = QString::number(v);
        const int tw = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x - tw / 2, axisY, tw, f), Qt::AlignHCenter, text);
    }
    const QString zero = QStringLiteral("0");
    painter.drawText(QRect(0, axisY, metrics.horizontalAdvance(zero), f), Qt::AlignHCenter, zero);
    const QString last = QString::number(kAxisMax);
    const int tw = metrics.horizontalAdvance(last);
    painter.drawLine(w, axisY, w, tickTop);
    painter.drawText(QRect(w - tw, axisY, tw, f), Qt::AlignHCenter, last);
}

void ZxHistWidget::paintCurve(QPainter& painter, int row, int w, int h, int f) const {
    const float height = static_cast<float>(h - f);
    QPolygonF polygon;
    // One point per bin plus the two bottom corners that close the area along the axis. Bin 0 lies
    // at x 0 and bin 255 at x w; a value of 1 touches the top.
    polygon.reserve(kBins + 2);
    for (int i = 0; i < kBins; ++i)
        polygon << QPointF(i * w / double(kAxisMax), (1.0f - m_hist[row][i]) * height);
    polygon << QPointF(w, h - f) << QPointF(0, h - f);
    painter.setPen(kRowColours[row]);
    painter.setBrush(QBrush(kRowColours[row], Qt::SolidPattern));
    painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void ZxHistWidget::paintHandles(QPainter& painter, int w, int h, int f) {
    const Level& level = shownLevel();
    const QFontMetrics metrics = painter.fontMetrics();
    const double textTop = (h - f) * 0.5;
    const double lineEnd = h - 0.5 * f;
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QPen(kLowHandleColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int xl = static_cast<int>(level.low * w / double(kAxisMax));
    const QString lowText = QString::number(level.low);
    painter.drawLine(QPointF(xl, 0), QPointF(xl, lineEnd));
    // The low number stands right of its line and the high number left of its own, so both stay
    // inside the widget even at levels 0 and 255.
    painter.drawText(QRectF(xl + 2, textTop, metrics.horizontalAdvance(lowText), f), Qt::AlignLeft,
                     lowText);

    painter.setPen(QPen(kHighHandleColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int xh = static_cast<int>(level.high * w / double(kAxisMax));
    const QString highText = QString::number(level.high);
    const int tw = metrics.horizontalAdvance(highText);
    painter.drawLine(QPointF(xh, 0), QPointF(xh, lineEnd));
    painter.drawText(QRectF(xh - tw - 2, textTop, tw, f), Qt::AlignRight, highText);
}
