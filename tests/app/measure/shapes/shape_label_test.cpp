// The base machinery for labels, handles, hit regions and pens: handle
// sizes by zoom, the label's grab box and texts, the band around a segment
// against its geometry, the cached body region and the pen.
#include <QImage>
#include <QPainter>

#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

// A shape of any type whose measures the test sets, drawn as nothing.
class StubShape : public ZxShape {
  public:
    // Takes the type as an argument, so behaviour that the base chooses by type can be tested
    // without the real class and its geometry.
    explicit StubShape(eShapeType type) : ZxShape(type) {}
    QRegion getUpdateRegion(int) const override { return QRegion(); }
    void paintShapePrivate(QPainter&) const override {}
    double getLength() const override { return length; }
    // A fixed value unlike any length set in the tests, so a text of 7.25 can only come from the
    // second diameter.
    double getDiameter2() const override { return 7.25; }
    double length = -1;
};

using LabelTest = ShapeTest;

TEST_F(LabelTest, HandlesShrinkAsTheViewZoomsIn) {
    const struct {
        std::optional<double> zoom;
        // Half the side in image pixels: 4 divided by the zoom, with the fraction dropped. A zoom
        // of 1.1 gives 3.63 and so 3, and 5 gives 0.8 and so 0. Without a view, or with a zoom of
        // zero or less, it stays 4.
        double half;
    } cases[] = {
        {std::nullopt, 4}, {0.5, 8}, {1, 4}, {1.1, 3}, {2, 2}, {3, 1}, {4, 1}, {5, 0}, {0, 4},
        {-2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom.value_or(-100));
        env.scale = c.zoom;
        ZxPoint shape;
        EXPECT_EQ(shape.handleRect(QPointF(10, 10)),
                  QRectF(10 - c.half, 10 - c.half, 2 * c.half, 2 * c.half));
    }
    env.scale = 1;
    ZxPoint shape;
    const QRectF square = shape.handleRect(QPointF(10, 10));
    // (6, 6) and (14, 14) are corners of the square, so its edges count as inside.
    for (const QPointF inside : {QPointF(6, 6), QPointF(14, 14), QPointF(10, 6)})
        EXPECT_TRUE(square.contains(inside));
    for (const QPointF outside : {QPointF(5.9, 10), QPointF(10, 14.1)})
        EXPECT_FALSE(square.contains(outside));
    env.scale = 5;
    // At this zoom the square has no size, and an empty QRectF contains no point, not even its own
    // centre.
    EXPECT_FALSE(shape.handleRect(QPointF(10, 10)).contains(QPointF(10, 10)));
}

TEST_F(LabelTest, HandlesAreFoundByIndexAndNotOnHiddenOrLockedShapes) {
    std::unique_ptr<ZxShape> line = makeShape(ArbLine, {{100, 100}, {104, 100}});
    const QList<QRectF> squares = line->getResizeRects();
    ASSERT_EQ(squares.size(), 2);
    EXPECT_EQ(squares[0], QRectF(96, 96, 8, 8));
    EXPECT_EQ(line->getResizeHandleIndex(QPointF(101, 100)), 0);  // both contain it: the first
    // The squares span x 96 to 104 and 100 to 108, so 107 lies in the second alone.
    EXPECT_EQ(line->getResizeHandleIndex(QPointF(107, 103)), 1);
    EXPECT_EQ(line->getResizeHandleIndex(QPointF(120, 100)), -1);
    EXPECT_TRUE(line->isResized(QPointF(107, 103)));
    EXPECT_FALSE(line->isResized(QPointF(120, 100)));
    line->m_visible = false;
    EXPECT_FALSE(line->isResized(QPointF(107, 103)));
    line->m_visible = true;
    line->m_lock = true;
    EXPECT_FALSE(line->isResized(QPointF(107, 103)));
    // The squares are those of the last rebuild.
    line->m_lock = false;
    line->setPt(1, QPointF(300, 100));
    EXPECT_TRUE(line->isResized(QPointF(107, 103)));
    // Only this call moves the second square to the new point at x = 300. Until then the hit test
    // still answers for the old place, so a caller that changes points has to rebuild the squares
    // first.
    line->getResizeRects();
    EXPECT_FALSE(line->isResized(QPointF(107, 103)));
}

