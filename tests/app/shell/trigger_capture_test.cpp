// The main window's share in triggered and timed capture: the trigger-option
// dialog's round trip, the images a triggered camera sends (shown live,
// opened in tabs, saved; a FITS file of odd width read back by astropy; an
// empty name and a failed write told), and the timed-capture values from the
// OEM capture panel or the time-lapse dialog with the switch between them.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "common/printf_text.h"
#include "measure/measure_manager.h"
#include "measure/shapes/shape_factory.h"
#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/save_panel.h"
#include "panels/capture/trigger_option_dlg.h"
#include "shell/main_window.h"
#include "shell/message_texts.h"
#include "shell/set_dlg.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/event_loop.h"
#include "views/image_view.h"
#include "views/present_widget.h"
#include "views/video_view.h"

namespace {

using Access = MainWindowTestAccess;

using apptest::settle;

// An 8-bit RGB image whose pixel (x, y) is (30x, 40y, 7(x + y)) modulo 256.
QImage patternImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((30 * x) & 255, (40 * y) & 255, (7 * (x + y)) & 255));
    return image;
}

SSParam imageParams(const QString& folder, int type, const QString& prefix = QString()) {
    SSParam params;
    params.imagePath = folder;
    params.imagePrefix = prefix;
    params.imageType = type;  // 1 PNG, 3 FITS
    return params;
}

// The process's resident memory in bytes, after handing freed heap back.
size_t residentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

IOParam someIo() {
    IOParam io;
    io.debouncerTimeIso = 5;
    io.triggerDelay = 700;
    io.counterValue = 3;
    return io;
}

