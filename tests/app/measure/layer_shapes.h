#pragma once
// Shapes of every stored type with points off the pixel grid, for the
// measurement layer's tests and its sample files.
#include <QList>
#include <QPointF>
#include <memory>
#include <vector>

#include "measure/annotation_shapes.h"
#include "measure/shape.h"
#include "measure/shape_factory.h"

namespace layertest {

inline QList<QPointF> pointsOf(eShapeType type) {
    switch (type) {
        case Polygon:
            return {{30.7, 40.2}, {90.5, 44.9}, {80.1, 99.8}, {40.3, 90.6}, {20.2, 60}};
        case Point:
            return {{55.5, 66.6}};
        case HLine:
            return {{10.7, 50}, {120.9, 50}};
        case VLine:
            return {{60, 10.2}, {60, 110.8}};
        case Curve:
            return {{30, 150}, {70.4, 110}, {110, 160.6}, {150, 100}};
        case Circle:
            return {{128.3, 140.6}, {128, 182.2}};
        case Circle2Pt:
            return {{78, 130}, {178.9, 130}};
        case Circle3Pt:
            return {{78, 140}, {128, 90}, {178, 140}};
        case Angle:
            return {{40, 175}, {128, 90}, {216, 175}};
        case Angle4Pt:
            return {{30, 175}, {95, 135}, {226, 175}, {165, 135}};
        case Parallel:
            return {{40, 110}, {216, 95}, {60, 165}, {200, 150}};
        case TwoParallels:
            return {{40, 72},   {216, 66}, {40, 96},  {216, 90},
                    {216, 140}, {40, 146}, {40, 176}, {216, 170}};
        case Vertical:
            return {{30, 175}, {226, 130}, {110, 80}};
        case Vertical4Pt:
            return {{30, 160}, {210, 115}, {130, 140}, {110, 70}};
        case Annulus:
            return {{128, 130}, {158, 130}, {128, 185}};
        case TwoCircles:
            return {{70, 140}, {70, 182}, {185, 130}, {205, 130}};
        case TwoCircles3Pt:
            return {{40, 140}, {80, 100}, {120, 140}, {160, 145}, {190, 115}, {220, 145}};
        case Arc:
            return {{40, 180}, {128, 110}, {216, 180}};
        case Text:
            return {{20, 100}, {236, 150}};
        case ScaleBar:
            return {{128, 150}};
        default:
            return {{10.7, -3.5}, {200.2, 150.9}};
    }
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
