// The drawing surface: mapping widget positions to image pixels, the live
// road of raw frames and its size rule, one repaint per burst of frames, the
// auxiliary rectangles' routing and cursors, measurement messages, the three
// save roads with success and failure, and the order in which a frame is
// painted (read back from pixels of a rendered picture).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "files/fits.h"
#include "files/raw_buffer.h"
#include "measure/exiv2_manager.h"
#include "measure/measure_manager.h"
#include "measure/shapes/shape.h"
#include "tests/app/support/event_loop.h"
#include "tests/app/support/placed_shapes.h"
#include "views/aux_rect.h"
#include "views/present_widget.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    // Filters the events of the given widget, so paints are counted as they are delivered. Tests
    // call settle after show() and then zero the count, which leaves out the first paint.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    // Returning false passes the event on; returning true would keep the widget from painting at
    // all.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

using apptest::settle;

// Sends the event synchronously: the widget's handler has finished when this returns, so a test
// can check the outcome at once, and the event can live on the stack.
void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // Moves and releases report no held button. A drag in these tests therefore works only if the
    // widget remembers the press by itself.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::NoButton
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A frame of 24-bit rows padded to four bytes, pixel (x, y) = (x, y, seed).
std::vector<uint8_t> rawFrame(int w, int h, uint8_t seed) {
    // For example, a width of 7 gives 21 bytes of pixels in a row of 24. The three spare bytes
    // stay zero.
    const size_t row = static_cast<size_t>(rawRowBytes(w));
    std::vector<uint8_t> data(row * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &data[row * y + 3 * x];
            // The casts keep the value modulo 256, so column 1919 is stored as 127 and row 1079 as
            // 55.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = seed;
        }
    }
    return data;
}

// The widget's centre (100, 100) shows image point (50, 50) plus the offset, and the distance from
// the centre is divided by the scale. At scale 2 with offset (10, -5), x = 110 gives 10 / 2 + 50 +
// 10 = 65 and y = 100 gives 0 + 50 - 5 = 45. Results are rounded, then held between 0 and the
// image size.
TEST(PresentWidgetTest, WidgetPositionsMapToImagePixels) {
    ZxPresentWidget widget(false);
    widget.resize(201, 201);
    widget.setInitSize(101, 101);
    const struct {
        double scale;
        QPoint offset;
        QPointF at, image;
    } cases[] = {
        {1, {0, 0}, {100, 100}, {50, 50}},  {1, {0, 0}, {-500, 100}, {0, 50}},
        {1, {0, 0}, {900, 100}, {101, 50}},  // the image width, not width - 1
        {1, {0, 0}, {100, 900}, {50, 101}}, {2, {10, -5}, {110, 100}, {65, 45}},
        {4, {0, 0}, {102, 100}, {51, 50}},  // 50.5: halves go away from zero
        {4, {0, 0}, {98, 98}, {50, 50}},    // 49.5
        {0.5, {0, 0}, {90, 100}, {30, 50}},
    };
    for (const auto& c : cases) {
        widget.setScale(c.scale);
        widget.setXOffset(c.offset.x());
        widget.setYOffset(c.offset.y());
        EXPECT_EQ(widget.mapToImageCoord(c.at), c.image) << c.scale << " at " << c.at.x();
        // The image point at the widget's centre depends on the offset alone; the scale leaves it
        // unchanged.
        EXPECT_EQ(widget.centerToImageCrood(), QPointF(50, 50) + QPointF(c.offset));
    }
    // A new canvas resets the offset and the shapes' bounds, and keeps the scale.
    widget.setInitSize(30, 20);
    EXPECT_EQ(widget.getOffsetPt(), QPoint(0, 0));
    EXPECT_EQ(widget.getScale(), 0.5);
    // The shapes' bounds are static members, so the widget that last set a canvas decides them for
    // every shape.
    EXPECT_EQ(ZxShape::m_fW, 30);
    EXPECT_EQ(ZxShape::m_fH, 20);
    EXPECT_EQ(widget.getCanvasSize(), QSize(30, 20));
    // A new canvas starts as plain grey 171, the same grey as the background around an image.
    // Other tests use it to tell that no frame was taken.
    EXPECT_EQ(widget.getImage().pixel(3, 3), qRgb(171, 171, 171));
}

