// The camera's frame services with the real main window and live view:
// recording through the network-camera library's writer (read back as
// files), snapshots, quick save in every image type and timed capture with
// its light schedule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "files/fits.h"
#include "files/image_files.h"
#include "measure/exiv2_manager.h"
#include "measure/measure_manager.h"
#include "measure/shapes/shape.h"
#include "panels/capture/save_panel.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/event_loop.h"
#include "tests/app/support/placed_shapes.h"
#include "tests/vandrelnam/video_file_reader.h"
#include "views/image_view.h"
#include "views/video_view.h"

namespace {

using Access = MainWindowTestAccess;

using apptest::settle;

// A camera kind as small as the tests need: it fills its frame buffer with
// a numbered pattern and hands each frame to the base's services in the
// order the wrappers do. The timed-capture values come from `schedule`.
struct FrameCamera : ZxCamera {
    explicit FrameCamera(QSize size) : ZxCamera(QStringLiteral("frames"), size, size) {}

    void frame(int n) {
        const int w = frameHeader.biWidth, h = frameHeader.biHeight;
        const int row = frameRowBytes(w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                frameBuf[size_t(y) * row + x] = uchar((x * 7 + y * 3 + n * 40) & 255);
        doImageRecord(frameBuf.data(), w, h);
        doImageShow(frameBuf.data(), w, h);
        if (autoCapOn && !capTimer) doImageAutoCap();
        doQuickSave(frameBuf.data(), w, h);
        doImageSnap(frameBuf.data(), w, h);
    }
    // The same frame again to the recorder alone, as fast as it copies.
    void recordAgain() {
        doImageRecord(frameBuf.data(), frameHeader.biWidth, frameHeader.biHeight);
    }
    QImage current() const {
        return createImage(frameBuf.data(), frameHeader.biWidth, frameHeader.biHeight,
                           QImage::Format_RGB888);
    }
    void askSnap() { snapPending = true; }
    void askQuickSave() { quickSavePending = true; }
    void setShowFps(float fps) { showFps = fps; }
    void setLibFps(float fps) { libFps = fps; }
    void tick() { doImageAutoCap(); }
    bool hasCapTimer() const { return capTimer != nullptr; }
    void setPreviewAndSnap(int preview, int snap) {
        curParams.previewRes.value = preview;
        curParams.snapRes.value = snap;
    }

    CaptureSchedule schedule;
    CaptureSchedule captureSchedule() const override { return schedule; }
    QStringList* log = nullptr;  // light switches, "on" and "off"
    void setLightStatus(const bool& on) override {
        if (log) log->append(on ? QStringLiteral("on") : QStringLiteral("off"));
    }
    double snapRatio = 1.0;
    double getResolutionRatio(unsigned index) override { return index == 0 ? 1.0 : snapRatio; }
};

class CameraFramesTest : public ::testing::Test {
  protected:
    CameraFramesTest() {
        apptest::clearStore();
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1000, 800);
        window->show();
        settle();
    }
    ~CameraFramesTest() override {
        window->hide();
        Access::ctrlPanel(*window)->closeCamera();
        window.reset();
        apptest::clearStore();
    }
    FrameCamera* open(QSize size) {
        auto camera = std::make_unique<FrameCamera>(size);
        FrameCamera* cam = camera.get();
        Access::ctrlPanel(*window)->openCamera(std::move(camera));
        settle();
        return cam;
    }
    void saveTo(int imageType, int videoType, const QString& prefix = QString()) {
        SSParam params;
        params.imagePath = params.videoPath = folder.path();
        params.imagePrefix = params.videoPrefix = prefix;
        params.imageType = imageType;  // 0 jpg, 1 png, 2 tif, 3 fits
        params.videoType = videoType;  // 0 mp4, 1 ser
        Access::setDlg(*window)->savePanel()->setParams(params);
    }
    QStringList files(const char* pattern) const {
        return QDir(folder.path()).entryList({QString::fromLatin1(pattern)}, QDir::Files);
    }
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

// --- recording ---------------------------------------------------------------

TEST_F(CameraFramesTest, RecordsMp4AndSerThatReadBackFrameForFrame) {
    const struct {
        int videoType;
        const char* pattern;
        bool mp4;
    } cases[] = {{0, "*.mp4", true}, {1, "*.ser", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        FrameCamera* camera = open(QSize(64, 48));
        saveTo(0, c.videoType);
        QSignalSpy started(camera, &ZxCamera::startedRecVideo);
        QSignalSpy stopped(camera, &ZxCamera::stopedRecVideo);
        camera->doRecVideo(64, 48);
        ASSERT_EQ(started.count(), 1);
        EXPECT_EQ(started[0][0].toInt(), 0);
        EXPECT_TRUE(camera->isRecording());
        EXPECT_EQ(camera->recordInfo(), g_ml->value("ids_record") + ": 00:00:00");
        const int frames = 6;
        for (int n = 0; n < frames; ++n) {
            camera->frame(n);
            QThread::msleep(5);
        }
        camera->doRecVideo(64, 48);  // a second press stops
        EXPECT_FALSE(camera->isRecording());
        EXPECT_TRUE(camera->recordInfo().isNull());
        ASSERT_EQ(stopped.count(), 1);
        const QStringList made = files(c.pattern);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(stopped[0][1].toString(), path(made[0]));
        const std::string file = path(made[0]).toStdString();
        const vntest::VideoFile video = c.mp4 ? vntest::ReadMp4(file) : vntest::ReadSer(file);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.width, 64);
        EXPECT_EQ(video.height, 48);
        ASSERT_EQ(video.frames.size(), size_t(frames));
        // Stamps count from the recording's first frame and always grow.
        ASSERT_EQ(video.stamps.size(), size_t(frames));
        if (c.mp4) {
            EXPECT_EQ(video.stamps[0], 0);
        }
        for (int n = 1; n < frames; ++n) EXPECT_GT(video.stamps[n], video.stamps[n - 1]) << n;
        Access::ctrlPanel(*window)->closeCamera();
        QFile::remove(path(made[0]));
    }
}

TEST_F(CameraFramesTest, AWriterThatCannotOpenIsToldAndNoNameStartsNothing) {
    FrameCamera* camera = open(QSize(32, 24));
    QSignalSpy started(camera, &ZxCamera::startedRecVideo);
    // The video's folder exists, but it refuses new files, even to root.
    saveTo(0, 1);
    SSParam refusing = Access::setDlg(*window)->savePanel()->getParams();
    refusing.videoPath = QStringLiteral("/proc");
    Access::setDlg(*window)->savePanel()->setParams(refusing);
    {
        // The control panel tells the failed start with its message.
        apptest::ModalResponder told(apptest::pressButton(MsgOk));
        camera->doRecVideo(32, 24);
        ASSERT_EQ(told.texts().size(), 1);
        EXPECT_EQ(told.texts()[0], g_ml->value("ids_recordfail1"));
    }
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toInt(), 1);
    EXPECT_FALSE(camera->isRecording());

