// The shape base: what a new shape starts with, point handling, moving kept
// inside the image, mirroring with the image, mapping, the measurement row
// in calibrated units and the copy the manager makes.
#include <QImage>

#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

using BaseTest = ShapeTest;

// Each row gives the labels a type offers and the part of them shown at first. Rect offers 0x103
// but shows 0x100 alone, while the cross-hair lines offer and show nothing.
TEST_F(BaseTest, ANewShapeTakesItsTypesPenAndLabelSets) {
    const struct {
        eShapeType type;
        tagShapeLabel offered;
        tagShapeLabel shown;
    } cases[] = {
        {Rect, 0x103, 0x100},      {Ellipse, 0x004, 0x004},   {Polygon, 0x003, 0x003},
        {HLine, 0x008, 0x008},     {VLine, 0x008, 0x008},     {ArbLine, 0x008, 0x008},
        {Arrow, 0x008, 0x008},     {Point, 0x010, 0x010},     {Circle, 0x083, 0x080},
        {Circle2Pt, 0x083, 0x080}, {Circle3Pt, 0x083, 0x080}, {Curve, 0x008, 0x008},
        {CrossHLine, 0, 0},        {CrossVLine, 0, 0},
    };
    ASSERT_EQ(std::size(cases), familyTypes().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<ZxShape> shape = makeShape(c.type);
        const tagShapeProperty pen = FakeMeasureEnv::penOf(c.type);
        EXPECT_EQ(shape->m_type, c.type);
        EXPECT_EQ(shape->m_color, pen.color);
        EXPECT_EQ(shape->m_penWidth, pen.penWidth);
        EXPECT_EQ(shape->m_penStyle, pen.penStyle);
        EXPECT_EQ(shape->m_shapeLabel, c.offered);
        EXPECT_EQ(shape->m_showLabel, c.shown);
        EXPECT_TRUE(shape->m_focus);
        EXPECT_TRUE(shape->m_visible);
        EXPECT_FALSE(shape->m_lock);
        // A new shape has no cached hit region yet, so it starts marked and the first hit test
        // builds one.
        EXPECT_TRUE(shape->m_regionDirty);
        EXPECT_TRUE(shape->m_pts.isEmpty());
        EXPECT_TRUE(shape->m_name.isNull());
        EXPECT_EQ(shape->m_labelDiff, QPointF(0, 0));
        EXPECT_EQ(shape->m_font.pixelSize(), 20);
    }
}

TEST_F(BaseTest, PointsAreSetAppendedOrIgnoredByIndex) {
    ZxArbLine line;
    line.setPt(0, QPointF(1, 2));
    const struct {
        int index;
        QPointF p;
        QList<QPointF> after;
    } steps[] = {
        {2, {9, 9}, {{1, 2}}},         {-1, {9, 9}, {{1, 2}}},        {1, {3, 4}, {{1, 2}, {3, 4}}},
        {0, {5, 6}, {{5, 6}, {3, 4}}}, {3, {7, 7}, {{5, 6}, {3, 4}}}, {1, {8, 8}, {{5, 6}, {8, 8}}},
    };
    // The steps share one line, so each starts from the list the step before left. With one point,
    // index 2 is past the next slot and ignored, index 1 equals the size and appends, and index 0
    // replaces. With two points, 3 is ignored again.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        line.setPt(step.index, step.p);
        EXPECT_EQ(line.m_pts, step.after);
    }
    EXPECT_EQ(line.getPt(1), QPointF(8, 8));
    // The list holds two points here, so 2 is the first index past the end. Such a read gives (0,
    // 0), which looks the same as a real point at the origin.
    for (int outside : {-1, 2, 100}) {
        EXPECT_EQ(line.getPt(outside), QPointF(0, 0));
        EXPECT_EQ(line.getExternPt(outside), QPointF(0, 0));
        EXPECT_EQ(line.getDistPt(outside), QPointF(0, 0));
    }
    line.popBackPt();
    line.popBackPt();
    line.popBackPt();  // empty: nothing happens
    EXPECT_TRUE(line.m_pts.isEmpty());

    line.setPt(0, QPointF(4, 4));
    // The backup is a copy taken at this moment: the later change to (6, 6) does not reach it.
    line.backupPts();
    line.setPt(0, QPointF(6, 6));
    EXPECT_EQ(line.m_backupPts, QList<QPointF>({{4, 4}}));
}

