// The stitching widget and view: the shown canvas region and its copies out
// of the engine (only when something changed, the copy reused, a refused
// copy keeping the last region), track mode and free scrolling with the
// scroll bars, recentring when the canvas changes, the outline colours, the
// sharpness threshold, the live frame, the double click, the end of a run
// (crop, failure message, empty crop), the paint order read back from a
// rendered picture, and the real stitching engine behind the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include "common/message_box.h"
#include "files/raw_buffer.h"
#include "fylmora/livestitch/zxprocessor.h"
#include "measure/measure_manager.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape.h"
#include "processing/stitch_processor_engine.h"
#include "processing/stitch_view.h"
#include "processing/stitch_widget.h"
#include "tests/app/processing/fake_stitch_engine.h"
#include "tests/app/support/app_test_support.h"

#include "measure/dialog_runner.h"
#include "tests/app/support/placed_shapes.h"

namespace {

using stitchtest::FakeStitchEngine;
using stitchtest::patternPixel;

// Any non-null canvas pointer: the widget never reads it.
void* const kCanvasData = reinterpret_cast<void*>(0x1000);

struct Result {
    QPoint pos;
    QSize frame{320, 240};
    int quality = 1;
    float sharpness = 0;
    int bupdate = 0;
    int bsize = 0;
};

void present(ZxStitchWidget& widget, QSize canvas, const Result& r) {
    widget.present(kCanvasData, canvas.width(), canvas.height(), r.frame.width(), r.frame.height(),
                   r.pos.x(), r.pos.y(), r.quality, r.sharpness, r.bupdate, r.bsize);
}

// A frame of 24-bit rows padded to four bytes, every pixel `colour`.
std::vector<uchar> solidFrame(QSize size, QRgb colour) {
    const size_t row = size_t(rawRowBytes(size.width()));
    std::vector<uchar> data(row * size.height(), 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            uchar* p = &data[row * y + 3 * x];
            p[0] = uchar(qRed(colour));
            p[1] = uchar(qGreen(colour));
            p[2] = uchar(qBlue(colour));
        }
    return data;
}

void mouse(QWidget* widget, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A widget in a 640 x 480 window over a canvas of the pattern, before any
// run.
class StitchWidgetTest : public ::testing::Test {
  protected:
    static constexpr QSize kCanvas{2560, 1920};
    StitchWidgetTest() : engine(kCanvas) {
        widget.resize(640, 480);
        widget.setInitSize(kCanvas.width(), kCanvas.height());
        widget.installProcessor(&engine);
    }
    void result(const Result& r) { present(widget, kCanvas, r); }

    FakeStitchEngine engine;
    ZxStitchWidget widget;
};

TEST(StitchRegionTest, TheShownRegionFollowsTheFrameOrTheOffsetWithinTheCanvas) {
    const struct {
        const char* name;
        QSize canvas;
        QSize widget;
        double scale;
        bool track;
        QPoint offset;  // free scrolling only
        QPoint framePos;
        QSize frame;
        QRect roi;
        QPoint trackOffset;  // the offset that track mode leaves
    } cases[] = {
        {"the frame at (1000, 800) of 640 x 480",
         {5120, 3840},
         {1000, 700},
         1,
         true,
         {},
         {1000, 800},
         {640, 480},
         QRect(QPoint(820, 690), QPoint(1819, 1389)),
         {-1240, -880}},
        {"a canvas narrower than the window, a frame near its bottom",
         {800, 3840},
         {1000, 700},
         1,
         true,
         {},
         {100, 3700},
         {640, 480},
         QRect(QPoint(0, 3140), QPoint(799, 3839)),
         {399 - 399, 3489 - 1919}},
        {"a frame in the top-left corner",
         {5120, 3840},
         {1000, 700},
         1,
         true,
         {},
         {10, 20},
         {640, 480},
         QRect(0, 0, 1000, 700),
         {499 - 2559, 349 - 1919}},
        {"half scale sees twice as far",
         {5120, 3840},
         {1000, 700},
         0.5,
         true,
         {},
         {2000, 1500},
         {640, 480},
         QRect(1320, 1040, 2000, 1400),
         {2319 - 2559, 1739 - 1919}},
        {"free scrolling is centred on the canvas centre moved by the offset",
         {5120, 3840},
         {1000, 700},
         1,
         false,
         {100, -50},
         {1000, 800},
         {640, 480},
         QRect(2160, 1520, 1000, 700),
         {100, -50}},
        {"free scrolling stops at the canvas edge",
         {5120, 3840},
         {1000, 700},
         1,
         false,
         {3000, 3000},
         {1000, 800},
         {640, 480},
         QRect(4120, 3140, 1000, 700),
         {3000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZxStitchWidget widget;
        widget.resize(c.widget);
        widget.setInitSize(c.canvas.width(), c.canvas.height());
        widget.setScale(c.scale);
        widget.setTrack(c.track);
        widget.setXOffset(c.offset.x());
        widget.setYOffset(c.offset.y());
        QSignalSpy hor(&widget, &ZxStitchWidget::changeHorScrollValue);
        QSignalSpy ver(&widget, &ZxStitchWidget::changeVerScrollValue);
        widget.calcRoiRect(c.framePos.x(), c.framePos.y(), c.frame.width(), c.frame.height());
        EXPECT_EQ(widget.roi(), c.roi);
        EXPECT_EQ(widget.getOffsetPt(), c.trackOffset);
        if (c.track) {
            ASSERT_EQ(hor.count(), 1);
            ASSERT_EQ(ver.count(), 1);
            EXPECT_EQ(hor[0][0].toInt(), c.trackOffset.x() / 10);
            EXPECT_EQ(ver[0][0].toInt(), c.trackOffset.y() / 10);
        } else {
            EXPECT_EQ(hor.count() + ver.count(), 0);
        }
    }
}

TEST_F(StitchWidgetTest, AResultWithoutDataOrEngineIsIgnored) {
    widget.present(nullptr, kCanvas.width(), kCanvas.height(), 320, 240, 100, 100, 1, 0.5f, 1, 0);
    ZxStitchWidget bare;
    bare.resize(640, 480);
    bare.setInitSize(kCanvas.width(), kCanvas.height());
    present(bare, kCanvas, {{100, 100}, {320, 240}, 1, 0.5f, 1, 0});
    EXPECT_FALSE(widget.active());
    EXPECT_FALSE(bare.active());
    EXPECT_TRUE(engine.copies.isEmpty());
    // Live frames before the first result are dropped.
    const std::vector<uchar> frame = solidFrame({320, 240}, qRgb(0, 0, 255));
    widget.present(const_cast<uchar*>(frame.data()), 320, 240);
    EXPECT_TRUE(widget.frameImage().isNull());
}

TEST_F(StitchWidgetTest, TheRegionImageHoldsTheCanvasRegionAtScreenSize) {
    const double scales[] = {1, 0.5, 0.33, 2};
    for (const double scale : scales) {
        SCOPED_TRACE(scale);
        widget.setScale(scale);
        result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
        const QRect roi = widget.roi();
        EXPECT_EQ(roi.size(), QSize(int(640 / scale), int(480 / scale)));
        const QSize expected(int(roi.width() * scale), int(roi.height() * scale));
        ASSERT_EQ(widget.roiImage().size(), expected);
        ASSERT_FALSE(engine.copies.isEmpty());
        EXPECT_EQ(engine.copies.back().region, roi);
        // The corners of the picture are the region's corners.
        const QImage& image = widget.roiImage();
        EXPECT_EQ(image.pixel(0, 0), patternPixel(roi.left(), roi.top()));
        const int lastX = image.width() - 1;
        const int lastY = image.height() - 1;
        EXPECT_EQ(image.pixel(lastX, lastY),
                  patternPixel(roi.left() + int(qint64(lastX) * roi.width() / image.width()),
                               roi.top() + int(qint64(lastY) * roi.height() / image.height())));
    }
}

TEST_F(StitchWidgetTest, TheRegionIsCopiedOnlyWhenSomethingChangedAndItsImageIsReused) {
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});  // the engine asks for a refresh
    ASSERT_EQ(engine.copies.size(), 1);
    result({{1010, 800}});  // nothing changed: no copy
    EXPECT_EQ(engine.copies.size(), 1);

    // Each change marks the region out of date; the next result copies once.
    const std::function<void()> changes[] = {
        [&] { widget.setXOffset(40); },
        [&] { widget.setYOffset(-30); },
        [&] { widget.setScale(0.5); },
        [&] { widget.setScale(1.0); },
        [&] { widget.setTrack(false); },
        [&] {
            QResizeEvent event(QSize(640, 480), QSize(640, 480));
            QApplication::sendEvent(&widget, &event);
        },
    };
    int expected = 1;
    for (const auto& change : changes) {
        change();
        result({{1020, 800}});
        result({{1030, 800}});
        EXPECT_EQ(engine.copies.size(), ++expected);
    }
    // A scale of the same value (within 1e-6) changes nothing.
    widget.setScale(1.0 + 1e-7);
    result({{1040, 800}});
    EXPECT_EQ(engine.copies.size(), expected);

    // Track mode copies with every result, into the same image while its
    // size holds.
    widget.setTrack(true);
    result({{1050, 800}});
    const uchar* bits = widget.roiImage().constBits();
    for (int i = 0; i < 3; ++i) result({{1060 + 10 * i, 800}});
    EXPECT_EQ(engine.copies.size(), expected + 4);
    EXPECT_EQ(widget.roiImage().constBits(), bits);
}

TEST_F(StitchWidgetTest, AFrameWithoutSizeOrAtTheOriginCopiesNoRegion) {
    const Result cases[] = {
        {{0, 0}, {320, 240}, 1, 0, 1, 0},
        {{100, 100}, {0, 0}, 1, 0, 1, 0},
    };
    for (const Result& c : cases) result(c);
    EXPECT_TRUE(engine.copies.isEmpty());
    EXPECT_TRUE(widget.active());
    // Either coordinate off the origin places it.
    result({{0, 5}, {320, 240}, 1, 0, 1, 0});
    EXPECT_EQ(engine.copies.size(), 1);
}

TEST_F(StitchWidgetTest, ARefusedCopyKeepsTheLastRegionAndTheNextResultTriesAgain) {
    widget.setTrack(false);
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    const QImage before = widget.roiImage().copy();

    // Refused at the same size: the image is the last region, untouched.
    engine.enlarging = true;
    widget.setXOffset(200);
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    EXPECT_FALSE(engine.copies.back().granted);
    EXPECT_EQ(widget.roiImage(), before);
    EXPECT_TRUE(widget.roiDirty());

    // Refused at another size: still the last region, not an empty picture.
    widget.setScale(0.75);
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    EXPECT_FALSE(engine.copies.back().granted);
    EXPECT_EQ(widget.roiImage(), before);

    // The canvas has grown: the next result copies although nothing else changed.
    engine.enlarging = false;
    result({{1000, 800}});
    EXPECT_TRUE(engine.copies.back().granted);
    EXPECT_EQ(widget.roiImage().size(), QSize(639, 480));
    EXPECT_EQ(widget.roiImage().pixel(0, 0), patternPixel(widget.roi().left(), widget.roi().top()));
    EXPECT_FALSE(widget.roiDirty());
}

TEST_F(StitchWidgetTest, ACanvasThatChangesSizeOrSaysSoRecentresOnTheFrame) {
    QSignalSpy changed(&widget, &ZxStitchWidget::canvasSizeChanged);
    widget.setScale(0.5);
    // Same size, bsize not set: no recentring.
    widget.setTrack(false);
    result({{1000, 800}, {320, 240}});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(widget.getOffsetPt(), QPoint(0, 0));
    // bsize with unchanged sizes.
    result({{1000, 800}, {320, 240}, 1, 0, 0, 1});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed[0][0].toDouble(), 0.5);
    EXPECT_EQ(widget.getOffsetPt(), QPoint(1000 + 160 - 1280, 800 + 120 - 960));
    // A grown canvas: new size, centre, shape bounds and offset.
    present(widget, {3840, 1920}, {{2300, 800}, {320, 240}});
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(widget.getCanvasSize(), QSize(3840, 1920));
    EXPECT_EQ(widget.centerToImageCrood() - widget.getOffsetPt(), QPointF(1919, 959));
    EXPECT_DOUBLE_EQ(ZxShape::m_fW, 3840);
    EXPECT_EQ(widget.getOffsetPt(), QPoint(2300 + 160 - 1920, 800 + 120 - 960));
    // setInitSize during the run also takes the frame's displacement.
    widget.setInitSize(5120, 3840);
    EXPECT_EQ(widget.getOffsetPt(), QPoint(160 + 2300 - 2560, 120 + 800 - 1920));
}

TEST_F(StitchWidgetTest, QualityColoursTheOutlineAndSharpnessAboveOnePercentDrawsABar) {
    const struct {
        int quality;
        QColor colour;
    } colours[] = {{1, QColor(0, 255, 0)},
                   {2, QColor(255, 255, 0)},
                   {3, QColor(255, 0, 0)},
                   {4, QColor(0, 255, 0)},
                   {0, QColor(0, 255, 0)}};
    for (const auto& c : colours) {
        result({{100, 100}, {320, 240}, c.quality});
        EXPECT_EQ(widget.frameColor(), c.colour) << c.quality;
    }
    const struct {
        float given;
        float kept;
    } sharpness[] = {{0.5f, 0.5f}, {0.01f, 0}, {0.0100005f, 0}, {0.0100030f, 0.0100030f},
                     {0, 0},       {1, 1}};
    for (const auto& c : sharpness) {
        result({{100, 100}, {320, 240}, 1, c.given});
        EXPECT_FLOAT_EQ(widget.sharpness(), c.kept) << c.given;
    }
}

TEST_F(StitchWidgetTest, LiveFramesAreCopiedIntoOneImageWhileTheirSizeHolds) {
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    const std::vector<uchar> blue = solidFrame({321, 240}, qRgb(0, 0, 255));
    widget.present(const_cast<uchar*>(blue.data()), 321, 240);
    ASSERT_EQ(widget.frameImage().size(), QSize(321, 240));
    const uchar* bits = widget.frameImage().constBits();
    const std::vector<uchar> red = solidFrame({321, 240}, qRgb(255, 0, 0));
    widget.present(const_cast<uchar*>(red.data()), 321, 240);
    EXPECT_EQ(widget.frameImage().constBits(), bits);
    EXPECT_EQ(widget.frameImage().pixel(320, 239), qRgb(255, 0, 0));
    const std::vector<uchar> small = solidFrame({160, 120}, qRgb(0, 255, 0));
    widget.present(const_cast<uchar*>(small.data()), 160, 120);
    EXPECT_EQ(widget.frameImage().size(), QSize(160, 120));
    EXPECT_EQ(widget.frameImage().pixel(159, 119), qRgb(0, 255, 0));
}

TEST_F(StitchWidgetTest, ADoubleClickTogglesTrackModeUnlessTheShapesTakeIt) {
    QSignalSpy modes(&widget, &ZxStitchWidget::trackModeChanged);
    mouse(&widget, QEvent::MouseButtonDblClick, {100, 100});
    EXPECT_TRUE(widget.track());  // the fixture starts free
    mouse(&widget, QEvent::MouseButtonDblClick, {100, 100});
    EXPECT_FALSE(widget.track());
    ASSERT_EQ(modes.count(), 2);
    EXPECT_TRUE(modes[0][0].toBool());
    EXPECT_FALSE(modes[1][0].toBool());
    // A double click on a shape opens its property dialog and keeps the mode.
    apptest::addPlacedShape(*widget.getMManager(),
                            {Rect, widget.mapToImageCoord(QPointF(100, 100))});
    int dialogs = 0;
    const DialogRunner before = setMeasureDialogRunner([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    mouse(&widget, QEvent::MouseButtonDblClick, {100, 100});
    setMeasureDialogRunner(before);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(widget.track());
    EXPECT_EQ(modes.count(), 2);
    widget.getMManager()->rmAllObjects();
    // During a run the toggle also marks the region.
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    mouse(&widget, QEvent::MouseButtonDblClick, {100, 100});
    EXPECT_TRUE(widget.roiDirty());
}

TEST_F(StitchWidgetTest, PressMoveAndReleaseReachTheShapesInCanvasPixels) {
    widget.setTrack(false);
    widget.setScale(0.5);
    ZxMeasureManager& manager = *widget.getMManager();
    manager.setMeasureMode(ModeRect);
    QSignalSpy releases(&manager, &ZxMeasureManager::postProfileMsg);
    mouse(&widget, QEvent::MouseButtonPress, {319, 239});
    mouse(&widget, QEvent::MouseMove, {329, 239});
    mouse(&widget, QEvent::MouseButtonRelease, {329, 249});
    ASSERT_EQ(manager.m_shapes.size(), 1);
    EXPECT_EQ(manager.m_shapes[0]->m_pts, (QList<QPointF>{{1279, 959}, {1299, 959}}));
    EXPECT_EQ(releases.count(), 1);
}

struct EndCase {
    const char* name;
    QRect crop;
    bool enlarging;
    bool result;
    bool message;
};

TEST_F(StitchWidgetTest, EndingTheRunCropsThePanoramaOrSaysWhyNot) {
    const EndCase cases[] = {
        {"a crop of the canvas", QRect(100, 50, 601, 401), false, true, false},
        {"an empty crop", QRect(100, 50, 0, 401), false, false, false},
        {"a crop too large to hold", QRect(0, 0, 70000, 70000), false, false, true},
        {"a copy the engine refuses", QRect(100, 50, 601, 401), true, false, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStitchEngine engine(kCanvas);
        ZxStitchWidget widget;
        widget.resize(640, 480);
        widget.setInitSize(kCanvas.width(), kCanvas.height());
        widget.installProcessor(&engine);
        widget.setTrack(true);
        present(widget, kCanvas, {{1000, 800}, {320, 240}, 1, 0, 1, 0});
        apptest::addPlacedShape(*widget.getMManager(), {Rect, QPointF(1100, 900)});
        widget.getMManager()->enableCalibration(true);
        engine.crop = c.crop;
        engine.enlarging = c.enlarging;
        QSignalSpy modes(&widget, &ZxStitchWidget::trackModeChanged);
        QSignalSpy changed(&widget, &ZxStitchWidget::canvasSizeChanged);
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        widget.endStitch();

        EXPECT_EQ(engine.stops, 1);
        EXPECT_EQ(widget.processor(), nullptr);
        EXPECT_FALSE(widget.active());
        EXPECT_FALSE(widget.track());
        ASSERT_EQ(modes.count(), 1);
        EXPECT_FALSE(modes[0][0].toBool());
        EXPECT_TRUE(widget.getMManager()->m_shapes.isEmpty());
        EXPECT_FALSE(widget.getMManager()->calibrating());
        EXPECT_FALSE(widget.getMManager()->undoStack()->canUndo());
        EXPECT_EQ(widget.getImage().isNull(), !c.result);
        EXPECT_EQ(changed.count(), c.result ? 1 : 0);
        ASSERT_EQ(responder.answered(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(responder.texts()[0], QStringLiteral("Stitching failed."));
        }
        if (c.result) {
            EXPECT_EQ(widget.getCanvasSize(), c.crop.size());
            EXPECT_EQ(widget.getOffsetPt(), QPoint(0, 0));
            EXPECT_EQ(widget.getImage().convertToFormat(QImage::Format_RGB888),
                      engine.region(c.crop));
            EXPECT_DOUBLE_EQ(ZxShape::m_fW, c.crop.width());
        } else if (!c.message) {
            EXPECT_EQ(widget.getCanvasSize(), kCanvas);
        }
    }
    // Without an engine only the run's state ends.
    ZxStitchWidget bare;
    bare.setTrack(true);
    bare.endStitch();
    EXPECT_FALSE(bare.track());
}

// The view: track mode and the scroll bars, fitting during and after a run,
// and the end through setProcessing and through closing.
class StitchViewTest : public ::testing::Test {
  protected:
    static constexpr QSize kCanvas{2560, 1920};
    StitchViewTest() : engine(kCanvas), view(nullptr) {
        view.resize(660, 500);
        view.show();
        QApplication::processEvents();
        view.setInitSize(kCanvas.width(), kCanvas.height());
        view.installProcessor(&engine);
        view.setProcessing(true);
    }
    ~StitchViewTest() override { view.hide(); }
    void result(const Result& r) {
        view.present(kCanvasData, kCanvas.width(), kCanvas.height(), r.frame.width(),
                     r.frame.height(), r.pos.x(), r.pos.y(), r.quality, r.sharpness, r.bupdate,
                     r.bsize);
    }
    ZxStitchWidget& widget() { return *view.stitchWidget(); }

    FakeStitchEngine engine;
    ZxStitchView view;
};

TEST_F(StitchViewTest, TrackModeMovesTheDisabledBarsAndFreeScrollingUsesThem) {
    EXPECT_TRUE(widget().track());
    EXPECT_FALSE(view.verticalBar()->isEnabled());
    EXPECT_FALSE(view.horizontalBar()->isEnabled());
    EXPECT_EQ(view.type(), ViewProcess);

    // The first result sets the bars' range; track mode moves them to the offset / 10.
    QSignalSpy canvChanged(&view, &ZxView::canvChanged);
    result({{1500, 1200}, {320, 240}, 1, 0, 1, 1});
    EXPECT_EQ(canvChanged.count(), 1);
    const QPoint offset = widget().getOffsetPt();
    EXPECT_EQ(view.horizontalBar()->value(), offset.x() / 10);
    EXPECT_EQ(view.verticalBar()->value(), offset.y() / 10);
    EXPECT_NE(offset, QPoint(0, 0));

    // A double click frees the bars; moving one scrolls the next region.
    mouse(&widget(), QEvent::MouseButtonDblClick, {50, 50});
    EXPECT_FALSE(widget().track());
    EXPECT_TRUE(view.horizontalBar()->isEnabled());
    EXPECT_TRUE(view.verticalBar()->isEnabled());
    view.horizontalBar()->setValue(view.horizontalBar()->minimum());
    result({{1510, 1200}});
    const int visibleW = widget().width();
    EXPECT_EQ(widget().roi().left(),
              qBound(0, 1280 + 10 * view.horizontalBar()->minimum() - visibleW / 2,
                     kCanvas.width() - visibleW));
    EXPECT_EQ(engine.copies.back().region, widget().roi());
}

TEST_F(StitchViewTest, AFitTakesAQuarterOfTheCanvasDuringTheRunAndAllOfItAfter) {
    const struct {
        QSize canvas;
        QSize during;
    } cases[] = {{{2560, 1920}, {640, 480}}, {{2562, 1922}, {641, 481}}, {{2, 6}, {1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canvas.width());
        ZxStitchView other(nullptr);
        other.setInitSize(c.canvas.width(), c.canvas.height());
        other.setProcessing(true);
        EXPECT_EQ(other.getFrameSize(), c.during);
        other.setProcessing(false);
        EXPECT_EQ(other.getFrameSize(), c.canvas);
    }
}

TEST_F(StitchViewTest, TheEndOfProcessingOrAClosedTabEndsTheRun) {
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    engine.crop = QRect(200, 100, 900, 700);
    view.setProcessing(false);
    EXPECT_EQ(engine.stops, 1);
    EXPECT_FALSE(view.processing());
    EXPECT_TRUE(view.verticalBar()->isEnabled());
    EXPECT_EQ(view.getCanvasSize(), QSize(900, 700));
    EXPECT_TRUE(view.saveEnabled());
    view.fitWindow();
    EXPECT_LE(view.getScale() * 900, view.getWidgetSize().width() + 1);
    // Later results and frames no longer reach it.
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    EXPECT_FALSE(widget().active());

    // A tab closed during a run finishes it first.
    FakeStitchEngine second(kCanvas);
    ZxStitchView closing(nullptr);
    closing.setInitSize(kCanvas.width(), kCanvas.height());
    closing.installProcessor(&second);
    closing.setProcessing(true);
    closing.closeView(false);
    EXPECT_EQ(second.stops, 1);
    EXPECT_EQ(closing.stitchWidget()->processor(), nullptr);
}

// Pixels of a rendered widget.
QImage render(QWidget& widget) {
    QImage picture(widget.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    widget.render(&picture);
    return picture;
}

QColor at(const QImage& picture, QPoint p) {
    return QColor(picture.pixel(p));
}

bool near(QColor a, QColor b, int tolerance = 8) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(StitchWidgetTest, DuringARunRegionFrameOutlineBarAndNoteArePaintedUnderTheShapes) {
    // Scale 1, track mode: the frame's centre is the region's centre, drawn
    // at the widget's centre (319, 239). The frame is 200 x 150.
    widget.setTrack(true);
    result({{1100, 900}, {200, 150}, 3, 0.5f, 1, 0});
    const std::vector<uchar> blue = solidFrame({200, 150}, qRgb(0, 0, 255));
    widget.present(const_cast<uchar*>(blue.data()), 200, 150);
    widget.setExpanding(true);
    // A shape on the frame, in canvas pixels.
    apptest::addPlacedShape(*widget.getMManager(), {Rect, QPointF(1150, 950)});
    const QImage picture = render(widget);

    const QRect roi = widget.roi();
    const QPoint centre(319, 239);
    // The frame's centre (1200, 975) is one pixel right of and below the
    // region's centre; the frame's own centre is (99, 74).
    ASSERT_EQ(roi.center(), QPoint(1199, 974));
    const QPoint frameTopLeft = centre + QPoint(1, 1) - QPoint(99, 74);
    // Region: the canvas pattern far from the frame (at scale 1, pixel for pixel).
    EXPECT_EQ(at(picture, {5, 5}), QColor(patternPixel(roi.left() + 5, roi.top() + 5)));
    // Frame over region.
    EXPECT_EQ(at(picture, frameTopLeft + QPoint(20, 40)), QColor(0, 0, 255));
    // The outline, 3 pixels outside the frame's left and right edges.
    EXPECT_TRUE(near(at(picture, frameTopLeft + QPoint(-3, 75)), Qt::red));
    EXPECT_TRUE(near(at(picture, frameTopLeft + QPoint(199 + 3, 75)), Qt::red));
    // The bar above the frame: its left half filled, its right half the region.
    const int barMiddleY = frameTopLeft.y() - 24;
    EXPECT_TRUE(near(at(picture, {frameTopLeft.x() + 40, barMiddleY}), QColor(98, 98, 98)));
    const QPoint unfilled(frameTopLeft.x() + 160, barMiddleY);
    EXPECT_EQ(at(picture, unfilled),
              QColor(patternPixel(roi.left() + unfilled.x(), roi.top() + unfilled.y())));
    // The note over the frame, in its bottom band.
    int red = 0;
    for (int y = frameTopLeft.y() + 100; y < frameTopLeft.y() + 140; ++y)
        for (int x = frameTopLeft.x() + 10; x < frameTopLeft.x() + 190; ++x)
            red += near(at(picture, {x, y}), Qt::red, 40);
    EXPECT_GT(red, 20);
    // The shape over all of it, at its canvas place.
    const QPoint shape = centre + QPoint(1150, 950) - roi.center();
    EXPECT_EQ(at(picture, shape), getDefColor(Rect).toRgb());
}

TEST_F(StitchWidgetTest, AfterTheRunThePanoramaIsPaintedAtItsOffsetAndTheRestIsGrey) {
    result({{1000, 800}, {320, 240}, 1, 0, 1, 0});
    engine.crop = QRect(40, 30, 200, 100);
    widget.endStitch();
    widget.setScale(2.0);
    widget.setXOffset(-20);
    const QImage picture = render(widget);
    // The panorama's centre (99, 49) sits 40 pixels right of the widget's centre.
    EXPECT_EQ(at(picture, {319 + 40, 239}), QColor(patternPixel(40 + 99, 30 + 49)));
    EXPECT_EQ(at(picture, {319 + 40 + 20, 239 + 10}), QColor(patternPixel(40 + 109, 30 + 54)));
    EXPECT_EQ(at(picture, {5, 5}), QColor(171, 171, 171));
}

TEST(StitchProcessorEngineTest, TheViewReachesTheRealEngineThroughTheSameThreeCalls) {
    // A real engine that was never started: its canvas is the background.
    const QSize frame(320, 240);
    const QSize canvas(8 * frame.width(), 8 * frame.height());
    fylmora::CZxProcessor processor(
        frame.width(), frame.height(), canvas.width(), canvas.height(), 2,
        [](void*, void*, int, int, int, int, int, int, int, int, fylmora::eFylmoraStitchQuality,
           float, int, int) {},
        [](void*, fylmora::eFylmoraStitchEvent) {}, nullptr, fylmora::FormatRgb24);
    ZxProcessorEngine engine(processor);
    ZxStitchWidget widget;
    widget.resize(400, 300);
    widget.setInitSize(canvas.width(), canvas.height());
    widget.installProcessor(&engine);
    present(widget, canvas, {{1200, 900}, frame, 1, 0, 1, 0});
    ASSERT_EQ(widget.roiImage().size(), QSize(400, 300));
    EXPECT_EQ(widget.roiImage().pixel(200, 150), qRgb(0, 0, 0));

    int x = 0, y = 0, w = 0, h = 0;
    processor.getCropParams(x, y, w, h);
    widget.endStitch();
    EXPECT_EQ(widget.getCanvasSize(), QSize(w, h));
    EXPECT_EQ(widget.getImage().isNull(), w == 0 || h == 0);
}

}  // namespace