    // No save folder at all: the main window warns, the camera says nothing.
    Access::setDlg(*window)->savePanel()->setParams(SSParam());
    apptest::ModalResponder responder(apptest::pressButton(MsgOk));
    camera->doRecVideo(32, 24);
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(camera->isRecording());
}

TEST_F(CameraFramesTest, WriterRateIsAWholePositiveRate) {
    FrameCamera* camera = open(QSize(16, 16));
    const struct {
        float shown, library;
        int writer;
    } cases[] = {{0.0f, 25.0f, 25},  {0.0f, 7.6f, 8}, {0.3f, 25.0f, 1},
                 {29.6f, 25.0f, 30}, {0.0f, 0.0f, 1}, {1e9f, 25.0f, 1000}};
    for (const auto& c : cases) {
        camera->setShowFps(c.shown);
        camera->setLibFps(c.library);
        EXPECT_EQ(camera->writerFps(), c.writer) << c.shown << " " << c.library;
    }
}

TEST_F(CameraFramesTest, ClosingTheCameraWhileRecordingCompletesTheFile) {
    FrameCamera* camera = open(QSize(32, 24));
    saveTo(0, 1);
    camera->doRecVideo(32, 24);
    ASSERT_TRUE(camera->isRecording());
    for (int n = 0; n < 3; ++n) camera->frame(n);
    Access::ctrlPanel(*window)->closeCamera();  // deletes the camera
    const QStringList made = files("*.ser");
    ASSERT_EQ(made.size(), 1);
    const vntest::VideoFile video = vntest::ReadSer(path(made[0]).toStdString());
    ASSERT_TRUE(video.ok);
    EXPECT_EQ(video.frames.size(), 3u);
}

// --- snapshots and quick save ------------------------------------------------

TEST_F(CameraFramesTest, SnapshotIsACopyOfTheAnsweringFrameOnly) {
    FrameCamera* camera = open(QSize(30, 10));
    QSignalSpy captured(camera, &ZxCamera::imageCaptured);
    camera->frame(0);
    EXPECT_EQ(captured.count(), 0);
    camera->askSnap();
    camera->frame(1);
    const QImage expected = camera->current();
    camera->frame(2);  // overwrites the buffer; the snapshot is its own copy
    ASSERT_EQ(captured.count(), 1);
    EXPECT_EQ(captured[0][0].value<QImage>(), expected);
}

TEST_F(CameraFramesTest, QuickSaveWritesEveryImageType) {
    FrameCamera* camera = open(QSize(37, 21));  // 3 x 37 bytes: rows padded
    const struct {
        int type;
        const char* suffix;
        bool exact;  // read back pixel for pixel
    } cases[] = {{0, ".jpg", false}, {1, ".png", true}, {2, ".tif", true}, {3, ".fits", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        saveTo(c.type, 0);
        camera->askQuickSave();
        camera->frame(c.type);
        const QStringList made = files((std::string("*") + c.suffix).c_str());
        ASSERT_EQ(made.size(), 1);
        const QImage expected = camera->current();
        if (c.type == 3) {
            int w = 0, h = 0, planes = 0, bitpix = 0;
            void* data =
                CFits::io().read(path(made[0]).toUtf8().constData(), &w, &h, &planes, &bitpix);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(QSize(w, h), QSize(37, 21));
            EXPECT_EQ(planes, 3);
            EXPECT_EQ(bitpix, 8);
            // Straight rows: the file holds exactly the packed pixels.
            const std::vector<uchar> packed = packedRgbRows(expected);
            EXPECT_EQ(std::memcmp(data, packed.data(), packed.size()), 0);
            std::free(data);
        } else {
            const QImage read = QImage(path(made[0])).convertToFormat(QImage::Format_RGB888);
            ASSERT_EQ(read.size(), expected.size());
            if (c.exact) {
                EXPECT_EQ(read, expected);
            }
        }
        QFile::remove(path(made[0]));
    }
}

// Pixels of `a` and `b` that differ inside `area`.
int differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(CameraFramesTest, QuickSaveBurnsTheWatermarkAndTheShapesOnlyWithoutTheLayer) {
    FrameCamera* camera = open(QSize(200, 120));
    ZxView* live = window->videoView();
    ASSERT_NE(live, nullptr);
    live->setWatermark(QStringLiteral("W"));
    apptest::addPlacedShape(*live->getMManager(), {Rect, QPointF(40, 40)});
    saveTo(1, 0);
    const QRect watermark(100, 60, 100, 60), shape(30, 30, 20, 20), elsewhere(0, 80, 60, 40);
    const struct {
        bool layer;
        bool shapeBurnt;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        window->setWithLayer(c.layer);
        camera->askQuickSave();
        camera->frame(1);
        const QStringList made = files("*.png");
        ASSERT_EQ(made.size(), 1);
        const QImage saved = QImage(path(made[0])).convertToFormat(QImage::Format_RGB888);
        const QImage frame = camera->current();
        EXPECT_GT(differing(saved, frame, watermark), 0);
        EXPECT_EQ(differing(saved, frame, shape) > 0, c.shapeBurnt);
        EXPECT_EQ(differing(saved, frame, elsewhere), 0);
        // The layer keeps the shape beside the pixels, or nothing is kept.
        double resolution = 0;
        const QList<ZxShape*> kept =
            ZxExiv2Manager::sharedInstance()->load(path(made[0]), resolution);
        EXPECT_EQ(kept.size(), c.layer ? 1 : 0);
        qDeleteAll(kept);
        QFile::remove(path(made[0]));
    }
    // A still at another resolution: the preview's shapes are not burnt in.
    window->setWithLayer(true);
    live->setWatermark(QString());
    camera->setPreviewAndSnap(0, 1);
    camera->askQuickSave();
    camera->frame(2);
    ASSERT_EQ(files("*.png").size(), 1);
    EXPECT_EQ(QImage(path(files("*.png")[0])).convertToFormat(QImage::Format_RGB888),
              camera->current());

    // With a still image's tab current nothing is written.
    window->addViewTab(window->createImageView(false), QStringLiteral("still"), 8, 8, 0, true);
    ASSERT_NE(window->curView(), live);
    camera->askQuickSave();
    camera->frame(3);
    EXPECT_EQ(files("*.png").size(), 1);
}

TEST_F(CameraFramesTest, AFailedQuickSaveIsToldWithItsPath) {
    FrameCamera* camera = open(QSize(16, 8));
    for (int type : {1, 3}) {  // an image writer and the FITS writer
        // A folder that refuses new files, even to root.
        saveTo(type, 0);
        SSParam refusing = Access::setDlg(*window)->savePanel()->getParams();
        refusing.imagePath = QStringLiteral("/proc");
        Access::setDlg(*window)->savePanel()->setParams(refusing);
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        camera->askQuickSave();
        camera->frame(0);
        ASSERT_EQ(responder.texts().size(), 1) << type;
        EXPECT_TRUE(responder.texts()[0].contains(QStringLiteral("/proc/"))) << type;
    }
}

// The image is written but its measurements are not: a JPEG's metadata
// holds at most 64 KiB, and this many shapes need more. The user is told as
// of any failed save.
TEST_F(CameraFramesTest, AQuickSaveWhoseLayerCannotBeWrittenIsTold) {
    FrameCamera* camera = open(QSize(400, 300));
    ZxView* live = window->videoView();
    ASSERT_NE(live, nullptr);
    ZxMeasureManager* manager = live->getMManager();
    while (ZxExiv2Manager::getMeasureSize(manager->getShapeListRef()) < 80 * 1024)
        apptest::addPlacedShape(*manager,
                                {Rect, QPointF(50 + manager->getShapeListRef().size() % 300,
                                               50 + manager->getShapeListRef().size() % 200)});
    saveTo(0, 0);
    window->setWithLayer(true);
    apptest::ModalResponder responder(apptest::pressButton(MsgOk));
    camera->askQuickSave();
    camera->frame(0);
    const QStringList made = files("*.jpg");
    ASSERT_EQ(made.size(), 1) << "the pixels are written";
    ASSERT_EQ(responder.texts().size(), 1);
    EXPECT_TRUE(responder.texts()[0].contains(path(made[0]))) << responder.texts()[0].toStdString();
}

// A writer whose queue is full drops the frame; the record status and the
// stop message count what was lost.
TEST_F(CameraFramesTest, FramesTheWriterCannotTakeAreCountedAndShown) {
#ifdef __SANITIZE_THREAD__
    // The drops need hand-overs faster than the encoder; under the thread
    // checker the writer's own slot copy is instrumented and the encoder is
    // not, so the copy is the slower one and nothing is dropped.
    GTEST_SKIP() << "the hand-over is slower than the encoder under ThreadSanitizer";
#endif
    // Frames so large that the writer's queue holds only its first slots.
    FrameCamera* camera = open(QSize(2400, 2400));
    saveTo(0, 0);
    QSignalSpy stopped(camera, &ZxCamera::stopedRecVideo);
    camera->doRecVideo(2400, 2400);
    ASSERT_TRUE(camera->isRecording());
    // Handing over is a copy, encoding a frame this large takes many times
    // longer, so the queue fills well within the bound; filling the frame
    // each time (slow in instrumented builds) would let the encoder keep up.
    camera->frame(0);
    for (int n = 0; n < 400 && camera->recordDroppedFrames() == 0; ++n) camera->recordAgain();
    ASSERT_GT(camera->recordDroppedFrames(), 0u);
    const QString dropped = QStringLiteral("%1: %2")
                                .arg(g_ml->value("ids_recorddrop"))
                                .arg(camera->recordDroppedFrames());
    EXPECT_TRUE(camera->recordInfo().endsWith(QStringLiteral(", ") + dropped))
        << camera->recordInfo().toStdString();
    camera->doRecVideo(2400, 2400);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped[0][0].toInt(), 0);
    EXPECT_TRUE(
        stopped[0][1].toString().endsWith(QStringLiteral("(") + dropped + QStringLiteral(")")))
        << stopped[0][1].toString().toStdString();
    EXPECT_EQ(files("*.mp4").size(), 1);
}

TEST(CameraImageFiles, FitsIsChosenByTheExtensionInAnyCase) {
    const struct {
        const char* name;
        bool fits;
    } cases[] = {{"a.fits", true},      {"a.FITS", true}, {"a.Fits", true},     {"fits", false},
                 {"a.fits.png", false}, {"a.fit", false}, {"dir.fits/a", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isFitsName(QString::fromLatin1(c.name)), c.fits) << c.name;

    QTemporaryDir dir;
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(writeImageFile(dir.filePath("x.FITS"), image));
    int w = 0, h = 0, planes = 0, bitpix = 0;
    void* data =
        CFits::io().read(dir.filePath("x.FITS").toUtf8().constData(), &w, &h, &planes, &bitpix);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<uchar*>(data)[2], 3);
    std::free(data);
    EXPECT_FALSE(writeImageFile(dir.filePath("noextension"), image));  // no writer: refused
    EXPECT_FALSE(writeImageFile(dir.filePath("x.png"), QImage()));
}

// --- timed capture -----------------------------------------------------------

// What a series emits: 'i' for an image, 'e' for the end marker.
QString run(FrameCamera& camera, bool byFrames, int calls) {
    QString marks;
    QObject::connect(&camera, &ZxCamera::imageAutoCaptured, &camera,
                     [&](QImage image) { marks += image.isNull() ? 'e' : 'i'; });
    camera.enableAutoCapture(true);
    for (int k = 0; k < calls && !marks.contains('e'); ++k) {
        if (byFrames)
            camera.frame(k);
        else
            camera.tick();
    }
    camera.enableAutoCapture(false);
    camera.disconnect(&camera);
    return marks;
}

TEST_F(CameraFramesTest, TimedCaptureEndsByCountOrTotalTime) {
    FrameCamera* camera = open(QSize(8, 8));
    const struct {
        int count;
        double interval, total;
        const char* marks;
    } cases[] = {
        {0, 10, 60, "iiiiie"},    // images while the elapsed time is below 50 s
        {3, 10, 0, "iiie"},       // three, the end right after the third
        {0, 2.5, 10, "iiie"},     // a fractional interval: 0, 2.5 and 5 s
        {0, 0.4, 2, "iiiie"},     // 0, 0.4, 0.8 and 1.2 s below 1.6 s
        {2, 0, 0, "iie"},         // no timer: the next two frames
        {0, 0, 0, "iiiiiiiiii"},  // no limit at all
        {4, 30, 60, "ie"},        // the total time ends it first
    };
    for (const auto& c : cases) {
        camera->schedule = {c.count, c.interval, c.total, -1};
        EXPECT_EQ(run(*camera, c.interval == 0, 10), QString::fromLatin1(c.marks))
            << c.count << " " << c.interval << " " << c.total;
    }
}

TEST_F(CameraFramesTest, WithoutATimerTheTotalTimeIsKeptByAClock) {
    FrameCamera* camera = open(QSize(8, 8));
    camera->schedule = {0, 0, 0.5, -1};
    QString marks;
    QObject::connect(camera, &ZxCamera::imageAutoCaptured, camera,
                     [&](QImage image) { marks += image.isNull() ? 'e' : 'i'; });
    camera->enableAutoCapture(true);
    EXPECT_FALSE(camera->hasCapTimer());
    camera->frame(0);
    camera->frame(1);
    QThread::msleep(600);
    camera->frame(2);
    EXPECT_EQ(marks, "iie");
    camera->enableAutoCapture(false);
}

TEST_F(CameraFramesTest, TheCaptureTimerTakesImagesAtAFractionalInterval) {
    FrameCamera* camera = open(QSize(8, 8));
    camera->schedule = {3, 0.03, 0, -1};
    QSignalSpy images(camera, &ZxCamera::imageAutoCaptured);
    camera->enableAutoCapture(true);
    ASSERT_TRUE(camera->hasCapTimer());
    EXPECT_TRUE(images.wait(2000));
    for (int k = 0; k < 50 && images.count() < 4; ++k) images.wait(100);
    ASSERT_GE(images.count(), 4);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(images[k][0].value<QImage>().isNull()) << k;
    EXPECT_TRUE(images[3][0].value<QImage>().isNull());
    camera->enableAutoCapture(false);
    EXPECT_FALSE(camera->hasCapTimer());
    EXPECT_TRUE(camera->autoCapInfo().isNull());
}

TEST_F(CameraFramesTest, ProgressText) {
    FrameCamera* camera = open(QSize(8, 8));
    const QString label = g_ml->value("ids_dspz") + ": ";
    const struct {
        int count;
        double interval, total;
        int taken;
        const char* text;
    } cases[] = {
        {5, 30, 0, 2, "2/5; 00:01:00"},
        {0, 30, 0, 3, "3; 00:01:30"},
        {0, 1800, 3 * 3600 + 120, 3, "3; 01:30:00/03:02"},
    };
    for (const auto& c : cases) {
        camera->schedule = {c.count, c.interval, c.total, -1};
        camera->enableAutoCapture(true);
        for (int k = 0; k < c.taken; ++k) camera->tick();
        EXPECT_EQ(camera->autoCapInfo(), label + c.text);
        camera->enableAutoCapture(false);
    }
}

TEST_F(CameraFramesTest, TheLightGoesOnBeforeEachImageAndOffAfterIt) {
    FrameCamera* camera = open(QSize(8, 8));
    QStringList log;
    camera->log = &log;
    QObject::connect(camera, &ZxCamera::imageAutoCaptured, camera, [&](QImage image) {
        log.append(image.isNull() ? QStringLiteral("end") : QStringLiteral("image"));
    });
    // Interval 0.8 s, light 0.2 s: on at 0.6, image at 0.8, off at 1.0, ...
    camera->schedule = {0, 0.8, 0, 0.2};
    camera->enableAutoCapture(true);
    QElapsedTimer clock;
    clock.start();
    while (log.size() < 6 && clock.elapsed() < 5000) QTest::qWait(20);
    camera->enableAutoCapture(false);
    ASSERT_GE(log.size(), 6);
    EXPECT_EQ(log.mid(0, 6), (QStringList{"on", "image", "off", "on", "image", "off"}));
    // Stopped: no light switch comes later.
    const int switches = log.size();
    QTest::qWait(900);
    EXPECT_EQ(log.size(), switches);
}

}  // namespace