class TriggerTest : public ::testing::Test {
  protected:
    TriggerTest() {
        apptest::clearStore();
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1000, 800);
        window->show();
        settle();
    }
    ~TriggerTest() override {
        window->hide();
        Access::ctrlPanel(*window)->closeCamera();
        window.reset();
        apptest::clearStore();
    }
    ZxCamera* openCamera(int ioLines = 0) {
        auto camera =
            std::make_unique<ZxCamera>(QStringLiteral("sim"), QSize(640, 480), QSize(1280, 960));
        camera->setIoLineCount(ioLines);
        ZxCamera* open = camera.get();
        Access::ctrlPanel(*window)->openCamera(std::move(camera));
        settle();
        return open;
    }
    // Runs the trigger-option dialog; `edit` acts on it while it is open,
    // then it is accepted or cancelled.
    void runTriggerDialog(const std::function<void(ZxTriggerOptionDlg&)>& edit, bool accept) {
        apptest::ModalResponder responder([&](QWidget* dialog) {
            auto* options = qobject_cast<ZxTriggerOptionDlg*>(dialog);
            ASSERT_NE(options, nullptr);
            edit(*options);
            if (accept)
                options->accept();
            else
                options->reject();
        });
        window->onOpenTriggerOptionDlg();
        EXPECT_EQ(responder.answered(), 1);
    }
    void chooseShowMode(eTriggerShowMode mode, const SSParam& params = SSParam()) {
        runTriggerDialog(
            [&](ZxTriggerOptionDlg& dialog) {
                dialog.findChildren<QRadioButton*>()[mode]->click();
                dialog.savePanel()->setParams(params);
            },
            true);
    }
    ZxTabWidget* tabs() { return Access::tabs(*window); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(TriggerTest, TheOptionDialogTakesTheWindowsValuesAndOkBringsThemBack) {
    ZxCamera* camera = openCamera(2);
    const SSParam params = imageParams(QStringLiteral("/tmp/triggered"), 3, QStringLiteral("t_"));
    const IOParam io = someIo();
    bool ioSupported = false;
    runTriggerDialog(
        [&](ZxTriggerOptionDlg& dialog) {
            EXPECT_EQ(dialog.triggerShowMode(), TriggerShowLive);
            ioSupported = dialog.ioSupported();
            dialog.findChildren<QRadioButton*>()[TriggerShowSave]->click();
            dialog.savePanel()->setParams(params);
            dialog.setIOParam(io);
        },
        true);
    EXPECT_TRUE(ioSupported);
    EXPECT_EQ(window->triggerShowMode(), TriggerShowSave);
    EXPECT_EQ(window->saveParam(), params);
    EXPECT_EQ(window->ioParam(), io);
    EXPECT_EQ(camera->ioControlParams(), io);  // applied to the camera

    // Opened again it shows them; Cancel keeps them, whatever was edited.
    runTriggerDialog(
        [&](ZxTriggerOptionDlg& dialog) {
            EXPECT_EQ(dialog.triggerShowMode(), TriggerShowSave);
            EXPECT_EQ(dialog.getParams(), params);
            EXPECT_EQ(dialog.ioParam(), io);
            dialog.findChildren<QRadioButton*>()[TriggerShowNewTab]->click();
            dialog.savePanel()->setParams(SSParam());
            dialog.setIOParam(IOParam());
        },
        false);
    EXPECT_EQ(window->triggerShowMode(), TriggerShowSave);
    EXPECT_EQ(window->saveParam(), params);
    EXPECT_EQ(window->ioParam(), io);
    EXPECT_EQ(camera->ioControlParams(), io);

    // A camera without IO lines, or none, has no IO page.
    for (const bool withCamera : {true, false}) {
        SCOPED_TRACE(withCamera);
        Access::ctrlPanel(*window)->closeCamera();
        if (withCamera) openCamera(0);
        ioSupported = true;
        runTriggerDialog([&](ZxTriggerOptionDlg& dialog) { ioSupported = dialog.ioSupported(); },
                         false);
        EXPECT_FALSE(ioSupported);
    }
}

TEST_F(TriggerTest, InModeZeroTheImageGoesToTheLiveViewAndTheFrameRateTextIsSet) {
    ZxCamera* camera = openCamera();
    auto* live = qobject_cast<ZxVideoView*>(window->videoView());
    ASSERT_NE(live, nullptr);
    ZxStatusBarItem* fps = Access::statusItems(*window)[1];
    camera->setFpsInfo(QStringLiteral("12.5 fps"));
    ASSERT_FALSE(fps->isVisible());
    const int tabCount = tabs()->count();

    const QImage image = patternImage(640, 480);
    emit camera->multiTriggerd(image);
    EXPECT_EQ(live->presentWidget()->getImage().convertToFormat(QImage::Format_RGB888), image);
    EXPECT_EQ(tabs()->count(), tabCount);
    // The label's text only: an item hidden for lack of text stays hidden.
    EXPECT_EQ(fps->text(), QStringLiteral("12.5 fps"));
    EXPECT_FALSE(fps->isVisible());

    // With another tab current, the frame-rate text is left alone.
    chooseShowMode(TriggerShowNewTab);
    emit camera->multiTriggerd(image);
    camera->setFpsInfo(QStringLiteral("3.0 fps"));
    chooseShowMode(TriggerShowLive);
    ASSERT_NE(window->curView(), live);
    const QString before = fps->text();
    emit camera->multiTriggerd(patternImage(640, 480).mirrored());
    EXPECT_EQ(fps->text(), before);
    EXPECT_EQ(live->presentWidget()->getImage().convertToFormat(QImage::Format_RGB888),
              image.mirrored());
}

TEST_F(TriggerTest, InModeOneEachImageOpensInANewUnsavedTab) {
    ZxCamera* camera = openCamera();
    chooseShowMode(TriggerShowNewTab);
    const int tabCount = tabs()->count();
    const QImage first = patternImage(64, 48);
    const QImage second = patternImage(33, 17);
    for (const QImage& image : {first, second}) {
        emit camera->multiTriggerd(image);
        settle();
    }
    ASSERT_EQ(tabs()->count(), tabCount + 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* view = qobject_cast<ZxImageView*>(tabs()->widget(tabCount + i));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->unsaved());
        EXPECT_TRUE(tabs()->tabText(tabCount + i).endsWith(QLatin1Char('*')));
        EXPECT_EQ(view->getCanvasSize(), (i == 0 ? first : second).size());
        EXPECT_EQ(view->getCurImage().convertToFormat(QImage::Format_RGB888),
                  i == 0 ? first : second);
    }
    EXPECT_EQ(window->curView(), tabs()->widget(tabCount + 1));
}

