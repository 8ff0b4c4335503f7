/*
 * Puts the header line first and then one formatted line for each visible row, so a list without
 * visible rows still gives the header line and its closing newline.
 */
#include "measure/measure_csv.h"

#include <QStringList>

#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape_item.h"

QString measureCsvHeader() {
    QStringList header = getExportHeader(true);
    header.removeAt(2);  // the label column has no cell in a row
    QStringList cells;
    for (const QString& text : header) cells << csvTextCell(text);
    return cells.join(QLatin1Char(','));
}

QString measureCsvText(const QList<tagShapeItem>& rows) {
    QString text = measureCsvHeader() + QLatin1Char('\n');
    for (const tagShapeItem& row : rows)
        if (row.visible) text += formatShapeItem(row) + QLatin1Char('\n');
    return text;
}
