/*
 * Turns shape types, units and measured values into the texts shown in tables and written to CSV
 * rows. Constant tables hold text ids, abbreviations, colours and column words, and small lookups
 * index or scan them. Translated texts are fetched from the measurement environment at each call
 * and not kept, so results follow whichever environment is in force. The cell functions share one
 * convention, that a value which isn't there becomes an empty cell, and formatShapeItem joins
 * their results into a row.
 */
#include "measure/shapes/measure_vocabulary.h"

#include <cmath>
#include <iterator>

#include "measure/shapes/measure_env.h"
#include "measure/shapes/shape_item.h"

namespace {

// One shape type's texts: text ids (null: none), abbreviation, SVG colour
// name (null: invalid colour).
struct TypeWords {
    const char* shortId;
    const char* fullId;
    const char* abbreviation;
    const char* colour;
};

// Indexed by the number of the shape type, so the entries must stand in the order of eShapeType.
// The assertion below checks only how many there are: two swapped entries would still compile and
// give both types the wrong words.
constexpr TypeWords kTypeWords[] = {
    {"ids_rect", "ids_rect", "R", "blue"},
    {"ids_ellipse", "ids_ellipse", "E", "darkred"},
    {"ids_polygon", "ids_polygon", "Py", "darkgreen"},
    {"ids_line", "ids_hline", "L", "pink"},
    {"ids_line", "ids_vline", "L", "deeppink"},
    {"ids_line", "ids_line", "L", "red"},
    {"ids_arrow", "ids_arrow", "Ao", "brown"},
    {"ids_point", "ids_point", "Pt", "green"},
    {"ids_angle", "ids_angle3p", "A", "yellow"},
    {"ids_angle", "ids_angle4p", "A", "gold"},
    {"ids_parallel", "ids_parallel", "P", "orangered"},
    {"ids_line4", "ids_line4", "P", "lightblue"},
    {"ids_vertical", "ids_vertical3p", "V", "orangered"},
    {"ids_vertical", "ids_vertical4p", "V", "lightblue"},
    {"ids_circle", "ids_circle", "C", "green"},
    {"ids_circle", "ids_circle2", "C", "lime"},
    {"ids_circle", "ids_circle3", "C", "forestgreen"},
    {"ids_curve", "ids_curve", "Cv", "black"},
    {"ids_annulus", "ids_annulus", "An", "purple"},
    {"ids_twocircles", "ids_twocircles", "Tc", "darkblue"},
    {"ids_twocircles", "ids_twocircle2p", "Tc", "mediumblue"},
    {"ids_arc", "ids_arc", "Ar", "purple"},
    {"ids_text", "ids_text", "T", "red"},
    {"ids_scalebar", "ids_scalebar", "S", "red"},
    {nullptr, "ids_calibrate", "", "red"},
    {"ids_line", nullptr, "L", nullptr},
    {"ids_line", nullptr, "L", nullptr},
};
static_assert(std::size(kTypeWords) == CrossVLine + 1, "one entry per shape type");

// The range check matters because formatShapeItem casts a plain int to the enum, so a value
// outside the table can arrive here. Callers must handle the null result.
const TypeWords* typeWords(eShapeType type) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(std::size(kTypeWords))) return nullptr;
    return &kTypeWords[index];
}

// A null id, as the calibration line has for its short text, gives a null text without asking the
// environment.
QString textOf(const char* id) {
    return id ? measureEnv().measureText(id) : QString();
}

// One table column: text id and untranslated word.
struct Column {
    const char* textId;
    const char* word;
};

// The position is the column number, and the two constants below pick a range by position.
// Inserting or moving a column means adjusting them too.
constexpr Column kColumns[] = {
    {"ids_layer0", "Visible"},      {"ids_lock", "Lock"},           {"ids_type", "Type"},
    {"ids_name", "Name"},           {"ids_label", "Label"},         {"ids_text", "Text"},
    {"ids_sheet2", "Center"},       {"ids_sheet7", "Start"},        {"ids_sheet8", "End"},
    {"ids_sheet3", "Diameter"},     {"ids_perimeter", "Perimeter"}, {"ids_sheet4", "Area"},
    {"ids_sheet5", "Length"},       {"ids_angle", "Angle"},         {"ids_sheet9", "Distance"},
    {"ids_width", "Width"},         {"ids_linewidth", "LineWidth"}, {"ids_linecolor", "LineColor"},
    {"ids_linestyle", "LineStyle"},
};
// Column 4 is Label and column 15 is Width, both included, which gives 15 - 4 + 1 = 12 measure
// columns.
constexpr int kFirstMeasureColumn = 4;
constexpr int kLastMeasureColumn = 15;

QStringList columnTexts(bool translated, int first, int last) {
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << (translated ? textOf(kColumns[i].textId) : QString::fromLatin1(kColumns[i].word));
    return list;
}

// The cell kinds in the order in which column texts are compared.
struct CellKind {
    const char* textId;
    eItemType kind;
};

