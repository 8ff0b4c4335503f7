// The view base and its three kinds: fitting on the zoom steps, the zoom
// index, scroll ranges and offsets, zooming and resizing, the save flows
// (the dialog's continue, choose-again and cancel, saving in place, the
// working folder, quick save and failed writes) and what each of the 27
// operations does in each kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/build_constants.h"
#include "common/message_box.h"
#include "files/fits.h"
#include "files/raw_buffer.h"
#include "measure/measure_manager.h"
#include "panels/capture/save_panel.h"
#include "processing/pro_view.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/placed_shapes.h"
#include "tests/app/support/view_test_support.h"
#include "views/image_view.h"
#include "views/present_widget.h"
#include "views/video_view.h"

namespace {

using Access = MainWindowTestAccess;
using viewtest::chooseFile;
using viewtest::ScriptedDialogs;

// A view whose drawing widget is a few numbers: the base's arithmetic is
// read from what it asks for and sets.
class ProbeView : public ZxView {
  public:
    // Widget and canvas start at the same size, so at scale 1.0 nothing overflows until a test
    // changes one of them.
    QSize widget{800, 600};
    QSize canvas{800, 600};
    QSize frame{-2, -2};  // -2: the base's answer (the canvas)
    double scale = 1.0;
    QPoint offset;
    // Holds one entry for each setScale call, so a test can tell no call at all from a call that
    // set the value already there.
    QList<double> scalesSet;
    QString fixedPath;  // what getSavePath answers, when not null
    bool saveResult = true;
    QStringList savedTo;
    // The dialog test puts a shape in here to bring up the format question. With no shape in it, a
    // save to the same format goes through unasked.
    ZxMeasureManager* manager = new ZxMeasureManager(this);
    ZxMeasureManager* getMManager() const override { return manager; }

    eViewType type() const override { return ViewImage; }
    void present(void*, int, int) override {}
    double getScale() const override { return scale; }
    void setScale(const double& s) override {
        scale = s;
        scalesSet << s;
    }
    QSize getWidgetSize() const override { return widget; }
    QSize getCanvasSize() const override { return canvas; }
    QSize getFrameSize() const override {
        // The marker is -2 because -1 x -1 is a real answer, the one a view without a drawing
        // widget gives. Sizes with a zero side stay free for the fit test as well.
        return frame == QSize(-2, -2) ? ZxView::getFrameSize() : frame;
    }
    QPoint getOffsetPt() const override { return offset; }
    void setOffsetX(const int& x) override { offset.setX(x); }
    void setOffsetY(const int& y) override { offset.setY(y); }
    QString getSavePath() override {
        return fixedPath.isNull() ? ZxView::getSavePath() : fixedPath;
    }
    // Only notes the path and touches no disk, so tests may name folders that do not exist. The
    // path is noted before the result is returned, so a failed write still shows up in savedTo.
    bool saveWithFilePath(const QString& path, const bool&) override {
        savedTo << path;
        return saveResult;
    }
};

class ViewTest : public ::testing::Test {
  protected:
    // The store is emptied on both sides of a test, so settings kept by one test, such as the save
    // filter, do not become the starting state of the next.
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }
};

