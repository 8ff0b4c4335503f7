#pragma once
// The root of the measurement shapes. A shape is a list of defining points
// in image pixels (doubles, origin at the image's top-left corner, y down)
// with a pen, a name, three state flags and two label sets; each class adds
// its geometry: derived points, measures, hit region, label and painting.
// Measures are pixels; only getInfo and the label texts convert them to the
// calibrated unit of the measurement environment, asked afresh every time.
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class QPainter;

// Measurement geometry takes pi as this constant wherever a shape computes
// a perimeter, an area, an arc length or an angle.
constexpr double kShapePi = 3.1415926;

class ZxShape {
  public:
    // A shape of the type with no points and the type's default pen.
    explicit ZxShape(eShapeType type);
    // The copy the manager makes of its list: type, flags, label offset and
    // sets, region, name, pen and every point list; a default font and no
    // backed-up points.
    explicit ZxShape(const ZxShape* other);
    ZxShape(const ZxShape&) = delete;
    ZxShape& operator=(const ZxShape&) = delete;
    virtual ~ZxShape();

    // The body is under the point (image pixels).
    virtual bool isMoved(const QPointF& p);
    // A handle of the last getResizeRects is under the point.
    virtual bool isResized(const QPointF& p) const;
    // Moves the whole shape, kept inside the image, and its label with it.
    virtual void moveDiff(const QPointF& d);
    // Replaces point `index`, or appends at index == count; any other index
    // is ignored.
    virtual void setPt(int index, const QPointF& p);
    // The bounding rectangle of the points; (0, 0, 0, 0) without points.
    virtual QRectF getDrawRect() const;
    // Rebuilds the handle squares and returns them.
    virtual QList<QRectF> getResizeRects();
    // The area covered by the label; empty when none is shown.
    virtual QRectF getLabelUpdateRect() const;
    // The point the label hangs from.
    virtual QPointF getLabelRoot() const;
    virtual QPointF getDistPt(int i) const;
    // The figure widened by w image pixels.
    virtual QRegion getUpdateRegion(int w) const = 0;
    virtual double getLength() const;
    virtual double getWidth() const;
    virtual QPointF getStartPt() const;
    virtual QPointF getEndPt() const;
    virtual QPointF getCenterPt() const;
    virtual QString getText() const;
    virtual void setText(const QString& text);
    virtual void updateExternShape();
    virtual void updateDistPts();
    virtual double getAngle() const;
    virtual double getLongAxis() const;
    virtual double getShortAxis() const;
    virtual double getDiameter() const;
    virtual double getDiameter2() const;
    virtual double getPerimeter() const;
    virtual double getArea() const;
    virtual double getLength2() const;
    virtual double getDistance() const;
    // Draws the figure with the painter's pen, every point shifted by
    // m_offset, and the label lines the shape shows.
    virtual void paintShapePrivate(QPainter& painter) const = 0;
    virtual QPointF getPosition() const;

    // Point i, or (0, 0) outside the list.
    QPointF getPt(int i) const;
    // Drops the last point; nothing on an empty list.
    void popBackPt();
    QPointF getExternPt(int i) const;
    void backupPts();
    // Every point p becomes offset + scale * p.
    void setScaleAndOffset(double scale, const QPointF& offset);
    // Mirror the shape with the image: x (or y) becomes size - 1 - x, the
    // same rule as the image's own pixel mirror.
    void hFlip();
    void vFlip();
    void hFlip(QPointF& p) const;
    void vFlip(QPointF& p) const;
    // The displacement d clamped so that r moved by it stays in the image.
    QPointF adjustDiff(const QPointF& d, const QRectF& r) const;
    // The bounding rectangle of any point list.
    QRectF getInsets(const QList<QPointF>& pts) const;
    double getResolution() const;
    eUnit getUnit() const;
    // The length of one pixel in the current unit; 1 when uncalibrated.
    double pixel2UnitRatio() const;
    // s, a blank and the current unit's text.
    QString appendUnit(const QString& s) const;
    // Fills every field of the row, in the calibrated unit.
    void getInfo(int index, tagShapeItem* item) const;

    // Labels, handles, hit regions and painting.
    QString getLabelName(eLabel item) const;
    QString getLabelValue(eLabel item, int selector) const;
    // One whole label line: name, ":", value, unit, a blank.
    QString getLabelText(eLabel item, int selector) const;
    // Where the text is drawn as label line `line` (0 lowest), image pixels.
    QRectF getLabelRect(const QString& text, int line) const;
    // Shifts the label offset so that the label box lies inside the image.
    void adjustLabel();
    bool isLabelMoved(const QPointF& p) const;
    // The handle square centred on the point, sized for the view's zoom.
    QRectF handleRect(const QPointF& p) const;
    // The first handle square containing the point, -1 for none.
    int getResizeHandleIndex(const QPointF& p) const;
    // The band around the segment p1-p2 reaching w beyond it on every side;
    // a segment reaching far beyond the image gets its band inside the
    // image only.
    QRegion lineRegion(const QPointF& p1, const QPointF& p2, int w) const;
    QPen getPen() const;
    // The figure, its label and, when selected, its handles.
    void paintShape(QPainter& painter);
    void paintFocusRect(QPainter& painter);

    // The size of the image the shapes belong to, and where its top-left
    // corner lies in the painter's coordinates while shapes are painted.
    static double m_fW;
    static double m_fH;
    static QPointF m_offset;

    eShapeType m_type;
    QFont m_font;
    QList<QPointF> m_backupPts;
    QPointF m_labelDiff;
    QRegion m_region;
    QString m_name;
    int m_penStyle = PenSolid;
    bool m_regionDirty = true;
    bool m_visible = true;
    bool m_lock = false;
    bool m_focus = true;
    int m_penWidth = 0;
    QList<QPointF> m_pts;
    QList<QPointF> m_distPts;
    QList<QPointF> m_externPts;
    QList<QRectF> m_resizeRects;
    tagShapeLabel m_shapeLabel = 0;
    tagShapeLabel m_showLabel = 0;
    QColor m_color;

  protected:
    // Visible and unlocked: what every pick of the body, a handle or the
    // label asks first.
    bool isPickable() const { return m_visible && !m_lock; }
    // The label item is shown.
    bool shows(tagShapeLabel bit) const { return (m_showLabel & bit) != 0; }
    // The bounding box of the label lines (line 0 first), each widened to
    // whole pixels; empty for no line.
    QRectF labelLinesRect(const QStringList& lines) const;
    // Draws the label lines in red, left-aligned and vertically centred in
    // their rectangles, with antialiasing switched off first when asked.
    void drawLabelLines(QPainter& painter, const QStringList& lines, bool antialiasOff) const;
    // The united bands of the segments between consecutive points, and the
    // closing one when asked; empty with fewer than two points.
    QRegion pathRegion(const QList<QPointF>& pts, bool closed, int w) const;
    // Unites many regions pairwise, so that each rectangle takes part in
    // about log2(n) unions rather than n.
    static QRegion uniteRegions(std::vector<QRegion> parts);
    // The rim band of the ellipse inscribed in r grown by w: the outer
    // ellipse minus the one inscribed with every edge moved in by 2w. A
    // very large ellipse (a circle through three nearly collinear points)
    // gets its band only where it crosses the image, row by row.
    static QRegion ellipseBand(const QRectF& r, int w);
    // Draws the lines (already in painter coordinates) with a dashed copy of
    // the painter's pen, in a saved painter state.
    static void drawDashedLines(QPainter& painter, const QVector<QLineF>& lines);
    // Marks the cached hit region stale when the shape shows handles.
    void markRegionDirtyWhenSelected();
};
