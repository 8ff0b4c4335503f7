// The depth-of-field view: the inset's corners, its 300-pixel width with
// the frame's aspect, the drag (the corner regions tested bottom-left,
// top-left, top-right, bottom-right; the shading; a release over no
// corner), results replacing the image (another size dropped), and the end
// of a run (inset hidden, undo history cleared, the view saveable); the
// view fed by the live fusion engine as the camera wrapper feeds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstdlib>
#include <vector>

#include "files/raw_buffer.h"
#include "measure/measure_manager.h"
#include "processing/addition_widget.h"
#include "processing/edf_view.h"
#include "processing/edf_widget.h"
#include "tests/app/processing/edf_engine_feed.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/event_loop.h"
#include "views/image_view.h"

namespace {

// A frame of 24-bit rows padded to four bytes, pixel (x, y) = (x, y, seed).
std::vector<uchar> rampFrame(int w, int h, uchar seed) {
    const size_t row = size_t(rawRowBytes(w));
    std::vector<uchar> data(row * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uchar* p = &data[row * y + 3 * x];
            p[0] = uchar(x);
            p[1] = uchar(y);
            p[2] = seed;
        }
    return data;
}

using apptest::settle;

void mouse(QWidget* widget, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A shown widget of the given size with a 640 x 480 live frame in its inset
// (300 x 225).
class EdfWidgetTest : public ::testing::Test {
  protected:
    void make(QSize size, ePOS pos = PosBottomLeft) {
        widget = std::make_unique<ZxEdfWidget>(nullptr, pos);
        widget->resize(size);
        widget->setInitSize(640, 480);
        const std::vector<uchar> frame = rampFrame(640, 480, 7);
        widget->presentAddtionWidget(const_cast<uchar*>(frame.data()), 640, 480);
        widget->show();
        settle();
    }
    void TearDown() override {
        if (widget) widget->hide();
    }
    ZxAdditionWidget* inset() { return widget->inset(); }
    // Drags from the inset's middle to `to` (parent pixels), then releases.
    void drag(QPoint to, bool release = true) {
        const QPoint start = inset()->rect().center();
        mouse(inset(), QEvent::MouseButtonPress, start);
        mouse(inset(), QEvent::MouseMove, to - inset()->pos());
        if (release) mouse(inset(), QEvent::MouseButtonRelease, to - inset()->pos());
        settle();
    }

    std::unique_ptr<ZxEdfWidget> widget;
};

TEST_F(EdfWidgetTest, TheInsetSitsInItsCornerAtThreeHundredPixelsKeepingTheFramesAspect) {
    const struct {
        ePOS pos;
        QPoint topLeft;  // in an 800 x 600 widget, for a 300 x 225 inset
    } cases[] = {
        {PosTopLeft, {0, 0}},      {PosTopRight, {500, 0}}, {PosBottomRight, {500, 375}},
        {PosBottomLeft, {0, 375}}, {PosTop, {0, 375}},      {PosNone, {0, 375}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        make({800, 600}, c.pos);
        EXPECT_EQ(inset()->geometry(), QRect(c.topLeft, QSize(300, 225)));
        // The inset remembers the bottom-left corner whatever it was placed in.
        EXPECT_EQ(inset()->corner(), PosBottomLeft);
    }

    // Another frame size: the image is made again and the height follows.
    const uchar* before = inset()->image().constBits();
    const std::vector<uchar> same = rampFrame(640, 480, 9);
    widget->presentAddtionWidget(const_cast<uchar*>(same.data()), 640, 480);
    EXPECT_EQ(inset()->image().constBits(), before);
    EXPECT_EQ(inset()->image().pixel(639, 479), qRgb(639 & 255, 479 & 255, 9));
    const std::vector<uchar> wide = rampFrame(1281, 720, 3);
    widget->presentAddtionWidget(const_cast<uchar*>(wide.data()), 1281, 720);
    settle();
    EXPECT_EQ(inset()->size(), QSize(300, 168));  // 720 * 300 / 1281 = 168.6
    EXPECT_EQ(inset()->image().size(), QSize(1281, 720));
    EXPECT_EQ(inset()->image().pixel(1280, 719), qRgb(1280 & 255, 719 & 255, 3));
}

TEST_F(EdfWidgetTest, DraggingShadesTheCornerUnderTheMouseAndMovesTheInsetThere) {
    make({800, 600});
    const struct {
        QPoint to;
        ePOS corner;
        QRect region;
    } cases[] = {
        {{790, 10}, PosTopRight, QRect(500, 0, 300, 225)},
        {{10, 10}, PosTopLeft, QRect(0, 0, 300, 225)},
        {{799, 599}, PosBottomRight, QRect(500, 375, 300, 225)},  // border included
        {{299, 375}, PosBottomLeft, QRect(0, 375, 300, 225)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner);
        QSignalSpy will(inset(), &ZxAdditionWidget::regionWillChange);
        QSignalSpy did(inset(), &ZxAdditionWidget::regionDidChange);
        drag(c.to, false);
        ASSERT_EQ(will.count(), 1);
        EXPECT_EQ(will[0][0].toRect(), c.region);
        EXPECT_EQ(widget->dropRect(), c.region);
        EXPECT_EQ(inset()->cursor().shape(), Qt::ClosedHandCursor);
        mouse(inset(), QEvent::MouseButtonRelease, c.to - inset()->pos());
        settle();
        ASSERT_EQ(did.count(), 1);
        EXPECT_EQ(did[0][0].value<ePOS>(), c.corner);
        EXPECT_FALSE(widget->dropRect().isValid());
        EXPECT_EQ(inset()->geometry(), c.region);
        EXPECT_EQ(inset()->cursor().shape(), Qt::OpenHandCursor);
    }

    // Over no corner: nothing is shaded, and the release leaves the inset.
    QSignalSpy will(inset(), &ZxAdditionWidget::regionWillChange);
    QSignalSpy did(inset(), &ZxAdditionWidget::regionDidChange);
    const QRect before = inset()->geometry();
    drag({400, 300});
    EXPECT_EQ(will.count(), 0);
    EXPECT_EQ(did.count(), 0);
    EXPECT_EQ(inset()->corner(), PosNone);
    EXPECT_EQ(inset()->geometry(), before);
}

TEST_F(EdfWidgetTest, WhereCornerRegionsOverlapTheTestOrderDecides) {
    // 500 x 400 is less than twice the inset: every point lies in a region.
    make({500, 400});
    const struct {
        QPoint to;
        ePOS corner;
    } cases[] = {
        {{250, 200}, PosBottomLeft},   // in all four
        {{250, 100}, PosTopLeft},      // top-left and top-right
        {{450, 200}, PosTopRight},     // top-right and bottom-right
        {{450, 300}, PosBottomRight},  // bottom-right alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner);
        QSignalSpy did(inset(), &ZxAdditionWidget::regionDidChange);
        drag(c.to);
        ASSERT_EQ(did.count(), 1);
        EXPECT_EQ(did[0][0].value<ePOS>(), c.corner);
    }
}

TEST_F(EdfWidgetTest, AClickWithoutMovingSendsTheRememberedCorner) {
    // Created for the top-right corner, the inset remembers bottom-left.
    make({800, 600}, PosTopRight);
    QSignalSpy did(inset(), &ZxAdditionWidget::regionDidChange);
    mouse(inset(), QEvent::MouseButtonPress, {10, 10});
    mouse(inset(), QEvent::MouseButtonRelease, {10, 10});
    settle();
    ASSERT_EQ(did.count(), 1);
    EXPECT_EQ(did[0][0].value<ePOS>(), PosBottomLeft);
    EXPECT_EQ(inset()->geometry().topLeft(), QPoint(0, 375));
}

TEST_F(EdfWidgetTest, TheShadingIsPaintedOverThePictureAndTheInsetShowsTheLiveFrame) {
    make({800, 600});
    const std::vector<uchar> result = rampFrame(640, 480, 200);
    widget->present(result.data(), 640, 480);
    widget->setScale(1.0);
    widget->onAdditionRegionWillChange(QRect(500, 0, 300, 225));
    QImage picture(widget->size(), QImage::Format_RGB32);
    widget->render(&picture);
    // The result's pixel (x, y) is at widget (x + 80, y + 60) at scale 1.
    const auto shaded = [](int value) { return (value * 135 + 102 * 120 + 127) / 255; };
    const QColor under(picture.pixel(600, 100));
    EXPECT_NEAR(under.red(), shaded(520 & 255), 2);
    EXPECT_NEAR(under.green(), shaded(40), 2);
    EXPECT_NEAR(under.blue(), shaded(200), 2);
    EXPECT_EQ(QColor(picture.pixel(400, 100)), QColor(320 & 255, 40, 200));
    // The inset (bottom-left, 300 x 225) stretches the live frame.
    EXPECT_EQ(QColor(picture.pixel(150, 375 + 112)).blue(), 7);
    widget->onAdditionRegionDidChange(PosBottomLeft);
    widget->render(&picture);
    EXPECT_EQ(QColor(picture.pixel(600, 100)), QColor(520 & 255, 40, 200));
}

TEST(EdfViewTest, ResultsOfTheCanvasSizeReplaceTheImageAndTheEndLeavesASaveableView) {
    ZxEdfView view(nullptr, PosBottomLeft);
    view.resize(800, 600);
    view.setInitSize(320, 240);
    view.setProcessing(true);
    view.show();
    settle();
    EXPECT_EQ(view.type(), ViewProcess);
    ZxEdfWidget* widget = view.edfWidget();
    EXPECT_TRUE(widget->inset()->isVisible());

    // Live frames go to the inset, results to the image.
    const std::vector<uchar> live = rampFrame(640, 480, 1);
    view.present(const_cast<uchar*>(live.data()), 640, 480);
    EXPECT_EQ(widget->inset()->image().size(), QSize(640, 480));
    const std::vector<uchar> fused = rampFrame(320, 240, 50);
    view.presentResult(const_cast<uchar*>(fused.data()), 320, 240);
    EXPECT_EQ(widget->getImage().pixel(319, 239), qRgb(319 & 255, 239, 50));
    const std::vector<uchar> other = rampFrame(321, 240, 99);
    view.presentResult(const_cast<uchar*>(other.data()), 321, 240);
    EXPECT_EQ(widget->getImage().size(), QSize(320, 240));
    EXPECT_EQ(widget->getImage().pixel(319, 239), qRgb(319 & 255, 239, 50));

    // An edit made during the run; the end hides the inset and clears the
    // undo history; the result is unsaved.
    view.getMManager()->undoStack()->push(new QUndoCommand(QStringLiteral("drawn")));
    ASSERT_TRUE(view.getMManager()->undoStack()->canUndo());
    QSignalSpy undo(&view, &ZxView::canUndoChanged);
    view.setProcessing(false);
    EXPECT_FALSE(view.processing());
    EXPECT_FALSE(widget->inset()->isVisible());
    EXPECT_FALSE(view.getMManager()->undoStack()->canUndo());
    ASSERT_EQ(undo.count(), 1);
    EXPECT_FALSE(undo[0][0].toBool());
    EXPECT_TRUE(view.saveEnabled());
    EXPECT_EQ(view.getCanvResInfo(), resolutionInfo(0));

    // Saved with and without the layer.
    QTemporaryDir dir;
    for (const bool withLayer : {true, false}) {
        SCOPED_TRACE(withLayer);
        const QString path = dir.filePath(withLayer ? "layer.png" : "burnt.png");
        ASSERT_TRUE(view.saveWithFilePath(path, withLayer));
        EXPECT_TRUE(view.saved());
        EXPECT_FALSE(view.saveEnabled());
        EXPECT_EQ(QImage(path).size(), QSize(320, 240));
    }
    // A path the writer cannot take: not saved, the state kept.
    ZxEdfView unsaved(nullptr, PosBottomLeft);
    unsaved.setInitSize(32, 24);
    EXPECT_FALSE(unsaved.saveWithFilePath(dir.filePath("missing/x.png"), true));
    EXPECT_FALSE(unsaved.saved());
    view.hide();
}

// The mean absolute difference of two images of the same size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
    return sum / (double(x.width()) * x.height() * 3);
}

TEST(EdfViewTest, TheLiveEnginesResultsReplaceTheImageAndItsFramesFillTheInset) {
    const QSize size(320, 240);
    ZxEdfView view(nullptr, PosBottomLeft);
    view.resize(800, 600);
    view.setInitSize(size.width(), size.height());
    view.setProcessing(true);
    view.show();
    settle();
    const QImage scene = edftest::drawnScene(size);
    const std::vector<QImage> slices = edftest::focusSeries(scene, 3);
    edftest::EngineFeed feed(view);
    for (int i = 0; i < int(slices.size()); ++i) {
        SCOPED_TRACE(i);
        feed.push(slices[i]);
        ASSERT_TRUE(feed.waitForResults(i + 1));
        // The view shows exactly what was copied out of the engine.
        EXPECT_EQ(view.edfWidget()->getImage().convertToFormat(QImage::Format_RGB888),
                  feed.lastResult());
        EXPECT_EQ(view.edfWidget()->inset()->image(), slices[i]);
    }
    // Fused, the series is nearer the sharp scene than any of its slices.
    const double fused = meanDifference(feed.lastResult(), scene);
    for (const QImage& slice : slices) EXPECT_LT(fused, meanDifference(slice, scene));
    view.setProcessing(false);
    EXPECT_FALSE(view.edfWidget()->inset()->isVisible());
    view.hide();
}

}  // namespace