// The ratio is the smaller of widget / frame over the two sides, and the step must lie strictly
// below it. For 1000 x 280 against 1000 x 1000 that is min(100, 28) = 28 %, which gives 25 %,
// index 3. The cap is a separate rule: a ratio of exactly 100 % falls to 75 %, while 200 % has 150
// % below it and is held at 100 %.
TEST_F(ViewTest, AFitTakesTheHighestStepBelowTheRatioAndNeverEnlarges) {
    const struct {
        QSize widget, frame;
        int index;  // into 10 15 20 25 33 50 67 75 100 150 200 300 400
    } cases[] = {
        {{500, 400}, {1000, 800}, 4},     // exactly 50 %: the step below
        {{700, 1000}, {1000, 1000}, 6},   // 70 %: 67 %
        {{1000, 1000}, {1000, 1000}, 7},  // exactly 100 %: 75 %
        {{100, 100}, {1000, 1000}, 0},    // 10 %: nothing below, the first step
        {{30, 900}, {1000, 1000}, 0},     // 3 %
        {{800, 600}, {400, 300}, 8},      // 200 %: held at 100 %
        {{1000, 280}, {1000, 1000}, 3},   // the narrower side decides: 28 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widget.width() << "x" << c.widget.height() << " for "
                                        << c.frame.width() << "x" << c.frame.height());
        ProbeView view;
        view.widget = c.widget;
        view.canvas = c.frame;
        // The spy has to be connected before the fit, because the index is announced from inside
        // fitWindow.
        QSignalSpy moved(&view, &ZxView::scaleIndexChanged);
        view.fitWindow();
        EXPECT_TRUE(view.fitted());
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.first().first().toInt(), c.index);
        ASSERT_EQ(view.scalesSet.size(), 1);
        // The scale set is the step itself and not the measured ratio: the 50 % row sets 33 /
        // 100.0 = 0.33.
        EXPECT_DOUBLE_EQ(view.scalesSet.first(), g_zoom[c.index] / 100.0);
    }
    // A frame without width or height is not fitted.
    for (QSize empty : {QSize(0, 600), QSize(800, 0)}) {
        ProbeView view;
        // Only the frame is made empty. The canvas keeps its 800 x 600, so the refusal has to come
        // from getFrameSize. It leaves the view unfitted, the scale untouched and the index
        // unannounced.
        view.frame = empty;
        QSignalSpy moved(&view, &ZxView::scaleIndexChanged);
        view.fitWindow();
        EXPECT_FALSE(view.fitted());
        EXPECT_EQ(moved.count(), 0);
        EXPECT_TRUE(view.scalesSet.isEmpty());
    }
}

// The percent is cut, not rounded, before it is looked up: 0.339 becomes 33 and finds index 4,
// where rounding to 34 would find no step. A percent that is no step gives index 8, the 100 %
// entry, and not the nearest one, so 0.05 and 7.0 both end there.
TEST_F(ViewTest, TheScaleIndexComparesTheWholePercent) {
    const struct {
        double scale;
        int index;
    } cases[] = {{0.33, 4}, {0.339, 4}, {0.1, 0},  {0.105, 0}, {1.0, 8},
                 {4.0, 12}, {0.67, 6},  {1.23, 8}, {0.05, 8},  {7.0, 8}};
    for (const auto& c : cases) {
        ProbeView view;
        view.scale = c.scale;
        EXPECT_EQ(view.getScaleIndex(), c.index) << c.scale;
    }
}

