// Painting, checked by probing pixels of an offscreen image: the figure in
// its pen, arrow heads, the point's cross, dashed diameters and axes, the
// blue handles and label box of a selected shape, the red label, the image
// offset, and nothing at all for a hidden shape.
#include <QImage>
#include <QPainter>

#include "tests/app/measure/shapes/paint_probe.h"

namespace measuretest {
namespace {

TEST_F(PaintTest, AnArrowDrawsItsShaftAndBothHeadLines) {
    std::unique_ptr<ZxShape> arrow = inked(Arrow, {{20, 150}, {300, 150}});
    const QImage image = paint(*arrow);
    const QPointF tip(300, 150);
    for (const QPointF corner : {arrow->getExternPt(0), arrow->getExternPt(1)}) {
        for (const double t : {0.25, 0.5, 0.9})
            EXPECT_TRUE(near(image, tip + (corner - tip) * t, isInk)) << t;
    }
    EXPECT_TRUE(near(image, QPointF(150, 150), isInk));
    // Between the head lines and beyond the tip: nothing.
    EXPECT_TRUE(isWhite(image.pixelColor(284, 143)));
    EXPECT_TRUE(isWhite(image.pixelColor(284, 157)));
    EXPECT_TRUE(isWhite(image.pixelColor(306, 150)));

    // With only its tail, a dot and no head.
    std::unique_ptr<ZxShape> tail = inked(Arrow, {{50, 50}});
    const QImage dot = paint(*tail);
    EXPECT_TRUE(near(dot, QPointF(50, 50), isInk));
    EXPECT_EQ(countIn(dot, dot.rect(), isInk), countIn(dot, QRect(46, 46, 9, 9), isInk));
}

TEST_F(PaintTest, APointIsAPlusAcrossItsSquare) {
    std::unique_ptr<ZxShape> point = inked(Point, {{100, 100}});
    point->m_showLabel = 0;
    const QImage image = paint(*point);
    // Side 2 + 12 = 14: the bars run from 93 to 107.
    for (const QPointF p :
         {QPointF(94, 100), QPointF(106, 100), QPointF(100, 94), QPointF(100, 106)})
        EXPECT_TRUE(near(image, p, isInk)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(95, 95), QPoint(105, 105), QPoint(110, 100), QPoint(100, 90)})
        EXPECT_TRUE(isWhite(image.pixelColor(p))) << p.x() << "," << p.y();
}

TEST_F(PaintTest, DashedDiametersAndAxesAppearOnlyWhenTheirLabelIsShown) {
    const struct {
        const char* what;
        eShapeType type;
        QList<QPointF> pts;
        tagShapeLabel bit;
        QLineF dashed;
    } cases[] = {
        {"circle", Circle, {{200, 150}, {280, 150}}, LabelBitDiameter, {{130, 150}, {270, 150}}},
        {"two-point circle",
         Circle2Pt,
         {{120, 150}, {280, 150}},
         LabelBitDiameter,
         {{130, 150}, {270, 150}}},
        {"three-point circle",
         Circle3Pt,
         {{200, 70}, {120, 150}, {280, 150}},
         LabelBitDiameter,
         {{130, 150}, {270, 150}}},
        {"ellipse, long axis",
         Ellipse,
         {{100, 100}, {300, 200}},
         LabelBitAxis,
         {{110, 150}, {290, 150}}},
        {"ellipse, short axis",
         Ellipse,
         {{100, 100}, {300, 200}},
         LabelBitAxis,
         {{200, 110}, {200, 190}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> shape = inked(c.type, c.pts);
        shape->m_penWidth = 1;
        shape->m_showLabel = c.bit;
        shape->m_labelDiff = QPointF(0, -200);  // the label out of the way
        const QImage shown = paint(*shape);
        EXPECT_GE(inkChanges(shown, c.dashed.p1(), c.dashed.p2()), 6);
        shape->m_showLabel = 0;
        const QImage hidden = paint(*shape);
        EXPECT_EQ(inkChanges(hidden, c.dashed.p1(), c.dashed.p2()), 0);
        EXPECT_FALSE(isInk(hidden.pixelColor(c.dashed.center().toPoint())));
    }
}

TEST_F(PaintTest, OutlinesFollowTheirClass) {
    // A polygon closes; a curve leaves the chord open.
    const QList<QPointF> path = {{50, 50}, {350, 50}, {350, 250}};
    const QPointF chord(200, 150);
    EXPECT_TRUE(near(paint(*inked(Polygon, path)), chord, isInk));
    EXPECT_FALSE(near(paint(*inked(Curve, path)), chord, isInk));
    EXPECT_TRUE(near(paint(*inked(Curve, path)), QPointF(350, 150), isInk));
    // A rectangle's frame, not its inside.
    const QImage rect = paint(*inked(Rect, {{50, 50}, {350, 250}}));
    EXPECT_TRUE(near(rect, QPointF(50, 150), isInk));
    EXPECT_TRUE(near(rect, QPointF(200, 250), isInk));
    EXPECT_FALSE(near(rect, QPointF(200, 150), isInk));
    // A three-point circle with two points is its first chord.
    const QImage chordOnly = paint(*inked(Circle3Pt, {{100, 100}, {300, 200}}));
    EXPECT_TRUE(near(chordOnly, QPointF(200, 150), isInk));
    // A cross-hair is the line between its points.
    const QImage cross = paint(*inked(CrossHLine, {{0, 120}, {400, 120}}));
    EXPECT_TRUE(near(cross, QPointF(10, 120), isInk));
    EXPECT_TRUE(near(cross, QPointF(390, 120), isInk));
    // A dashed pen leaves gaps along the line.
    std::unique_ptr<ZxShape> dashed = inked(HLine, {{20, 200}, {380, 200}});
    dashed->m_penStyle = PenDash;
    EXPECT_GE(inkChanges(paint(*dashed), QPointF(30, 200), QPointF(370, 200)), 10);
    EXPECT_EQ(inkChanges(paint(*inked(HLine, {{20, 200}, {380, 200}})), QPointF(30, 200),
                         QPointF(370, 200)),
              0);
}

TEST_F(PaintTest, ASelectedShapeShowsBlueHandlesAndItsLabelBox) {
    std::unique_ptr<ZxShape> line = inked(ArbLine, {{100, 200}, {300, 200}});
    line->m_focus = true;
    const QImage selected = paint(*line);
    // Handle squares 8 wide around both ends, outlined in blue.
    for (const QPointF end : {QPointF(100, 200), QPointF(300, 200)}) {
        EXPECT_TRUE(near(selected, end + QPointF(-4, -2), isBlue));
        EXPECT_TRUE(near(selected, end + QPointF(2, 4), isBlue));
    }
    // The label: red text inside its box, the box's outline blue.
    const QRect box = line->getLabelUpdateRect().toRect();
    EXPECT_GT(countIn(selected, box.adjusted(1, 1, -1, -1), isRed), 10);
    EXPECT_GT(countIn(selected, QRect(box.left(), box.top(), box.width(), 1), isBlue), 4);

    // Not selected, or locked: no handles and no box, the label still red.
    for (const bool locked : {false, true}) {
        line->m_focus = locked;
        line->m_lock = locked;
        const QImage plain = paint(*line);
        EXPECT_EQ(countIn(plain, plain.rect(), isBlue), 0);
        EXPECT_GT(countIn(plain, box, isRed), 10);
    }
    // Hidden: nothing at all.
    line->m_lock = false;
    line->m_focus = true;
    line->m_visible = false;
    const QImage hidden = paint(*line);
    EXPECT_EQ(countIn(hidden, hidden.rect(), isWhite), hidden.width() * hidden.height());
}

TEST_F(PaintTest, ShapesAreDrawnAtTheImageOffset) {
    ZxShape::m_offset = QPointF(-60, 40);
    std::unique_ptr<ZxShape> rect = inked(Rect, {{160, 60}, {260, 160}});
    rect->m_showLabel = 0;
    const QImage image = paint(*rect);
    EXPECT_TRUE(near(image, QPointF(100, 150), isInk));  // (160, 110) shifted
    EXPECT_TRUE(near(image, QPointF(200, 200), isInk));
    EXPECT_FALSE(near(image, QPointF(160, 110), isInk));
}

// A zero-width pen is one screen pixel at any zoom.
TEST_F(PaintTest, AZeroWidthPenIsOneScreenPixel) {
    for (const double zoom : {0.5, 1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        env.scale = zoom;
        std::unique_ptr<ZxShape> line = inked(HLine, {{10, 50}, {90, 50}});
        line->m_penWidth = 0;
        line->m_showLabel = 0;
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(zoom, zoom);
        line->paintShape(painter);
        painter.end();
        const int x = qRound(50 * zoom);
        int thick = 0;
        for (int y = 0; y < image.height(); ++y) thick += !isWhite(image.pixelColor(x, y));
        EXPECT_GE(thick, 1);
        EXPECT_LE(thick, 2);
    }
}

}  // namespace
}  // namespace measuretest
