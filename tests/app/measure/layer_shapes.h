#pragma once
// Shapes of every stored type with points off the pixel grid, for the
// measurement layer's tests and its sample files.
#include <QList>
#include <QPointF>
#include <memory>
#include <vector>

#include "measure/shapes/annotation_shapes.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"
#include "tests/app/measure/shapes/shape_cell_points.h"

namespace layertest {

// The pictures' points moved off the pixel grid, so storing truncates them;
// the frame shapes and lines reach past the top edge, so a negative value is
// truncated toward zero.
inline QList<QPointF> pointsOf(eShapeType type) {
    if (type == Rect || type == Ellipse || type == ArbLine || type == Arrow)
        return {{10.7, -3.5}, {200.2, 150.9}};
    QList<QPointF> pts;
    for (const QPointF& p : shapetest::cellPoints(type)) pts << p + QPointF(0.7, 0.4);
    return pts;
}

// A shape of the type with its points, a pen of its own, a label offset
// and, for a text, "abc"; a scale bar 150 pixels long.
inline std::unique_ptr<ZxShape> storedShape(eShapeType type) {
    std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(type);
    const QList<QPointF> pts = pointsOf(type);
    for (int i = 0; i < pts.size(); ++i) shape->setPt(i, pts[i]);
    shape->m_color = QColor(10 + type, 200 - type, 3 * type);
    shape->m_penWidth = 1 + type % 8;
    shape->m_labelDiff = QPointF(4.9 + type, -7.2);
    if (type == Text) shape->setText(QStringLiteral("abc"));
    if (auto* bar = dynamic_cast<ZxScaleBar*>(shape.get())) bar->m_length = 150;
    return shape;
}

// The 24 stored types, Rect to ScaleBar.
inline std::vector<eShapeType> storedTypes() {
    std::vector<eShapeType> types;
    for (int t = Rect; t <= ScaleBar; ++t) types.push_back(static_cast<eShapeType>(t));
    return types;
}

}  // namespace layertest