// The overflow is the canvas minus widget / scale, in image pixels. A bar step moves 10 pixels and
// the range runs both ways from the middle, so the reach is overflow / 20 in whole numbers. At
// half size, 1000 - 400 / 0.5 = 200 gives 10 and 1000 - 300 / 0.5 = 400 gives 20. With 19 pixels
// over, the bar is shown but its reach is 0. An axis that fits ends with offset 0, whatever it was
// before.
TEST_F(ViewTest, ScrollRangesCoverTheOverflowInStepsOfTenPixels) {
    const struct {
        const char* name;
        QSize widget, canvas;
        double scale;
        QPoint offset;
        bool horizontal, vertical;
        int hReach, vReach;
        QPoint offsetAfter;
    } cases[] = {
        {"45 px wider", {1000, 800}, {1045, 500}, 1.0, {17, 33}, true, false, 2, 0, {20, 0}},
        {"fits", {1000, 800}, {640, 480}, 1.0, {30, -40}, false, false, 0, 0, {0, 0}},
        {"half size", {400, 300}, {1000, 1000}, 0.5, {-15, 44}, true, true, 10, 20, {-20, 40}},
        {"19 px over", {100, 100}, {119, 100}, 1.0, {4, 0}, true, false, 0, 0, {4, 0}},
        {"zoomed in", {300, 200}, {300, 200}, 2.0, {0, 0}, true, true, 7, 5, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeView view;
        view.widget = c.widget;
        view.canvas = c.canvas;
        view.offset = c.offset;
        view.updateScrollBar(c.scale);
        QScrollBar* h = view.horizontalBar();
        QScrollBar* v = view.verticalBar();
        // isHidden is asked instead of isVisible because the view is never shown, and a child of
        // an unshown widget does not count as visible even when its bar is wanted.
        EXPECT_EQ(!h->isHidden(), c.horizontal);
        EXPECT_EQ(!v->isHidden(), c.vertical);
        if (c.horizontal) {
            EXPECT_EQ(h->minimum(), -c.hReach);
            EXPECT_EQ(h->maximum(), c.hReach);
        }
        if (c.vertical) {
            EXPECT_EQ(v->minimum(), -c.vReach);
            EXPECT_EQ(v->maximum(), c.vReach);
        }
        // The bar moves to the offset's nearest step (halves away from
        // zero, then within its range), which becomes the offset; a bar
        // already there leaves the offset alone.
        EXPECT_EQ(view.offset, c.offsetAfter);
    }
}

TEST_F(ViewTest, MovingABarMovesTheImageByTenPixelsAStep) {
    ProbeView view;
    view.canvas = QSize(2000, 1500);
    // The ranges must be set before the bars are moved, since setValue clamps to them. The
    // overflow of 1200 and 900 pixels gives reaches of 60 and 45, so -3 and 7 are kept as they
    // are.
    view.updateScrollBar(1.0);
    view.horizontalBar()->setValue(-3);
    view.verticalBar()->setValue(7);
    EXPECT_EQ(view.offset, QPoint(-30, 70));
}

TEST_F(ViewTest, ZoomingSetsTheScaleAndMovesTheBars) {
    ProbeView view;
    view.canvas = QSize(800, 600);
    // A percent of zero or less is dropped before it reaches setScale, so the old scale stays in
    // force.
    for (int ignored : {0, -50}) view.updateScale(ignored);
    EXPECT_TRUE(view.scalesSet.isEmpty());
    view.updateScale(150);
    ASSERT_EQ(view.scalesSet, QList<double>{1.5});
    EXPECT_FALSE(view.horizontalBar()->isHidden());
    // At 150 % the 800 pixel widget covers 800 / 1.5 = 533 image pixels, which leaves 267 over and
    // a reach of 13. At 50 % it covers 1600, more than the canvas, and the bar goes away again.
    EXPECT_EQ(view.horizontalBar()->maximum(), (800 - 533) / 20);
    view.updateScale(50);
    EXPECT_TRUE(view.horizontalBar()->isHidden());
}

TEST_F(ViewTest, AResizedViewKeepsItsZoomAndMovesItsBars) {
    ZxImageView view(false);
    view.setInitSize(900, 700);
    view.resize(1000, 800);
    view.show();
    // Resize events reach a widget once it is shown and the event loop has run. Without this the
    // view would not yet have its 1000 x 800 layout when the scale is set.
    QApplication::processEvents();
    view.updateScale(100);
    EXPECT_TRUE(view.horizontalBar()->isHidden());
    view.resize(500, 400);
    // Nothing is called on the view after this second resize, so the bars can only come from its
    // own handling of the event. The 900 x 700 image fitted before and now overflows both ways.
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.getScale(), 1.0);
    EXPECT_FALSE(view.horizontalBar()->isHidden());
    EXPECT_FALSE(view.verticalBar()->isHidden());
    // The drawing widget has the room the bars leave.
    EXPECT_LT(view.getWidgetSize().width(), 500);
    // The gap to 500 is the width of the vertical bar, which depends on the platform style, so the
    // test gives it a range of under 50 pixels and no exact number.
    EXPECT_GT(view.getWidgetSize().width(), 450);
}

TEST_F(ViewTest, SizeTextsAndTheColumnsInSight) {
    ProbeView view;
    view.canvas = QSize(1920, 1080);
    EXPECT_EQ(view.getCanvSizeInfo(), QStringLiteral("1920 x 1080"));
    view.widget = QSize(800, 600);
    view.scale = 0.5;
    // The widget width divided by the scale, but never more than the canvas is wide: 800 / 0.5 =
    // 1600 is below 1920 and stands, while 800 / 0.25 = 3200 is held at 1920.
    EXPECT_DOUBLE_EQ(view.getWidth2Image(), 1600);
    view.scale = 0.25;
    EXPECT_DOUBLE_EQ(view.getWidth2Image(), 1920);
    for (QSize none : {QSize(-1, -1), QSize(0, 1080), QSize(1920, 0)}) {
        view.canvas = none;
        EXPECT_TRUE(view.getCanvSizeInfo().isEmpty());
    }
}