TEST(PresentWidgetTest, ScaleChangesWithinAMillionthAreIgnored) {
    ZxPresentWidget widget(true);
    widget.resize(100, 100);
    widget.setInitSize(50, 50);
    widget.show();
    PaintCounter paints(&widget);
    settle();
    widget.setScale(2);
    settle();
    EXPECT_EQ(ZxAuxRect::m_fScale, 2);
    paints.count = 0;
    // 7 is a marker that no setScale call here would write. If it survives the next call, that
    // call returned before it reached the rectangles' scale.
    ZxAuxRect::m_fScale = 7;
    widget.setScale(2 + 1e-7);
    settle();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(ZxAuxRect::m_fScale, 7) << "the rectangles' scale is not touched";
    widget.setScale(3);
    settle();
    // The number of paints for one change is left open; what counts is that there is at least one.
    EXPECT_GE(paints.count, 1);
    EXPECT_EQ(ZxAuxRect::m_fScale, 3);
    // Only the live widget writes the rectangles' scale.
    ZxPresentWidget still(false);
    still.setScale(5);
    EXPECT_EQ(ZxAuxRect::m_fScale, 3);
}

// A raw frame is taken only when its size equals the canvas, and is otherwise dropped without
// resizing anything. Presenting a QImage does the opposite: it makes the canvas fit the image,
// resets the offset and updates the rectangles' limits.
TEST(PresentWidgetTest, RawFramesShowOnlyAtTheCanvasSize) {
    ZxPresentWidget widget(true);
    widget.setInitSize(1280, 720);
    const std::vector<uint8_t> big = rawFrame(1920, 1080, 9);
    widget.present(big.data(), 1920, 1080);
    EXPECT_EQ(widget.getImage().size(), QSize(1280, 720));
    EXPECT_EQ(widget.getImage().pixel(5, 5), qRgb(171, 171, 171)) << "the frame is dropped";
    EXPECT_EQ(ZxAuxRect::m_iMaxW, 1280);

    widget.setXOffset(40);
    // The pixels of this image are uninitialised. Only its size matters here, since the raw frame
    // presented next overwrites them before any is read.
    widget.present(QImage(1920, 1080, QImage::Format_RGB888));
    EXPECT_EQ(widget.getCanvasSize(), QSize(1920, 1080));
    EXPECT_EQ(widget.getOffsetPt(), QPoint(0, 0));
    EXPECT_EQ(ZxAuxRect::m_iMaxW, 1920);
    EXPECT_EQ(ZxAuxRect::m_iMaxH, 1080);
    widget.present(big.data(), 1920, 1080);
    EXPECT_EQ(widget.getImage().pixel(17, 33), qRgb(17, 33, 9));
    EXPECT_EQ(widget.getImage().pixel(1919, 1079), qRgb(1919 % 256, 1079 % 256, 9));
    // Later frames go into the same pixels: nothing is allocated per frame.
    const uchar* pixels = widget.getImage().constBits();
    // A different seed is needed: with the old one, a dropped frame would leave the same address
    // and the same pixels and still pass.
    const std::vector<uint8_t> next = rawFrame(1920, 1080, 77);
    widget.present(next.data(), 1920, 1080);
    EXPECT_EQ(widget.getImage().constBits(), pixels);
    EXPECT_EQ(widget.getImage().pixel(17, 33), qRgb(17, 33, 77));
    // A null frame is ignored and the last picture stays.
    widget.present(nullptr, 1920, 1080);
    EXPECT_EQ(widget.getImage().pixel(17, 33), qRgb(17, 33, 77));
}

// The sizes match, so the frame is accepted, but the stored image must change from four bytes a
// pixel to three. Width 7 makes the rows padded (21 bytes in 24), and the last pixel of the last
// row would be wrong if the row length were miscounted.
TEST(PresentWidgetTest, ARawFrameAfterAnImageOfAnotherFormatIsTakenWhole) {
    ZxPresentWidget widget(true);
    QImage argb(7, 3, QImage::Format_ARGB32);
    argb.fill(Qt::white);
    widget.present(argb);
    EXPECT_EQ(widget.getImage().format(), QImage::Format_ARGB32);
    const std::vector<uint8_t> frame = rawFrame(7, 3, 200);
    widget.present(frame.data(), 7, 3);
    EXPECT_EQ(widget.getImage().format(), QImage::Format_RGB888);
    EXPECT_EQ(widget.getImage().pixel(6, 2), qRgb(6, 2, 200));
}

