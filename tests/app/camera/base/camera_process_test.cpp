// The camera's hand-off to live stitching and extended depth of field, with
// the real engines, main window and processing views: start and stop with
// the view tab, a second call that only stops, results that come late,
// engine events, a canvas that cannot be had, a growing result and a camera
// deleted while an engine runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "fylmora/liveedf/edffuser/edfpro.h"
#include "fylmora/livestitch/zxprocessor.h"
#include "processing/edf_view.h"
#include "processing/stitch_view.h"
#include "processing/stitch_widget.h"
#include "shell/main_window.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/event_loop.h"

namespace {

using Access = MainWindowTestAccess;

using apptest::settle;

// A camera whose frames are a textured pattern, handed to the engine as the
// wrappers hand them.
struct ProcessCamera : ZxCamera {
    explicit ProcessCamera(QSize size) : ZxCamera(QStringLiteral("proc"), size, size) { fill(0); }
    void fill(int n) {
        const int row = frameRowBytes(width());
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < 3 * width(); ++x)
                frameBuf[size_t(y) * row + x] = uchar(((x / 3) * 13 ^ y * 7) + n);
    }
    void push() { pushToProcessing(frameBuf.data(), width(), height(), 8); }
    // A frame size the stitching canvas cannot be made for, without a buffer.
    void claimSize(int w, int h) {
        frameHeader.biWidth = w;
        frameHeader.biHeight = h;
    }
    size_t edfResultSize() const { return edfResult.size(); }
};

class CameraProcessTest : public ::testing::Test {
  protected:
    CameraProcessTest() {
        apptest::clearStore();
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1000, 800);
        window->show();
        settle();
    }
    ~CameraProcessTest() override {
        window->hide();
        Access::ctrlPanel(*window)->closeCamera();
        window.reset();
        apptest::clearStore();
    }
    ProcessCamera* open(QSize size) {
        auto camera = std::make_unique<ProcessCamera>(size);
        ProcessCamera* cam = camera.get();
        Access::ctrlPanel(*window)->openCamera(std::move(camera));
        settle();
        return cam;
    }
    std::unique_ptr<MainWindow> window;
};

TEST_F(CameraProcessTest, StitchingA1080pFrameMakesACanvasOfEightFramesEachWay) {
    ProcessCamera* camera = open(QSize(1920, 1080));
    QSignalSpy events(camera, &ZxCamera::sendEvent);
    camera->doProcess(AdvStitch);
    ASSERT_TRUE(camera->isProcessing());
    ASSERT_NE(camera->stitchEngine(), nullptr);
    const auto layout = camera->stitchEngine()->canvas().canvasLayout();
    EXPECT_EQ(QSize(layout.width, layout.height), QSize(15360, 8640));
    auto* view = qobject_cast<ZxStitchView*>(window->curView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->processing());
    EXPECT_EQ(view->getCanvasSize(), QSize(15360, 8640));
    EXPECT_NE(view->stitchWidget()->processor(), nullptr);
    ASSERT_EQ(events.count(), 1);  // the panels show auto exposure as off
    EXPECT_EQ(events[0][0].value<eEvent>(), EventAutoExposure);
    EXPECT_EQ(events[0][1].toInt(), 0);

    // A second call, whatever its mode, only stops; the tab stays.
    const int tabs = window->findChildren<ZxStitchView*>().size();
    camera->doProcess(AdvEdf);
    EXPECT_FALSE(camera->isProcessing());
    EXPECT_EQ(camera->edfEngine(), nullptr);
    EXPECT_FALSE(view->processing());
    EXPECT_EQ(view->stitchWidget()->processor(), nullptr);
    EXPECT_EQ(window->findChildren<ZxStitchView*>().size(), tabs);
    EXPECT_EQ(window->findChildren<ZxEdfView*>().size(), 0);
}

TEST_F(CameraProcessTest, ResultsThatArriveAfterTheStopAreIgnored) {
    ProcessCamera* camera = open(QSize(320, 240));
    std::vector<uchar> stale(320 * 240 * 3, 7);
    for (eAdvMode mode : {AdvStitch, AdvEdf}) {
        camera->doProcess(mode);
        ASSERT_TRUE(camera->isProcessing()) << mode;
        camera->stopProcess();
        // Queued as the engines' workers queue them.
        QMetaObject::invokeMethod(
            camera,
            [&] {
                emit camera->showStitchImage(stale.data(), 320, 240, 320, 240, 0, 0, 1, 0.5f, 1, 0);
                emit camera->doStitchEvent(1);
                emit camera->showEdfImage(0, stale.data(), 960, 320, 240, 16);
                emit camera->doEdfEvent(1);
            },
            Qt::QueuedConnection);
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        settle();
        EXPECT_EQ(responder.answered(), 0) << mode;
        EXPECT_FALSE(camera->isProcessing()) << mode;
        EXPECT_EQ(camera->edfResultSize(), 0u) << mode;
    }
}

TEST_F(CameraProcessTest, StoppingDropsTheDarkFieldCorrector) {
    ProcessCamera* camera = open(QSize(320, 240));
    camera->initDfc(2);
    ASSERT_NE(camera->darkField(), nullptr);
    camera->doProcess(AdvEdf);
    QSignalSpy events(camera, &ZxCamera::sendEvent);
    camera->stopProcess();
    EXPECT_EQ(camera->darkField(), nullptr);
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events[0][0].value<eEvent>(), EventDfcLost);
    // Without a corrector nothing more is said.
    camera->stopProcess();
    EXPECT_EQ(events.count(), 1);
}