// Saving under the path a view chooses: the name handed back and the
// working folder it leaves.
TEST_F(ViewTest, ASaveReturnsTheFileNameAndRemembersItsFolder) {
    // The view is never handed this window, yet its save changes the window's working folder, so a
    // window has to exist before anything is saved.
    MainWindow window(nullptr);
    const QString home = window.workDir();
    // The path is split at its last '/', and only when that is neither the first nor the last
    // character. "/only.png" has no folder part before the slash and "/data/run/" has no name
    // after it, so both come back whole and the folder stays.
    const struct {
        QString path, returned, workDir;
    } cases[] = {
        {"/data/run/slide.png", "slide.png", "/data/run"},
        {"/only.png", "/only.png", home},  // the only '/' is the first character
        {"slide.png", "slide.png", home},
        {"/data/run/", "/data/run/", home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The first row moves the working folder to /data/run. Without this reset the rows that
        // expect home would fail.
        window.setWorkDir(home);
        ProbeView view;
        view.fixedPath = c.path;
        EXPECT_EQ(view.saveImage(false, true), c.returned);
        EXPECT_EQ(view.savedTo, QStringList{c.path});
        EXPECT_EQ(window.workDir(), c.workDir);
    }
    // Nothing chosen: nothing saved.
    ProbeView view;
    view.fixedPath = QStringLiteral("");
    EXPECT_TRUE(view.saveImage(false, true).isEmpty());
    EXPECT_TRUE(view.savedTo.isEmpty());
}

TEST_F(ViewTest, AFailedSaveNamesThePathAndReturnsNothing) {
    MainWindow window(nullptr);
    ProbeView view;
    view.fixedPath = QStringLiteral("/data/run/slide.png");
    view.saveResult = false;
    // The answer has to be scripted before the save, because the message box is modal and
    // saveImage does not return until it is closed.
    ScriptedDialogs dialogs({apptest::pressButton(MsgOk)});
    EXPECT_TRUE(view.saveImage(false, false).isEmpty());
    ASSERT_EQ(dialogs.answered(), 1);
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("The file /data/run/slide.png could not be saved."));
    EXPECT_EQ(dialogs.buttons().first(), QList<unsigned>{MsgOk});
    // The path has a usable folder, /data/run, yet the window still has its starting one: the
    // folder is remembered only after the write has succeeded.
    EXPECT_EQ(window.workDir(), QDir::homePath());
}

