// The copies the manager hands out of its list, made by each class's copy
// constructor so that a text box keeps its text and a scale bar its length.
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
#include "measure/shapes/shape_factory.h"
#include "measure/shapes/two_circle_shapes.h"

// The caller owns the returned object and must delete it. The class is chosen from m_type alone,
// so m_type has to name the real class of the shape. The copy carries the same m_type and can
// therefore be copied again in the same way.
ZxShape* copyShape(const ZxShape& shape) {
    // The copy constructors take a pointer; copying a shape by reference is deleted in the base.
    const ZxShape* s = &shape;
    switch (shape.m_type) {
        case Rect:
            return new ZxRect(s);
        case Ellipse:
            return new ZxEllipse(s);
        // ZxPolygon, ZxPoint and ZxCurve have no fields of their own and pass the pointer straight
        // to the base. A class that gains a field must copy it in its own constructor.
        case Polygon:
            return new ZxPolygon(s);
        case HLine:
            return new ZxHLine(s);
        case VLine:
            return new ZxVLine(s);
        case ArbLine:
            return new ZxArbLine(s);
        case Arrow:
            return new ZxArrow(s);
        case Point:
            return new ZxPoint(s);
        case Angle:
            return new ZxAngle(s);
        case Angle4Pt:
            return new Zx4PtAngle(s);
        case Parallel:
            return new ZxParallel(s);
        case TwoParallels:
            return new ZxTwoParallels(s);
        case Vertical:
            return new ZxVertical(s);
        case Vertical4Pt:
            return new Zx4PtVertical(s);
        case Circle:
            return new ZxCircle(s);
        case Circle2Pt:
            return new Zx2PtCircle(s);
        case Circle3Pt:
            return new Zx3PtCircle(s);
        case Curve:
            return new ZxCurve(s);
        case Annulus:
            return new ZxAnnulus(s);
        case TwoCircles:
            return new ZxTwoCircles(s);
        case TwoCircles3Pt:
            return new Zx3PtTwoCircles(s);
        case Arc:
            return new ZxArc(s);
        case Text:
            return new ZxText(s);
        case ScaleBar:
            return new ZxScaleBar(s);
        case CalibrationLine:
            return new ZxCalibrationShape(s);
        case CrossHLine:
            return new ZxCrossHLine(s);
        case CrossVLine:
            return new ZxCrossVLine(s);
    }
    // Reached only by a value without a case above. The switch has no default, so compilers that
    // check switches over enums can report a type that was forgotten.
    return nullptr;
}
