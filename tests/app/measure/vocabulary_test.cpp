// The measurement vocabulary on the fake environment's text table: type
// texts, abbreviations and colours, unit texts and ratios, the column
// lists and cell kinds, the CSV cells, rows and the whole export text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "measure/measure_csv.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape_item.h"
#include "tests/app/measure/fake_measure_env.h"

namespace measuretest {
namespace {

// The type is a plain int so the table can also hold 27 and -1, ids outside the enumeration, and
// the test casts it where it is used. A null pointer and an empty string are separate
// expectations: the abbreviation is "" and never null, even for a type that has none.
struct TypeCase {
    int type;
    const char* shortText;  // null: a null text
    const char* fullText;   // null: a null text
    const char* abbreviation;
    const char* colour;  // null: an invalid colour
};

// Texts as the fake table gives them; ids it lacks read as null texts.
const TypeCase kTypeCases[] = {
    {Rect, "Box", "Box", "R", "blue"},
    {Ellipse, "Oval", "Oval", "E", "darkred"},
    {Polygon, "Poly", "Poly", "Py", "darkgreen"},
    {HLine, "Ln", "HLn", "L", "pink"},
    {VLine, "Ln", "VLn", "L", "deeppink"},
    {ArbLine, "Ln", "Ln", "L", "red"},
    {Arrow, "Arr", "Arr", "Ao", "brown"},
    {Point, "Pnt", "Pnt", "Pt", "green"},
    {Angle, "Ang", nullptr, "A", "yellow"},
    {Angle4Pt, "Ang", nullptr, "A", "gold"},
    {Parallel, nullptr, nullptr, "P", "orangered"},
    {TwoParallels, nullptr, nullptr, "P", "lightblue"},
    {Vertical, nullptr, nullptr, "V", "orangered"},
    {Vertical4Pt, nullptr, nullptr, "V", "lightblue"},
    {Circle, "Circ", "Circ", "C", "green"},
    {Circle2Pt, "Circ", "Circ2", "C", "lime"},
    {Circle3Pt, "Circ", "Circ3", "C", "forestgreen"},
    {Curve, "Crv", "Crv", "Cv", "black"},
    {Annulus, nullptr, nullptr, "An", "purple"},
    {TwoCircles, nullptr, nullptr, "Tc", "darkblue"},
    {TwoCircles3Pt, nullptr, nullptr, "Tc", "mediumblue"},
    {Arc, nullptr, nullptr, "Ar", "purple"},
    {Text, "Words", "Words", "T", "red"},
    {ScaleBar, "Bar", "Bar", "S", "red"},
    {CalibrationLine, nullptr, "Cal", "", "red"},
    {CrossHLine, "Ln", nullptr, "L", nullptr},
    {CrossVLine, "Ln", nullptr, "L", nullptr},
    {27, nullptr, nullptr, "", nullptr},
    {-1, nullptr, nullptr, "", nullptr},
};

// Keeps null apart from empty: a null pointer becomes a null QString, while "" would become an
// empty one that is not null.
QString textOrNull(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

TEST(VocabularyTest, EveryTypeHasItsTextsAbbreviationAndColour) {
    FakeMeasureEnv env;
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.type);
        const auto type = static_cast<eShapeType>(c.type);
        const QString shortText = typeToString(type);
        EXPECT_EQ(shortText, textOrNull(c.shortText));
        // QString's == treats a null text and an empty one as equal, so the comparison above
        // cannot tell them apart. This check does, and the full text gets the same pair of checks
        // below.
        EXPECT_EQ(shortText.isNull(), c.shortText == nullptr);
        EXPECT_EQ(typeToStringFull(type).isNull(), c.fullText == nullptr);
        EXPECT_EQ(typeToStringFull(type), textOrNull(c.fullText));
        EXPECT_EQ(typeToShortString(type), QString::fromLatin1(c.abbreviation));
        // The abbreviation follows another rule than the two texts: where there is none, as for
        // CalibrationLine, 27 and -1, the result is empty but must not be null.
        EXPECT_FALSE(typeToShortString(type).isNull());
        const QColor colour = getDefColor(type);
        // A row without a colour name expects an invalid QColor, so validity is checked for every
        // row and the value only where a name is given.
        EXPECT_EQ(colour.isValid(), c.colour != nullptr);
        if (c.colour) {
            EXPECT_EQ(colour, QColor(QLatin1String(c.colour)));
        }
    }
}

TEST(VocabularyTest, UnitTextsAndPixelRatios) {
    FakeMeasureEnv env;
    // The ratio is units per pixel, with the resolution in pixels per metre. At 2e8 pixels per
    // metre a pixel is 1e9 / 2e8 = 5 nm, and at 2e6 it is 1e6 / 2e6 = 0.5 um. For UnitPx the ratio
    // is 1 whatever the resolution, even 0, and the unknown units 7 and -1 behave like pixels.
    const struct {
        int unit;
        const char* text;
        double resolution;
        double ratio;
    } cases[] = {
        {UnitPx, "px", 5e6, 1}, {UnitNm, "nm", 1e9, 1},   {UnitNm, "nm", 2e8, 5},
        {UnitUm, "um", 1e6, 1}, {UnitUm, "um", 2e6, 0.5}, {UnitMm, "mm", 1e6, 0.001},
        {UnitCm, "cm", 100, 1}, {UnitM, "m", 4, 0.25},    {UnitInch, "inch", 39.37008, 0.999999968},
        {UnitPx, "px", 0, 1},   {7, "px", 1e6, 1},        {-1, "px", 1e6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const auto unit = static_cast<eUnit>(c.unit);
        EXPECT_EQ(getUnitStr(unit), QString::fromUtf8(c.text));
        // The tolerance is scaled by the expected ratio, which makes it a relative error: 0.001
        // may be off by 1e-15, 5 by 5e-12.
        EXPECT_NEAR(px2UnitRatio(c.resolution, unit), c.ratio, 1e-12 * c.ratio);
    }
}

TEST(VocabularyTest, ColumnListsTranslatedAndNot) {
    FakeMeasureEnv env;
    // The two lists run in parallel: position i names the same column in both, first as the fixed
    // word and then as the table's text.
    const QStringList words = {"Visible",   "Lock",      "Type",      "Name",     "Label",
                               "Text",      "Center",    "Start",     "End",      "Diameter",
                               "Perimeter", "Area",      "Length",    "Angle",    "Distance",
                               "Width",     "LineWidth", "LineColor", "LineStyle"};
    const QStringList texts = {"Shown", "Fixed", "Kind", "Called", "Tag", "Words", "Ctr",
                               "Beg",   "Fin",   "Dia",  "Per",    "Ar",  "Len",   "Ang",
                               "Dist",  "Wid",   "PenW", "PenC",   "PenS"};
    EXPECT_EQ(getInfoList(false), words);
    EXPECT_EQ(getInfoList(true), texts);
    // The measure columns are positions 4 to 15, "Label" to "Width". Left out are the four columns
    // before them and the three line style columns after them, so a column inserted into the info
    // list shifts these numbers.
    EXPECT_EQ(getMeasureList(false), words.mid(4, 12));
    EXPECT_EQ(getMeasureList(true), texts.mid(4, 12));
    // The export header puts type and name before the same twelve measure columns, 14 in all. The
    // CSV header tested further down has 13, because it leaves out the label column.
    EXPECT_EQ(getExportHeader(false), QStringList({"Type", "Name"}) + words.mid(4, 12));
    EXPECT_EQ(getExportHeader(true), QStringList({"Kind", "Called"}) + texts.mid(4, 12));
}

TEST(VocabularyTest, CellKindsFollowTheColumnTexts) {
    FakeMeasureEnv env;
    // Position i is the kind expected for column i of getInfoList(true). Type and name are both
    // plain strings, three points follow the text, and the seven columns from diameter to width
    // are numbers.
    const QList<eItemType> kinds = {
        ItemVisible, ItemLock,   ItemString,   ItemString,   ItemLabel,   ItemText,   ItemPoint,
        ItemPoint,   ItemPoint,  ItemNumber,   ItemNumber,   ItemNumber,  ItemNumber, ItemNumber,
        ItemNumber,  ItemNumber, ItemPenWidth, ItemPenColor, ItemPenStyle};
    const QStringList columns = getInfoList(true);
    // Fatal on purpose, since the loop indexes kinds by the size of columns.
    ASSERT_EQ(columns.size(), kinds.size());
    for (int i = 0; i < columns.size(); ++i) EXPECT_EQ(itemType(columns[i]), kinds[i]) << i;
    // A text that matches no column falls back to a number cell instead of reporting an error.
    EXPECT_EQ(itemType(QStringLiteral("anything else")), ItemNumber);

    // Two ids with one text: the earlier in the comparison order decides.
    env.texts["ids_name"] = env.texts["ids_text"];
    // The name column now shares the text column's title, and the answer is ItemText instead of
    // ItemString, so the text id is compared before the name id. Reordering the comparisons
    // changes which column wins.
    EXPECT_EQ(itemType(env.texts["ids_text"]), ItemText);
    env.texts["ids_sheet7"] = env.texts["ids_lock"];
    EXPECT_EQ(itemType(env.texts["ids_lock"]), ItemLock);
}

TEST(VocabularyTest, PointAndMeasureCells) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The point (0,0) stands for "no point" and gives an empty cell, and -0.0 counts as 0 because
    // the two compare equal. One coordinate other than zero is enough to be written, as (0,5)
    // shows. A written point is quoted because it holds a comma itself, and 0.004 rounds to 0.00.
    const struct {
        QPointF point;
        const char* cell;
    } points[] = {
        {{0, 0}, ""},
        {{-0.0, 0}, ""},
        {{0, -0.0}, ""},
        {{0, 5}, "\"(0.00,5.00)\""},
        {{12.5, 3}, "\"(12.50,3.00)\""},
        {{1234.567, 0.004}, "\"(1234.57,0.00)\""},
    };
    for (const auto& c : points) EXPECT_EQ(point2String(c.point), QString::fromLatin1(c.cell));

    // A value below zero means "not measured" and leaves the cell empty, while zero is a real
    // measure and reads 0.00, without a minus sign for -0.0. NaN and the infinities give empty
    // cells too; NaN compares false with everything, so a test for value < 0 alone would let it
    // through.
    const struct {
        double value;
        const char* cell;
    } measures[] = {
        {-1, ""},
        {-0.001, ""},
        {0, "0.00"},
        {-0.0, "0.00"},
        {1e-9, "0.00"},
        {1234.567, "1234.57"},
        {1e7, "10000000.00"},
        {nan, ""},
        {inf, ""},
        {-inf, ""},
    };
    for (const auto& c : measures) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(double2String(c.value), QString::fromLatin1(c.cell));
        // The == above would accept a null text for an empty cell, so null is ruled out separately
        // here and for string2String below.
        EXPECT_FALSE(double2String(c.value).isNull());
    }