// Past the limit each new image closes the oldest triggered tab that holds
// no measurement; a measured one stays, and other tabs are never touched.
TEST_F(TriggerTest, InModeOneTheOldestUnmeasuredTabClosesAtTheLimit) {
    ZxCamera* camera = openCamera();
    chooseShowMode(TriggerShowNewTab);
    const int limit = window->triggerTabLimit();
    ASSERT_EQ(limit, MainWindow::kDefaultTriggerTabLimit);
    const int tabCount = tabs()->count();
    const auto widthAt = [&](int tab) {
        return qobject_cast<ZxImageView*>(tabs()->widget(tab))->getCanvasSize().width();
    };
    // Image k is 10 + k pixels wide.
    for (int k = 0; k < limit; ++k) emit camera->multiTriggerd(patternImage(10 + k, 8));
    settle();
    ASSERT_EQ(tabs()->count(), tabCount + limit) << "the first images open tabs as ever";
    auto* oldest = qobject_cast<ZxImageView*>(tabs()->widget(tabCount));
    oldest->getMManager()->addShape(ZxShapeFactory::createShape(Rect).release());
    emit camera->multiTriggerd(patternImage(10 + limit, 8));
    emit camera->multiTriggerd(patternImage(11 + limit, 8));
    settle();
    ASSERT_EQ(tabs()->count(), tabCount + limit);
    EXPECT_EQ(tabs()->widget(tabCount), oldest) << "the measured tab stays";
    EXPECT_EQ(widthAt(tabCount + 1), 13) << "images 1 and 2 closed";
    EXPECT_EQ(widthAt(tabCount + limit - 1), 11 + limit);
    EXPECT_EQ(window->curView(), tabs()->widget(tabCount + limit - 1));
    // A tab the user closed leaves room: nothing closes for the next image.
    {
        apptest::ModalResponder no(apptest::pressButton(MsgNo));
        tabs()->closeWidgetAt(tabCount + 3);
        EXPECT_EQ(no.answered(), 1);
    }
    ASSERT_EQ(tabs()->count(), tabCount + limit - 1);
    emit camera->multiTriggerd(patternImage(12 + limit, 8));
    settle();
    EXPECT_EQ(tabs()->count(), tabCount + limit);
    EXPECT_EQ(widthAt(tabCount + 1), 13);
}

// The limit is a setting, read at start-up; below 1 it is 1.
TEST_F(TriggerTest, TheTabLimitIsASetting) {
    for (const auto& [stored, limit] : {std::pair{3, 3}, std::pair{0, 1}}) {
        SCOPED_TRACE(stored);
        window.reset();
        QSettings(QString::fromLatin1(get__APP_ORG_NAME()), QString::fromLatin1(get__CFG_NAME()))
            .setValue(QStringLiteral("Trigger_TabLimit"), stored);
        window = std::make_unique<MainWindow>(nullptr);
        window->show();
        settle();
        EXPECT_EQ(window->triggerTabLimit(), limit);
        ZxCamera* camera = openCamera();
        chooseShowMode(TriggerShowNewTab);
        const int tabCount = tabs()->count();
        for (int k = 0; k < 5; ++k) emit camera->multiTriggerd(patternImage(16, 8));
        settle();
        EXPECT_EQ(tabs()->count(), tabCount + limit);
        window->hide();
        Access::ctrlPanel(*window)->closeCamera();
    }
}

