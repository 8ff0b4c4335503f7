// The shape base's labels, handles, hit regions and painting.
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <vector>

#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/region_lookup.h"
#include "measure/shapes/shape.h"

namespace {

// Half the width, in image pixels, of the band around the outline that isMoved accepts as a hit. A
// horizontal line can thus be picked up to about 5 pixels above or below it, at any zoom.
constexpr int kHitTolerance = 5;
// Gives a square 8 pixels wide, the same as handleRect computes at zoom 1.
constexpr int kHandleHalfSizeWithoutView = 4;
// Divided by the zoom in paintShape: 20 at zoom 1, 10 at zoom 2, 40 at zoom 0.5.
constexpr double kLabelPixelSize = 20;

// The nearest integer, a half going up (2.5 gives 3, -2.5 gives -2); kept
// within the range of QPoint for any input.
int roundHalfUp(double v) {
    // Only NaN differs from itself. It has to be caught here because clamp lets it through and
    // casting it to int is undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e9, 1e9));
}

QPoint roundedPoint(const QPointF& p) {
    return QPoint(roundHalfUp(p.x()), roundHalfUp(p.y()));
}

// The current view's zoom, when there is a view and its zoom is usable.
std::optional<double> usableViewScale() {
    const std::optional<double> scale = measureEnv().viewScale();
    // Callers divide by the zoom, so zero, negative, infinite and NaN values count as no view.
    if (scale && std::isfinite(*scale) && *scale > 0) return scale;
    return std::nullopt;
}

// Beyond this size in image pixels an elliptic band is built row by row
// inside the image: Qt's elliptic region of a square 100,000 pixels wide
// takes seconds, and a circumcircle can be far larger.
constexpr double kLargestQtEllipse = 8192;

// The pixels of row y that the ellipse inscribed in the integer rectangle
// [left, right) x [top, bottom) covers, sampled at pixel centres, as
// [first, last]; empty (first > last) when the row misses it.
struct RowSpan {
    // Kept as doubles because the ends can lie beyond the range of int; they are converted only
    // after clipping to the window.
    double first;
    double last;
};
RowSpan ellipseRow(double left, double top, double right, double bottom, double y) {
    const double a = (right - left) / 2, b = (bottom - top) / 2;
    if (a <= 0 || b <= 0) return {1, 0};
    // The row's pixel centre measured from the ellipse's centre in vertical half-axes, from -1 at
    // the top to 1 at the bottom. For the square 0 to 10, row 0 gives (0.5 - 5) / 5 = -0.9, a half
    // width of 5 * sqrt(1.9 * 0.1) = 2.18, and so the pixels 3 to 6.
    const double t = (y + 0.5 - (top + bottom) / 2) / b;
    if (t <= -1 || t >= 1) return {1, 0};
    // The product equals 1 - t * t but loses less precision near the top and bottom, where t is
    // close to -1 or 1.
    const double half = a * std::sqrt((1 - t) * (1 + t));
    const double cx = (left + right) / 2;
    return {std::ceil(cx - half - 0.5), std::floor(cx + half - 0.5)};
}

// The band between the ellipses inscribed in the outer integer rectangle
// and in the one with every edge moved in by 2w, limited to the window;
// rows that repeat the row above join its rectangles.
QRegion rowwiseEllipseBand(double left, double top, double right, double bottom, int w,
                           const QRect& window) {
    std::vector<QRect> rects;
    std::vector<QRect> lastRow;
    // Only rows inside both the ellipse and the window are visited, so the work depends on the
    // image height and not on the size of the circle.
    const double firstY = std::max(top, double(window.top()));
    const double lastY = std::min(bottom - 1, double(window.bottom()));
    for (double y = firstY; y <= lastY; ++y) {
        const RowSpan outer = ellipseRow(left, top, right, bottom, y);
        // The outer rectangle was already grown by w, so moving its edges in by 2w puts this
        // ellipse w inside the circle line.
        const RowSpan inner =
            ellipseRow(left + 2 * w, top + 2 * w, right - 2 * w, bottom - 2 * w, y);
        std::vector<QRect> row;
        auto add = [&](double first, double last) {
            // Clipping comes before the int conversions, which would overflow for a very large
            // circle.
            first = std::max(first, double(window.left()));
            last = std::min(last, double(window.right()));
            if (first <= last) row.emplace_back(int(first), int(y), int(last - first) + 1, 1);
        };
        // Above and below the inner ellipse the row is one solid piece; beside it the row splits
        // into a left and a right piece with the hole between them.
        if (inner.first > inner.last) {
            add(outer.first, outer.last);
        } else {
            add(outer.first, inner.first - 1);
            add(inner.last + 1, outer.last);
        }
        // An empty row does not repeat and leaves lastRow empty, so rectangles are not joined
        // across a gap.
        const bool repeats =
            !row.empty() && row.size() == lastRow.size() &&
            std::equal(row.begin(), row.end(), lastRow.begin(), [](const QRect& r, const QRect& s) {
                return r.left() == s.left() && r.right() == s.right();
            });
        if (repeats) {
            // The last row.size() entries are the ones that row above produced or extended.
            // Stretching all of them together keeps the rectangles of one band at the same top and
            // height, which setRects requires.
            for (size_t i = 0; i < row.size(); ++i)
                rects[rects.size() - row.size() + i].setBottom(int(y));
        } else {
            rects.insert(rects.end(), row.begin(), row.end());
        }
        lastRow = row;
    }
    QRegion band;
    // setRects takes its input as it is and needs it sorted by top and then by left without
    // overlaps; the row loop, which adds left before right, produces that order.
    if (!rects.empty()) band.setRects(rects.data(), int(rects.size()));
    return band;
}

// Qt's polygon regions take a tenth of a second past some 5,000 rows and
// come out empty (and leak) past some 32,000: a band whose segment reaches
// this far beyond the image (towards a far node or circle centre) is built
// for the part inside the image only, where hits and repaints happen.
constexpr double kFarBeyondImage = 1024;

// The part of the segment a-b inside r (Liang-Barsky); false when none.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    const QPointF d = b - a;
    // The part still kept runs from t0 to t1, where 0 is a and 1 is b. Each edge can only narrow
    // it.
    double t0 = 0, t1 = 1;
    // Keeps the parameters t with p * t <= q.
    auto keep = [&](double p, double q) {
        // The segment runs parallel to this edge, so it lies wholly on one side of it and no
        // division is possible.
        if (p == 0) return q >= 0;
        const double t = q / p;
        // With p negative the segment enters through this edge and t0 rises; with p positive it
        // leaves and t1 falls. From (-10, 0) to (10, 0) against a left edge at 0, p is -20 and q
        // is -10, so t0 becomes 0.5 and the kept part starts at (0, 0).
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!keep(-d.x(), a.x() - r.left()) || !keep(d.x(), r.right() - a.x()) ||
        !keep(-d.y(), a.y() - r.top()) || !keep(d.y(), r.bottom() - a.y()))
        return false;
    // Both new ends are measured from the old a, which the next line overwrites.
    const QPointF from = a;
    a = from + t0 * d;
    b = from + t1 * d;
    return true;
}