// No events are processed during the 25 calls, so their repaint requests merge into one. The
// widget has to be shown, because a hidden one gets no paint events.
TEST(PresentWidgetTest, ABurstOfFramesIsPaintedOnce) {
    ZxPresentWidget widget(true);
    widget.resize(320, 240);
    widget.setInitSize(64, 48);
    widget.show();
    PaintCounter paints(&widget);
    settle();
    paints.count = 0;
    const std::vector<uint8_t> frame = rawFrame(64, 48, 1);
    for (int i = 0; i < 25; ++i) widget.present(frame.data(), 64, 48);
    settle();
    EXPECT_EQ(paints.count, 1);
}

TEST(PresentWidgetTest, ImageValuesAndWhatIsShown) {
    ZxPresentWidget widget(false);
    EXPECT_EQ(widget.getImageValue(0, 0), qRgba(0, 0, 0, 255)) << "no image: opaque black";
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    widget.present(image);
    EXPECT_EQ(widget.getImageValue(2, 2), qRgb(10, 20, 30));
    EXPECT_EQ(widget.getImageValue(9, 2), qRgba(0, 0, 0, 255)) << "outside the image";
    image.fill(Qt::red);
    EXPECT_EQ(widget.getImageValue(2, 2), qRgb(10, 20, 30)) << "a deep copy was taken";
    widget.setWatermark(QStringLiteral("slide 4"));
    EXPECT_EQ(widget.getWatermark(), QStringLiteral("slide 4"));
    // The rectangles belong to the live widget only.
    EXPECT_EQ(widget.wbRect(), nullptr);
    // A still widget has no rectangles, so these calls must do nothing, and looking for a focused
    // one must give null.
    widget.setAuxRect(AuxRectWhiteBalance, QRect(0, 0, 3, 3));
    widget.hideAuxRect(AuxRectWhiteBalance, false);
    EXPECT_EQ(widget.getFocusedAuxRect(QPointF(1, 1)), nullptr);
}

// A live widget with both rectangles visible and the manager in ModeRect. A press that misses the
// rectangles then leaves a shape in m_shapes, which shows where the press went.
class LiveWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 400 x 300 in a widget of 400 x 300 at scale 1: widget and image
        // positions coincide.
        m_widget.resize(400, 300);
        m_widget.setInitSize(400, 300);
        // Given as x, y, width and height, this covers 100 to 199 across and 100 to 179 down. That
        // is why the tests probe the far edges near 199 and 179.
        m_widget.setAuxRect(AuxRectWhiteBalance, QRect(100, 100, 100, 80));
        m_widget.hideAuxRect(AuxRectWhiteBalance, false);
        m_widget.setAuxRect(AuxRectExposure, QRect(250, 100, 100, 80));
        m_widget.hideAuxRect(AuxRectExposure, false);
        manager().setMeasureMode(ModeRect);
    }
    ZxMeasureManager& manager() { return *m_widget.getMManager(); }
    // Every move the manager gets tells a cursor; every release a profile.
    int cursorMessages(const QSignalSpy& spy) const {
        // The first argument of postMeasureMsg is the message kind; other kinds in the spy are
        // skipped.
        int n = 0;
        for (const QList<QVariant>& m : spy) n += m[0].value<eMMsg>() == MsgCursor;
        return n;
    }

    ZxPresentWidget m_widget{true};
};

