// The shape base: construction, points, moving, mirroring, units and the
// measurement row. Labels, handles, hit regions and painting are in
// shape_label.cpp.
#include "measure/shapes/shape.h"

#include <algorithm>

#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"

// One image size and one paint offset serve all shapes at once. The size must be set before a
// shape is moved or flipped: with a width of 0, points spanning x 10 to 30 and moved by 5 would be
// shifted by -30, because 0 < 35 selects the far-edge clamp.
double ZxShape::m_fW = 0;
double ZxShape::m_fH = 0;
QPointF ZxShape::m_offset;

namespace {

// The label font of a new shape: the application font at 20 pixels.
QFont labelFont() {
    QFont font;
    font.setPixelSize(20);
    return font;
}

// The smallest and largest x and y of the points as a rectangle;
// (0, 0, 0, 0) without points.
QRectF boundingRectOf(const QList<QPointF>& pts) {
    if (pts.isEmpty()) return QRectF(0, 0, 0, 0);
    // The extremes start from the first point rather than from 0, which would pull the origin into
    // the box of a shape lying away from it.
    double left = pts[0].x(), right = left, top = pts[0].y(), bottom = top;
    for (const QPointF& p : pts) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(left, top, right - left, bottom - top);
}

// The displacement along one axis that keeps [low, high] moved by d inside
// [0, size]; the far edge is tested first.
double clampedShift(double d, double low, double high, double size) {
    // With a size of 100 and a span of 10 to 30, d = 80 would reach 110, so the shift becomes 70
    // and the span ends at 100; d = -15 would start at -5, so the shift becomes -10.
    if (size < d + high) return size - high;
    if (low + d < 0) return -low;
    return d;
}

// The mirror sum of an image side: pixel index i mirrors to size - 1 - i,
// as the image's own mirror moves its pixels.
double mirrorSum(double size) {
    // The cast drops a fractional part of the size before the 1 is taken off. A width of 640 gives
    // 639, so x = 0 and x = 639 change places and 10.25 goes to 628.75.
    return static_cast<double>(static_cast<long long>(size)) - 1;
}

}  // namespace

ZxShape::ZxShape(eShapeType type) : m_type(type), m_font(labelFont()) {
    const tagShapeProperty pen = measureEnv().shapeProperty(type);
    m_color = pen.color;
    m_penWidth = pen.penWidth;
    m_penStyle = pen.penStyle;
}

// A field added to the base has to be added to this list too, or copies silently fall back to its
// default. m_region and m_regionDirty are copied together, so that a region that was stale in the
// source still counts as stale in the copy.
ZxShape::ZxShape(const ZxShape* other)
    : m_type(other->m_type),
      m_labelDiff(other->m_labelDiff),
      m_region(other->m_region),
      m_name(other->m_name),
      m_penStyle(other->m_penStyle),
      m_regionDirty(other->m_regionDirty),
      m_visible(other->m_visible),
      m_lock(other->m_lock),
      m_focus(other->m_focus),
      m_penWidth(other->m_penWidth),
      m_pts(other->m_pts),
      m_distPts(other->m_distPts),
      m_externPts(other->m_externPts),
      m_resizeRects(other->m_resizeRects),
      m_shapeLabel(other->m_shapeLabel),
      m_showLabel(other->m_showLabel),
      m_color(other->m_color) {}

ZxShape::~ZxShape() = default;

// One clamped shift is applied to all the points, so the shape keeps its form. The axes are
// clamped separately, which lets a shape stopped by one border still slide along it. The derived
// points are rebuilt from the moved ones, and the label is adjusted last because its place depends
// on the shape's new position.
void ZxShape::moveDiff(const QPointF& d) {
    const QRectF box = boundingRectOf(m_pts);
    const QPointF shift(clampedShift(d.x(), box.left(), box.right(), m_fW),
                        clampedShift(d.y(), box.top(), box.bottom(), m_fH));
    for (QPointF& p : m_pts) p += shift;
    updateExternShape();
    updateDistPts();
    adjustLabel();
}

void ZxShape::setPt(int index, const QPointF& p) {
    // Points can only be added one after the other: with 2 points, index 2 appends and index 3 is
    // dropped, so the list has no gaps. This version does not rebuild the derived points.
    if (index < 0 || index > m_pts.size()) return;
    if (index == m_pts.size())
        m_pts.append(p);
    else
        m_pts[index] = p;
}

QRectF ZxShape::getDrawRect() const {
    return getInsets(m_pts);
}

QRectF ZxShape::getLabelUpdateRect() const {
    return QRectF(0, 0, 0, 0);
}

QPointF ZxShape::getLabelRoot() const {
    return QPointF(0, 0);
}

QPointF ZxShape::getDistPt(int i) const {
    return i >= 0 && i < m_distPts.size() ? m_distPts[i] : QPointF(0, 0);
}

// The base answers -1 for a measure and (0, 0) for a point that a class does not provide; a class
// overrides just the ones it has.
double ZxShape::getLength() const {
    return -1;
}
double ZxShape::getWidth() const {
    return -1;
}
QPointF ZxShape::getStartPt() const {
    return QPointF(0, 0);
}
QPointF ZxShape::getEndPt() const {
    return QPointF(0, 0);
}