bool isLabelless(eShapeType type) {
    return type == ScaleBar || type == CalibrationLine;
}

}  // namespace

// The two axis names and the diameter share one vocabulary text; the axes are told apart by an
// added A or B.
QString ZxShape::getLabelName(eLabel item) const {
    if (isLabelless(m_type)) return QString();
    const MeasureEnv& env = measureEnv();
    switch (item) {
        case LabelPerimeter:
            return env.measureText("ids_perimeter");
        case LabelArea:
            return env.measureText("ids_sheet4");
        case LabelLongAxis:
            return env.measureText("ids_sheet3") + QLatin1Char('A');
        case LabelShortAxis:
            return env.measureText("ids_sheet3") + QLatin1Char('B');
        case LabelLength:
            return env.measureText("ids_sheet5");
        case LabelAngle:
            return env.measureText("ids_angle");
        case LabelDistance:
            return env.measureText("ids_sheet9");
        case LabelDiameter:
            return env.measureText("ids_sheet3");
        case LabelWidth:
            return env.measureText("ids_width");
        case LabelPosition:
            break;
    }
    return QString(QLatin1String(""));
}

// Lengths scale with the ratio and areas with its square: at 0.5 units a pixel, 10 square pixels
// read 2.50. Angles are not scaled. Selector 2 picks the second length or diameter, any other
// value the first.
QString ZxShape::getLabelValue(eLabel item, int selector) const {
    const double r = pixel2UnitRatio();
    switch (item) {
        case LabelPerimeter:
            return twoDecimals(getPerimeter() * r);
        case LabelArea:
            return twoDecimals(getArea() * r * r);
        case LabelLongAxis:
            return twoDecimals(getLongAxis() * r);
        case LabelShortAxis:
            return twoDecimals(getShortAxis() * r);
        case LabelLength: {
            const double length = (selector == 2 ? getLength2() : getLength()) * r;
            // A scale bar of whole units reads without decimals.
            // Unit conversion leaves rounding behind (100 um at 3,333,333.33
            // pixels a metre is 100.00000000000001), so whole is relative.
            if (m_type == ScaleBar && length >= 1 &&
                std::abs(length - std::round(length)) <= 1e-9 * length)
                return QString::number(length, 'f', 0);
            return twoDecimals(length);
        }
        case LabelPosition: {
            const QPointF p = getPosition();
            return QLatin1Char('(') + twoDecimals(p.x() * r) + QLatin1Char(',') +
                   twoDecimals(p.y() * r) + QLatin1Char(')');
        }
        case LabelAngle:
            return twoDecimals(getAngle()) + QChar(0x00B0);
        case LabelDistance:
            return twoDecimals(getDistance() * r);
        case LabelDiameter:
            return twoDecimals((selector == 2 ? getDiameter2() : getDiameter()) * r);
        case LabelWidth:
            return twoDecimals(getWidth() * r);
    }
    return QString();
}