// An hour of loop trigger: 10,000 images keep the resident memory where the
// first images put it.
TEST_F(TriggerTest, TenThousandTriggeredImagesKeepResidentMemoryFlat) {
    ZxCamera* camera = openCamera();
    chooseShowMode(TriggerShowNewTab);
    const QImage image = patternImage(320, 240);
    const auto trigger = [&](int count) {
        for (int k = 0; k < count; ++k) {
            emit camera->multiTriggerd(image);
            // What the program's own event loop does between frames: a
            // closed tab's close button goes later.
            if (k % 50 == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    trigger(2 * window->triggerTabLimit() + 100);
    const size_t settled = residentBytes();
    const int widgets = QApplication::allWidgets().size();
    trigger(10000);
    const size_t after = residentBytes();
    EXPECT_LE(tabs()->count(), window->triggerTabLimit() + 1);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "every closed tab's widgets went";
    // Twenty images of this size are 6 MB; a leak of one per image would be
    // 3 GB. AddressSanitizer holds freed blocks back (256 MB by default)
    // before it reuses them.
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kSlack = 24e6 + 256e6;
#else
    constexpr double kSlack = 24e6;
#endif
    EXPECT_LT(double(after), double(settled) + kSlack)
        << "from " << settled / 1e6 << " MB to " << after / 1e6 << " MB";
}

TEST_F(TriggerTest, InModeTwoAFitsImageOfOddWidthReadsBackInAstropyWithItsPixels) {
    ZxCamera* camera = openCamera();
    QTemporaryDir dir;
    chooseShowMode(TriggerShowSave, imageParams(dir.path(), 3, QStringLiteral("odd")));
    // 7 pixels of 3 bytes: the image keeps 3 filler bytes after each row.
    const QImage image = patternImage(7, 5);
    ASSERT_GT(image.bytesPerLine(), 21);
    emit camera->multiTriggerd(image);
    const QString path = dir.filePath(QStringLiteral("odd0001.fits"));
    ASSERT_TRUE(QFileInfo::exists(path));

    const char* check = R"(
import sys
import numpy
from astropy.io import fits
with fits.open(sys.argv[1]) as f:
    assert len(f) == 1, len(f)
    h = f[0].header
    assert (h['BITPIX'], h['NAXIS'], h['NAXIS1'], h['NAXIS2'], h['NAXIS3']) == (8, 3, 7, 5, 3), h
    data = f[0].data
    y, x = numpy.mgrid[0:5, 0:7]
    expected = numpy.stack([(30 * x) % 256, (40 * y) % 256, (7 * (x + y)) % 256])
    assert (data == expected).all(), data
print('ok')
)";
    QProcess python;
    python.start(QStringLiteral(VANDREL_DEBIAN_PYTHON), {QStringLiteral("-c"), check, path});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok");

    // Any other extension goes through the toolkit; each image its own name
    // (the running number goes on).
    chooseShowMode(TriggerShowSave, imageParams(dir.path(), 1, QStringLiteral("png")));
    emit camera->multiTriggerd(image);
    emit camera->multiTriggerd(image.mirrored());
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("png0002.png"))).convertToFormat(image.format()),
              image);
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("png0003.png"))).convertToFormat(image.format()),
              image.mirrored());
}