// The first match wins, so when two ids translate to the same text the earlier entry decides the
// kind. Columns that hold plain numbers, such as Diameter or Area, are left out on purpose of the
// lookup: itemType falls back to ItemNumber for them.
constexpr CellKind kCellKinds[] = {
    {"ids_layer0", ItemVisible},     {"ids_lock", ItemLock},
    {"ids_label", ItemLabel},        {"ids_linewidth", ItemPenWidth},
    {"ids_linecolor", ItemPenColor}, {"ids_linestyle", ItemPenStyle},
    {"ids_text", ItemText},          {"ids_type", ItemString},
    {"ids_name", ItemString},        {"ids_sheet2", ItemPoint},
    {"ids_sheet7", ItemPoint},       {"ids_sheet8", ItemPoint},
};

}  // namespace

QString typeToString(eShapeType type) {
    const TypeWords* words = typeWords(type);
    return words ? textOf(words->shortId) : QString();
}

QString typeToStringFull(eShapeType type) {
    const TypeWords* words = typeWords(type);
    return words ? textOf(words->fullId) : QString();
}

QString typeToShortString(eShapeType type) {
    const TypeWords* words = typeWords(type);
    return QString::fromLatin1(words ? words->abbreviation : "");
}

QColor getDefColor(eShapeType type) {
    const TypeWords* words = typeWords(type);
    if (!words || !words->colour) return QColor();
    return QColor(QLatin1String(words->colour));
}

// Only the micrometre text is translated; the others are fixed. A value that matches no case
// leaves the switch and ends at "px", just as UnitPx does.
QString getUnitStr(eUnit unit) {
    switch (unit) {
        case UnitNm:
            return QStringLiteral("nm");
        case UnitUm:
            return textOf("ids_abbrum");
        case UnitMm:
            return QStringLiteral("mm");
        case UnitCm:
            return QStringLiteral("cm");
        case UnitM:
            return QStringLiteral("m");
        case UnitInch:
            return QStringLiteral("inch");
        case UnitPx:
            break;
    }
    return QStringLiteral("px");
}

// First works out how many pixels make one unit, then inverts it. At 2,000,000 pixels per metre a
// micrometre is 2 pixels, so the result for UnitUm is 0.5. For pixels the resolution isn't used at
// all.
double px2UnitRatio(double resolution, eUnit unit) {
    double pixelsPerUnit = 0;
    switch (unit) {
        case UnitNm:
            pixelsPerUnit = resolution / 1e9;
            break;
        case UnitUm:
            pixelsPerUnit = resolution / 1e6;
            break;
        case UnitMm:
            pixelsPerUnit = resolution / 1000;
            break;
        case UnitCm:
            pixelsPerUnit = resolution / 100;
            break;
        case UnitM:
            pixelsPerUnit = resolution;
            break;
        case UnitInch:
            pixelsPerUnit = resolution * 0.0254;
            break;
        default:
            return 1;
    }
    return 1 / pixelsPerUnit;
}

QStringList getMeasureList(bool translated) {
    return columnTexts(translated, kFirstMeasureColumn, kLastMeasureColumn);
}

QStringList getInfoList(bool translated) {
    return columnTexts(translated, 0, static_cast<int>(std::size(kColumns)) - 1);
}

QStringList getExportHeader(bool translated) {
    QStringList header;
    if (translated)
        header << textOf("ids_type") << textOf("ids_name");
    else
        header << QStringLiteral("Type") << QStringLiteral("Name");
    return header + getMeasureList(translated);
}

// Compares with the texts as translated now, so the column text must come from the same
// translation table; an untranslated word matches only if its translation is the same.
eItemType itemType(const QString& columnText) {
    for (const CellKind& cell : kCellKinds)
        if (columnText == textOf(cell.textId)) return cell.kind;
    return ItemNumber;
}

// QString::number ignores the user's locale, so the separator stays a point and can't clash with
// the comma between CSV cells.
QString twoDecimals(double value) {
    return QString::number(value + 0.0, 'f', 2);  // a negative zero reads 0.00
}

QString string2String(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The quotes keep the comma between the coordinates from splitting the cell: (1.5, 2) becomes
// "(1.50,2.00)" with its quotes. The origin stands for a point that isn't set.
QString point2String(const QPointF& point) {
    if (point.x() == 0 && point.y() == 0) return QString(QLatin1String(""));
    return QStringLiteral("\"(%1,%2)\"").arg(twoDecimals(point.x()), twoDecimals(point.y()));
}

QString double2String(double value) {
    // A NaN is not less than 0, so the sign test alone would let it through. Zero passes and reads
    // 0.00.
    if (!std::isfinite(value) || value < 0) return QString(QLatin1String(""));
    return twoDecimals(value);
}

QString csvTextCell(const QString& text) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    bool special = false;
    for (const QChar c : text) special = special || kSpecial.contains(c);
    if (!special) return string2String(text);
    // Inner quotes are doubled before the outer ones are added, otherwise the outer ones would be
    // doubled as well. The text a"b ends up as "a""b".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The order of the cells is the order in the exported row. Only the three texts go through
// csvTextCell: points bring their own quotes and numbers contain no comma. A type outside the
// table gives an empty first cell.
QString formatShapeItem(const tagShapeItem& item) {
    const QStringList cells = {
        csvTextCell(typeToString(static_cast<eShapeType>(item.type))),
        csvTextCell(item.name),
        csvTextCell(item.text),
        point2String(item.center),
        point2String(item.start),
        point2String(item.end),
        double2String(item.diameter),
        double2String(item.perimeter),
        double2String(item.area),
        double2String(item.length),
        double2String(item.angle),
        double2String(item.distance),
        double2String(item.width),
    };
    return cells.join(QLatin1Char(','));
}
