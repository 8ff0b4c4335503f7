#pragma once
// The measurement shapes (app/measure/shapes): the shape base with its
// labels, handles, hit regions and painting, the shape kinds, their factory
// and copies, and what they build on: the measurement vocabulary and the
// environment the program answers for them.
//
// The shapes that measure an angle in degrees, always the non-reflex angle
// from 0 to 180 and never scaled by the unit: a vertex with two arms, and
// the angle between two separately drawn lines (arrow heads at their
// second points) that marks where the lines, extended, meet. An arm or a
// line of zero length makes the angle undefined: it is -1 and the shape
// shows no label and no angle arc.
#include "measure/shapes/shape.h"

// What the two share: the angle label, shown once the shape is complete and
// its angle defined, and picking only once complete.
class ZxAngleShape : public ZxShape {
  public:
    explicit ZxAngleShape(eShapeType type);
    explicit ZxAngleShape(const ZxShape* other) : ZxShape(other) {}

    // False until complete, else the base hit test on the arms or lines.
    bool isMoved(const QPointF& p) override;
    QRectF getLabelUpdateRect() const override;

  protected:
    // 3 points for the vertex angle, 4 for two lines.
    int completeCount() const { return m_type == Angle4Pt ? 4 : 3; }
    bool isComplete() const { return m_pts.size() == completeCount(); }
    QStringList labelLines() const;
};

// P0 the end of the first arm, P1 the vertex, P2 the end of the second.
class ZxAngle : public ZxAngleShape {
  public:
    ZxAngle() : ZxAngleShape(Angle) {}
    explicit ZxAngle(const ZxShape* other) : ZxAngleShape(other) {}

    // The vertex, with three points.
    QPointF getLabelRoot() const override;
    QRegion getUpdateRegion(int w) const override;
    double getAngle() const override;
    void paintShapePrivate(QPainter& painter) const override;

    // The dashed arc of radius 20 at the vertex, inside the measured angle.
    void drawAuxLine(QPainter& painter) const;
    // The direction of p seen from the vertex v, degrees counter-clockwise
    // on the screen: 0 towards +x, 90 up, 270 down.
    double calcAngle(const QPointF& p, const QPointF& v) const;
    double distance(const QPointF& a, const QPointF& b) const;
};

// Line 1 from P0 to its arrow tip P1, line 2 from P2 to its tip P3.
class Zx4PtAngle : public ZxAngleShape {
  public:
    Zx4PtAngle() : ZxAngleShape(Angle4Pt) {}
    explicit Zx4PtAngle(const ZxShape* other) : ZxAngleShape(other) {}

    // P0, with four points.
    QPointF getLabelRoot() const override;
    // The bands of both lines and, when they meet, of the connectors from
    // P0 and P2 to the node, within the image.
    QRegion getUpdateRegion(int w) const override;
    // The angle between the lines' directions.
    double getAngle() const override;
    void paintShapePrivate(QPainter& painter) const override;

    // Where the two lines (extended) meet; (0, 0) with `found` false when
    // the shape is incomplete or the lines are parallel. A node can lie
    // anywhere, also at the image origin.
    QPointF getNode(bool* found = nullptr) const;
    // The two barb ends of the arrow head at e of the line from s.
    void calArrowPt(const QPointF& s, const QPointF& e, QPointF& a, QPointF& b) const;
    // Whether n lies within the segment a-b (along x, or y for a vertical
    // segment), bounds included.
    bool nodeOnLine(const QPointF& n, const QPointF& a, const QPointF& b) const;
    // The dashed arc of radius 20 at the node n from the direction of a to
    // that of b, and the 80-pixel extension towards a (or b) when asked.
    void drawAuxLine(const QPointF& n, const QPointF& a, const QPointF& b, QPainter& painter,
                     bool extendA, bool extendB) const;
    // The line through p1 and p2 as A x + B y + C = 0.
    void getPara(double* A, double* B, double* C, QPointF p1, QPointF p2) const;
    // The direction of p seen from the node n, degrees (0, 360]: straight
    // to the right is 360.
    double calcAngle(const QPointF& p, const QPointF& n) const;
};
