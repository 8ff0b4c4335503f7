// The text box, the scale bar and the calibration line: handles, regions,
// copies, the bar's span, ticks and label (no decimals for whole values,
// also after unit conversion), the calibration ticks across the line and
// its text in pixels; what each paints.
#include "measure/shapes/measure_vocabulary.h"
#include "tests/app/measure/shapes/paint_probe.h"

namespace measuretest {
namespace {

using AnnotationTest = ShapeTest;

// Checks three annotation shapes first by their numbers and then by their pixels. Points go in
// through setPt(), from which the bar and the calibration line derive their tick ends in
// m_externPts; rectangles, hits and copies are then read back. Label texts also depend on the
// calibration held in env, so it is set before a text is read. The paint tests draw the shapes
// into an image and look for figure and text by colour.
TEST_F(AnnotationTest, ATextBoxHasTheRectanglesHandlesAndIsHitInside) {
    // Handles run down the first point's side, then the middle, then the second point's side. The
    // halves are (10 + 40) / 2 = 25 and (10 + 110) / 2 = 60; the centre (60, 25) is no handle.
    const QList<QPointF> handles = {{10, 10}, {10, 25},  {10, 40},  {60, 10},
                                    {60, 40}, {110, 10}, {110, 25}, {110, 40}};
    const ShapeAnswers cases[] = {
        {"left to right", Text, {{10, 10}, {110, 40}}, {}, {10, 10, 100, 30}, {0, 0}, {}, handles},
        {"right to left: the same box, handles mirrored",
         Text,
         {{110, 40}, {10, 10}},
         {},
         {10, 10, 100, 30},
         {0, 0},
         {},
         {{110, 40}, {110, 25}, {110, 10}, {60, 40}, {60, 10}, {10, 40}, {10, 25}, {10, 10}}},
        {"one corner", Text, {{10, 10}}, {}, {10, 10, 0, 0}, {0, 0}, {}, {}},
    };
    for (const ShapeAnswers& a : cases) checkShapeAnswers(a);

    std::unique_ptr<ZxShape> box = makeShape(Text, {{10, 10}, {110, 40}});
    EXPECT_TRUE(box->getText().isNull());
    box->setText(QStringLiteral("slide 4"));
    EXPECT_TRUE(box->isMoved(QPointF(60, 25)));  // anywhere inside
    // 4 pixels outside the corner (110, 40) still hits, while 7 pixels right of the edge in the
    // next check misses.
    EXPECT_TRUE(box->isMoved(QPointF(114, 44)));
    EXPECT_FALSE(box->isMoved(QPointF(117, 25)));
    // Without a second corner there is no box, so even its own point is no hit.
    EXPECT_FALSE(makeShape(Text, {{10, 10}})->isMoved(QPointF(10, 10)));
    const ZxText copy(box.get());
    EXPECT_EQ(copy.getText(), QStringLiteral("slide 4"));
    EXPECT_EQ(copy.m_pts, box->m_pts);
    tagShapeItem item;
    copy.getInfo(3, &item);
    EXPECT_EQ(item.text, QStringLiteral("slide 4"));
    // A negative length marks a shape that has none to report.
    EXPECT_LT(item.length, 0);
}

TEST_F(AnnotationTest, AScaleBarSpansItsLengthAroundItsPoint) {
    ZxScaleBar bar;
    // The length is set before the point, so the ticks found after setPt() already span it: 500 -
    // 100 = 400 to 500 + 100 = 600, each reaching 12 above and below y = 300.
    bar.m_length = 200;
    bar.setPt(0, QPointF(500, 300));
    EXPECT_EQ(bar.m_externPts, QList<QPointF>({{400, 288}, {400, 312}, {600, 288}, {600, 312}}));
    EXPECT_EQ(bar.getDrawRect(), QRectF(400, 288, 200, 24));
    EXPECT_EQ(bar.getLabelRoot(), QPointF(500, 300));
    EXPECT_EQ(bar.getLength(), 200);
    EXPECT_TRUE(bar.getResizeRects().isEmpty());
    EXPECT_FALSE(bar.isResized(QPointF(400, 300)));
    // One point on the bar itself, one on the left tick and one on the right tick.
    for (const QPointF hit : {QPointF(450, 300), QPointF(400, 310), QPointF(600, 290)})
        EXPECT_TRUE(bar.isMoved(hit)) << hit.x() << "," << hit.y();
    // The first lies 10 below the bar between the ticks, so the bounding rectangle alone does not
    // make a hit; the second is 20 past the right end.
    for (const QPointF miss : {QPointF(450, 310), QPointF(620, 300)})
        EXPECT_FALSE(bar.isMoved(miss)) << miss.x() << "," << miss.y();
    // Its label box is empty for the base's uses: no dashed box when selected.
    EXPECT_EQ(bar.getLabelUpdateRect(), QRectF(0, 0, 0, 0));

    const ZxScaleBar copy(&bar);
    EXPECT_EQ(copy.m_length, 200);
    EXPECT_EQ(copy.m_externPts, bar.m_externPts);
    // Moving keeps the ticks with the bar.
    bar.moveDiff(QPointF(10, -20));
    EXPECT_EQ(bar.getDrawRect(), QRectF(410, 268, 200, 24));

    // A bar without its point has no figure: its rectangle is zero, its region is empty and
    // nothing hits it.
    ZxScaleBar none;
    EXPECT_EQ(none.getDrawRect(), QRectF(0, 0, 0, 0));
    EXPECT_FALSE(none.isMoved(QPointF(0, 0)));
    EXPECT_TRUE(none.getUpdateRegion(5).isEmpty());
    none.setPt(1, QPointF(3, 3));  // past the end: ignored
    EXPECT_TRUE(none.m_pts.isEmpty());
}

TEST_F(AnnotationTest, TheScaleBarReadsWholeValuesWithoutDecimals) {
    const struct {
        double pixelsPerMetre;
        eUnit unit;
        double lengthInUnit;
        const char* label;
    } cases[] = {
        {5e5, UnitUm, 200, "200um "},              // 100 pixels at 2 um a pixel
        {5e5, UnitUm, 0.5, "0.50um "},             // a quarter pixel
        {3333333.33, UnitUm, 100, "100um "},       // about 0.3 um a pixel
        {3333333.33, UnitUm, 7, "7um "},           // 7.000000000000001 after conversion
        {3333333, UnitUm, 100, "100um "},          // 99.99999999999999 after conversion
        {3333333.33, UnitUm, 100.5, "100.50um "},  // not whole
        {5e5, UnitUm, 0.999999999999, "1.00um "},  // below 1: two decimals
        {0, UnitPx, 250, "250px "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        env.calibrate(c.pixelsPerMetre, c.unit);
        ZxScaleBar bar;
        const double ratio = c.pixelsPerMetre > 0 ? px2UnitRatio(c.pixelsPerMetre, c.unit) : 1;
        // The bar stores pixels, so the wanted length is divided by the units per pixel: 200 um at
        // 2 um a pixel is 100 pixels, which the label turns back into 200. This round trip can
        // leave 7.000000000000001, so the test for a whole value must allow for rounding. Without
        // a calibration the ratio is 1.
        bar.m_length = c.lengthInUnit / ratio;
        bar.setPt(0, QPointF(500, 400));
        EXPECT_EQ(bar.getLabelText(LabelLength, 0), QString::fromLatin1(c.label));
    }
}

// A tick end is the line's end plus or minus 30 along the perpendicular. The slanted line is 50
// long with direction (0.6, 0.8), so the offset is 30 * (-0.8, 0.6) = (-24, 18), and at (30, 40)
// the tick ends at (6, 58) and (54, 22).
TEST_F(AnnotationTest, CalibrationTicksCrossTheLineAtItsEnds) {
    const struct {
        const char* what;
        QPointF p0, p1;
        QList<QPointF> ticks;
    } cases[] = {
        {"horizontal", {0, 0}, {100, 0}, {{0, 30}, {0, -30}, {100, 30}, {100, -30}}},
        {"upright", {50, 0}, {50, 80}, {{20, 0}, {80, 0}, {20, 80}, {80, 80}}},
        {"slanted", {0, 0}, {30, 40}, {{-24, 18}, {24, -18}, {6, 58}, {54, 22}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZxCalibrationShape line;
        line.setPt(0, c.p0);
        EXPECT_TRUE(line.m_externPts.isEmpty());
        // With one end there is no length yet, reported as -1, and there are no ticks.
        EXPECT_EQ(line.getLength(), -1);
        line.setPt(1, c.p1);
        ASSERT_EQ(line.m_externPts.size(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_LT(distance(line.m_externPts[i], c.ticks[i]), 1e-9) << i;
        // Each tick 60 long, across the line, centred on its end.
        const QPointF along = c.p1 - c.p0;
        for (int end = 0; end < 2; ++end) {
            // Tick ends are stored in pairs: 0 and 1 belong to the first point, 2 and 3 to the
            // second.
            const QPointF a = line.m_externPts[2 * end], b = line.m_externPts[2 * end + 1];
            EXPECT_NEAR(distance(a, b), 60, 1e-9);
            // A dot product of zero means that the tick is perpendicular to the line.
            EXPECT_NEAR((b - a).x() * along.x() + (b - a).y() * along.y(), 0, 1e-9);
            EXPECT_LT(distance((a + b) / 2, end == 0 ? c.p0 : c.p1), 1e-9);
        }
        EXPECT_EQ(line.getLabelRoot(), (c.p0 + c.p1) / 2);
        EXPECT_TRUE(line.isMoved((c.p0 + c.p1) / 2));
        // This tick end is 30 pixels from the line, so the hit area has to include the ticks.
        EXPECT_TRUE(line.isMoved(line.m_externPts[1]));
        const ZxCalibrationShape copy(&line);
        EXPECT_EQ(copy.m_externPts, line.m_externPts);
    }
    // The text is in pixels whatever the unit, and there is no label box.
    env.calibrate(2e6, UnitUm);
    ZxCalibrationShape line;
    line.setPt(0, QPointF(0, 0));
    line.setPt(1, QPointF(100, 0));
    EXPECT_EQ(line.getCalibrationText(), QStringLiteral("100.00 px"));
    // Setting an index that already exists replaces that point, so the line still has two ends and
    // its text follows the new length, rounded to two decimals.
    line.setPt(1, QPointF(123.456, 0));
    EXPECT_EQ(line.getCalibrationText(), QStringLiteral("123.46 px"));
    EXPECT_EQ(line.getLabelUpdateRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(line.m_shapeLabel, 0u);
}

using AnnotationPaintTest = PaintTest;

// The columns that hold ink, as [first, last]; (-1, -1) without ink.
std::pair<int, int> inkColumns(const QImage& image, const QRect& r) {
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (isInk(image.pixelColor(x, y))) {
                // Columns are visited from left to right, so the first one with ink is kept while
                // last moves on with each later one.
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(AnnotationPaintTest, TextIsCentredAtTheTopAndCutToTheBox) {
    std::unique_ptr<ZxShape> box = inked(Text, {{100, 100}, {300, 160}});
    box->setText(QStringLiteral("MMM"));
    const QImage shortText = paint(*box);
    const auto [left, right] = inkColumns(shortText, QRect(0, 0, 400, 300));
    // Stops here when nothing was drawn, since (-1, -1) is no position to compare.
    ASSERT_GE(left, 0);
    EXPECT_NEAR((left + right) / 2.0, 200, 3);                         // centred
    // The box reaches down to y = 160, so this also shows that its lower edge leaves no ink.
    EXPECT_EQ(countIn(shortText, QRect(0, 150, 400, 150), isInk), 0);  // at the top
    EXPECT_GT(countIn(shortText, QRect(100, 100, 200, 30), isInk), 20);

    // Sixty wide letters need far more than the box's 200 pixels, so the text must be cut; the
    // bounds below leave one pixel of slack on either side.
    box->setText(QString(60, QLatin1Char('W')));
    const QImage longText = paint(*box);
    const auto [from, to] = inkColumns(longText, QRect(0, 0, 400, 300));
    EXPECT_GE(from, 99);
    EXPECT_LE(to, 301);
    EXPECT_GT(to - from, 150);  // fills the box, up to the ellipsis
    // Drawn right to left, the same box.
    std::unique_ptr<ZxShape> mirrored = inked(Text, {{300, 160}, {100, 100}});
    mirrored->setText(QStringLiteral("MMM"));
    // Compares whole images, so the corner order may not shift a single pixel.
    EXPECT_EQ(paint(*mirrored), shortText);
    // One corner: nothing.
    std::unique_ptr<ZxShape> corner = inked(Text, {{100, 100}});
    corner->setText(QStringLiteral("MMM"));
    EXPECT_EQ(countIn(paint(*corner), QRect(0, 0, 400, 300), isInk), 0);
}

TEST_F(AnnotationPaintTest, BarAndCalibrationLineShowTheirFigureAndText) {
    ZxScaleBar bar;
    bar.m_color = kInk;
    bar.m_penWidth = 1;
    bar.m_focus = false;
    // As above, the length goes in before the point. The bar then runs from x = 100 to 300, with
    // ticks from y = 188 to 212.
    bar.m_length = 200;
    bar.setPt(0, QPointF(200, 200));
    const QImage barImage = paint(bar);
    EXPECT_TRUE(near(barImage, QPointF(150, 200), isInk));
    EXPECT_TRUE(near(barImage, QPointF(100, 190), isInk));  // left tick
    EXPECT_TRUE(near(barImage, QPointF(300, 210), isInk));  // right tick
    const QRect label = bar.getLabelRect(bar.getLabelText(LabelLength, 0), 0).toRect();
    // The label is looked for in red, apart from the figure's ink, in its own rectangle raised by
    // 5 pixels; the next check finds no red below the ticks.
    EXPECT_GT(countIn(barImage, label.adjusted(0, -5, 0, 0), isRed), 10);
    EXPECT_EQ(countIn(barImage, QRect(0, 215, 400, 85), isRed), 0);
    bar.m_showLabel = 0;
    EXPECT_EQ(countIn(paint(bar), barImage.rect(), isRed), 0);

    std::unique_ptr<ZxShape> line = inked(CalibrationLine, {{100, 150}, {300, 150}});
    line->m_penWidth = 1;
    const QImage lineImage = paint(*line);
    // A solid stretch never switches between ink and gap, while a dashed one does so several
    // times. The samples stay clear of the crossings at x = 100 and 300, and the tick samples stay
    // inside their span of y = 120 to 180.
    EXPECT_EQ(inkChanges(lineImage, QPointF(110, 150), QPointF(290, 150)), 0);  // solid
    EXPECT_GE(inkChanges(lineImage, QPointF(100, 122), QPointF(100, 178)), 4);  // dashed tick
    EXPECT_GE(inkChanges(lineImage, QPointF(300, 122), QPointF(300, 178)), 4);
    // The cast relies on inked() having made a ZxCalibrationShape for this type.
    auto* calibration = static_cast<ZxCalibrationShape*>(line.get());
    const QRect text = line->getLabelRect(calibration->getCalibrationText(), 0).toRect();
    EXPECT_GT(countIn(lineImage, text, isRed), 10);
    // No label bit turns the calibration text off.
    line->m_showLabel = 0;
    EXPECT_GT(countIn(paint(*line), text, isRed), 10);
}

}  // namespace
}  // namespace measuretest
