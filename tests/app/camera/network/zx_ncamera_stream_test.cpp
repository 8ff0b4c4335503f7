// The network camera in the main window's live view: correct colours on
// screen and in snapshots and quick saves, recording by the camera's own
// recorder (and a refused start told), frames going only to a running
// engine, and closing that ends recording and processing.
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "camera/control/ctrl_panel.h"
#include "common/message_box.h"
#include "panels/capture/save_panel.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "tests/app/camera/network/zx_ncamera_fixture.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/screenshot_support.h"
#include "tests/vandrelnam/video_file_reader.h"

namespace ncamtest {
namespace {

class NcamStreamTest : public NcamTest {
  protected:
    void SetUp() override {
        NcamTest::SetUp();
        window = std::make_unique<MainWindow>(nullptr);
    }
    void TearDown() override {
        EventForwarder::instance().detach();
        if (window) MainWindowTestAccess::ctrlPanel(*window)->closeCamera();
        window.reset();
        NcamTest::TearDown();
    }
    // Opened, then handed to the control panel, which adds the live view.
    void openInWindow(const char* id) {
        make(record(id));
        ASSERT_EQ(camera->openDevice(), 0);
        MainWindowTestAccess::ctrlPanel(*window)->openCamera(std::move(camera));
        events.clear();
    }
    // Images and videos go to `path` as PNG and SER.
    void saveTo(const QString& path) {
        SSParam params;
        params.imagePath = params.videoPath = path;
        params.imageType = 1;
        params.videoType = 1;
        MainWindowTestAccess::setDlg(*window)->savePanel()->setParams(params);
    }
    QStringList files(const char* pattern) const {
        return QDir(folder.path()).entryList({QString::fromLatin1(pattern)}, QDir::Files);
    }
    // Red is x ^ y and green y at every pixel of a frame shown right.
    static bool rightColours(const QImage& image) {
        for (const QPoint& p : {QPoint(0, 0), QPoint(7, 3), QPoint(200, 100), QPoint(639, 479)}) {
            const QRgb c = image.pixel(p);
            if (qRed(c) != ((p.x() ^ p.y()) & 255) || qGreen(c) != (p.y() & 255)) return false;
        }
        return true;
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(NcamStreamTest, TheLiveViewSnapshotsAndQuickSavesShowTheCamerasColours) {
    openInWindow("~SIMNET-A");
    window->resize(1000, 800);
    ASSERT_TRUE(framesArrive(3));
    ZxView* live = window->curView();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->type(), ViewVideo);

    saveTo(folder.path());
    QSignalSpy snaps(current, &ZxCamera::imageCaptured);
    current->onCaptureImageClicked();
    current->enableQuickSave();
    ASSERT_TRUE(waitFor([&] { return snaps.count() == 1 && !files("*.png").isEmpty(); }));
    const QImage snap = snaps[0][0].value<QImage>();
    EXPECT_EQ(snap.size(), QSize(640, 480));
    EXPECT_TRUE(rightColours(snap));
    const QImage saved(folder.filePath(files("*.png").first()));
    EXPECT_EQ(saved.size(), QSize(640, 480));
    EXPECT_TRUE(rightColours(saved));
    // Served once.
    ASSERT_TRUE(framesArrive(2));
    EXPECT_EQ(snaps.count(), 1);
    EXPECT_EQ(files("*.png").size(), 1);

    window->show();
    spin(100);
    live->fitWindow();
    spin(100);
    APPTEST_SHOOT(*window, "ncamera_live_view.png");
}

TEST_F(NcamStreamTest, TheRecordButtonRecordsThroughTheCamerasOwnRecorder) {
    openInWindow("~SIMNET-A");
    saveTo(folder.path());
    ASSERT_TRUE(framesArrive(1));
    QSignalSpy started(current, &ZxCamera::startedRecVideo);
    QSignalSpy stopped(current, &ZxCamera::stopedRecVideo);
    current->onRecordVideoClicked();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toInt(), 0);
    EXPECT_TRUE(current->isRecording());
    EXPECT_EQ(eventsOf(EventRedrawPanel), std::vector<int>{0});
    EXPECT_FALSE(current->recordInfo().isEmpty());
    ASSERT_TRUE(framesArrive(5));
    current->onRecordVideoClicked();
    EXPECT_FALSE(current->isRecording());
    ASSERT_EQ(stopped.count(), 1);
    const QString path = stopped[0][1].toString();
    EXPECT_EQ(files("*.ser"), QStringList{QFileInfo(path).fileName()});
    const vntest::VideoFile video = vntest::ReadSer(path.toStdString());
    ASSERT_TRUE(video.ok);
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_GE(video.frames.size(), 3u);

    // A recorder the camera cannot start (a folder no file can be made in)
    // is told as a failed start.
    saveTo(QStringLiteral("/proc"));
    {
        // The control panel tells the failed start with its message.
        apptest::ModalResponder told(apptest::pressButton(MsgOk));
        current->onRecordVideoClicked();
        EXPECT_EQ(told.texts().size(), 1);
    }
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(started[1][0].toInt(), 1);
    EXPECT_FALSE(current->isRecording());
}

TEST_F(NcamStreamTest, ClosingEndsRecordingAndProcessing) {
    openInWindow("~SIMNET-A");
    saveTo(folder.path());
    ASSERT_TRUE(framesArrive(1));
    current->doProcess(AdvEdf);
    ASSERT_TRUE(current->isProcessing());
    // While processing, frames go to the engine only.
    QSignalSpy snaps(current, &ZxCamera::imageCaptured);
    current->onCaptureImageClicked();
    ASSERT_TRUE(framesArrive(3));
    EXPECT_EQ(snaps.count(), 0);

    QSignalSpy stopped(current, &ZxCamera::stopedRecVideo);
    current->onRecordVideoClicked();
    ASSERT_TRUE(current->isRecording());
    current->closeDevice();
    EXPECT_FALSE(current->isRecording());
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(current->isProcessing());
    EXPECT_EQ(files("*.ser").size(), 1);
    const unsigned frames = current->frameCount();
    spin(200);
    EXPECT_EQ(current->frameCount(), frames);
}

}  // namespace
}  // namespace ncamtest
