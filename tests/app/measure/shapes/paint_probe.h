#pragma once
// Probes of painted pixels for the shape painting tests: colour classes
// (the tests paint in a green ink, labels are red and handles blue), a
// probe around a point, counts over a rectangle and ink changes along a
// line (dashes); and the ground of painting tests: shapes in that ink on a
// white image.
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <cmath>

#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {

inline bool isInk(const QColor& c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}
inline bool isBlue(const QColor& c) {
    return c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
}
inline bool isRed(const QColor& c) {
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}
inline bool isWhite(const QColor& c) {
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

// Whether any pixel within one pixel of p passes the test.
template <typename Test>
bool near(const QImage& image, QPointF p, Test test) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (test(image.pixelColor(qRound(p.x()) + dx, qRound(p.y()) + dy))) return true;
    return false;
}

inline int countIn(const QImage& image, const QRect& r, bool (*test)(const QColor&)) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += test(image.pixelColor(x, y));
    return n;
}

// How often the probe changes between ink and no ink along a line.
inline int inkChanges(const QImage& image, QPointF a, QPointF b) {
    int changes = 0;
    bool last = isInk(image.pixelColor(a.toPoint()));
    const int steps = qRound(std::hypot(b.x() - a.x(), b.y() - a.y()));
    for (int i = 1; i <= steps; ++i) {
        const QPointF p = a + (b - a) * (double(i) / steps);
        const bool now = isInk(image.pixelColor(p.toPoint()));
        changes += now != last;
        last = now;
    }
    return changes;
}

inline const QColor kInk(0, 160, 0);

class PaintTest : public ShapeTest {
  protected:
    // A white image, 400 x 300 unless told, with the shape painted on it.
    QImage paint(ZxShape& shape, QSize size = QSize(400, 300)) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        shape.paintShape(painter);
        return image;
    }

    std::unique_ptr<ZxShape> inked(eShapeType type, const QList<QPointF>& pts) const {
        std::unique_ptr<ZxShape> shape = makeShape(type, pts);
        shape->m_color = kInk;
        shape->m_penWidth = 2;
        shape->m_penStyle = PenSolid;
        shape->m_focus = false;
        return shape;
    }
};

}  // namespace measuretest