TEST_F(CameraProcessTest, EngineEventsReachTheViewOrEndTheRunWithAMessage) {
    ProcessCamera* camera = open(QSize(320, 240));
    camera->doProcess(AdvStitch);
    auto* view = qobject_cast<ZxStitchView*>(window->curView());
    ASSERT_NE(view, nullptr);
    const struct {
        int event;
        bool expanding;
    } notices[] = {{3, true}, {5, false}, {3, true}, {4, false}, {7, false}};
    for (const auto& n : notices) {
        emit camera->doStitchEvent(n.event);
        EXPECT_EQ(view->stitchWidget()->expanding(), n.expanding) << n.event;
    }
    const struct {
        eAdvMode mode;
        int event;
        const char* text;
    } failures[] = {{AdvStitch, 1, "ids_stitchfail"},
                    {AdvStitch, 2, "ids_stitchfail"},
                    {AdvEdf, 1, "ids_errgeneric"},
                    {AdvEdf, 2, "ids_errgeneric"}};
    for (const auto& f : failures) {
        if (!camera->isProcessing()) camera->doProcess(f.mode);
        ASSERT_TRUE(camera->isProcessing());
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        if (f.mode == AdvStitch)
            emit camera->doStitchEvent(f.event);
        else
            emit camera->doEdfEvent(f.event);
        ASSERT_EQ(responder.texts().size(), 1) << f.event;
        EXPECT_EQ(responder.texts()[0], g_ml->value(f.text));
        EXPECT_FALSE(camera->isProcessing());
        EXPECT_EQ(window->processingView(), nullptr);
    }
    // A null stitching result ends the run too.
    camera->doProcess(AdvStitch);
    emit camera->showStitchImage(nullptr, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0);
    EXPECT_FALSE(camera->isProcessing());
}

TEST_F(CameraProcessTest, ACanvasThatCannotBeMadeIsAFailedStitch) {
    ProcessCamera* camera = open(QSize(64, 48));
    camera->claimSize(300000000, 2);  // eight times as wide is beyond any canvas
    apptest::ModalResponder responder(apptest::pressButton(MsgOk));
    QSignalSpy events(camera, &ZxCamera::sendEvent);
    camera->doProcess(AdvStitch);
    ASSERT_EQ(responder.texts().size(), 1);
    EXPECT_EQ(responder.texts()[0], g_ml->value("ids_stitchfail"));
    EXPECT_FALSE(camera->isProcessing());
    EXPECT_EQ(window->processingView(), nullptr);
    EXPECT_EQ(events.count(), 0);
}

TEST_F(CameraProcessTest, TheDepthOfFieldResultIsCopiedIntoABufferThatGrows) {
    ProcessCamera* camera = open(QSize(64, 48));
    camera->doProcess(AdvEdf);
    ASSERT_NE(camera->edfEngine(), nullptr);
    auto* view = qobject_cast<ZxEdfView*>(window->curView());
    ASSERT_NE(view, nullptr);
    // The engine reports on its own thread: the first report's stride and
    // height, kept under a lock this thread reads them under.
    std::mutex firstMutex;
    std::optional<std::pair<int, int>> first;
    const QMetaObject::Connection watch = QObject::connect(
        camera, &ZxCamera::showEdfImage, [&](int, void*, int stride, int, int height, int) {
            std::lock_guard<std::mutex> lock(firstMutex);
            if (!first) first = std::make_pair(stride, height);
        });
    const auto firstReport = [&] {
        std::lock_guard<std::mutex> lock(firstMutex);
        return first;
    };
    for (int n = 0; n < 3; ++n) {
        camera->fill(n);
        camera->push();
    }
    // Waits without an event loop: the engine holds a 64 x 48 result whose
    // own report is still queued.
    for (int k = 0; k < 200 && !firstReport(); ++k) QThread::msleep(20);
    QObject::disconnect(watch);
    ASSERT_TRUE(firstReport());
    const int stride = firstReport()->first;
    ASSERT_EQ(firstReport()->second, 48);
    // A report naming fewer rows than the result holds: the whole result is
    // copied, and the buffer has room for it.
    emit camera->showEdfImage(0, nullptr, stride, 64, 10, 16);
    EXPECT_GE(camera->edfResultSize(), size_t(stride) * 48);
    settle();
    // Reports of a larger result make the buffer larger.
    const struct {
        int stride, w, h;
    } reports[] = {{192, 64, 48}, {384, 128, 96}, {96, 32, 24}, {192, 64, 10}};
    size_t largest = camera->edfResultSize();
    for (const auto& r : reports) {
        emit camera->showEdfImage(0, nullptr, r.stride, r.w, r.h, 16);
        largest = std::max(largest, size_t(r.stride) * size_t(std::max(r.h, 48)));
        EXPECT_EQ(camera->edfResultSize(), largest) << r.stride << " " << r.h;
    }
    camera->stopProcess();
    EXPECT_EQ(camera->edfResultSize(), 0u);
}

TEST_F(CameraProcessTest, ACameraDeletedWhileAnEngineRunsStopsItFirst) {
    for (eAdvMode mode : {AdvStitch, AdvEdf}) {
        ProcessCamera* camera = open(QSize(320, 240));
        camera->doProcess(mode);
        for (int n = 0; n < 5; ++n) {
            camera->fill(n);
            camera->push();
        }
        Access::ctrlPanel(*window)->closeCamera();  // deletes the camera
        settle();
        EXPECT_EQ(window->processingView(), nullptr) << mode;
        for (ZxStitchView* view : window->findChildren<ZxStitchView*>())
            EXPECT_EQ(view->stitchWidget()->processor(), nullptr);
    }
}

}  // namespace