// Opposite corners share a diagonal cursor, and each pair of facing edges shares one as well.
// Edges react only near their middle handle: (103, 142) resizes, while (103, 150) already moves
// the body.
TEST_F(LiveWidgetTest, TheCursorFollowsThePartUnderThePointer) {
    const struct {
        QPoint at;
        Qt::CursorShape cursor;
    } cases[] = {
        {{150, 140}, Qt::SizeAllCursor},   {{100, 100}, Qt::SizeFDiagCursor},
        {{150, 102}, Qt::SizeVerCursor},   {{199, 140}, Qt::SizeHorCursor},
        {{101, 178}, Qt::SizeBDiagCursor}, {{196, 103}, Qt::SizeBDiagCursor},
        {{150, 179}, Qt::SizeVerCursor},   {{103, 142}, Qt::SizeHorCursor},
        {{103, 150}, Qt::SizeAllCursor},  // beside the edge, away from its handle: the body
        {{198, 176}, Qt::SizeFDiagCursor}, {{300, 140}, Qt::SizeAllCursor},
    };
    QSignalSpy messages(&manager(), &ZxMeasureManager::postMeasureMsg);
    for (const auto& c : cases) {
        // The wait cursor is reset before each move, so a move that sets no cursor cannot pass on
        // the one left by the row before.
        m_widget.setCursor(Qt::WaitCursor);
        mouse(&m_widget, QEvent::MouseMove, c.at);
        EXPECT_EQ(m_widget.cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
    }
    EXPECT_EQ(cursorMessages(messages), 0) << "moves over a rectangle stay there";
    m_widget.setCursor(Qt::WaitCursor);
    mouse(&m_widget, QEvent::MouseMove, QPoint(20, 20));
    EXPECT_EQ(cursorMessages(messages), 1);
    EXPECT_EQ(m_widget.cursor().shape(), Qt::CrossCursor) << "the manager sets its own cursors";
}

// A press on a rectangle switches the manager to ModeSelect instead of starting a shape, and the
// moves after it change that rectangle alone. The release ends the drag and is passed to the
// manager too.
TEST_F(LiveWidgetTest, DraggingARectangleSelectsAndEmitsTheFinalRectangleOnce) {
    QSignalSpy changed(&m_widget, &ZxPresentWidget::auxRectChanged);
    QSignalSpy finished(&m_widget, &ZxPresentWidget::auxRectChangedFini);
    QSignalSpy messages(&manager(), &ZxMeasureManager::postMeasureMsg);
    QSignalSpy profiles(&manager(), &ZxMeasureManager::postProfileMsg);
    mouse(&m_widget, QEvent::MouseMove, QPoint(150, 140));
    mouse(&m_widget, QEvent::MouseButtonPress, QPoint(150, 140));
    EXPECT_EQ(manager().measureMode(), ModeSelect);
    EXPECT_TRUE(manager().m_shapes.isEmpty()) << "the press drew nothing";
    // Two messages must exist before they are indexed. Their order is checked as well: first the
    // tool change, then the clearing of the current shape.
    ASSERT_GE(messages.count(), 2);
    EXPECT_EQ(messages[0][0].value<eMMsg>(), MsgSelectTool);
    EXPECT_EQ(messages[1][0].value<eMMsg>(), MsgCurrentChanged) << "the current shape is cleared";
    mouse(&m_widget, QEvent::MouseMove, QPoint(160, 150));
    mouse(&m_widget, QEvent::MouseMove, QPoint(170, 145));
    // From the press at (150, 140) to (170, 145) the pointer went 20 right and 5 down, so the
    // corner goes from (100, 100) to (120, 105) and the size stays 100 x 80.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toRect(), QRect(120, 105, 100, 80));
    EXPECT_EQ(changed[1][1].value<eAuxRectType>(), AuxRectWhiteBalance);
    // A move that would take the rectangle past the image's border is refused.
    mouse(&m_widget, QEvent::MouseMove, QPoint(170, 30));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(m_widget.wbRect()->m_rect, QRect(120, 105, 100, 80));
    mouse(&m_widget, QEvent::MouseButtonRelease, QPoint(170, 30));
    ASSERT_EQ(finished.count(), 1);
    // The final rectangle is the last accepted one; the release position has no effect on it.
    EXPECT_EQ(finished[0][0].toRect(), QRect(120, 105, 100, 80));
    EXPECT_EQ(profiles.count(), 1) << "the release reached the manager";
    EXPECT_EQ(m_widget.aeRect()->m_rect, QRect(250, 100, 100, 80));
}

// Here a rectangle shape takes two presses: the first at (20, 20) starts it, and the release in
// between leaves it open. The second lands where the white balance rectangle would be, but that
// one is hidden, so the manager gets the press and uses it as the second point.
TEST_F(LiveWidgetTest, PressesOffTheRectanglesAndOnHiddenOnesGoToTheManager) {
    mouse(&m_widget, QEvent::MouseMove, QPoint(20, 20));
    mouse(&m_widget, QEvent::MouseButtonPress, QPoint(20, 20));
    ASSERT_EQ(manager().m_shapes.size(), 1) << "the press started a rectangle";
    EXPECT_EQ(manager().measureMode(), ModeRect);
    mouse(&m_widget, QEvent::MouseButtonRelease, QPoint(20, 20));

    m_widget.hideAuxRect(AuxRectWhiteBalance, true);
    mouse(&m_widget, QEvent::MouseMove, QPoint(150, 140));
    mouse(&m_widget, QEvent::MouseButtonPress, QPoint(150, 140));
    EXPECT_EQ(manager().m_shapes[0]->getPt(1), QPointF(150, 140)) << "and this one ended it";
    // State 0 means that no shape is being created any more; the polygon test sees 1 while points
    // are still being placed.
    EXPECT_EQ(manager().m_createState, 0);
    EXPECT_EQ(manager().measureMode(), ModeRect);
}

// While a polygon is open, the manager comes before the rectangles. Otherwise a point over a
// rectangle would start a drag and switch to ModeSelect in the middle of the polygon.
TEST_F(LiveWidgetTest, APolygonBeingPlacedTakesEveryPressAndMove) {
    manager().setMeasureMode(ModePolygon);
    mouse(&m_widget, QEvent::MouseButtonPress, QPoint(20, 20));
    ASSERT_EQ(manager().m_createState, 1);
    mouse(&m_widget, QEvent::MouseMove, QPoint(150, 140));
    QSignalSpy changed(&m_widget, &ZxPresentWidget::auxRectChanged);
    mouse(&m_widget, QEvent::MouseButtonPress, QPoint(150, 140));
    mouse(&m_widget, QEvent::MouseMove, QPoint(160, 150));
    ASSERT_EQ(manager().m_shapes.size(), 1);
    // The first two points come from presses. The third comes from the last move, as the open
    // polygon's end follows the pointer.
    EXPECT_EQ(manager().m_shapes[0]->m_pts, (QList<QPointF>{{20, 20}, {150, 140}, {160, 150}}));
    EXPECT_EQ(manager().measureMode(), ModePolygon);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_widget.wbRect()->m_rect, QRect(100, 100, 100, 80));
    mouse(&m_widget, QEvent::MouseButtonDblClick, QPoint(160, 150));
    EXPECT_EQ(manager().m_createState, 1) << "a double click does not end a polygon";
}

