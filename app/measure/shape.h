#pragma once
// Stand-in for the measurement shapes' base class: only the class-wide
// values that the drawing widgets write and the shapes read. The shape
// classes replace it.
#include <QPointF>

class ZxShape {
  public:
    // The width and height of the image of the current view: shape points
    // stay within [0, m_fW] x [0, m_fH].
    static double m_fW;
    static double m_fH;
    // Added to every shape point when shapes are painted.
    static QPointF m_offset;
};