TEST_F(LabelTest, TheLabelIsGrabbedInsideItsBoxButNotOnItsEdges) {
    std::unique_ptr<ZxShape> line = makeShape(ArbLine, {{300, 400}, {500, 400}});
    const QRectF box = line->getLabelUpdateRect();
    // The box must be wide enough for the points one pixel inside each edge to be clear of the
    // other edge.
    ASSERT_GT(box.width(), 10);
    const double midY = box.center().y();
    const struct {
        QPointF p;
        bool grabs;
    } cases[] = {
        {{box.right(), midY}, false},
        {{box.right() - 1, midY}, true},
        {{box.left(), midY}, false},
        {{box.left() + 1, midY}, true},
        {{box.center().x(), box.top()}, false},
        {{box.center().x(), box.bottom()}, false},
        {box.center(), true},
        {{box.right() + 3, midY}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line->isLabelMoved(c.p), c.grabs) << c.p.x() << "," << c.p.y();
    line->m_visible = false;
    // Hidden and locked are tried one at a time, at a point that was grabbed before, so each flag
    // is shown to be enough on its own.
    EXPECT_FALSE(line->isLabelMoved(box.center()));
    line->m_visible = true;
    line->m_lock = true;
    EXPECT_FALSE(line->isLabelMoved(box.center()));
}

TEST_F(LabelTest, LabelTextsNameValueAndUnit) {
    std::unique_ptr<ZxShape> line = makeShape(ArbLine, {{0, 0}, {100, 0}});
    std::unique_ptr<ZxShape> rect = makeShape(Rect, {{10, 20}, {110, 70}});
    std::unique_ptr<ZxShape> point = makeShape(Point, {{30, 40}});
    const QString square = QString::fromUtf8("²");
    const QString degree = QString::fromUtf8("°");
    EXPECT_EQ(line->getLabelText(LabelLength, 0), QStringLiteral("Len:100.00px "));
    EXPECT_EQ(rect->getLabelText(LabelArea, 0), QStringLiteral("Ar:5000.00px") + square + " ");
    EXPECT_EQ(rect->getLabelText(LabelPerimeter, 0), QStringLiteral("Per:300.00px "));
    EXPECT_EQ(rect->getLabelText(LabelWidth, 0), QStringLiteral("Wid:50.00px "));
    EXPECT_EQ(point->getLabelText(LabelPosition, 0), QStringLiteral("(30.00,40.00)px "));
    // A measure the shape lacks is written out; an angle has no unit.
    EXPECT_EQ(line->getLabelText(LabelAngle, 0), QStringLiteral("Ang:-1.00") + degree + " ");
    // The number 2 selects the second diameter and also goes into the name; 0 leaves the name
    // bare.
    EXPECT_EQ(line->getLabelText(LabelDiameter, 2), QStringLiteral("Dia2:-1.00px "));
    EXPECT_EQ(line->getLabelName(LabelLongAxis), QStringLiteral("DiaA"));
    EXPECT_EQ(line->getLabelName(LabelShortAxis), QStringLiteral("DiaB"));
    EXPECT_EQ(line->getLabelName(LabelDistance), QStringLiteral("Dist"));
    EXPECT_TRUE(line->getLabelName(static_cast<eLabel>(10)).isEmpty());
    EXPECT_TRUE(line->getLabelValue(static_cast<eLabel>(10), 0).isNull());
    // An unknown label has neither name nor value, so only the unit and the closing space remain.
    EXPECT_EQ(line->getLabelText(static_cast<eLabel>(12), 0), QStringLiteral("px "));

    // 0.5 micrometres a pixel: lengths halve, areas quarter.
    env.calibrate(2e6, UnitUm);
    EXPECT_EQ(line->getLabelText(LabelLength, 0), QStringLiteral("Len:50.00um "));
    EXPECT_EQ(rect->getLabelText(LabelArea, 0), QStringLiteral("Ar:1250.00um") + square + " ");
    EXPECT_EQ(point->getLabelText(LabelPosition, 0), QStringLiteral("(15.00,20.00)um "));
    // 2 micrometres a pixel, the example's 12.3456 pixels.
    env.calibrate(5e5, UnitUm);
    std::unique_ptr<ZxShape> shortLine = makeShape(ArbLine, {{0, 0}, {12.3456, 0}});
    // The value is scaled before it is rounded: 12.3456 * 2 = 24.6912 gives 24.69, while rounding
    // to 12.35 first would give 24.70.
    EXPECT_EQ(shortLine->getLabelText(LabelLength, 0), QStringLiteral("Len:24.69um "));
}

TEST_F(LabelTest, ScaleBarsOfWholeUnitsHaveNoDecimalsAndNoNames) {
    StubShape bar(ScaleBar);
    const struct {
        double length;
        const char* value;
    } cases[] = {{100, "100"}, {100.5, "100.50"}, {0.5, "0.50"}, {1, "1"}, {0, "0.00"}};
    // Whole lengths such as 1 and 100 lose their decimals, but 0 keeps them, as do fractions.
    for (const auto& c : cases) {
        bar.length = c.length;
        EXPECT_EQ(bar.getLabelValue(LabelLength, 0), QString::fromLatin1(c.value));
    }
    EXPECT_EQ(bar.getLabelValue(LabelDiameter, 2), QStringLiteral("7.25"));
    for (const eShapeType type : {ScaleBar, CalibrationLine}) {
        StubShape shape(type);
        for (int item = 0; item < 10; ++item)
            EXPECT_TRUE(shape.getLabelName(static_cast<eLabel>(item)).isNull()) << item;
        shape.length = 3;
        // Both types drop the name, but only the scale bar drops the decimals of a whole length.
        EXPECT_EQ(shape.getLabelText(LabelLength, 0), type == ScaleBar ? "3px " : "3.00px ");
    }
    StubShape other(Text);
    other.length = 100;
    // The same stub with another type keeps two decimals, so the short form depends on the type
    // and not on the class.
    EXPECT_EQ(other.getLabelValue(LabelLength, 0), QStringLiteral("100.00"));
}

TEST_F(LabelTest, ALabelLineSitsCentredAboveItsRoot) {
    std::unique_ptr<ZxShape> line = makeShape(ArbLine, {{300, 400}, {500, 400}});
    line->m_labelDiff = QPointF(7, -3);
    const QString text = line->getLabelText(LabelLength, 0);
    for (int number : {0, 1, 3}) {
        const QRectF r = line->getLabelRect(text, number);
        EXPECT_EQ(r, expectedLabelLine(*line, text, number));
        EXPECT_DOUBLE_EQ(r.center().x(), 407);
        EXPECT_DOUBLE_EQ(r.bottom(), 397 - number * r.height());
    }
    EXPECT_EQ(line->getLabelUpdateRect(), expectedLabelBox(*line, {text}));
}

// The band around a slanted segment is the rectangle reaching w beyond the
// ends and w to each side: every whole point clearly inside it is in the
// region and every one clearly outside is not.
TEST_F(LabelTest, TheSegmentBandMatchesItsRectangle) {
    ZxArbLine shape;
    // The region is built from the arguments alone, so the shape needs no points. QRect's corner
    // form includes both corners: columns 5 to 14 and rows 5 to 54 are 10 x 50 pixels, and 15 and
    // 55 are already outside.
    EXPECT_EQ(shape.lineRegion({10, 10}, {10, 50}, 5),
              QRegion(QRect(QPoint(5, 5), QPoint(14, 54))));
    EXPECT_EQ(shape.lineRegion({10, 50}, {10, 10}, 5), QRegion(QRect(5, 5, 10, 50)));
    EXPECT_EQ(shape.lineRegion({40, 7}, {10, 7}, 3), QRegion(QRect(7, 4, 36, 6)));

    const struct {
        QPointF a;
        QPointF b;
        int w;
    } cases[] = {
        {{10, 10}, {20, 20}, 5}, {{20, 20}, {10, 10}, 5},       {{100, 300}, {400, 120}, 5},
        {{50, 50}, {53, 90}, 2}, {{0.4, 7.6}, {30.2, 11.9}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.x());
        const QRegion band = shape.lineRegion(c.a, c.b, c.w);
        const QPointF d = c.b - c.a;
        const double length = std::hypot(d.x(), d.y());
        // Unit vectors along the segment and across it, so that any point can be measured in the
        // band's own axes.
        const QPointF u = d / length, n(-u.y(), u.x());
        const QPointF mid = (c.a + c.b) / 2;
        // Three pixels wider on each side, so that the loop also meets points that must not be in
        // the region.
        const QRect box = band.boundingRect().adjusted(-3, -3, 3, 3);
        int inside = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPointF v = QPointF(x, y) - mid;
                const double along = std::abs(v.x() * u.x() + v.y() * u.y());
                const double across = std::abs(v.x() * n.x() + v.y() * n.y());
                // Signed distance to the nearest side of the rectangle, positive inside. For (10,
                // 10) to (20, 20) with w = 5, the middle gives min(12.07, 5) = 5, and (21, 9) lies
                // 8.49 across and gives -3.49.
                const double margin = std::min(length / 2 + c.w - along, c.w - across);
                // Points less than one pixel from the border are left unjudged, since rounding to
                // whole pixels may put them on either side.
                if (margin >= 1.0) {
                    EXPECT_TRUE(band.contains(QPoint(x, y))) << x << "," << y;
                    ++inside;
                }
                if (margin <= -1.0) {
                    EXPECT_FALSE(band.contains(QPoint(x, y))) << x << "," << y;
                }
            }
        }
        // Guards against a band so small or misplaced that the inside check above never ran.
        EXPECT_GT(inside, 0);
    }
}