// Both rectangles cover the same area, so the order of the search decides. A hidden one is passed
// over and the next is tried.
TEST_F(LiveWidgetTest, OverlappingRectanglesGiveTheWhiteBalanceOneFirst) {
    m_widget.setAuxRect(AuxRectExposure, QRect(100, 100, 100, 80));
    EXPECT_EQ(m_widget.getFocusedAuxRect(QPointF(150, 140)), m_widget.wbRect());
    m_widget.hideAuxRect(AuxRectWhiteBalance, true);
    EXPECT_EQ(m_widget.getFocusedAuxRect(QPointF(150, 140)), m_widget.aeRect());
    EXPECT_EQ(m_widget.getFocusedAuxRect(QPointF(20, 20)), nullptr);
}

TEST(PresentWidgetTest, MeasurementMessagesAreRelayedOrActedOn) {
    ZxPresentWidget widget(false);
    widget.resize(100, 100);
    widget.show();
    PaintCounter paints(&widget);
    settle();
    QSignalSpy relayed(&widget, &ZxWidget::postCustomMsg);
    const struct {
        // Relaying and repainting are separate: MsgUpdate and MsgCurrentChanged do both, while
        // MsgCursor does neither because the widget handles it itself.
        eMMsg msg;
        bool relayed;
        bool repaint;
    } cases[] = {
        {MsgNone, false, false},         {MsgUpdate, true, true},
        {MsgCursor, false, false},       {MsgSelectTool, true, false},
        {MsgItemAdded, true, false},     {MsgItemRemoved, true, false},
        {MsgCurrentChanged, true, true}, {MsgItemToggled, true, false},
        {MsgItemRange, true, false},
    };
    for (const auto& c : cases) {
        relayed.clear();
        paints.count = 0;
        // The manager's signal is emitted by hand, so each kind is tried without the shape actions
        // that normally cause it. The values 4 and 3 are arbitrary; the first is looked for in the
        // relayed message.
        emit widget.getMManager()->postMeasureMsg(c.msg, 4, 3);
        settle();
        ASSERT_EQ(relayed.count(), c.relayed ? 1 : 0) << c.msg;
        if (c.relayed) {
            EXPECT_EQ(relayed[0][0].value<eMMsg>(), c.msg);
            EXPECT_EQ(relayed[0][1].toInt(), 4);
        }
        EXPECT_EQ(paints.count > 0, c.repaint) << c.msg;
    }
}