    EXPECT_FALSE(string2String(QString()).isNull());
    EXPECT_TRUE(string2String(QString()).isEmpty());
    EXPECT_EQ(string2String(QStringLiteral("R1")), QStringLiteral("R1"));
}

// A rectangle's row in pixels, as getInfo gives it.
tagShapeItem rectRow() {
    // The numbers fit together: from (10,20) to (110,70) is 100 by 50, with the centre at (60,45),
    // the perimeter at 300 and the area at 5000. Diameter, angle, distance and text are left at
    // their defaults and come out as empty cells.
    tagShapeItem item;
    item.type = Rect;
    item.name = QStringLiteral("R1");
    item.center = QPointF(60, 45);
    item.start = QPointF(10, 20);
    item.end = QPointF(110, 70);
    item.perimeter = 300;
    item.area = 5000;
    item.length = 100;
    item.width = 50;
    return item;
}

TEST(VocabularyTest, RowsComeOutCellForCell) {
    FakeMeasureEnv env;
    // Thirteen cells: type, name, text, centre, start, end, diameter, perimeter, area, length,
    // angle, distance, width. The commas inside the quoted points separate nothing.
    EXPECT_EQ(formatShapeItem(rectRow()),
              QStringLiteral("Box,R1,,\"(60.00,45.00)\",\"(10.00,20.00)\",\"(110.00,70.00)\","
                             ",300.00,5000.00,100.00,,,50.00"));

    // Every measure at -1 and no points: a type, a name, a text, then empty
    // cells; a calibration line has no type text.
    tagShapeItem bare;
    bare.type = CalibrationLine;
    bare.name = QStringLiteral("cal");
    bare.text = QStringLiteral("note");
    EXPECT_EQ(formatShapeItem(bare), QStringLiteral(",cal,note,,,,,,,,,,"));
    // Twelve commas make thirteen cells, as many as the header has, so empty measures keep their
    // place and later columns do not slide left. Counting works here only because no cell holds a
    // comma of its own.
    EXPECT_EQ(formatShapeItem(bare).count(QLatin1Char(',')), 12);

    tagShapeItem point;
    point.type = Point;
    point.center = QPointF(30, 0.5);
    EXPECT_EQ(formatShapeItem(point), QStringLiteral("Pnt,,,\"(30.00,0.50)\",,,,,,,,,"));
}

