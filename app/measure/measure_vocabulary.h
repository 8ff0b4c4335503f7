#pragma once
// Column names and default colours of the measurement vocabulary.
#include <QColor>
#include <QStringList>

#include "measure/measure_types.h"

// The measurement table's columns: translated texts (true) or the
// untranslated words that also name their settings keys (false).
QStringList getInfoList(bool translated);

// The default colour of a shape type; invalid for the cross-hair types and
// any value past them.
QColor getDefColor(eShapeType type);