// The first value selects how the second is read. With 2 it is a Qt::CursorShape number, and 99,
// which is none, is ignored. With 1 it picks from a fixed set: 3 is the arrow, 4 and 5 are
// pictures with their own hot spots, and 7 changes nothing. A first value of 3 is ignored.
TEST(PresentWidgetTest, CursorMessagesSetTheCursor) {
    ZxPresentWidget widget(false);
    const struct {
        int v1, v2;
        Qt::CursorShape shape;  // WaitCursor: left as it was
        QPoint hotSpot;
    } cases[] = {
        {2, Qt::CrossCursor, Qt::CrossCursor, {}},
        {2, Qt::PointingHandCursor, Qt::PointingHandCursor, {}},
        {2, 99, Qt::WaitCursor, {}},
        {1, 3, Qt::ArrowCursor, {}},
        {1, 4, Qt::BitmapCursor, {12, 10}},
        {1, 5, Qt::BitmapCursor, {16, 16}},
        {1, 7, Qt::WaitCursor, {}},
        {3, 3, Qt::WaitCursor, {}},
    };
    for (const auto& c : cases) {
        widget.setCursor(Qt::WaitCursor);
        widget.onRecvMeasureMsg(MsgCursor, c.v1, c.v2);
        EXPECT_EQ(widget.cursor().shape(), c.shape) << c.v1 << "/" << c.v2;
        if (c.shape == Qt::BitmapCursor) {
            EXPECT_EQ(widget.cursor().hotSpot(), c.hotSpot);
            EXPECT_FALSE(widget.cursor().pixmap().isNull()) << "the picture is in the resources";
        }
    }
}

// Each test starts from a plain 121 x 81 image with one placed rectangle, an undo history, a
// resolution and a watermark, so a save has something to change in all of them.
class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QImage image(121, 81, QImage::Format_ARGB32);
        image.fill(qRgb(50, 60, 70));
        m_widget.resize(100, 100);
        m_widget.present(image);
        m_widget.getMManager()->setResolution(2500);
        apptest::addPlacedShape(*m_widget.getMManager(), {Rect, QPointF(10, 10), true});
        m_widget.setWatermark(QStringLiteral("MMMM"));
    }
    static ZxExiv2Manager* metadata() { return ZxExiv2Manager::sharedInstance(); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    ZxMeasureManager& manager() { return *m_widget.getMManager(); }
    // The shapes of the file's measurement layer, and its resolution (-1
    // without a layer).
    int layerShapes(const char* name, double& resolution) {
        // -1 is set before loading, so it still stands afterwards if the file has no layer to
        // supply a resolution.
        resolution = -1;
        const QList<ZxShape*> shapes = metadata()->load(path(name), resolution);
        // The loaded shapes belong to the caller. qDeleteAll frees them but does not empty the
        // list, so size() still gives the count.
        qDeleteAll(shapes);
        return static_cast<int>(shapes.size());
    }
    // True when the widget's state is as before a save.
    void expectUnchanged() {
        EXPECT_EQ(manager().m_shapes.size(), 1);
        EXPECT_TRUE(manager().undoStack()->canUndo());
        EXPECT_EQ(m_widget.getImage().pixel(10, 10), qRgb(50, 60, 70));
        // (95, 58) lies in the lower right quarter, where hasWatermark looks; (10, 10) is the
        // centre of the placed shape.
        EXPECT_EQ(m_widget.getImage().pixel(95, 58), qRgb(50, 60, 70));
        EXPECT_EQ(m_widget.getImage().format(), QImage::Format_ARGB32);
    }

    // The folder and everything saved in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    ZxPresentWidget m_widget{false};
};

// True when some pixel of the lower right corner is the watermark's dark green.
bool hasWatermark(const QImage& image) {
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The margins keep the plain background out: for (50, 60, 70), green 60 is neither
            // above 50 + 20 nor above 70 + 10.
            if (c.green() > c.red() + 20 && c.green() > c.blue() + 10) return true;
        }
    return false;
}

// FITS is the exception among the formats: even with the layer asked for, only the pixels are
// written, and the shapes and the undo history stay as they were.
TEST_F(SaveTest, FitsGetsThePackedRgbRowsAndNothingElse) {
    QImage image(5, 3, QImage::Format_ARGB32);  // 3 x 5 bytes is no multiple of four
    // Every pixel gets its own colour, so swapped channels, a flipped picture or padding left
    // between the rows would all show up in the comparison.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(x, y, 100 + x + y));
    m_widget.present(image);
    ASSERT_TRUE(m_widget.saveImage(path("frame.fits"), true));
    int w, h, planes, bitpix;
    void* back =
        CFits::io().read(path("frame.fits").toUtf8().constData(), &w, &h, &planes, &bitpix);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(planes, 3);
    EXPECT_EQ(bitpix, 8);
    const auto* rgb = static_cast<const uint8_t*>(back);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // The rows are packed without padding, 15 bytes each: pixel (2, 1) starts at (1 * 5 +
            // 2) * 3 = 21.
            const uint8_t* p = rgb + (y * 5 + x) * 3;
            ASSERT_EQ(qRgb(p[0], p[1], p[2]), qRgb(x, y, 100 + x + y)) << x << "," << y;
        }
    // The reader hands over a buffer that the caller releases with free, not delete.
    std::free(back);
    double resolution;
    EXPECT_EQ(layerShapes("frame.fits", resolution), 0);
    EXPECT_EQ(resolution, -1) << "no layer";
    EXPECT_EQ(manager().m_shapes.size(), 1);
    EXPECT_TRUE(manager().undoStack()->canUndo());
    // An existing FITS file is not replaced.
    EXPECT_FALSE(m_widget.saveImage(path("frame.fits"), false));
    EXPECT_EQ(manager().m_shapes.size(), 1);
}