TEST(VocabularyTest, TextCellsHoldingSeparatorsOrQuotesAreQuoted) {
    FakeMeasureEnv env;
    // A comma, a double quote, a line feed or a carriage return makes the cell quoted, and each
    // quote inside is doubled. A single quote character therefore becomes four: the outer pair
    // around the doubled one. Spaces alone do not cause quoting.
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"plain name", "plain name"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"Grain \"A\", left", "\"Grain \"\"A\"\", left\""},
        {"\"", "\"\"\"\""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvTextCell(QString::fromUtf8(c.text)), QString::fromUtf8(c.cell)) << c.text;

    tagShapeItem row = rectRow();
    row.name = QStringLiteral("Grain \"A\", left");
    row.text = QStringLiteral("first\nsecond");
    // The line feed stays in the quoted cell, so this one row covers two lines of text. Code that
    // splits the export at line breaks would miscount the rows.
    EXPECT_EQ(formatShapeItem(row),
              QStringLiteral("Box,\"Grain \"\"A\"\", left\",\"first\nsecond\","
                             "\"(60.00,45.00)\",\"(10.00,20.00)\",\"(110.00,70.00)\","
                             ",300.00,5000.00,100.00,,,50.00"));
}

TEST(VocabularyTest, TheExportTextHasTheHeaderAndTheVisibleRows) {
    FakeMeasureEnv env;
    const QString header =
        QStringLiteral("Kind,Called,Words,Ctr,Beg,Fin,Dia,Per,Ar,Len,Ang,Dist,Wid");
    EXPECT_EQ(measureCsvHeader(), header);
    // Without rows the header still comes out, closed by a newline like every other row.
    EXPECT_EQ(measureCsvText({}), header + "\n");

    tagShapeItem first = rectRow();
    tagShapeItem hidden = rectRow();
    hidden.name = QStringLiteral("hidden");
    // Only this item sets the flag; the other two leave it alone and are exported, so an item
    // starts out visible.
    hidden.visible = false;
    tagShapeItem last;
    last.type = Curve;
    last.name = QStringLiteral("C1");
    last.length = 11;
    // The hidden row goes together with its newline, leaving no blank line, and the others keep
    // the order they were passed in.
    EXPECT_EQ(measureCsvText({first, hidden, last}),
              header + "\n" + formatShapeItem(first) + "\n" + formatShapeItem(last) + "\n");
    EXPECT_EQ(measureCsvText({hidden}), header + "\n");

    // A translated header text holding the separator stays one cell.
    env.texts["ids_sheet9"] = QStringLiteral("Dist, mm");
    // The table was changed after the header had already been built once, so the header must read
    // the texts anew on each call. Its cells are quoted by the same rule as text cells.
    EXPECT_EQ(measureCsvHeader(),
              QStringLiteral("Kind,Called,Words,Ctr,Beg,Fin,Dia,Per,Ar,Len,Ang,\"Dist, mm\",Wid"));
}

}  // namespace
}  // namespace measuretest
