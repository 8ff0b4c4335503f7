// Pictures for a person to look at: the main window with the control dock
// folded into the side bar and a panel popped out, the advanced bar and the
// status items; the depth-of-field view during a run fed by the live fusion
// engine (with the inset's drop shading) and after it; the stitching view
// during a run (region, framed live frame, sharpness bar, expansion note)
// and after it, the cropped panorama.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QStatusBar>
#include <memory>
#include <vector>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "processing/addition_widget.h"
#include "processing/edf_view.h"
#include "processing/edf_widget.h"
#include "processing/stitch_view.h"
#include "processing/stitch_widget.h"
#include "shell/adv_bar.h"
#include "shell/dock_bar.h"
#include "shell/main_window.h"
#include "shell/status_bar_item.h"
#include "tests/app/processing/edf_engine_feed.h"
#include "tests/app/processing/fake_stitch_engine.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/event_loop.h"
#include "tests/app/support/screenshot_support.h"

namespace {

using Access = MainWindowTestAccess;

void settle() {
    apptest::settle(10);
}

TEST(ProcessingScreenshotTest, TheSideBarWithAPanelOutTheAdvancedBarAndTheStatusItems) {
    apptest::clearStore();
    MainWindow window(nullptr);
    window.resize(1000, 800);
    window.show();
    auto camera =
        std::make_unique<ZxCamera>(QStringLiteral("sim"), QSize(640, 480), QSize(1280, 960));
    Access::ctrlPanel(window)->openCamera(std::move(camera));
    settle();
    const QList<ZxStatusBarItem*> items = Access::statusItems(window);
    const char* texts[] = {"REC 00:01:12", "30.0 fps", "-10.0 \u00b0C", "640 x 480", "", "3 / 10"};
    for (int i = 0; i < items.size(); ++i) items[i]->setContent(QString::fromUtf8(texts[i]));
    ZxAdvBar* adv = Access::advBar(window);
    ASSERT_NE(adv, nullptr);
    adv->stitchAction()->trigger();  // stitching on: depth of field disabled
    window.onHideSideDocks();
    settle();
    Access::dockBar(window)->panelActions()[0]->trigger();
    settle();
    EXPECT_FALSE(APPTEST_SHOOT(window, "side_bar_popup.png").isEmpty());
    EXPECT_FALSE(APPTEST_SHOOT(*adv, "advanced_bar.png").isEmpty());
    EXPECT_FALSE(APPTEST_SHOOT(*window.statusBar(), "status_items.png").isEmpty());
    adv->reset();
    Access::ctrlPanel(window)->closeCamera();
    window.hide();
    apptest::clearStore();
}

TEST(ProcessingScreenshotTest, TheDepthOfFieldViewDuringARunAndAfter) {
    const QSize size(640, 480);
    ZxEdfView view(nullptr, PosBottomLeft);
    view.resize(900, 640);
    view.setInitSize(size.width(), size.height());
    view.setProcessing(true);
    view.show();
    settle();
    view.setScale(1.0);
    const std::vector<QImage> slices = edftest::focusSeries(edftest::drawnScene(size), 3);
    edftest::EngineFeed feed(view);
    for (int i = 0; i < 2; ++i) {
        feed.push(slices[i]);
        ASSERT_TRUE(feed.waitForResults(i + 1));
    }
    EXPECT_FALSE(APPTEST_SHOOT(view, "edf_view_running.png").isEmpty());
    // The inset dragged towards the top-right corner.
    ZxEdfWidget* widget = view.edfWidget();
    const QSize inset = widget->inset()->size();
    widget->onAdditionRegionWillChange(QRect(QPoint(widget->width() - inset.width(), 0), inset));
    EXPECT_FALSE(APPTEST_SHOOT(view, "edf_view_dragging.png").isEmpty());
    widget->onAdditionRegionDidChange(PosTopRight);
    feed.push(slices[2]);
    ASSERT_TRUE(feed.waitForResults(3));
    view.setProcessing(false);
    EXPECT_FALSE(APPTEST_SHOOT(view, "edf_view_ended.png").isEmpty());
    view.hide();
}

// A canvas with a drawn panorama in its middle.
QImage panoramaCanvas(QSize canvas, QRect panorama) {
    QImage image(canvas, QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawImage(panorama, edftest::drawnScene(panorama.size()));
    return image;
}

TEST(ProcessingScreenshotTest, TheStitchingViewDuringARunAndAfter) {
    // At 0.75 the frame is 480 pixels wide on screen, room for the note.
    const QSize frame(640, 480);
    const QSize canvas(8 * frame.width(), 8 * frame.height());
    const QRect panorama(1700, 1300, 1520, 1040);
    stitchtest::FakeStitchEngine engine(panoramaCanvas(canvas, panorama));
    engine.crop = panorama;
    ZxStitchView view(nullptr);
    view.resize(900, 640);
    view.setInitSize(canvas.width(), canvas.height());
    view.setProcessing(true);
    view.installProcessor(&engine);
    view.show();
    settle();
    view.setScale(0.75);
    const QPoint at(2300, 1700);
    const QImage live = engine.canvas().copy(QRect(at, frame));
    std::vector<uchar> raw = edftest::rawFrame(live);
    int marker = 0;
    view.present(&marker, canvas.width(), canvas.height(), frame.width(), frame.height(), at.x(),
                 at.y(), 2, 0.6f, 1, 0);
    view.present(raw.data(), frame.width(), frame.height());
    view.stitchWidget()->setExpanding(true);
    EXPECT_FALSE(APPTEST_SHOOT(view, "stitch_view_running.png").isEmpty());
    view.setProcessing(false);
    view.setScale(0.5);
    EXPECT_EQ(view.getCanvasSize(), panorama.size());
    EXPECT_FALSE(APPTEST_SHOOT(view, "stitch_view_ended.png").isEmpty());
    view.hide();
}

}  // namespace
