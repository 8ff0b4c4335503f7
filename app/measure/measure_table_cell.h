#pragma once
// What one cell of the measurement table holds: the row's value of its
// column in the form the column's kind takes, whether it can be edited, and
// the same row written into the cell's editor. The drawn cells and the one
// open editor both read a row through these, so they show the same.
#include <QColor>
#include <QPointF>
#include <QString>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class ZxMeasureItem;

// Whether the cell of a column can be edited for the row.
bool editableCell(int column, const tagShapeItem& item);
// Whether the cell's editor takes input at all (a locked row keeps only its
// lock and its texts, which refuse editing by themselves).
bool cellEnabled(eItemType kind, bool editable, bool locked);

// The row's value of a column (visibility and lock; type, name and text;
// centre, start and end; the seven measures).
bool cellFlag(int column, const tagShapeItem& item);
QString cellString(int column, const tagShapeItem& item);
QPointF cellPoint(int column, const tagShapeItem& item);
double cellNumber(int column, const tagShapeItem& item);

// The cell's editor made to show the row's column, its signals left alone.
void fillCell(ZxMeasureItem& cell, int column, const tagShapeItem& item);
