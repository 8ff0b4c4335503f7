/*
 * Maps a shape type to a fixed list of points, in the order in which they are to be set on the
 * shape. It keeps no state, and each call builds a new list. The coordinates run from 10 to 246 in
 * x and from 60 to 186 in y, so a changed point should stay in that range to leave the label space
 * and the cell's margins free.
 */
#pragma once
// The points of one shape of every type inside a 256 x 192 cell: the
// pictures' layout, and the base of the layer tests' stored shapes.
#include <QList>
#include <QPointF>

#include "measure/shapes/shape.h"

namespace shapetest {

// Points inside one 256 x 192 cell, leaving the top for the labels.
inline QList<QPointF> cellPoints(eShapeType type) {
    switch (type) {
        case Rect:
        case Ellipse:
            return {{40, 90}, {216, 170}};
        case Polygon:
            return {{40, 170}, {128, 70}, {216, 150}, {150, 180}};
        case HLine:
            return {{40, 130}, {216, 130}};
        case VLine:
            return {{128, 70}, {128, 180}};
        case ArbLine:
        case Arrow:
            return {{40, 175}, {216, 80}};
        case Point:
            return {{128, 130}};
        case Circle:
            return {{128, 140}, {128, 182}};
        case Circle2Pt:
            return {{78, 130}, {178, 130}};
        case Circle3Pt:
            return {{78, 140}, {128, 90}, {178, 140}};
        case Curve:
            return {{30, 150}, {70, 110}, {110, 160}, {150, 100}, {190, 150}, {226, 120}};
        case CrossHLine:
            return {{10, 120}, {246, 120}};
        case CrossVLine:
            return {{128, 60}, {128, 186}};
        case Angle:
            return {{40, 175}, {128, 90}, {216, 175}};
        case Angle4Pt:
            return {{30, 175}, {95, 135}, {226, 175}, {165, 135}};
        case Parallel:
            return {{40, 110}, {216, 95}, {60, 165}, {200, 150}};
        case TwoParallels:
            // Four segments of two points each. All fall by 6 over a width of 176, which makes
            // them parallel; the third is listed from right to left.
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
        case CalibrationLine:
            return {{40, 165}, {216, 115}};
        default:
            // Reached only by values without a case above. A type added later without its own case
            // gets an empty list here, with no error.
            return {};
    }
}

}  // namespace shapetest
