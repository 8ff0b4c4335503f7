#pragma once
// The auxiliary rectangles of the live view and the places of a point on one.
#include <QMetaType>

// 1 white-balance region, 2 exposure region.
enum eAuxRectType : int { AuxRectWhiteBalance = 1, AuxRectExposure = 2 };

enum ePOS : int {
    PosNone = -1,
    PosInside = 0,  // moves the whole rectangle
    PosTopLeft = 1,
    PosTop = 2,
    PosTopRight = 3,
    PosLeft = 4,
    PosRight = 5,
    PosBottomLeft = 6,
    PosBottom = 7,
    PosBottomRight = 8,
};

Q_DECLARE_METATYPE(eAuxRectType)
Q_DECLARE_METATYPE(ePOS)
