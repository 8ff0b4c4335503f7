#pragma once
// The measurement vocabulary: the texts, abbreviations and default colours
// of the shape types, the unit texts and the pixels-to-unit ratio, the
// measurement table's columns and the cells of the CSV export. Texts come
// from the translation table of the measurement environment.
#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "measure/shapes/measure_types.h"

struct tagShapeItem;

// The type's short text (type column and CSV), or a null text.
QString typeToString(eShapeType type);
// The type's full text (default-pen page), or a null text.
QString typeToStringFull(eShapeType type);
// The untranslated abbreviation that default shape names start with, or an
// empty text.
QString typeToShortString(eShapeType type);
// The default colour of a shape type; invalid for the cross-hair types and
// any value past them.
QColor getDefColor(eShapeType type);

// The unit's text; "px" for any value outside the units.
QString getUnitStr(eUnit unit);
// The length of one pixel in the unit, for a resolution in pixels per
// metre; 1 for pixels and any value outside the units. The caller treats a
// resolution of 0 or less as uncalibrated before asking.
double px2UnitRatio(double resolution, eUnit unit);

// The twelve measure columns (4 to 15 of the table).
QStringList getMeasureList(bool translated);
// The measurement table's nineteen columns: translated texts (true) or the
// untranslated words that also name their settings keys (false).
QStringList getInfoList(bool translated);
// "Type" and "Name" followed by the measure columns.
QStringList getExportHeader(bool translated);
// The cell kind of a column, told by its (translated) text.
eItemType itemType(const QString& columnText);

// A number with two decimals, a point as separator and no grouping.
QString twoDecimals(double value);
// The text, or an empty (not null) text for a null one.
QString string2String(const QString& text);
// A CSV cell of a point: empty for (0, 0), else "(x,y)" with two decimals
// between double quotes.
QString point2String(const QPointF& point);
// A CSV cell of a measure: empty for a negative or non-finite value, else
// the value with two decimals.
QString double2String(double value);
// A CSV cell of a text: the text itself, or, when it holds a comma, a
// double quote or a line break, the text between double quotes with each
// of its double quotes doubled.
QString csvTextCell(const QString& text);
// One CSV row of thirteen cells, without a line end.
QString formatShapeItem(const tagShapeItem& item);