// Builds name, selector, colon, value, unit and a trailing space. Selector 0 adds no number, and
// without a name the colon goes too, so a scale bar shows just its value and unit. An angle gets
// no unit because getLabelValue has already added the degree sign.
QString ZxShape::getLabelText(eLabel item, int selector) const {
    QString name = getLabelName(item);
    if (selector > 0) name += QString::number(selector);
    QString unit = getUnitStr(getUnit());
    if (item == LabelArea) unit += QChar(0x00B2);
    QString line = name;
    if (!name.isEmpty()) line += QLatin1Char(':');
    line += getLabelValue(item, selector);
    if (item != LabelAngle) line += unit;
    return line + QLatin1Char(' ');
}

QRectF ZxShape::getLabelRect(const QString& text, int line) const {
    const QFontMetrics metrics(m_font);
    const int w = metrics.horizontalAdvance(text);
    const double h = 1.2 * metrics.height();
    const QPointF root = getLabelRoot();
    return QRectF(root.x() + m_labelDiff.x() - w / 2.0, root.y() + m_labelDiff.y() - (line + 1) * h,
                  w, h);
}

// Each line is widened to whole pixels before joining. No lines give a 0 by 0 box, which
// adjustLabel and paintFocusRect read as having no label.
QRectF ZxShape::labelLinesRect(const QStringList& lines) const {
    QRectF box;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF line = QRectF(getLabelRect(lines[i], i).toAlignedRect());
        box = i == 0 ? line : box.united(line);
    }
    return lines.isEmpty() ? QRectF(0, 0, 0, 0) : box;
}

// The pen and render hint changed here stay set on the painter; the save and restore around
// paintShapePrivate in paintShape undo them.
void ZxShape::drawLabelLines(QPainter& painter, const QStringList& lines, bool antialiasOff) const {
    if (antialiasOff) painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(Qt::red));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(getLabelRect(lines[i], i).translated(m_offset),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
}

// Brings the label back inside the image by changing only its offset, not the root. In an image
// 100 wide, a box starting at 90 and 30 wide is moved by 100 - 120 = -20 and then starts at 70.
void ZxShape::adjustLabel() {
    const QRectF b = getLabelUpdateRect();
    if (b.width() == 0 && b.height() == 0) return;
    auto correction = [](double low, double extent, double size) {
        if (size < low + extent) return size - (low + extent);
        if (low < 0) return -low;
        return 0.0;
    };
    m_labelDiff += QPointF(correction(b.x(), b.width(), m_fW), correction(b.y(), b.height(), m_fH));
}

bool ZxShape::isLabelMoved(const QPointF& p) const {
    if (!isPickable()) return false;
    const QRectF b = getLabelUpdateRect();
    // The box's edge lines do not grab the label.
    const double px = std::trunc(p.x()), py = std::trunc(p.y());
    // Whole pixels are compared: with a left edge at 10.4, a click at 10.9 still falls on the edge
    // line and is refused.
    if (py == std::trunc(b.y() + b.height()) || py == std::trunc(b.y()) ||
        px == std::trunc(b.x() + b.width()) || px == std::trunc(b.x())) {
        return false;
    }
    return b.contains(p);
}