TEST_F(TriggerTest, InModeTwoAnEmptyNameOrAFailedWriteIsToldAndTheImageDropped) {
    ZxCamera* camera = openCamera();
    QTemporaryDir dir;
    // No folder: warning 1, nothing written; the next image tries again.
    chooseShowMode(TriggerShowSave, imageParams(QString(), 3));
    {
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        emit camera->multiTriggerd(patternImage(8, 8));
        ASSERT_EQ(responder.texts().size(), 1);
        EXPECT_EQ(responder.texts()[0], warningText(WarningMakePath, QString(), QString()));
    }

    // A folder the file system refuses files in (even to root): the path is
    // told, for FITS and for the toolkit alike, and nothing is left.
    const QString refusing = QStringLiteral("/proc");
    int number = 0;
    for (const int type : {3, 1}) {
        SCOPED_TRACE(type);
        ++number;
        chooseShowMode(TriggerShowSave, imageParams(refusing, type, QStringLiteral("n")));
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        emit camera->multiTriggerd(patternImage(8, 8));
        ASSERT_EQ(responder.texts().size(), 1);
        const QString name = refusing +
                             QStringLiteral("/n%1").arg(number, 4, 10, QLatin1Char('0')) +
                             QLatin1String(type == 3 ? ".fits" : ".png");
        EXPECT_EQ(responder.texts()[0], formatTranslated(g_ml->value("ids_savefilefail2"), {name}));
        EXPECT_FALSE(QFileInfo::exists(name));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A sound name saves again.
    chooseShowMode(TriggerShowSave, imageParams(dir.path(), 1));
    emit camera->multiTriggerd(patternImage(8, 8));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(TriggerTest, TimedCaptureValuesComeFromTheCapturePanelOrTheTimeLapseDialog) {
    QTemporaryDir dir;
    const ZxCapturePanel* panel = Access::ctrlPanel(*window)->curCapturePanel();
    Access::setDlg(*window)->savePanel()->setParams(
        imageParams(dir.filePath(QStringLiteral("oem")), 1, QStringLiteral("o")));
    ZxAutoCaptureDlg* timeLapse = Access::autoCaptureDlg(*window);
    timeLapse->savePanel()->setParams(
        imageParams(dir.filePath(QStringLiteral("lapse")), 1, QStringLiteral("l")));
    timeLapse->intervalBox()->setValue(7);
    timeLapse->numberBox()->setValue(30);

    // The time-lapse dialog first.
    ASSERT_FALSE(Access::capOem(*window));
    EXPECT_EQ(window->getCaptureName(), dir.filePath(QStringLiteral("lapse/l0001.png")));
    EXPECT_EQ(window->getCaptureNum(), 30);
    EXPECT_EQ(window->getCaptureTime(), 7.0);
    EXPECT_EQ(window->getCaptureTotalTime(), -1);
    EXPECT_EQ(window->getCaptureCompTime(), -1);
    timeLapse->numberBox()->setEnabled(false);
    timeLapse->intervalBox()->setEnabled(false);
    EXPECT_EQ(window->getCaptureNum(), 0);  // unlimited
    EXPECT_EQ(window->getCaptureTime(), 0.0);

    // The current capture panel answers in OEM timed-capture mode, the
    // dialog's boxes no longer count.
    timeLapse->numberBox()->setEnabled(true);
    timeLapse->intervalBox()->setEnabled(true);
    window->setCapOem(true);
    EXPECT_EQ(window->getCaptureName(), dir.filePath(QStringLiteral("oem/o0001.png")));
    EXPECT_EQ(window->getCaptureNum(), panel->getCapNum());
    EXPECT_EQ(window->getCaptureTime(), panel->getCapTime());
    EXPECT_EQ(window->getCaptureTotalTime(), panel->getCapTotalTime());
    EXPECT_EQ(window->getCaptureCompTime(), panel->getLightCompTime());
    EXPECT_NE(window->getCaptureNum(), 30);
    EXPECT_NE(window->getCaptureTotalTime(), -1);
}

TEST_F(TriggerTest, TheCaptureSourceSwitchesOnlyWhileNoTimedCaptureRuns) {
    QAction* timeLapse = Access::mainActions(*window)[3];
    ZxCamera* camera = openCamera();
    ASSERT_TRUE(timeLapse->isEnabled());
    window->setCapOem(true);
    EXPECT_TRUE(Access::capOem(*window));
    EXPECT_FALSE(timeLapse->isEnabled());
    window->setCapOem(true);  // the same value changes nothing
    EXPECT_FALSE(timeLapse->isEnabled());

    camera->enableAutoCapture(true);
    window->setCapOem(false);
    EXPECT_TRUE(Access::capOem(*window));
    EXPECT_FALSE(timeLapse->isEnabled());
    camera->enableAutoCapture(false);
    window->setCapOem(false);
    EXPECT_FALSE(Access::capOem(*window));
    EXPECT_TRUE(timeLapse->isEnabled());
}

}  // namespace