// Only the watermark goes into the pixels; the shape is stored as data and can be loaded again
// together with the resolution. A successful save also clears the undo history.
TEST_F(SaveTest, WithTheLayerTheShapesStayLiveAndTheHistoryIsCleared) {
    ASSERT_TRUE(m_widget.saveImage(path("slide.png"), true));
    const QImage saved(path("slide.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(121, 81));
    EXPECT_TRUE(hasWatermark(saved));
    EXPECT_EQ(saved.pixel(10, 10), qRgb(50, 60, 70)) << "the shape is in the layer, not the pixels";
    double resolution;
    EXPECT_EQ(layerShapes("slide.png", resolution), 1);
    EXPECT_EQ(resolution, 2500);
    EXPECT_EQ(manager().m_shapes.size(), 1);
    EXPECT_FALSE(manager().undoStack()->canUndo());
    EXPECT_TRUE(hasWatermark(m_widget.getImage())) << "the shown image keeps the watermark";
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("slide.png")})
        << "no temporary file is left";
}

TEST_F(SaveTest, WithoutTheLayerTheShapesAreBurnedIn) {
    ASSERT_TRUE(m_widget.saveImage(path("slide.jpg"), false));
    const QImage saved(path("slide.jpg"));
    ASSERT_FALSE(saved.isNull());
    // The rectangle's left edge runs along x = 6, between two columns.
    const auto bluest = [](const QImage& image) {
        const QColor a = image.pixelColor(5, 10), b = image.pixelColor(6, 10);
        return a.blue() - a.red() > b.blue() - b.red() ? a : b;
    };
    const QColor shape = bluest(saved);
    EXPECT_GT(shape.blue(), shape.red() + 50) << "the rectangle's blue";
    // JPEG changes values slightly, so only the upper four bits of each channel are compared: 50
    // and 60 both become 48, and 70 becomes 64. The mask drops alpha as well.
    EXPECT_EQ(saved.pixel(10, 10) & 0xF0F0F0, qRgb(50, 60, 70) & 0xF0F0F0) << "an outline";
    EXPECT_TRUE(hasWatermark(saved));
    // The shape is now part of the shown picture, so the manager no longer holds it and it is not
    // drawn a second time.
    EXPECT_TRUE(manager().m_shapes.isEmpty());
    EXPECT_FALSE(manager().undoStack()->canUndo());
    double resolution;
    EXPECT_EQ(layerShapes("slide.jpg", resolution), 0);
    EXPECT_EQ(resolution, -1) << "no layer";
    const QColor shown = bluest(m_widget.getImage());
    EXPECT_GT(shown.blue(), shown.red() + 50) << "the shown image has it burnt in";
}

