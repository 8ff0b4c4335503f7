// The region rectangles: which part a point grabs, dragging within the
// frame's limits, and painting over a live frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include "views/aux_rect.h"
#include "views/present_widget.h"

namespace {

// Drives one rectangle directly, without mouse events: hasFocus picks the part under a point,
// mousePress and mouseMove drag that part, and mouseRelease reports the result through
// sizeChangedFini. The scale and the frame limits are static members shared by every rectangle, so
// SetUp writes them again before each test. Paint tests draw into a QImage and read its pixels
// back.
struct AuxRectTest : ::testing::Test {
    void SetUp() override {
        ZxAuxRect::m_fScale = 1.0;
        ZxAuxRect::m_iMaxW = 640;
        ZxAuxRect::m_iMaxH = 480;
        // A QRect built from two corner points includes both of them, so this one is 101 wide and
        // 81 high, with its edges at exactly 200 and 180.
        rect.setRect(QRect(QPoint(100, 100), QPoint(200, 180)));
        rect.setHidden(false);
    }
    QWidget widget;
    ZxAuxRect rect{"wb", Qt::red, AuxRectWhiteBalance, &widget};
};

// At scale 1 a corner handle still catches a point 4 pixels inwards (104, 104), while 105, 105 is
// already the body. Outwards 96.5 hits and 95 misses.
TEST_F(AuxRectTest, PartUnderAPoint) {
    const struct {
        QPointF p;
        ePOS expected;
    } cases[] = {
        {{104, 104}, PosTopLeft},     {{105, 105}, PosInside},   {{96.5, 96.5}, PosTopLeft},
        {{95, 100}, PosNone},         {{196, 104}, PosTopRight}, {{104, 176}, PosBottomLeft},
        {{204, 184}, PosBottomRight}, {{100, 141}, PosLeft},     {{200, 141}, PosRight},
        {{151, 100}, PosTop},         {{151, 180}, PosBottom},   {{150, 140}, PosInside},
        {{300, 300}, PosNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rect.getPosType(c.p, rect.getAuxRect()), c.expected) << c.p.x() << "," << c.p.y();
}

// hasFocus stores the part under the point even when it returns false for a hidden rectangle. Its
// return value, not activePart, tells whether the rectangle can be grabbed.
TEST_F(AuxRectTest, HiddenNeverFocusesButArmsTheMode) {
    rect.setHidden(true);
    EXPECT_FALSE(rect.hasFocus(QPointF(150, 140)));
    EXPECT_EQ(rect.activePart(), PosInside);
    EXPECT_EQ(rect.mouseHover(QPointF(150, 140)), PosNone);
    rect.setHidden(false);
    EXPECT_TRUE(rect.hasFocus(QPointF(150, 140)));
}

TEST_F(AuxRectTest, DragsTable) {
    // Body moves are rounded: a drag of (10.4, -9.4) takes the top left corner from 100, 100 to
    // 110, 90.6, which becomes 110, 91. The widths in the names are right minus left, so "width
    // 25" is 26 by QRect::width(). The limits are 5 pixels from the left, right and bottom borders
    // (640 - 5 = 635, 480 - 5 = 475) and 15 from the top.
    const struct {
        const char* name;
        QPointF press, move;
        QRect expected;  // the old rectangle when refused
        bool changed;
    } cases[] = {
        {"body moves", {150, 140}, {160.4, 130.6}, QRect(QPoint(110, 91), QPoint(210, 171)), true},
        {"right edge to width 25",
         {200, 141},
         {125, 141},
         QRect(QPoint(100, 100), QPoint(125, 180)),
         true},
        {"right edge to width 24",
         {200, 141},
         {124, 141},
         QRect(QPoint(100, 100), QPoint(200, 180)),
         false},
        {"left edge to the border",
         {100, 141},
         {5, 141},
         QRect(QPoint(5, 100), QPoint(200, 180)),
         true},
        {"left edge over the border",
         {100, 141},
         {4, 141},
         QRect(QPoint(100, 100), QPoint(200, 180)),
         false},
        {"top under the label margin",
         {151, 100},
         {151, 14},
         QRect(QPoint(100, 100), QPoint(200, 180)),
         false},
        {"top at the label margin",
         {151, 100},
         {151, 15},
         QRect(QPoint(100, 15), QPoint(200, 180)),
         true},
        {"bottom-right to the far border",
         {200, 180},
         {635, 475},
         QRect(QPoint(100, 100), QPoint(635, 475)),
         true},
    };
    for (const auto& c : cases) {
        // gtest calls SetUp once per test, not per row, so each row puts the rectangle back
        // itself. The spies come after it and count the drag alone.
        SetUp();
        QSignalSpy changed(&rect, &ZxAuxRect::sizeChanged);
        QSignalSpy finished(&rect, &ZxAuxRect::sizeChangedFini);
        ASSERT_TRUE(rect.hasFocus(c.press)) << c.name;
        rect.mousePress(c.press);
        rect.mouseMove(c.move);
        rect.mouseRelease();
        EXPECT_EQ(rect.getAuxRect(), c.expected) << c.name;
        // A refused move emits no sizeChanged, yet the release still emits sizeChangedFini once,
        // carrying the old rectangle.
        EXPECT_EQ(changed.count(), c.changed ? 1 : 0) << c.name;
        ASSERT_EQ(finished.count(), 1) << c.name;
        EXPECT_EQ(finished[0][0].toRect(), c.expected) << c.name;
        EXPECT_EQ(rect.activePart(), PosNone);
    }
}

// The reference point follows the pointer even when a move is refused. After the refused 600,
// going to 590 is a step of -10, so the right edge goes from 635 to 625. Measured from the press
// at 150 it would be 640 and refused again.
TEST_F(AuxRectTest, BodyStopsAtTheBorderAndFollowsThePointerBack) {
    ASSERT_TRUE(rect.hasFocus(QPointF(150, 140)));
    rect.mousePress(QPointF(150, 140));
    rect.mouseMove(QPointF(585, 140));  // right would be 635
    EXPECT_EQ(rect.getAuxRect().right(), 635);
    rect.mouseMove(QPointF(600, 140));  // refused
    EXPECT_EQ(rect.getAuxRect().right(), 635);
    rect.mouseMove(QPointF(590, 140));  // back by 10 from the pointer
    EXPECT_EQ(rect.getAuxRect().right(), 625);
}

TEST_F(AuxRectTest, PressAndReleaseWithoutMoveReportsTheSameRectangle) {
    QSignalSpy finished(&rect, &ZxAuxRect::sizeChangedFini);
    rect.hasFocus(QPointF(150, 140));
    rect.mousePress(QPointF(150, 140));
    rect.mouseRelease();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toRect(), rect.getAuxRect());
}

// Non-white pixels of the image.
int inked(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// Both corners count: 100 to 109 is 10 wide and paints nothing, 100 to 110 is 11 wide and paints.
// The last row is wide enough but hidden.
TEST_F(AuxRectTest, PaintsOnlyFromWidthElevenAndNotWhenHidden) {
    const struct {
        int right;
        bool hidden;
        bool painted;
    } cases[] = {{109, false, false}, {110, false, true}, {150, true, false}};
    for (const auto& c : cases) {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        rect.setRect(QRect(QPoint(100, 100), QPoint(c.right, 180)));
        rect.setHidden(c.hidden);
        QPainter painter(&image);
        rect.paint(painter, QPoint(0, 0));
        painter.end();
        EXPECT_EQ(inked(image) > 0, c.painted) << c.right;
    }
}

TEST(AuxRectPaint, HandlesTakeTheReverseOfTheLiveFrameAndShrinkWithScale) {
    EXPECT_EQ(ZxAuxRect::reverseColor(qRgb(255, 255, 255)), QColor(0, 0, 0));
    // The reverse is a grey of 255 minus the HSL lightness, which is (max + min) / 2: (200 + 0) /
    // 2 = 100 gives 155.
    EXPECT_EQ(ZxAuxRect::reverseColor(qRgb(200, 0, 0)), QColor(155, 155, 155));  // lightness 100

    ZxPresentWidget live(true);
    live.setInitSize(200, 200);
    // A row takes 200 * 3 = 600 bytes, already a multiple of four, so this tight buffer needs no
    // row padding.
    std::vector<uint8_t> frame(200 * 200 * 3, 20);  // lightness 20
    live.present(frame.data(), 200, 200);
    ZxAuxRect::m_fScale = 2.0;
    ZxAuxRect handles("ae", Qt::green, AuxRectExposure, &live);
    handles.setRect(QRect(QPoint(50, 50), QPoint(150, 150)));
    handles.setHidden(false);

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    handles.paint(painter, QPoint(0, 0));
    painter.end();
    // 255 - 20 = 235, the reverse of the live frame's grey.
    const QRgb expected = qRgb(235, 235, 235);
    // At scale 2 the handle square runs from -2 to +1 around the point.
    EXPECT_EQ(image.pixel(48, 48), expected);
    EXPECT_EQ(image.pixel(51, 51), expected);
    EXPECT_EQ(image.pixel(48, 51), expected);
    EXPECT_EQ(image.pixel(47, 47), qRgb(255, 255, 255));
    // Bottom edge middle: x = 150 - 101 / 2 = 100.
    EXPECT_EQ(image.pixel(98, 148), expected);
    // Column 52 is one past the handle, and row 48 lies above the edge line at 50, so white here
    // shows where the square ends.
    EXPECT_EQ(image.pixel(52, 48), qRgb(255, 255, 255));
    // The scale is static and would otherwise stay at 2 for whatever runs next in this process.
    ZxAuxRect::m_fScale = 1.0;

    // On another widget the handles are black.
    QWidget plain;
    ZxAuxRect other("wb", Qt::red, AuxRectWhiteBalance, &plain);
    other.setRect(QRect(QPoint(50, 50), QPoint(150, 150)));
    other.setHidden(false);
    image.fill(Qt::white);
    QPainter p2(&image);
    other.paint(p2, QPoint(0, 0));
    p2.end();
    EXPECT_EQ(image.pixel(45, 45), qRgb(0, 0, 0));
}

}  // namespace