// The save dialog: a name in a format outside JPEG, PNG and TIFF asks
// whether to go on, choose again or cancel; the chosen filter is kept.
TEST_F(ViewTest, TheSaveDialogAsksAboutFormatsWithoutTheLayer) {
    QTemporaryDir dir;
    const auto in = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    const struct {
        const char* name;
        QList<viewtest::Answer> answers;
        QString saved;   // empty: nothing saved
        QString imgFmt;  // the filter remembered afterwards
        // Counts message boxes only. File dialogs are seen in answered() but add nothing to
        // texts(), so the choose-again row has three answers and one question.
        int questions;
    } cases[] = {
        {"png", {chooseFile(in("a.png"), "*.png")}, in("a.png"), "*.png", 0},
        {"fits, continue",
         {chooseFile(in("b.fits")), apptest::pressButton(MsgContinue)},
         in("b.fits"),
         "*.fits",
         1},
        {"bmp, cancel", {chooseFile(in("c.bmp")), apptest::pressButton(MsgCancel)}, "", "*.jpg", 1},
        {"bmp, closed", {chooseFile(in("c.bmp")), apptest::pressEscape()}, "", "*.jpg", 1},
        {"no suffix: the filter's", {chooseFile(in("d"), "*.tif")}, in("d.tif"), "*.tif", 0},
        {"bmp, choose again, tif",
         {chooseFile(in("e.bmp")), apptest::pressButton(MsgChooseAgain), chooseFile(in("e.tif"))},
         in("e.tif"),
         "*.jpg",
         1},
        {"cancelled", {viewtest::cancelDialog()}, "", "*.jpg", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before the row's window is made, so that the "*.png" remembered by the first row
        // cannot pass for the starting filter of a later one.
        apptest::clearStore();
        MainWindow window(nullptr);
        window.setWorkDir(dir.path());
        ProbeView view;
        // One measurement is enough to make the format matter. Without it the fits and bmp rows
        // would ask nothing and leave scripted answers unused.
        apptest::addPlacedShape(*view.manager, {Rect, QPointF(10, 10)});
        ScriptedDialogs dialogs(c.answers);
        const QString name = view.saveImage(false, true);
        EXPECT_EQ(dialogs.answered(), c.answers.size());
        EXPECT_EQ(dialogs.texts().size(), c.questions);
        // Rows without a question have empty lists, and first() must not be called on those.
        if (c.questions) {
            EXPECT_TRUE(dialogs.texts().first().endsWith(
                QStringLiteral("<p>  JPEG(*.jpg;*.jpeg)<p>  PNG(*.png)<p>  TIFF(*.tif;*.tiff)")));
            EXPECT_EQ(dialogs.buttons().first(), (QList<unsigned>{16, 64, 32}));
        }
        EXPECT_EQ(view.savedTo, c.saved.isEmpty() ? QStringList() : QStringList{c.saved});
        // saveImage gives back the name alone, while the write gets the full path. For "d" with
        // the "*.tif" filter the suffix is added before either is used: d.tif.
        EXPECT_EQ(name, c.saved.isEmpty() ? QString() : QFileInfo(c.saved).fileName());
        EXPECT_EQ(window.imgFmt(), c.imgFmt);
    }
    // Without measurements there is nothing the format could lose.
    MainWindow window(nullptr);
    window.setWorkDir(dir.path());
    ProbeView plain;
    // The b.fits row asks one question for this same format. The difference is that this view's
    // manager holds no shape.
    ScriptedDialogs dialogs({chooseFile(in("f.fits"))});
    EXPECT_EQ(plain.saveImage(false, true), QStringLiteral("f.fits"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Quick save takes the next capture name and hands back the whole path; a
// failed write shows the failure and names no file.
TEST_F(ViewTest, QuickSaveUsesTheCaptureNameAndReportsFailedWrites) {
    QTemporaryDir dir;
    MainWindow window(nullptr);
    SSParam params;
    params.imagePath = dir.path();
    params.imageRules = 4;
    // Goes through the settings dialog's own panel, so the quick save below reads its folder and
    // naming rule the way it does in the running program.
    Access::setDlg(window)->savePanel()->setParams(params);
    {
        ProbeView view;
        // Quick save gives back the full path, unlike a save through the dialog, which gives the
        // file name only.
        EXPECT_EQ(view.saveImage(true, false), dir.filePath(QStringLiteral("0001.jpg")));
        EXPECT_EQ(view.savedTo.size(), 1);
    }
    {
        ProbeView view;
        // The first save wrote no file, since the probe only notes paths, yet this one is due to
        // take 0002. The number therefore moves on when a name has been used and does not come
        // from looking in the folder.
        view.saveResult = false;
        ScriptedDialogs dialogs({apptest::pressButton(MsgOk)});
        EXPECT_TRUE(view.saveImage(true, false).isEmpty());
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts().first(), QStringLiteral("The file %1 could not be saved.")
                                               .arg(dir.filePath(QStringLiteral("0002.jpg"))));
    }
    {
        // A folder that cannot be made: the warning, and no write at all.
        params.imagePath = dir.filePath(QStringLiteral("file"));
        // A plain file under the folder's name keeps the folder from being made. It must exist
        // before the save, or the folder would simply be created.
        QFile blocker(params.imagePath);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Access::setDlg(window)->savePanel()->setParams(params);
        ProbeView view;
        ScriptedDialogs dialogs({apptest::pressButton(MsgOk)});
        EXPECT_TRUE(view.saveImage(true, false).isEmpty());
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Failed to make path")});
        EXPECT_TRUE(view.savedTo.isEmpty());
    }
}

// An image view saves in place when its file's format keeps the layer;
// otherwise, and for a FITS file, the dialog asks for a new name.
TEST_F(ViewTest, AnImageViewSavesInPlaceOrAsksForANewName) {
    QTemporaryDir dir;
    MainWindow window(nullptr);
    window.setWorkDir(dir.path());
    // The three channels differ, so the first byte read back from the FITS file tells which plane
    // comes first.
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(200, 100, 50));

    const QString tif = dir.filePath(QStringLiteral("slide.tif"));
    ZxImageView opened(false);
    opened.setFilePath(tif);
    opened.present(picture);
    {
        // An empty script: the save has to finish without opening a dialog.
        ScriptedDialogs none({});
        EXPECT_EQ(opened.saveImage(false, false), QStringLiteral("slide.tif"));
        EXPECT_EQ(none.answered(), 0);
        EXPECT_EQ(QImage(tif).size(), QSize(40, 30));
    }

    const QString fits = dir.filePath(QStringLiteral("frame.fits"));
    const QString copy = dir.filePath(QStringLiteral("frame-copy.fits"));
    ZxImageView fromFits(false);
    // Only the path is set and no such file is on disk, so the view can know the format from the
    // suffix alone. That is enough to turn measuring off.
    fromFits.setFilePath(fits);
    fromFits.present(picture);
    EXPECT_FALSE(fromFits.supportMeasure());
    // No measurements to lose: no question about the format.
    ScriptedDialogs asked({chooseFile(copy)});
    EXPECT_EQ(fromFits.saveImage(false, false), QStringLiteral("frame-copy.fits"));
    EXPECT_EQ(asked.kinds(), (QStringList{"QFileDialog"}));
    // Written through the widget as FITS: three 8-bit planes.
    int width = 0, height = 0, planes = 0, bitpix = 0;
    // The reader allocates the pixels and the caller frees them with std::free. The null check
    // comes first because the first byte is read through the pointer.
    void* data = CFits::io().read(copy.toUtf8().constData(), &width, &height, &planes, &bitpix);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(QSize(width, height), QSize(40, 30));
    EXPECT_EQ(planes, 3);
    EXPECT_EQ(bitpix, 8);
    EXPECT_EQ(static_cast<uchar*>(data)[0], 200);
    std::free(data);
    // After a save under a new name the view belongs to the new file.
    EXPECT_EQ(fromFits.filePath(), copy);
    EXPECT_FALSE(fromFits.supportMeasure());  // still FITS
}

// What each kind answers to the 27 operations; "-" where the base answers.
TEST_F(ViewTest, EachKindAnswersTheOperationsItsWay) {
    MainWindow window(nullptr);
    ZxVideoView video;
    ZxImageView capture(true);
    ZxImageView document(false);
    ZxProView result;
    struct Kind {
        const char* name;
        ZxView* view;
        eViewType type;
        // Views without a drawing widget have no measure manager either, so this one flag also
        // decides whether getMManager() may be null.
        bool drawing;  // a present widget behind the view
        bool quickSave;
        bool saveEnabled;
        bool measure;
    };
    const Kind kinds[] = {
        {"video", &video, ViewVideo, true, true, false, true},
        {"capture", &capture, ViewImage, true, false, true, true},
        {"document", &document, ViewImage, true, false, false, true},
        {"result", &result, ViewProcess, false, false, true, true},
    };
    // Every byte is the same, so the pixel check after the loop does not depend on channel order
    // or row padding.
    std::vector<uint8_t> frame(size_t(rawRowBytes(8)) * 6, 0x5A);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ZxView& view = *k.view;
        view.resize(300, 200);
        EXPECT_EQ(view.type(), k.type);
        EXPECT_EQ(view.quickSaveEnabled(), k.quickSave);
        EXPECT_EQ(view.saveEnabled(), k.saveEnabled);
        EXPECT_EQ(view.supportMeasure(), k.measure);
        EXPECT_EQ(view.getMManager() != nullptr, k.drawing);
        view.setInitSize(8, 6);
        // Scale, offsets and watermark are set before the frame is presented, so the checks below
        // also show that presenting does not reset them.
        view.setScale(2.0);
        view.setOffsetX(3);
        view.setOffsetY(-2);
        view.setWatermark(QStringLiteral("mark"));
        view.present(frame.data(), 8, 6);
        if (k.drawing) {
            EXPECT_EQ(view.getCanvasSize(), QSize(8, 6));
            EXPECT_DOUBLE_EQ(view.getScale(), 2.0);
            EXPECT_EQ(view.getOffsetPt(), QPoint(3, -2));
            // The first 3 and the -2 are the offset set above. The added 3 and 2 are the middle
            // pixel of the 8 x 6 image, so the point is (6, 0).
            EXPECT_EQ(view.getCenter2Image(), QPointF(3 + 3, -2 + 2));
            EXPECT_EQ(view.getWatermark(), QStringLiteral("mark"));
            EXPECT_NE(view.getWidgetSize(), QSize(-1, -1));
        } else {
            // The setters were called on this view too. The base drops them and keeps answering
            // with its defaults: invalid sizes, scale 1 and a zero offset.
            EXPECT_EQ(view.getCanvasSize(), QSize(-1, -1));
            EXPECT_EQ(view.getWidgetSize(), QSize(-1, -1));
            EXPECT_DOUBLE_EQ(view.getScale(), 1.0);
            EXPECT_EQ(view.getOffsetPt(), QPoint(0, 0));
            EXPECT_EQ(view.getCenter2Image(), QPointF(0, 0));
            EXPECT_TRUE(view.getWatermark().isEmpty());
        }
        EXPECT_EQ(view.getFrameSize(), view.getCanvasSize());
        view.setProcessing(true);
        EXPECT_TRUE(view.processing());
        view.setProcessing(false);
    }
    // The live road reaches only the live view; only image views hand out
    // their image and save through their widget.
    EXPECT_EQ(static_cast<ZxPresentView&>(video).presentWidget()->getImageValue(0, 0),
              qRgb(0x5A, 0x5A, 0x5A));
    // The capture view was given the same raw frame in the loop but ignored it. Its 8 x 6 image
    // comes from setInitSize.
    EXPECT_NE(static_cast<ZxPresentView&>(capture).presentWidget()->getImageValue(0, 0),
              qRgb(0x5A, 0x5A, 0x5A));
    EXPECT_TRUE(video.getCurImage().isNull());
    EXPECT_TRUE(result.getCurImage().isNull());
    EXPECT_EQ(capture.getCurImage().size(), QSize(8, 6));
    QTemporaryDir dir;
    EXPECT_FALSE(video.saveWithFilePath(dir.filePath(QStringLiteral("v.png")), false));
    EXPECT_FALSE(result.saveWithFilePath(dir.filePath(QStringLiteral("r.png")), false));
    EXPECT_TRUE(capture.saveWithFilePath(dir.filePath(QStringLiteral("c.png")), false));
    EXPECT_FALSE(capture.saveEnabled());  // the capture is on disk now
    EXPECT_EQ(capture.filePath(), dir.filePath(QStringLiteral("c.png")));
    EXPECT_TRUE(video.getCanvResInfo().isEmpty());
    EXPECT_TRUE(result.getCanvResInfo().isEmpty());
    EXPECT_EQ(capture.getCanvResInfo(), QStringLiteral("Resolution: NA px/m"));
    capture.getMManager()->setResolution(123456.789);
    // Shown with two decimals, so 123456.789 is rounded to .79. Until a resolution is set the text
    // says NA.
    EXPECT_EQ(capture.getCanvResInfo(), QStringLiteral("Resolution: 123456.79 px/m"));
}

TEST_F(ViewTest, ClosingTheLiveViewAnnouncesItAndAProcessingViewStopsFirst) {
    MainWindow window(nullptr);
    ZxVideoView video;
    QList<eViewType> closed;
    QObject::connect(&video, &ZxView::close, [&](eViewType type) { closed << type; });
    video.closeView(true);
    EXPECT_EQ(closed, QList<eViewType>{ViewVideo});

    // A processing view stops through the virtual before it saves.
    struct Result : ZxProView {
        QStringList log;
        void setProcessing(const bool& on) override {
            log << QStringLiteral("processing %1").arg(on);
            ZxProView::setProcessing(on);
        }
        QString getSavePath() override {
            log << QStringLiteral("save");
            // A null path counts as nothing chosen, so the save ends here with no dialog and no
            // write.
            return QString();
        }
    };
    for (bool save : {false, true}) {
        Result result;
        result.setProcessing(true);
        // Switching processing on goes through the override and logs "processing 1". It is cleared
        // so that the log holds only what closeView does.
        result.log.clear();
        result.closeView(save);
        const QStringList expected =
            save ? QStringList{"processing 0", "save"} : QStringList{"processing 0"};
        EXPECT_EQ(result.log, expected);
        // The override passes the call on to ZxProView. If it only logged, the flag would still be
        // on here.
        EXPECT_FALSE(result.processing());
    }
}

TEST_F(ViewTest, AnImageViewIsUnsavedWhileItsUndoStackCanUndo) {
    MainWindow window(nullptr);
    ZxImageView document(false);
    QSignalSpy undo(&document, &ZxView::canUndoChanged);
    EXPECT_FALSE(document.saveEnabled());
    // Adding a shape pushes an undo step. That alone makes the document unsaved, and undoing it
    // makes the document count as saved again, with one signal for each change.
    apptest::addPlacedShape(*document.getMManager(), {Rect, QPointF(1, 1)});
    EXPECT_TRUE(document.saveEnabled());
    ASSERT_EQ(undo.count(), 1);
    EXPECT_TRUE(undo.first().first().toBool());
    document.getMManager()->undoStack()->undo();
    EXPECT_FALSE(document.saveEnabled());
    EXPECT_EQ(undo.count(), 2);
}

}  // namespace
