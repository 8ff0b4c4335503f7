#pragma once
// Ground of the shape tests: the fake environment installed, a 1000 x 800
// image, shapes of every class built from point lists, and independent
// geometry in double precision to hold the shapes' answers against.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "measure/shapes/angle_shapes.h"
#include "measure/shapes/annotation_shapes.h"
#include "measure/shapes/arc_shape.h"
#include "measure/shapes/box_shapes.h"
#include "measure/shapes/circle_shapes.h"
#include "measure/shapes/cross_hair_shapes.h"
#include "measure/shapes/line_shapes.h"
#include "measure/shapes/parallel_shapes.h"
#include "measure/shapes/path_shapes.h"
#include "measure/shapes/point_shape.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"
#include "measure/shapes/two_circle_shapes.h"
#include "tests/app/measure/fake_measure_env.h"

namespace measuretest {

// A new shape of the type's class.
inline std::unique_ptr<ZxShape> makeShape(eShapeType type) {
    return ZxShapeFactory::createShape(type);
}

// The fourteen types of the line, point, cross-hair, area and circle
// families.
inline const std::vector<eShapeType>& familyTypes() {
    static const std::vector<eShapeType> types = {
        Rect,  Ellipse, Polygon,   HLine,     VLine, ArbLine,    Arrow,
        Point, Circle,  Circle2Pt, Circle3Pt, Curve, CrossHLine, CrossVLine};
    return types;
}

// The thirteen types of the two-circle, arc, angle, parallel and
// annotation families.
inline const std::vector<eShapeType>& secondFamilyTypes() {
    static const std::vector<eShapeType> types = {
        Angle,      Angle4Pt,      Parallel, TwoParallels, Vertical, Vertical4Pt,    Annulus,
        TwoCircles, TwoCircles3Pt, Arc,      Text,         ScaleBar, CalibrationLine};
    return types;
}

// A shape of the type with the points set one by one, as drawing does.
inline std::unique_ptr<ZxShape> makeShape(eShapeType type, const QList<QPointF>& pts) {
    std::unique_ptr<ZxShape> shape = makeShape(type);
    for (int i = 0; i < pts.size(); ++i) shape->setPt(i, pts[i]);
    return shape;
}

// Points that complete a shape of the type well inside the image.
inline QList<QPointF> completePoints(eShapeType type) {
    switch (type) {
        case Point:
            return {{300, 300}};
        case HLine:
            return {{200, 300}, {400, 300}};
        case VLine:
            return {{300, 200}, {300, 400}};
        case Polygon:
            return {{200, 200}, {400, 220}, {300, 400}};
        case Curve:
            return {{200, 200}, {260, 240}, {330, 230}, {400, 300}};
        case Circle3Pt:
            return {{200, 300}, {300, 200}, {400, 300}};
        case Circle:
            return {{300, 300}, {380, 300}};
        default:
            return {{200, 200}, {400, 350}};
    }
}

inline double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The circumcentre as the meeting point of two perpendicular bisectors,
// solved by Cramer's rule.
inline QPointF circumcentre(const QPointF& a, const QPointF& b, const QPointF& c) {
    // (b - a) . x = (|b|^2 - |a|^2) / 2 and (c - a) . x = (|c|^2 - |a|^2) / 2
    const double a11 = b.x() - a.x(), a12 = b.y() - a.y();
    const double a21 = c.x() - a.x(), a22 = c.y() - a.y();
    const double r1 = (b.x() * b.x() + b.y() * b.y() - a.x() * a.x() - a.y() * a.y()) / 2;
    const double r2 = (c.x() * c.x() + c.y() * c.y() - a.x() * a.x() - a.y() * a.y()) / 2;
    const double det = a11 * a22 - a12 * a21;
    return QPointF((r1 * a22 - a12 * r2) / det, (a11 * r2 - r1 * a21) / det);
}

// The area of a closed polygon as a sum of triangles fanned from vertex 0.
inline double fanArea(const QList<QPointF>& pts) {
    double twice = 0;
    for (int i = 1; i + 1 < pts.size(); ++i) {
        const QPointF u = pts[i] - pts[0], v = pts[i + 1] - pts[0];
        twice += u.x() * v.y() - u.y() * v.x();
    }
    return std::abs(twice) / 2;
}

inline double polylineLength(const QList<QPointF>& pts, bool closed) {
    double sum = 0;
    for (int i = 0; i + 1 < pts.size(); ++i) sum += distance(pts[i], pts[i + 1]);
    if (closed && pts.size() > 1) sum += distance(pts.last(), pts.first());
    return sum;
}

// The perimeter of an ellipse with semi-axes a and b: the complete elliptic
// integral 4 * integral over [0, pi/2] of sqrt(a^2 sin^2 t + b^2 cos^2 t),
// by composite Simpson.
inline double ellipsePerimeterIntegral(double a, double b) {
    const int n = 20000;
    const double pi = std::acos(-1.0);
    const double h = (pi / 2) / n;
    auto f = [&](double t) {
        const double s = std::sin(t), c = std::cos(t);
        return std::sqrt(a * a * s * s + b * b * c * c);
    };
    double sum = f(0) + f(pi / 2);
    for (int i = 1; i < n; ++i) sum += f(i * h) * (i % 2 ? 4 : 2);
    return 4 * sum * h / 3;
}

// Where a label line of this text should sit: as wide as the text, 1.2 line
// heights tall, centred on the root plus the label offset, `line` lines up.
inline QRectF expectedLabelLine(const ZxShape& shape, const QString& text, int line) {
    const QFontMetrics metrics(shape.m_font);
    const double w = metrics.horizontalAdvance(text);
    const double h = 1.2 * metrics.height();
    const QPointF root = shape.getLabelRoot() + shape.m_labelDiff;
    return QRectF(root.x() - w / 2, root.y() - (line + 1) * h, w, h);
}

// The bounding box of the whole-pixel rectangles of the lines.
inline QRectF expectedLabelBox(const ZxShape& shape, const QStringList& lines) {
    QRect box;
    for (int i = 0; i < lines.size(); ++i)
        box |= expectedLabelLine(shape, lines[i], i).toAlignedRect();
    return lines.isEmpty() ? QRectF(0, 0, 0, 0) : QRectF(box);
}

// What a shape of a class answers for its points; measures it does not
// have are -1 and points it does not have (0, 0).
struct Answers {
    const char* what;
    eShapeType type;
    QList<QPointF> pts;
    double length = -1;
    double width = -1;
    double perimeter = -1;
    double area = -1;
    double diameter = -1;
    double longAxis = -1;
    double shortAxis = -1;
    QPointF start;
    QPointF end;
    QPointF centre;
    QPointF labelRoot;
    QStringList labels;                // the label lines shown, line 0 first
    QList<QPointF> handles;            // the centres of the handle squares, in order
    double perimeterTolerance = 1e-9;  // relative
};

// Checks every answer of a shape built from the points.
inline void checkAnswers(const Answers& a) {
    SCOPED_TRACE(a.what);
    std::unique_ptr<ZxShape> shape = makeShape(a.type, a.pts);
    constexpr double tolerance = 1e-9;
    EXPECT_NEAR(shape->getLength(), a.length, tolerance);
    EXPECT_NEAR(shape->getWidth(), a.width, tolerance);
    EXPECT_NEAR(shape->getPerimeter(), a.perimeter,
                a.perimeterTolerance * std::max(1.0, std::abs(a.perimeter)));
    EXPECT_NEAR(shape->getArea(), a.area, tolerance * std::max(1.0, a.area));
    EXPECT_NEAR(shape->getDiameter(), a.diameter, tolerance);
    EXPECT_NEAR(shape->getLongAxis(), a.longAxis, tolerance);
    EXPECT_NEAR(shape->getShortAxis(), a.shortAxis, tolerance);
    EXPECT_EQ(shape->getAngle(), -1);
    EXPECT_EQ(shape->getDistance(), -1);
    EXPECT_EQ(shape->getStartPt(), a.start);
    EXPECT_EQ(shape->getEndPt(), a.end);
    EXPECT_NEAR(shape->getCenterPt().x(), a.centre.x(), tolerance);
    EXPECT_NEAR(shape->getCenterPt().y(), a.centre.y(), tolerance);
    EXPECT_NEAR(shape->getLabelRoot().x(), a.labelRoot.x(), tolerance);
    EXPECT_NEAR(shape->getLabelRoot().y(), a.labelRoot.y(), tolerance);
    EXPECT_EQ(shape->getLabelUpdateRect(), expectedLabelBox(*shape, a.labels));
    const QList<QRectF> squares = shape->getResizeRects();
    ASSERT_EQ(squares.size(), a.handles.size());
    for (int i = 0; i < squares.size(); ++i) {
        EXPECT_NEAR(squares[i].center().x(), a.handles[i].x(), tolerance) << "handle " << i;
        EXPECT_NEAR(squares[i].center().y(), a.handles[i].y(), tolerance) << "handle " << i;
        EXPECT_EQ(squares[i].size(), QSizeF(8, 8)) << "handle " << i;
    }
}

// The measures a shape answers, by name.
enum class Measure {
    Length,
    Length2,
    Width,
    Angle,
    Diameter,
    Diameter2,
    Perimeter,
    Area,
    Distance,
    LongAxis,
    ShortAxis
};

inline double measureOf(const ZxShape& shape, Measure m) {
    switch (m) {
        case Measure::Length:
            return shape.getLength();
        case Measure::Length2:
            return shape.getLength2();
        case Measure::Width:
            return shape.getWidth();
        case Measure::Angle:
            return shape.getAngle();
        case Measure::Diameter:
            return shape.getDiameter();
        case Measure::Diameter2:
            return shape.getDiameter2();
        case Measure::Perimeter:
            return shape.getPerimeter();
        case Measure::Area:
            return shape.getArea();
        case Measure::Distance:
            return shape.getDistance();
        case Measure::LongAxis:
            return shape.getLongAxis();
        case Measure::ShortAxis:
            return shape.getShortAxis();
    }
    return 0;
}

// What a shape of a class answers for its points: the measures named (all
// others -1), its drawing rectangle, label root, label lines (line 0 first)
// and the centres of its handle squares, in order.
struct ShapeAnswers {
    const char* what;
    eShapeType type;
    QList<QPointF> pts;
    std::map<Measure, double> measures;
    QRectF drawRect;
    QPointF labelRoot;
    QStringList labels;
    QList<QPointF> handles;
};

inline void checkShapeAnswers(const ShapeAnswers& a) {
    SCOPED_TRACE(a.what);
    std::unique_ptr<ZxShape> shape = makeShape(a.type, a.pts);
    constexpr double tolerance = 1e-9;
    for (int m = 0; m <= int(Measure::ShortAxis); ++m) {
        const auto named = a.measures.find(Measure(m));
        const double expected = named == a.measures.end() ? -1 : named->second;
        EXPECT_NEAR(measureOf(*shape, Measure(m)), expected,
                    tolerance * std::max(1.0, std::abs(expected)))
            << "measure " << m;
    }
    const QRectF draw = shape->getDrawRect();
    EXPECT_NEAR(draw.x(), a.drawRect.x(), tolerance);
    EXPECT_NEAR(draw.y(), a.drawRect.y(), tolerance);
    EXPECT_NEAR(draw.width(), a.drawRect.width(), tolerance);
    EXPECT_NEAR(draw.height(), a.drawRect.height(), tolerance);
    EXPECT_NEAR(shape->getLabelRoot().x(), a.labelRoot.x(), tolerance);
    EXPECT_NEAR(shape->getLabelRoot().y(), a.labelRoot.y(), tolerance);
    EXPECT_EQ(shape->getLabelUpdateRect(), expectedLabelBox(*shape, a.labels));
    const QList<QRectF> squares = shape->getResizeRects();
    ASSERT_EQ(squares.size(), a.handles.size());
    for (int i = 0; i < squares.size(); ++i) {
        EXPECT_NEAR(squares[i].center().x(), a.handles[i].x(), tolerance) << "handle " << i;
        EXPECT_NEAR(squares[i].center().y(), a.handles[i].y(), tolerance) << "handle " << i;
    }
}

// A complete shape hit on the hits and missed on the misses; one point short
// of complete it is hit nowhere and shows no label.
struct HitCase {
    eShapeType type;
    QList<QPointF> pts;
    QList<QPointF> hits;
    QList<QPointF> misses;
};

inline void checkHits(const HitCase& c) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<ZxShape> shape = makeShape(c.type, c.pts);
    for (const QPointF& p : c.hits) EXPECT_TRUE(shape->isMoved(p)) << p.x() << "," << p.y();
    for (const QPointF& p : c.misses) EXPECT_FALSE(shape->isMoved(p)) << p.x() << "," << p.y();
    std::unique_ptr<ZxShape> incomplete = makeShape(c.type, c.pts.mid(0, c.pts.size() - 1));
    for (const QPointF& p : c.hits) EXPECT_FALSE(incomplete->isMoved(p)) << p.x() << "," << p.y();
    EXPECT_EQ(incomplete->getLabelUpdateRect(), QRectF(0, 0, 0, 0));
}

// The foot of q on the line through c along the direction u, by vector
// projection.
inline QPointF projectedFoot(const QPointF& q, const QPointF& c, const QPointF& u) {
    const double t =
        ((q.x() - c.x()) * u.x() + (q.y() - c.y()) * u.y()) / (u.x() * u.x() + u.y() * u.y());
    return c + t * u;
}

class ShapeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = {ZxShape::m_fW, ZxShape::m_fH, ZxShape::m_offset};
        ZxShape::m_fW = 1000;
        ZxShape::m_fH = 800;
        ZxShape::m_offset = QPointF(0, 0);
    }
    void TearDown() override {
        ZxShape::m_fW = m_saved.w;
        ZxShape::m_fH = m_saved.h;
        ZxShape::m_offset = m_saved.offset;
    }

    FakeMeasureEnv env;

  private:
    struct Saved {
        double w;
        double h;
        QPointF offset;
    } m_saved{};
};

}  // namespace measuretest

// Readable failures for Qt geometry.
inline void PrintTo(const QPointF& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << " " << r.width() << "x" << r.height() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