TEST_F(BaseTest, MovesStopAtTheImageBorder) {
    // The image is 1000 x 800; a point may reach x = 1000.
    const struct {
        QList<QPointF> pts;
        QPointF by;
        // What is left of the wanted shift after clipping, worked out for each axis on its own.
        // Points reaching x = 990 and asked to move by 50 go only 10; a shift of (-5, -50) with
        // the top point at y = 30 becomes (-5, -30).
        QPointF moved;
    } cases[] = {
        {{{900, 100}, {990, 150}}, {50, 0}, {10, 0}},
        {{{5, 100}, {60, 150}}, {-20, 0}, {-5, 0}},
        {{{100, 100}, {200, 150}}, {30, -40}, {30, -40}},
        {{{100, 700}, {200, 790}}, {0, 25}, {0, 10}},
        {{{100, 30}, {200, 90}}, {-5, -50}, {-5, -30}},
        {{{100, 100}, {1000, 150}}, {1, 0}, {0, 0}},
        // Wider than the image: the far edge is tested first.
        {{{-10, 100}, {1020, 150}}, {5, 0}, {-20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by.x());
        std::unique_ptr<ZxShape> shape = makeShape(Polygon, c.pts);
        shape->m_showLabel = 0;
        // For x from -10 to 1020 the right edge decides: 1000 - 1020 gives -20, against the wanted
        // direction, and the left point ends at -30.
        shape->moveDiff(c.by);
        for (int i = 0; i < c.pts.size(); ++i) EXPECT_EQ(shape->m_pts[i], c.pts[i] + c.moved);
        EXPECT_EQ(shape->adjustDiff(c.by, shape->getInsets(c.pts)), c.moved);
    }
}

TEST_F(BaseTest, AMoveBringsTheLabelBackIntoTheImage) {
    ZxArbLine line;
    line.setPt(0, QPointF(400, 780));
    line.setPt(1, QPointF(500, 780));
    line.m_labelDiff = QPointF(0, 40);  // the label hangs below the bottom edge
    ASSERT_GT(line.getLabelUpdateRect().bottom(), ZxShape::m_fH);
    // The points take the full step, since 790 is still within 800, so only the label is pulled
    // up. It hangs from the middle of the line: an offset of 40 would end at 830, one of about 10
    // ends at 800.
    line.moveDiff(QPointF(0, 10));
    EXPECT_EQ(line.m_pts[0].y(), 790);
    EXPECT_EQ(line.getLabelUpdateRect().bottom(), ZxShape::m_fH);
    EXPECT_LT(line.m_labelDiff.y(), 40);

    // Past the left edge, straight through adjustLabel.
    line.setPt(0, QPointF(0, 300));
    line.setPt(1, QPointF(4, 300));
    line.m_labelDiff = QPointF(0, 0);
    // The label is centred on the middle of the line, x = 2, so its left part falls outside.
    // Without this check the next expectation could hold with nothing corrected.
    ASSERT_LT(line.getLabelUpdateRect().left(), 0);
    line.adjustLabel();
    EXPECT_EQ(line.getLabelUpdateRect().left(), 0);

    // A shape without a label box leaves the offset alone.
    line.m_showLabel = 0;
    line.m_labelDiff = QPointF(-50, 900);
    line.adjustLabel();
    EXPECT_EQ(line.m_labelDiff, QPointF(-50, 900));
}

TEST_F(BaseTest, MappingMovesEveryPointAndRebuildsDerivedOnes) {
    ZxArrow arrow;
    arrow.setPt(0, QPointF(0, 100));
    arrow.setPt(1, QPointF(100, 100));
    // Cleared by hand because a new shape starts marked; otherwise the check after the mapping
    // would prove nothing.
    arrow.m_regionDirty = false;
    // Scales first and then adds the offset: (0, 100) becomes (0, 200) and then (10, 180). Adding
    // first would give (20, 160).
    arrow.setScaleAndOffset(2, QPointF(10, -20));
    EXPECT_EQ(arrow.m_pts, QList<QPointF>({{10, 180}, {210, 180}}));
    // The head follows the new tip.
    EXPECT_NEAR(arrow.getExternPt(0).x(), 186, 1e-9);
    // The head point lies 24 behind the new tip at (210, 180) and 15.84 above the shaft.
    EXPECT_NEAR(arrow.getExternPt(0).y(), 164.16, 1e-9);
    EXPECT_TRUE(arrow.m_regionDirty);

    // Only a selected, visible, unlocked shape is marked.
    for (auto unmark : {&ZxShape::m_focus, &ZxShape::m_visible}) {
        ZxArbLine line;
        line.setPt(0, QPointF(1, 1));
        line.m_regionDirty = false;
        // The pointer to member clears one flag a pass and leaves the other at its starting value
        // of true, so either one alone keeps the shape unmarked.
        line.*unmark = false;
        line.setScaleAndOffset(1, QPointF(1, 1));
        EXPECT_FALSE(line.m_regionDirty);
    }
}

// A pixel marked in an image, the image mirrored: a shape point on that
// pixel, mirrored with it, still lies on the marked pixel, for odd and even
// sizes.
TEST_F(BaseTest, AShapeMirrorsWithItsImage) {
    const QColor mark(Qt::red);
    for (const QSize size : {QSize(7, 5), QSize(8, 6), QSize(1920, 1080), QSize(1921, 1081)}) {
        SCOPED_TRACE(size.width());
        ZxShape::m_fW = size.width();
        ZxShape::m_fH = size.height();
        // Pixel positions mirror as size - 1 - p. In the 7 x 5 image (2, 1) goes to (4, 1) in the
        // first flip and to (4, 3) in the second; size - p would land one pixel off, and for
        // column 0 outside the image.
        const QList<QPoint> marked = {QPoint(2, 1), QPoint(size.width() - 1, size.height() - 2),
                                      QPoint(0, size.height() - 1)};
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        ZxPolygon shape;
        for (const QPoint& p : marked) {
            image.setPixelColor(p, mark);
            shape.setPt(shape.m_pts.size(), QPointF(p));
        }
        // The flips add up: the vertical pass works on the image and shape already mirrored
        // horizontally.
        for (const bool horizontal : {true, false}) {
            image = image.mirrored(horizontal, !horizontal);
            if (horizontal)
                shape.hFlip();
            else
                shape.vFlip();
            for (const QPointF& p : shape.m_pts) {
                ASSERT_TRUE(image.rect().contains(p.toPoint())) << p.x() << "," << p.y();
                EXPECT_EQ(image.pixelColor(p.toPoint()), mark) << p.x() << "," << p.y();
            }
        }
    }
    ZxShape::m_fH = 1080;
    ZxPoint point;
    QPointF top(5, 0), bottom(5, 1079);
    // This form flips the caller's point in place and needs no points in the shape; for a height
    // of 1080, rows 0 and 1079 swap.
    point.vFlip(top);
    point.vFlip(bottom);
    EXPECT_EQ(top, QPointF(5, 1079));
    EXPECT_EQ(bottom, QPointF(5, 0));
}

TEST_F(BaseTest, TheRowIsInTheCalibratedUnit) {
    const struct {
        double resolution;
        eUnit unit;
        // Units per pixel, from a resolution in pixels per metre: 2e6 in micrometres is 1e6 / 2e6
        // = 0.5. A resolution of zero or less gives 1, as does the pixel unit.
        double r;
    } cases[] = {
        {0, UnitMm, 1},     {-5, UnitMm, 1},      {1e6, UnitUm, 1},
        {2e6, UnitUm, 0.5}, {1e6, UnitMm, 0.001}, {1e6, UnitPx, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        env.calibrate(c.resolution, c.unit);
        std::unique_ptr<ZxShape> rect = makeShape(Rect, {{10, 20}, {110, 70}});
        rect->m_name = QStringLiteral("R7");
        rect->m_lock = true;
        EXPECT_DOUBLE_EQ(rect->pixel2UnitRatio(), c.r);
        tagShapeItem item;
        rect->getInfo(3, &item);
        EXPECT_EQ(item.index, 3);
        EXPECT_EQ(item.type, Rect);
        EXPECT_EQ(item.name, QStringLiteral("R7"));
        EXPECT_TRUE(item.visible);
        EXPECT_TRUE(item.lock);
        EXPECT_EQ(item.color, rect->m_color);
        EXPECT_EQ(item.penWidth, rect->m_penWidth);
        EXPECT_EQ(item.penStyle, rect->m_penStyle);
        EXPECT_EQ(item.shapeLabel, 0x103u);
        EXPECT_EQ(item.showLabel, 0x100u);
        EXPECT_DOUBLE_EQ(item.length, 100 * c.r);
        EXPECT_DOUBLE_EQ(item.width, 50 * c.r);
        EXPECT_DOUBLE_EQ(item.perimeter, 300 * c.r);
        // Areas take the ratio twice: at 0.5 the 5000 square pixels become 1250.
        EXPECT_DOUBLE_EQ(item.area, 5000 * c.r * c.r);
        EXPECT_EQ(item.start, QPointF(10, 20) * c.r);
        EXPECT_EQ(item.end, QPointF(110, 70) * c.r);
        EXPECT_EQ(item.center, QPointF(60, 45) * c.r);
        EXPECT_LT(item.diameter, 0);
        EXPECT_LT(item.distance, 0);
        EXPECT_EQ(item.angle, -1);  // never scaled
        EXPECT_TRUE(item.text.isNull());
    }
    // An area of 1000 square pixels at 1 000 000 pixels per metre in mm.
    env.calibrate(1e6, UnitMm);
    std::unique_ptr<ZxShape> square = makeShape(Rect, {{0, 0}, {100, 10}});
    tagShapeItem item;
    square->getInfo(0, &item);
    EXPECT_NEAR(item.area, 0.001, 1e-15);
    EXPECT_EQ(square->appendUnit(QStringLiteral("5")), QStringLiteral("5 mm"));
}

TEST_F(BaseTest, APointsRowHoldsOnlyItsPositionAsCentre) {
    env.calibrate(2e6, UnitUm);
    std::unique_ptr<ZxShape> point = makeShape(Point, {{30, 40}});
    tagShapeItem item;
    point->getInfo(0, &item);
    EXPECT_EQ(item.center, QPointF(15, 20));
    EXPECT_EQ(item.start, QPointF(0, 0));
    EXPECT_EQ(item.end, QPointF(0, 0));
    for (double measure : {item.length, item.angle, item.diameter, item.perimeter, item.area,
                           item.distance, item.width})
        EXPECT_LT(measure, 0);
}

TEST_F(BaseTest, TheCopyKeepsGeometryAndStateButNotTheFontOrBackup) {
    ZxArrow arrow;
    arrow.setPt(0, QPointF(10, 10));
    arrow.setPt(1, QPointF(10, 90));
    arrow.m_name = QStringLiteral("A1");
    // The flags and label values set here differ from those of a new arrow, so a field the copy
    // left at its start value would show up.
    arrow.m_visible = false;
    arrow.m_lock = true;
    arrow.m_focus = false;
    arrow.m_labelDiff = QPointF(3, -4);
    arrow.m_showLabel = 0;
    arrow.m_color = Qt::cyan;
    arrow.m_penWidth = 3;
    arrow.m_penStyle = PenDot;
    arrow.backupPts();
    // Called for its side effect: it rebuilds the stored handle squares that the copy is compared
    // with.
    arrow.getResizeRects();

    const ZxArrow copy(&arrow);
    EXPECT_EQ(copy.m_type, Arrow);
    EXPECT_EQ(copy.m_pts, arrow.m_pts);
    EXPECT_EQ(copy.m_externPts, arrow.m_externPts);
    EXPECT_EQ(copy.m_resizeRects, arrow.m_resizeRects);
    EXPECT_EQ(copy.m_name, arrow.m_name);
    EXPECT_FALSE(copy.m_visible);
    EXPECT_TRUE(copy.m_lock);
    EXPECT_FALSE(copy.m_focus);
    EXPECT_EQ(copy.m_labelDiff, QPointF(3, -4));
    EXPECT_EQ(copy.m_shapeLabel, arrow.m_shapeLabel);
    EXPECT_EQ(copy.m_showLabel, 0u);
    EXPECT_EQ(copy.m_color, QColor(Qt::cyan));
    EXPECT_EQ(copy.m_penWidth, 3);
    EXPECT_EQ(copy.m_penStyle, PenDot);
    EXPECT_TRUE(copy.m_backupPts.isEmpty());
    // A new arrow's font is 20 pixels high; the copy has Qt's default font instead.
    EXPECT_EQ(copy.m_font, QFont());
    EXPECT_DOUBLE_EQ(copy.getLength(), 80);
}

}  // namespace
}  // namespace measuretest
