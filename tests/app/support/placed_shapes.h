#pragma once
// Real measurement shapes placed around a position for the program's tests:
// a point on it, a circle centred on it with a radius of 4, any other type
// with its two points 4 pixels before and after it on both axes. They enter
// through the manager's undo stack, as drawing adds them.
#include <QPointF>
#include <QString>
#include <memory>

#include "measure/measure_manager.h"
#include "measure/shapes/annotation_shapes.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"

namespace apptest {

struct PlacedShape {
    int type = Rect;  // eShapeType
    QPointF position;
    bool selected = false;
    float length = 0;  // scale bars: the length in image pixels
    int unit = UnitPx;
    QString name{};
    QString text{};
    bool visible = true;
    bool locked = false;
};

inline ZxShape* makePlacedShape(const PlacedShape& placed) {
    std::unique_ptr<ZxShape> shape =
        ZxShapeFactory::createShape(static_cast<eShapeType>(placed.type));
    if (!shape) return nullptr;
    const QPointF at = placed.position;
    if (placed.type == Point || placed.type == ScaleBar) {
        shape->setPt(0, at);
    } else if (placed.type == Circle) {
        shape->setPt(0, at);
        shape->setPt(1, at + QPointF(4, 0));
    } else {
        shape->setPt(0, at - QPointF(4, 4));
        shape->setPt(1, at + QPointF(4, 4));
    }
    if (auto* bar = dynamic_cast<ZxScaleBar*>(shape.get())) bar->m_length = placed.length;
    if (!placed.name.isEmpty()) shape->m_name = placed.name;
    if (!placed.text.isNull()) shape->setText(placed.text);
    shape->m_visible = placed.visible;
    shape->m_lock = placed.locked;
    return shape.release();
}

// Adds the shape and then gives it the selection asked for (the manager
// makes every new shape current and selected).
inline ZxShape* addPlacedShape(ZxMeasureManager& manager, const PlacedShape& placed) {
    ZxShape* shape = makePlacedShape(placed);
    manager.addShape(shape);
    if (shape) shape->m_focus = placed.selected;
    return shape;
}

}  // namespace apptest