TEST_F(LabelTest, TheBodyIsHitThroughTheCachedRegionAfterRounding) {
    std::unique_ptr<ZxShape> line = makeShape(ArbLine, {{100, 100}, {200, 100}});
    const struct {
        QPointF p;
        bool hit;
    } cases[] = {
        {{150, 104.4}, true}, {{150, 104.5}, false}, {{94.5, 100}, true},  {{94.4, 100}, false},
        {{150, 94.5}, true},  {{150, 94.4}, false},  {{204.4, 100}, true}, {{204.5, 100}, false},
    };
    // The region covers columns 95 to 204 and rows 95 to 104, and the point is rounded to a whole
    // pixel first. So y = 104.4 becomes 104 and hits, 104.5 becomes 105 and misses, and 94.5
    // becomes 95 and hits.
    for (const auto& c : cases) EXPECT_EQ(line->isMoved(c.p), c.hit) << c.p.x() << "," << c.p.y();
    EXPECT_FALSE(line->m_regionDirty);

    // A move leaves the cached region until the shape is marked again.
    line->moveDiff(QPointF(0, 200));
    // Moving changes the points but does not set the mark, so hits are still answered for the old
    // position. Code that moves a shape has to set m_regionDirty itself before the next hit test.
    EXPECT_FALSE(line->m_regionDirty);
    EXPECT_TRUE(line->isMoved(QPointF(150, 100)));
    EXPECT_FALSE(line->isMoved(QPointF(150, 300)));
    line->m_regionDirty = true;
    EXPECT_FALSE(line->isMoved(QPointF(150, 100)));
    EXPECT_TRUE(line->isMoved(QPointF(150, 300)));
}

