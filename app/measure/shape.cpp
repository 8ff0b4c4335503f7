/*
 * Defines the class-wide image size and paint offset, all starting at zero.
 */
#include "measure/shape.h"

double ZxShape::m_fW = 0;
double ZxShape::m_fH = 0;
QPointF ZxShape::m_offset;
