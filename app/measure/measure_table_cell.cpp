/*
 * Turns one row of the measurement table, a tagShapeItem, into the content of a single cell chosen
 * by column number. fillCell is the full path: it sets editability, hands the column's value to
 * the cell in the type that suits it, and sets the row's lock last. The cell functions it draws on
 * each serve a group of columns and answer other columns with a fallback, so the caller has to
 * pick the function that fits the column.
 */
#include "measure/measure_table_cell.h"

#include "measure/measure_item.h"
#include "measure/shapes/measure_vocabulary.h"

namespace {

// The comparison is exact and needs both coordinates at 0, so (0, 5) still counts as a set point.
bool isZero(const QPointF& p) {
    return p.x() == 0 && p.y() == 0;
}

constexpr int kFirstMeasure = 9;
constexpr int kLastMeasure = 15;

}  // namespace

// A null text, unlike an empty one, marks a row without text, and a point at the origin marks one
// without that point. The measures, columns 9 to 15, are refused by the default case, while column
// 16 passes it.
bool editableCell(int column, const tagShapeItem& item) {
    switch (column) {
        case 2:
            return false;
        case 5:
            return !item.text.isNull();
        case 6:
            return !isZero(item.center);
        case 7:
            return !isZero(item.start);
        case 8:
            return !isZero(item.end);
        default:
            return column < kFirstMeasure || column > kLastMeasure;
    }
}

bool cellEnabled(eItemType kind, bool editable, bool locked) {
    switch (kind) {
        case ItemLock:
            return editable;  // a locked row can still be unlocked
        case ItemString:
        case ItemText:
        case ItemNumber:
        case ItemPoint:
            return true;
        default:
            return !locked;
    }
}

bool cellFlag(int column, const tagShapeItem& item) {
    return column == 0 ? item.visible : item.lock;
}

QString cellString(int column, const tagShapeItem& item) {
    switch (column) {
        case 2:
            return typeToString(static_cast<eShapeType>(item.type));
        case 3:
            return item.name;
        default:
            return item.text;
    }
}

QPointF cellPoint(int column, const tagShapeItem& item) {
    return column == 6 ? item.center : column == 7 ? item.start : item.end;
}

double cellNumber(int column, const tagShapeItem& item) {
    const double measures[] = {item.diameter, item.perimeter, item.area, item.length,
                               item.angle,    item.distance,  item.width};
    // The array order is the column order: column 11 reads measures[2], the area. The range test
    // keeps the index within 0 to 6, and other columns give -1.
    return column >= kFirstMeasure && column <= kLastMeasure ? measures[column - kFirstMeasure]
                                                             : -1;
}

void fillCell(ZxMeasureItem& cell, int column, const tagShapeItem& item) {
    cell.setEditable(editableCell(column, item));
    switch (column) {
        case 0:
        case 1:
            cell.setContent(cellFlag(column, item));
            break;
        case 2:
        case 3:
        case 5:
            cell.setContent(cellString(column, item));
            break;
        case 4:
            cell.setLabelContent(item.shapeLabel);
            cell.setContent(item.showLabel);
            break;
        case 6:
        case 7:
        case 8:
            cell.setContent(cellPoint(column, item));
            break;
        case 16:
            cell.setContent(item.penWidth);
            break;
        case 17:
            cell.setContent(item.color);
            break;
        case 18:
            cell.setContent(static_cast<ePenStyle>(item.penStyle));
            break;
        // Columns 9 to 15 arrive here, and so does any number without a case, which then shows -1.
        default:
            cell.setContent(cellNumber(column, item));
            break;
    }
    cell.setLock(item.lock);
}