// Sizes the square against the zoom so that it stays near 8 pixels on screen: h is 4 at zoom 1, 2
// at zoom 2 and 8 at zoom 0.5. The cap of 1e6 keeps the cast within int for a tiny zoom.
QRectF ZxShape::handleRect(const QPointF& p) const {
    int h = kHandleHalfSizeWithoutView;
    if (const std::optional<double> scale = usableViewScale()) {
        const double steps = std::min(8.0 / *scale, 1e6);
        h = static_cast<int>(steps) / 2;
    }
    return QRectF(p.x() - h, p.y() - h, 2 * h, 2 * h);
}

// Rebuilds the cached squares from the current points and zoom, handle i for point i.
// getResizeHandleIndex and isResized test the list as the last call left it, so call this first
// after either has changed.
QList<QRectF> ZxShape::getResizeRects() {
    m_resizeRects.clear();
    for (const QPointF& p : m_pts) m_resizeRects.append(handleRect(p));
    return m_resizeRects;
}

// Where handles overlap, the lowest index wins.
int ZxShape::getResizeHandleIndex(const QPointF& p) const {
    for (int i = 0; i < m_resizeRects.size(); ++i)
        if (m_resizeRects[i].contains(p)) return i;
    return -1;
}

bool ZxShape::isResized(const QPointF& p) const {
    return isPickable() && getResizeHandleIndex(p) >= 0;
}

bool ZxShape::isMoved(const QPointF& p) {
    if (!isPickable()) return false;
    // The region is costly to build and is kept between hit tests. A change to the outline has to
    // set m_regionDirty, or hits keep testing the old one.
    if (m_regionDirty) {
        m_region = getUpdateRegion(kHitTolerance);
        m_regionDirty = false;
    }
    return regionContains(m_region, roundedPoint(p));
}

QRegion ZxShape::lineRegion(const QPointF& from, const QPointF& to, int w) const {
    // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all four.
    if (!std::isfinite(from.x() + from.y() + to.x() + to.y())) return QRegion();
    QPointF p1 = from, p2 = to;
    // The image grown by w + 1 on each side, so that cutting a segment at this border does not
    // shorten its band inside the image.
    const QRectF window(-w - 1, -w - 1, std::max(m_fW, 0.0) + 2 * w + 2,
                        std::max(m_fH, 0.0) + 2 * w + 2);
    const QRectF near =
        window.adjusted(-kFarBeyondImage, -kFarBeyondImage, kFarBeyondImage, kFarBeyondImage);
    // Segments that stay within the wider margin are left uncut and keep their exact ends; longer
    // ones are cut back to the window, and one that misses it has no region.
    if (!near.contains(p1) || !near.contains(p2)) {
        if (!clipSegment(p1, p2, window)) return QRegion();
    }
    const QPointF left = p1.x() < p2.x() ? p1 : p2;
    const QPointF right = p1.x() < p2.x() ? p2 : p1;
    // An upright or level segment becomes a plain rectangle. Two coinciding points end here as
    // well, which keeps the division by the length below away from zero.
    if (std::abs(left.x() - right.x()) < 1e-6 || std::abs(left.y() - right.y()) < 1e-6) {
        const QRectF span = QRectF(left, right).normalized().adjusted(-w, -w, w, w);
        return QRegion(span.toAlignedRect());
    }
    const QPointF d = right - left;
    // u points along the segment and n across it; the band reaches w past both ends and to both
    // sides. From (0, 0) to (30, 40) with w = 5, u is (0.6, 0.8), n is (-0.8, 0.6) and the first
    // corner is (-7, -1).
    const QPointF u = d / std::hypot(d.x(), d.y());
    const QPointF n(-u.y(), u.x());
    QPolygon band;
    band << roundedPoint(left - w * u + w * n) << roundedPoint(left - w * u - w * n)
         << roundedPoint(right + w * u - w * n) << roundedPoint(right + w * u + w * n);
    return QRegion(band, Qt::OddEvenFill);
}

QRegion ZxShape::pathRegion(const QList<QPointF>& pts, bool closed, int w) const {
    if (pts.size() < 2) return QRegion();
    std::vector<QRegion> bands;
    bands.reserve(pts.size() + 1);
    for (int i = 0; i + 1 < pts.size(); ++i) bands.push_back(lineRegion(pts[i], pts[i + 1], w));
    if (closed) bands.push_back(lineRegion(pts.last(), pts.first(), w));
    return uniteRegions(std::move(bands));
}

