#pragma once
// The label items a shape can show beside itself, and the measurement row
// (one shape in the calibrated unit) that the table, the property dialog
// and the CSV export work on.
#include <QColor>
#include <QMetaType>
#include <QPointF>
#include <QString>
#include <cstdint>

#include "measure/shapes/measure_types.h"

// One label line and the measure behind it; 10 and above have no text.
enum eLabel : int {
    LabelPerimeter = 0,  // getPerimeter
    LabelArea = 1,       // getArea
    LabelLongAxis = 2,   // getLongAxis
    LabelShortAxis = 3,  // getShortAxis
    LabelLength = 4,     // getLength, or getLength2 for the second length
    LabelPosition = 5,   // getPosition
    LabelAngle = 6,      // getAngle
    LabelDistance = 7,   // getDistance
    LabelDiameter = 8,   // getDiameter, or getDiameter2 for the second diameter
    LabelWidth = 9,      // getWidth
};

// A set of label items: which ones a shape offers, and which it shows.
using tagShapeLabel = uint32_t;

constexpr tagShapeLabel LabelBitPerimeter = 0x001;
constexpr tagShapeLabel LabelBitArea = 0x002;
constexpr tagShapeLabel LabelBitAxis = 0x004;  // long and short axis
constexpr tagShapeLabel LabelBitLength = 0x008;
constexpr tagShapeLabel LabelBitPosition = 0x010;
constexpr tagShapeLabel LabelBitAngle = 0x020;
constexpr tagShapeLabel LabelBitDistance = 0x040;
constexpr tagShapeLabel LabelBitDiameter = 0x080;
constexpr tagShapeLabel LabelBitLengthWidth = 0x100;  // length and width

// One measurement row. Lengths are in the calibrated unit, areas in its
// square; a measure the shape does not have is negative and a point it does
// not have is (0, 0).
struct tagShapeItem {
    int index = -1;
    int type = Rect;  // eShapeType
    QString name;
    bool visible = true;
    bool lock = false;
    int penWidth = 0;
    int penStyle = PenSolid;  // ePenStyle
    QColor color;
    tagShapeLabel shapeLabel = 0;
    tagShapeLabel showLabel = 0;
    QString text;
    QPointF center;
    QPointF start;
    QPointF end;
    double length = -1;
    double angle = -1;  // degrees, never scaled
    double diameter = -1;
    double perimeter = -1;
    double area = -1;
    double distance = -1;
    double width = -1;

    // The same row as the table compares it: every field but the index,
    // points within 1e-12 and measures within 1e-6.
    bool operator==(const tagShapeItem& other) const;
    bool operator!=(const tagShapeItem& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(tagShapeItem)