TEST_F(LabelTest, ThePenFollowsWidthStyleAndZoom) {
    const struct {
        int width;
        int style;
        std::optional<double> zoom;
        // Width 0 stands for one pixel on screen and is divided by the zoom: 1 / 2 = 0.5 and 1 /
        // 0.25 = 4. Without a view it stays 0, which Qt draws one pixel wide at any scale. Other
        // widths ignore the zoom, and styles 5 and -1 fall back to solid.
        double penWidth;
        Qt::PenStyle penStyle;
    } cases[] = {
        {0, PenSolid, std::nullopt, 0, Qt::SolidLine},
        {0, PenDash, 2.0, 0.5, Qt::DashLine},
        {0, PenDot, 0.25, 4, Qt::DotLine},
        {3, PenDashDot, 2.0, 3, Qt::DashDotLine},
        {2, PenDashDotDot, std::nullopt, 2, Qt::DashDotDotLine},
        {1, 5, 1.0, 1, Qt::SolidLine},
        {1, -1, 1.0, 1, Qt::SolidLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        env.scale = c.zoom;
        ZxArbLine line;
        line.m_penWidth = c.width;
        line.m_penStyle = c.style;
        line.m_color = Qt::darkCyan;
        const QPen pen = line.getPen();
        EXPECT_DOUBLE_EQ(pen.widthF(), c.penWidth);
        EXPECT_EQ(pen.style(), c.penStyle);
        EXPECT_EQ(pen.color(), QColor(Qt::darkCyan));
    }
}

TEST_F(LabelTest, PaintingSizesTheLabelFontForTheZoom) {
    QImage image(64, 64, QImage::Format_RGB32);
    std::unique_ptr<ZxShape> line = makeShape(ArbLine, {{5, 30}, {60, 30}});
    {
        QPainter painter(&image);
        line->paintShape(painter);  // no view: the font keeps its pixel size
    }
    EXPECT_EQ(line->m_font.pixelSize(), 20);
    env.scale = 2;
    {
        // The block ends the first painter before this one starts, as an image takes only one
        // active painter at a time.
        QPainter painter(&image);
        line->paintShape(painter);
    }
    // Painting itself changes the shape's font: the height of 20 divided by the zoom of 2 is now
    // set as a point size, which replaces the pixel size.
    EXPECT_DOUBLE_EQ(line->m_font.pointSizeF(), 10);
}

}  // namespace
}  // namespace measuretest