// Whatever the reason for the failure, the shapes, the history, the shown pixels and the image
// format stay as they were, and a file already at the target keeps its content.
TEST_F(SaveTest, AFailedSaveChangesNothing) {
    QFile existing(path("old.bmp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // Plain text instead of a picture: if the failed save had touched the file, the bytes read
    // back below would differ.
    existing.write("an earlier picture");
    existing.close();
    // A bitmap file cannot carry the layer.
    EXPECT_FALSE(m_widget.saveImage(path("old.bmp"), true)) << "the layer could not be written";
    expectUnchanged();
    const struct {
        const char* name;
        bool withLayer;
    } cases[] = {
        {"missing/folder/a.png", false},
        {"missing/folder/a.png", true},
        {"old.xyz", false},  // no writer for this format
        {"noextension", true},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(m_widget.saveImage(path(c.name), c.withLayer)) << c.name;
        expectUnchanged();
    }
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("an earlier picture"));
    existing.close();
    // The listing also shows that the failed attempts left neither a partial target nor a
    // temporary file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("old.bmp")});
}

TEST_F(SaveTest, ASuccessfulSaveReplacesTheFileInPlace) {
    QFile existing(path("old.tif"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier picture");
    existing.close();
    // Narrow permissions are set on purpose. If the save put a new file in place without copying
    // them, the check below would usually see wider ones.
    existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(m_widget.saveImage(path("old.tif"), false));
    EXPECT_EQ(QImage(path("old.tif")).size(), QSize(121, 81));
    // Qt reports the rights of the current user next to those of the owner. The test created the
    // file, so both are the same person and both pairs of flags appear.
    EXPECT_EQ(QFile::permissions(path("old.tif")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
}

// Each layer is probed where it overlaps the one below, so a changed paint order alters the pixels
// read. The colours tell them apart: a red auxiliary rectangle, blue and dark red shape outlines,
// a green watermark.
TEST(PresentWidgetPaintTest, ImageRectanglesShapesAndWatermarkInThatOrder) {
    // A 200 x 120 image in a 240 x 160 widget at scale 1: image pixel (x, y)
    // is widget pixel (20 + x, 20 + y).
    ZxPresentWidget widget(true);
    widget.resize(240, 160);
    QImage image(200, 120, QImage::Format_RGB888);
    image.fill(qRgb(50, 50, 50));
    widget.present(image);
    widget.setAuxRect(AuxRectWhiteBalance, QRect(20, 20, 60, 40));
    widget.hideAuxRect(AuxRectWhiteBalance, false);
    ZxMeasureManager& manager = *widget.getMManager();
    // A placed rectangle reaches 4 pixels to each side of its centre, so its left edge is at x =
    // 56, where it crosses the auxiliary rectangle's top edge at y = 20.
    apptest::addPlacedShape(manager, {Rect, QPointF(60, 20)});  // over the rectangle's top edge
    apptest::addPlacedShape(manager,
                            {Rect, QPointF(199, 100)});  // half beyond the image's right edge
    apptest::addPlacedShape(manager, {Ellipse, QPointF(176, 93)});  // under the watermark
    // Unselected and without labels: outlines alone.
    manager.setCurShape(nullptr);
    for (ZxShape* s : manager.m_shapes) s->m_showLabel = 0;
    widget.setWatermark(QStringLiteral("MMMMMM"));
    // Black appears in no expected background value, so an area the widget failed to paint would
    // not pass for the grey of 171.
    QImage shown(240, 160, QImage::Format_RGB32);
    shown.fill(Qt::black);
    // render() paints into the image at once, without the widget being shown.
    widget.render(&shown);
    const auto at = [&](int x, int y) { return QColor(shown.pixel(20 + x, 20 + y)); };
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(171, 171, 171)) << "the background";
    EXPECT_EQ(QColor(shown.pixel(230, 150)), QColor(171, 171, 171));
    EXPECT_EQ(at(100, 70), QColor(50, 50, 50)) << "the image";
    // The top edge may fall on row 19 or 20, so the redder one is taken. Column 35 is clear of the
    // corner and of the placed shape.
    const QColor edge = at(35, 19).red() > at(35, 20).red() ? at(35, 19) : at(35, 20);
    EXPECT_GT(edge.red(), edge.green() + 40) << "the rectangle over the image";
    // The outlines run between two pixel columns: the bluer of the two.
    const auto blueAt = [&](int x, int y) {
        const QColor a = at(x - 1, y), b = at(x, y);
        const QColor c = a.blue() - a.red() > b.blue() - b.red() ? a : b;
        return c.blue() > c.red() + 50 && c.blue() > c.green() + 50;
    };
    EXPECT_TRUE(blueAt(56, 20)) << "a shape over the rectangle";
    EXPECT_TRUE(blueAt(195, 100));
    // The shape centred at 199 would reach to x = 203, but the image ends at 199, so only
    // background is left here.
    EXPECT_EQ(at(202, 100), QColor(171, 171, 171)) << "shapes are clipped to the image";
    // The 9 x 9 square around the ellipse's centre must hold both colours: bright green where the
    // watermark covers it and dark red where the outline still shows. Counting pixels avoids
    // depending on the exact form of the letters.
    int green = 0, darkRed = 0;
    for (int y = 89; y <= 97; ++y)
        for (int x = 172; x <= 180; ++x) {
            const QColor c = at(x, y);
            green += c.green() > 150 && c.red() < 100;
            darkRed += c.red() > c.green() + 30 && c.red() > c.blue() + 30;  // the outline
        }
    EXPECT_GT(green, 0) << "the watermark over the shapes";
    EXPECT_GT(darkRed, 0) << "the shape under it";
}

}  // namespace
