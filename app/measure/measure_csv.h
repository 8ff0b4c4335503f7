#pragma once
// The text of the measurements' CSV export: the header line and one line for
// every visible row, in row order, each ended by "\n".
#include <QList>
#include <QString>

struct tagShapeItem;

// The thirteen translated column texts of the export, joined by ",".
QString measureCsvHeader();
QString measureCsvText(const QList<tagShapeItem>& rows);
