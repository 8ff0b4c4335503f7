/*
 * Holds two fixed tables, column words with their text ids and default colour names, and reads
 * them by position. The order of the entries is therefore part of their meaning: getInfoList
 * returns the columns in table order, and getDefColor uses the shape type itself as the index.
 */
#include "measure/measure_vocabulary.h"

#include <iterator>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

namespace {

struct Column {
    const char* textId;
    const char* word;
};

constexpr Column kColumns[] = {
    {"ids_layer0", "Visible"},      {"ids_lock", "Lock"},           {"ids_type", "Type"},
    {"ids_name", "Name"},           {"ids_label", "Label"},         {"ids_text", "Text"},
    {"ids_sheet2", "Center"},       {"ids_sheet7", "Start"},        {"ids_sheet8", "End"},
    {"ids_sheet3", "Diameter"},     {"ids_sheet4", "Area"},         {"ids_sheet5", "Length"},
    {"ids_angle", "Angle"},         {"ids_sheet9", "Distance"},     {"ids_width", "Width"},
    {"ids_linewidth", "LineWidth"}, {"ids_linecolor", "LineColor"}, {"ids_linestyle", "LineStyle"},
};

// SVG colour names, by shape type Rect to CalibrationLine.
constexpr const char* kDefaultColours[kDefaultPenCount] = {
    "blue",   "darkred", "darkgreen",   "pink",      "deeppink",  "red",       "brown",
    "green",  "yellow",  "gold",        "orangered", "lightblue", "orangered", "lightblue",
    "green",  "lime",    "forestgreen", "black",     "purple",    "darkblue",  "mediumblue",
    "purple", "red",     "red",         "red",
};

}  // namespace

QStringList getInfoList(bool translated) {
    QStringList list;
    // Only the translated list goes through g_ml, so that map must exist before a call with true;
    // the plain words need nothing set up.
    for (const Column& column : kColumns)
        list << (translated ? g_ml->value(column.textId) : QString::fromLatin1(column.word));
    return list;
}

QColor getDefColor(eShapeType type) {
    const int index = static_cast<int>(type);
    // The check comes before the array access, since the enum may carry a value past the table.
    // Type 3 gives pink, while -1 or kDefaultPenCount gives an invalid colour.
    if (index < 0 || index >= kDefaultPenCount) return QColor();
    return QColor(QLatin1String(kDefaultColours[index]));
}