QPointF ZxShape::getCenterPt() const {
    // The call is virtual, so a class with its own rectangle also gets its own centre. The square
    // of a ZxPoint, for example, gives back the point itself.
    const QRectF r = getDrawRect();
    return QPointF(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

QString ZxShape::getText() const {
    return QString();
}
void ZxShape::setText(const QString& /*text*/) {}
// These two do nothing here and are meant for classes that keep derived points. The base calls
// them after it has moved, scaled or mirrored m_pts, updateExternShape first and updateDistPts
// second.
void ZxShape::updateExternShape() {}
void ZxShape::updateDistPts() {}
double ZxShape::getAngle() const {
    return -1;
}
double ZxShape::getLongAxis() const {
    return -1;
}
double ZxShape::getShortAxis() const {
    return -1;
}
double ZxShape::getDiameter() const {
    return -1;
}
double ZxShape::getDiameter2() const {
    return -1;
}
double ZxShape::getPerimeter() const {
    return -1;
}
double ZxShape::getArea() const {
    return -1;
}
double ZxShape::getLength2() const {
    return -1;
}
double ZxShape::getDistance() const {
    return -1;
}
QPointF ZxShape::getPosition() const {
    return QPointF(0, 0);
}

QPointF ZxShape::getPt(int i) const {
    return i >= 0 && i < m_pts.size() ? m_pts[i] : QPointF(0, 0);
}

void ZxShape::popBackPt() {
    if (!m_pts.isEmpty()) m_pts.removeLast();
}

QPointF ZxShape::getExternPt(int i) const {
    return i >= 0 && i < m_externPts.size() ? m_externPts[i] : QPointF(0, 0);
}

void ZxShape::backupPts() {
    m_backupPts = m_pts;
}

void ZxShape::markRegionDirtyWhenSelected() {
    if (m_focus && m_visible && !m_lock) m_regionDirty = true;
}

void ZxShape::setScaleAndOffset(double scale, const QPointF& offset) {
    // Scaling is about the image origin and comes before the offset: with scale 2 and offset
    // (5,5), (10,20) becomes (25,45). The result is not clamped to the image.
    for (QPointF& p : m_pts) p = offset + scale * p;
    updateExternShape();
    updateDistPts();
    markRegionDirtyWhenSelected();
}

void ZxShape::hFlip(QPointF& p) const {
    p.setX(mirrorSum(m_fW) - p.x());
}

void ZxShape::vFlip(QPointF& p) const {
    p.setY(mirrorSum(m_fH) - p.y());
}

void ZxShape::hFlip() {
    // Only the defining points are mirrored; the derived ones follow through the two update calls,
    // which therefore have to come after the loop.
    for (QPointF& p : m_pts) hFlip(p);
    updateExternShape();
    updateDistPts();
    markRegionDirtyWhenSelected();
}

void ZxShape::vFlip() {
    for (QPointF& p : m_pts) vFlip(p);
    updateExternShape();
    updateDistPts();
    markRegionDirtyWhenSelected();
}

QPointF ZxShape::adjustDiff(const QPointF& d, const QRectF& r) const {
    return QPointF(clampedShift(d.x(), r.x(), r.x() + r.width(), m_fW),
                   clampedShift(d.y(), r.y(), r.y() + r.height(), m_fH));
}

QRectF ZxShape::getInsets(const QList<QPointF>& pts) const {
    return boundingRectOf(pts);
}

double ZxShape::getResolution() const {
    return measureEnv().getResolution();
}

eUnit ZxShape::getUnit() const {
    return measureEnv().getUnit();
}

double ZxShape::pixel2UnitRatio() const {
    const double resolution = getResolution();
    // A resolution of 0 or less means uncalibrated, and the factor 1 leaves values in pixels.
    return resolution > 0 ? px2UnitRatio(resolution, getUnit()) : 1.0;
}

QString ZxShape::appendUnit(const QString& s) const {
    return s + QLatin1Char(' ') + getUnitStr(getUnit());
}

void ZxShape::getInfo(int index, tagShapeItem* item) const {
    if (!item) return;
    // Read once, so that the whole row uses the same calibration. Lengths and coordinates take the
    // factor once and the area twice: at 0.5, a length of 10 becomes 5 and an area of 6 becomes
    // 1.5. The angle and the pen width are not converted.
    const double r = pixel2UnitRatio();
    item->index = index;
    item->type = m_type;
    item->name = m_name;
    item->visible = m_visible;
    item->lock = m_lock;
    item->penWidth = m_penWidth;
    item->penStyle = m_penStyle;
    item->color = m_color;
    item->shapeLabel = m_shapeLabel;
    item->showLabel = m_showLabel;
    item->text = getText();
    item->start = getStartPt() * r;
    item->end = getEndPt() * r;
    item->center = getCenterPt() * r;
    item->width = getWidth() * r;
    item->length = getLength() * r;
    item->angle = getAngle();
    item->distance = getDistance() * r;
    item->diameter = getDiameter() * r;
    item->perimeter = getPerimeter() * r;
    item->area = getArea() * r * r;
}