// Joins neighbours in rounds instead of adding each part to one growing region. Five parts are
// joined as 0 with 1 and 2 with 3, then 0 with 2, then 0 with 4. The list is taken by value
// because it serves as working space.
QRegion ZxShape::uniteRegions(std::vector<QRegion> parts) {
    if (parts.empty()) return QRegion();
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] = parts[i].united(parts[i + step]);
    return parts[0];
}

QRegion ZxShape::ellipseBand(const QRectF& r, int w) {
    const QRectF grown = r.adjusted(-w, -w, w, w);
    // Written as a negated test so that a NaN size also enters this branch, where the finiteness
    // check turns it into an empty region.
    if (!(grown.width() <= kLargestQtEllipse && grown.height() <= kLargestQtEllipse)) {
        if (!std::isfinite(grown.left() + grown.right() + grown.top() + grown.bottom()))
            return QRegion();
        // Hits and repaints happen inside the image only.
        const QRect window(QPoint(-w - 1, -w - 1), QPoint(int(std::max(m_fW, 0.0)) + w + 1,
                                                          int(std::max(m_fH, 0.0)) + w + 1));
        // Rounding outwards matches toAlignedRect in the small case below.
        return rowwiseEllipseBand(std::floor(grown.left()), std::floor(grown.top()),
                                  std::ceil(grown.right()), std::ceil(grown.bottom()), w, window);
    }
    // For a circle square from 0 to 100 and w = 5 the outer ellipse spans -5 to 105 and the inner
    // 5 to 95. A circle too small for an inner ellipse gives an invalid rectangle, hence an empty
    // region, and the band is a full disc.
    const QRect outer = grown.toAlignedRect();
    const QRect inner = outer.adjusted(2 * w, 2 * w, -2 * w, -2 * w);
    return QRegion(outer, QRegion::Ellipse).subtracted(QRegion(inner, QRegion::Ellipse));
}

// Takes lines already shifted by m_offset. The solid pen is back afterwards, so outlines drawn
// next are not dashed.
void ZxShape::drawDashedLines(QPainter& painter, const QVector<QLineF>& lines) {
    painter.save();
    QPen pen = painter.pen();
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLines(lines);
    painter.restore();
}

QPen ZxShape::getPen() const {
    QPen pen(m_color);
    double width = m_penWidth;
    // Width 0 means one screen pixel: at zoom 4 the pen is 0.25 image pixels wide. Without a view
    // it stays 0, which Qt draws as a one-pixel cosmetic pen.
    if (m_penWidth == 0)
        if (const std::optional<double> scale = usableViewScale()) width = 1 / *scale;
    pen.setWidthF(width);
    // From PenDash to PenDashDotDot, Qt's value is one higher than ours; anything outside that
    // range is drawn solid.
    pen.setStyle(m_penStyle >= PenDash && m_penStyle <= PenDashDotDot
                     ? static_cast<Qt::PenStyle>(m_penStyle + 1)
                     : Qt::SolidLine);
    return pen;
}

void ZxShape::paintShape(QPainter& painter) {
    if (!m_visible) return;
    // The font has to be resized before anything is drawn, because the label boxes are measured
    // with it.
    if (const std::optional<double> scale = usableViewScale())
        m_font.setPointSizeF(kLabelPixelSize / *scale);
    painter.setFont(m_font);
    painter.save();
    painter.setPen(getPen());
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintShapePrivate(painter);
    painter.restore();
    // Drawn last so that the handles lie on top of the outline, and only for a shape that can be
    // edited.
    if (m_focus && !m_lock && m_visible) paintFocusRect(painter);
}

// Refreshes the handle list as it draws, so the squares on screen are the ones the hit test uses.
// A pen of width 0 stays one pixel wide at any zoom.
void ZxShape::paintFocusRect(QPainter& painter) {
    painter.save();
    QPen pen{QColor(Qt::blue)};
    pen.setWidth(0);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& square : getResizeRects()) painter.drawRect(square.translated(m_offset));
    const QRectF box = getLabelUpdateRect();
    if (box.width() != 0 || box.height() != 0) {
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(box.translated(m_offset));
    }
    painter.restore();
}
