#pragma once
// The measurement vocabulary that the shell, the settings and the
// measurement rooms share.
#include <QColor>
#include <QMetaType>
#include <QString>

enum eShapeType : int {
    Rect = 0,
    Ellipse,
    Polygon,
    HLine,
    VLine,
    ArbLine,
    Arrow,
    Point,
    Angle,
    Angle4Pt,
    Parallel,
    TwoParallels,
    Vertical,
    Vertical4Pt,
    Circle,
    Circle2Pt,
    Circle3Pt,
    Curve,
    Annulus,
    TwoCircles,
    TwoCircles3Pt,
    Arc,
    Text,
    ScaleBar,
    CalibrationLine,
    CrossHLine,
    CrossVLine,
};

// The shape types with a stored default pen: Rect to CalibrationLine.
constexpr int kDefaultPenCount = 25;

enum eUnit : int { UnitPx = 0, UnitNm, UnitUm, UnitMm, UnitCm, UnitM, UnitInch };

enum ePenStyle : int { PenSolid = 0, PenDash, PenDot, PenDashDot, PenDashDotDot };

// The measurement tool of a manager.
enum eMMode : int {
    ModeNone = 0,
    ModeSelect = 1,
    ModeRect = 2,
    ModeEllipse = 3,
    ModePolygon = 4,
    ModeCurve = 5,
    ModeHLine = 6,
    ModeVLine = 7,
    ModeArbLine = 8,
    ModeArrow = 9,
    ModePoint = 10,
    ModeAngle = 11,
    ModeAngle4Pt = 12,
    ModeParallel = 13,
    ModeTwoParallels = 14,
    ModeCircle = 15,
    ModeCircle2Pt = 16,
    ModeCircle3Pt = 17,
    ModeAnnulus = 18,
    ModeTwoCircles = 19,
    ModeTwoCircles3Pt = 20,
    ModeArc = 21,
    ModeText = 22,
    ModeVertical = 25,
    ModeVertical4Pt = 26,
};

enum eDirection : int { DirNone = 0, DirLeft = 1, DirRight = 2, DirUp = 3, DirDown = 4 };

// The tool carried by the measurement tool bar's actions: 0 to 23 choose a
// tool, 28 to 31 nudge the selection, 32 deletes it.
using eActType = int;
constexpr eActType ActSelect = 0;
constexpr eActType ActPoint = 1;
constexpr eActType ActAngle = 2;
constexpr eActType ActAngle4Pt = 3;
constexpr eActType ActArrow = 4;
constexpr eActType ActArbLine = 5;
constexpr eActType ActHLine = 6;
constexpr eActType ActVLine = 7;
constexpr eActType ActParallel = 8;
constexpr eActType ActTwoParallels = 9;
constexpr eActType ActVertical = 10;
constexpr eActType ActVertical4Pt = 11;
constexpr eActType ActArc = 12;
constexpr eActType ActCurve = 13;
constexpr eActType ActRect = 14;
constexpr eActType ActEllipse = 15;
constexpr eActType ActCircle = 16;
constexpr eActType ActCircle2Pt = 17;
constexpr eActType ActCircle3Pt = 18;
constexpr eActType ActTwoCircles = 19;
constexpr eActType ActTwoCircles3Pt = 20;
constexpr eActType ActAnnulus = 21;
constexpr eActType ActPolygon = 22;
constexpr eActType ActText = 23;
constexpr eActType ActMoveLeft = 28;
constexpr eActType ActMoveRight = 29;
constexpr eActType ActMoveUp = 30;
constexpr eActType ActMoveDown = 31;
constexpr eActType ActDelete = 32;

enum eMMsg : int {
    MsgNone = 0,
    MsgUpdate = 1,
    MsgCursor = 2,
    MsgSelectTool = 3,
    MsgItemAdded = 4,
    MsgItemRemoved = 5,
    MsgCurrentChanged = 6,
    MsgItemToggled = 7,
    MsgItemRange = 8,
};

// The kind of a measurement table cell, told by its column's text.
enum eItemType : int {
    ItemVisible = 0,
    ItemLock = 1,
    ItemLabel = 2,
    ItemPenWidth = 3,
    ItemPenColor = 4,
    ItemPenStyle = 5,
    ItemString = 6,
    ItemText = 7,
    ItemNumber = 8,
    ItemPoint = 9,
};

// The default pen of one shape type.
struct tagShapeProperty {
    int type = 0;  // eShapeType
    QString name;
    int penWidth = 0;
    int penStyle = PenSolid;
    QColor color;
};

inline bool operator==(const tagShapeProperty& a, const tagShapeProperty& b) {
    return a.type == b.type && a.name == b.name && a.penWidth == b.penWidth &&
           a.penStyle == b.penStyle && a.color == b.color;
}

struct Calibration {
    QString magnification;
    double resolution = 0;  // pixels per metre
    int unit = UnitPx;      // eUnit
};

inline bool operator==(const Calibration& a, const Calibration& b) {
    return a.magnification == b.magnification && a.resolution == b.resolution && a.unit == b.unit;
}

Q_DECLARE_METATYPE(eMMsg)
Q_DECLARE_METATYPE(Calibration)
