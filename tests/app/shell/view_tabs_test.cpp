// The view tabs of the main window with real views: titles and counters,
// the unsaved marker, opening image files (the toolkit's readers, the TIFF
// fallback, FITS, the same file and another of the same name), the close
// prompts, the double click and the tab menu, the zoom box, what the current
// tab enables, and the end of processing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <vector>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "files/fits.h"
#include "measure/exiv2_manager.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "measure/shapes/line_shapes.h"
#include "processing/pro_view.h"
#include "shell/main_window.h"
#include "shell/tab_widget.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/placed_shapes.h"
#include "tests/app/support/view_test_support.h"
#include "views/image_view.h"
#include "views/video_view.h"

namespace {

using Access = MainWindowTestAccess;
using viewtest::documentPath;
using viewtest::ScriptedDialogs;

// Lists the texts in tab order with any marker still in them, so one comparison checks the number,
// order and markers of the tabs at once.
QStringList titles(ZxTabWidget* tabs) {
    QStringList list;
    for (int i = 0; i < tabs->count(); ++i) list << tabs->tabText(i);
    return list;
}

// Gives null when the tab holds another kind of view or there is no such tab, so a test can use it
// to check the kind as well.
ZxImageView* imageAt(ZxTabWidget* tabs, int index) {
    return qobject_cast<ZxImageView*>(tabs->widget(index));
}

QImage photo() {
    return QImage(documentPath("photo.png"));
}

// Triggers the entry of the next pop-up menu that has this text.
class MenuChooser : public QObject {
  public:
    // The chooser must exist before the menu is opened: a menu shown with exec() holds the caller
    // in its own event loop, and only something called from that loop can choose an entry and
    // close it.
    explicit MenuChooser(QString text) : m_text(std::move(text)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // No menu is up yet; the timer keeps running and looks again 5 ms later.
            if (!menu) return;
            for (QAction* action : menu->actions()) m_seen << action->text();
            for (QAction* action : menu->actions())
                if (action->text() == m_text) action->trigger();
            // trigger() runs the action but does not close the menu, so without this call the
            // menu's event loop would go on.
            menu->close();
            m_timer.stop();
        });
        m_timer.start(5);
    }
    QStringList m_seen;

  private:
    QString m_text;
    QTimer m_timer;
};

class ViewTabsTest : public ::testing::Test {
  protected:
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }

    // A still image in a new tab, as a capture (unsaved) or a document.
    ZxImageView* addImage(MainWindow& window, bool capture, const QString& name = QString(),
                          bool current = true) {
        // The view is put into a tab with the picture's size first and gets the picture after
        // that. An empty name lets the window number the tab, and the resolution is passed as 0.
        ZxImageView* view = window.createImageView(capture);
        const QImage picture = photo();
        window.addViewTab(view, name, picture.width(), picture.height(), 0, current);
        view->present(picture);
        return view;
    }
};

// Images share one counter, captures and documents alike, while each kind of result counts for
// itself; a view that comes with a name uses up no number. Two images are numbered before the tabs
// close, so the next capture is 3 and the document after it 4.
TEST_F(ViewTabsTest, TitlesCountUntitledImagesAndProcessingResults) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    const QString edf = g_ml->value("ids_edf");
    const QString stitch = g_ml->value("ids_stitch");
    addImage(window, true);
    addImage(window, false);
    window.addViewTab(new ZxProView(tabs), edf, 64, 48, 0, true);
    window.addViewTab(new ZxProView(tabs), stitch, 64, 48, 0, true);
    window.addViewTab(new ZxProView(tabs), edf, 64, 48, 0, true);
    addImage(window, false, QStringLiteral("slide.png"));
    // A fresh capture and an unsaved result carry the marker.
    EXPECT_EQ(titles(tabs),
              (QStringList{"1*", "2", edf + "1*", stitch + "1*", edf + "2*", "slide.png"}));
    // Closing a tab never lowers a counter.
    {
        // The -1 keeps no tab. One "no to all" covers the four unsaved tabs: the capture and the
        // three results.
        ScriptedDialogs dialogs({apptest::pressButton(MsgNoToAll)});
        EXPECT_TRUE(tabs->closeAll(-1));
    }
    EXPECT_EQ(tabs->count(), 0);
    {
        ScriptedDialogs dialogs({apptest::pressButton(MsgNo)});
        addImage(window, true);
        tabs->closeWidgetAt(0);
        EXPECT_EQ(dialogs.answered(), 1);
    }
    addImage(window, false);
    EXPECT_EQ(titles(tabs), QStringList{"4"});
}

// addViewTab matches tabs by name. A name already in use brings that tab to the front and leaves
// the new view out, and a null view adds nothing.
TEST_F(ViewTabsTest, ATabOfTheSameNameIsShownInsteadOfAdded) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    addImage(window, false, QStringLiteral("a"));
    addImage(window, false, QStringLiteral("b"));
    ASSERT_EQ(tabs->currentIndex(), 1);
    auto* twin = window.createImageView(false);
    window.addViewTab(twin, QStringLiteral("a"), 10, 10, 0, true);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // This is more than a query: when the name is found, its tab also becomes the current one, so
    // asking for "b" moves from tab 0 to tab 1.
    EXPECT_TRUE(window.isViewExist(QStringLiteral("b")));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(window.isViewExist(QStringLiteral("c")));
    window.addViewTab(nullptr, QStringLiteral("c"), 10, 10, 0, true);
    EXPECT_EQ(tabs->count(), 2);
    // The window did not take the twin into a tab, so the test still has to delete it.
    delete twin;
}

TEST_F(ViewTabsTest, AnAddedViewTakesItsSizeResolutionAndConnections) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    addImage(window, false, QStringLiteral("first"));
    ZxMeasureManager* first = imageAt(tabs, 0)->getMManager();
    first->setMeasureMode(ModeRect);

    ZxImageView* view = window.createImageView(false);
    // Even with the last argument false, which keeps the first tab current, adding the view ends
    // the drawing mode of the first one.
    window.addViewTab(view, QStringLiteral("second"), 320, 200, 2500.0, false);
    EXPECT_EQ(first->measureMode(), ModeSelect) << "the view that was current returns to select";
    EXPECT_EQ(view->getCanvasSize(), QSize(320, 200));
    EXPECT_DOUBLE_EQ(view->getMManager()->resolution(), 2500.0);
    EXPECT_EQ(view->getMManager()->updateAllCount(), 1);
    EXPECT_EQ(tabs->currentIndex(), 0) << "added behind";

    tabs->setCurrentIndex(1);
    emit view->scaleIndexChanged(3);
    EXPECT_EQ(Access::zoomBox(window)->currentIndex(), 3);
}

// Undoing back to the start makes a document clean again, since that is the state it was opened
// in. A capture counts as unsaved from the beginning, so its marker and Save stay even when its
// one edit is undone.
TEST_F(ViewTabsTest, TheMarkerFollowsUndoOnlyForSavedDocuments) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    // The actions are picked by position: 1 is Save, and a later test takes 2 as its quick action.
    // Moving an entry in the main actions breaks these lookups.
    QAction* save = Access::mainActions(window)[1];
    ZxImageView* document = addImage(window, false, QStringLiteral("slide.png"));
    ZxMeasureManager* manager = document->getMManager();
    apptest::addPlacedShape(*manager, {Rect, QPointF(5, 5)});
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("slide.png*"));
    EXPECT_TRUE(save->isEnabled());
    manager->undoStack()->undo();
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("slide.png"));
    EXPECT_FALSE(save->isEnabled());

    ZxImageView* capture = addImage(window, true);
    EXPECT_TRUE(save->isEnabled());
    apptest::addPlacedShape(*capture->getMManager(), {Rect, QPointF(5, 5)});
    capture->getMManager()->undoStack()->undo();
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("1*"));
    EXPECT_TRUE(save->isEnabled());
}

// Closing an edited tab behind the current one leaves the current tab's
// marker and Save alone, though the closed view's undo stack empties.
TEST_F(ViewTabsTest, AnotherTabsUndoStackLeavesTheMarkerAlone) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    QAction* save = Access::mainActions(window)[1];
    ZxImageView* behind = addImage(window, false, QStringLiteral("behind.png"));
    apptest::addPlacedShape(*behind->getMManager(), {Rect, QPointF(5, 5)});
    ZxImageView* current = addImage(window, false, QStringLiteral("current.png"));
    apptest::addPlacedShape(*current->getMManager(), {Rect, QPointF(6, 6)});
    ASSERT_EQ(titles(tabs), (QStringList{"behind.png*", "current.png*"}));
    ScriptedDialogs dialogs({apptest::pressButton(MsgNo)});
    // Tab 0 goes, so the current document moves from index 1 to 0. The prompt is answered with
    // "no", which drops the edits of the closed view only.
    tabs->closeWidgetAt(0);
    EXPECT_EQ(titles(tabs), QStringList{"current.png*"});
    EXPECT_TRUE(save->isEnabled());
}

// A window closed with its tabs in it takes them down quietly.
TEST_F(ViewTabsTest, AWindowGoesWithItsEditedTabs) {
    auto window = std::make_unique<MainWindow>(nullptr);
    apptest::addPlacedShape(*addImage(*window, false, QStringLiteral("edited.png"))->getMManager(),
                            {Rect, QPointF(5, 5)});
    addImage(*window, true);
    // No answers are scripted, so a prompt raised while the window is destroyed would have nobody
    // to answer it; the test passes by getting past this line.
    window.reset();
    SUCCEED();
}

// Setting the marker adds one asterisk unless there is one already, and clearing it removes every
// asterisk, also inside the text: "a**b*" becomes "ab". An empty title gets none.
TEST_F(ViewTabsTest, TheMarkerIsAddedOnceAndRemovedWhole) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    addImage(window, false, QStringLiteral("x"));
    const struct {
        const char* title;
        bool unsaved;
        const char* after;
    } cases[] = {{"a", true, "a*"},
                 {"a*", true, "a*"},
                 {"a**b*", false, "ab"},
                 {"a", false, "a"},
                 {"", true, ""}};
    for (const auto& c : cases) {
        tabs->setTabText(0, QLatin1String(c.title));
        tabs->setToSave(c.unsaved);
        EXPECT_EQ(tabs->tabText(0), QLatin1String(c.after)) << c.title;
    }
}

TEST_F(ViewTabsTest, ImageFilesOpenThroughTheirReaders) {
    // The JPEG-strip TIFF is the fallback's: the toolkit's reader refuses it.
    ASSERT_TRUE(QImageReader(documentPath("jpeg_stream.tif")).read().isNull());
    QTemporaryDir dir;
    const QString fits = dir.filePath(QStringLiteral("rgb.fits"));
    const QImage rgb = photo().convertToFormat(QImage::Format_RGB888);
    std::vector<uchar> packed;
    // QImage pads its scan lines to 4 bytes, while the writer gets one packed block, so only width
    // * 3 bytes of each line are copied.
    for (int y = 0; y < rgb.height(); ++y)
        packed.insert(packed.end(), rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 3);
    ASSERT_TRUE(CFits::io().write(fits.toUtf8().constData(), rgb.width(), rgb.height(),
                                  packed.data(), 3, 8));
    const struct {
        QString path;
        QString picture;  // what the view must show, pixel for pixel
        bool measure;
    } cases[] = {
        {documentPath("photo.png"), documentPath("photo.png"), true},
        {documentPath("photo.tif"), documentPath("photo.png"), true},
        {documentPath("jpeg_stream.tif"), documentPath("jpeg_stream.jpg"), true},
        {fits, documentPath("photo.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        MainWindow window(nullptr);
        ZxTabWidget* tabs = Access::tabs(window);
        window.onShowImage(QFileInfo(c.path));
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), QFileInfo(c.path).fileName());
        ZxImageView* view = imageAt(tabs, 0);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->filePath(), c.path);
        EXPECT_EQ(viewtest::largestDifference(view->getCurImage(), QImage(c.picture)), 0);
        // A FITS picture opens without measuring, and the tools of the bar follow the view that
        // became current.
        EXPECT_EQ(view->supportMeasure(), c.measure);
        EXPECT_EQ(Access::measureBar(window)->toolsEnabled(), c.measure);
        EXPECT_EQ(window.workDir(), QFileInfo(c.path).absolutePath());
    }
}

// The largest sample maps to 255 and the smallest to 0. Taking the high byte instead would make
// 40000 a grey of 156. At (6, 4) the sample is 6 + 40 = 46, which a linear scale to 255 brings to
// about 0.29, so it is still black.
TEST_F(ViewTabsTest, DeepFitsSamplesAreScaledFromTheirRange) {
    MainWindow window(nullptr);
    window.onShowImage(QFileInfo(documentPath("grey16.fits")));
    ZxImageView* view = imageAt(Access::tabs(window), 0);
    ASSERT_NE(view, nullptr);
    const QImage image = view->getCurImage();
    ASSERT_EQ(image.size(), QSize(7, 5));
    EXPECT_TRUE(image.isGrayscale());
    // Samples x + 10 y from 1 at (1, 0) to 40000 at (0, 0).
    EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(image.pixel(1, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(6, 4)), 0);  // 46 of 40000
}

TEST_F(ViewTabsTest, FilesThatNoReaderReadsOpenNothing) {
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("broken.png"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    // Closed before the copy, or the buffered text might not be on disk yet.
    file.close();
    const QString brokenFits = dir.filePath(QStringLiteral("broken.fits"));
    QFile::copy(garbage, brokenFits);
    MainWindow window(nullptr);
    // No answer is scripted because a failed open stays silent: no tab and no message box.
    ScriptedDialogs dialogs({});
    for (const QString& path :
         {garbage, brokenFits, dir.filePath(QStringLiteral("missing.tif")), QString()})
        window.onShowImage(QFileInfo(path));
    EXPECT_EQ(Access::tabs(window)->count(), 0);
    EXPECT_EQ(dialogs.answered(), 0);
}

// loadTifImage reports a refusal through a null image. The file "photo.tif" opens well through
// onShowImage, yet it is refused here, so the fallback cannot stand in for the toolkit's reader.
TEST_F(ViewTabsTest, TheFallbackReadsOnlyJpegStrips) {
    MainWindow window(nullptr);
    EXPECT_EQ(viewtest::largestDifference(window.loadTifImage(documentPath("jpeg_stream.tif")),
                                          QImage(documentPath("jpeg_stream.jpg"))),
              0);
    // Uncompressed strips are no JPEG stream; a PNG is no TIFF.
    for (const char* name : {"photo.tif", "photo.png", "missing.tif"})
        EXPECT_TRUE(window.loadTifImage(documentPath(name)).isNull()) << name;
    EXPECT_TRUE(window
                    .loadTifImage(QStringLiteral(VANDREL_SOURCE_DIR
                                                 "/tests/data/app/tiff/strip_sum_wraps.tif"))
                    .isNull());
}

// One document per file: the same file again shows its tab, another file of
// the same name opens beside it.
TEST_F(ViewTabsTest, FilesAreMatchedByTheirAbsolutePath) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    const QString a = dir.filePath(QStringLiteral("a/photo.png"));
    const QString b = dir.filePath(QStringLiteral("b/photo.png"));
    ASSERT_TRUE(QFile::copy(documentPath("photo.png"), a));
    ASSERT_TRUE(QFile::copy(documentPath("photo.png"), b));
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    window.onShowImage(QFileInfo(a));
    // Another tab becomes current here, so that opening the first file again has to switch back to
    // index 0.
    addImage(window, false, QStringLiteral("other"));
    window.onShowImage(QFileInfo(a));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The same file by another spelling of its path.
    window.onShowImage(QFileInfo(dir.filePath(QStringLiteral("b/../a/photo.png"))));
    EXPECT_EQ(tabs->count(), 2);
    window.onShowImage(QFileInfo(b));
    // Opening files matches by path, so two tabs may share a title; addViewTab given a taken name
    // would only have shown the old tab.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(imageAt(tabs, 2)->filePath(), b);
    EXPECT_EQ(titles(tabs), (QStringList{"photo.png", "other", "photo.png"}));
    EXPECT_EQ(window.workDir(), QFileInfo(b).absolutePath());
}

TEST_F(ViewTabsTest, AnOpenedFileBringsItsStoredLayer) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.png"));
    // The layer is written into the file itself, so the test works on a copy and leaves the shared
    // picture as it is.
    ASSERT_TRUE(QFile::copy(documentPath("photo.png"), file));
    ZxArbLine ruler;
    ruler.setPt(0, {16, 26});
    ruler.setPt(1, {24, 34});
    // The same ruler is listed twice, which is enough to store two shapes; 8500 is the resolution
    // that must come back with them.
    ASSERT_TRUE(ZxExiv2Manager::sharedInstance()->save(file, 8500.0, {&ruler, &ruler}));
    MainWindow window(nullptr);
    window.onShowImage(QFileInfo(file));
    ZxImageView* view = imageAt(Access::tabs(window), 0);
    ASSERT_NE(view, nullptr);
    EXPECT_DOUBLE_EQ(view->getMManager()->resolution(), 8500.0);
    EXPECT_DOUBLE_EQ(window.getResolution(), 8500.0);
    EXPECT_EQ(view->getMManager()->m_shapes.size(), 2);
    EXPECT_EQ(Access::measureInfo(window)->rowCount(), 2);
    EXPECT_FALSE(view->saveEnabled()) << "shapes read from the file are no change";
}

// Answers are used in order, so "yes" needs two: one for the prompt and one for the file dialog
// that follows. Escape works like cancel and keeps the tab.
TEST_F(ViewTabsTest, ClosingOneTabAsksOnlyWhenThereIsSomethingToSave) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("capture.png"));
    const struct {
        const char* name;
        bool capture;
        QList<viewtest::Answer> answers;
        bool closed;
        bool written;
    } cases[] = {
        {"nothing to save", false, {}, true, false},
        {"cancel", true, {apptest::pressButton(MsgCancel)}, false, false},
        {"closed box", true, {apptest::pressEscape()}, false, false},
        {"no", true, {apptest::pressButton(MsgNo)}, true, false},
        {"yes", true, {apptest::pressButton(MsgYes), viewtest::chooseFile(copy)}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier row may have saved, so that the last check speaks for this row
        // whatever the order of the table.
        QFile::remove(copy);
        MainWindow window(nullptr);
        window.setWorkDir(dir.path());
        ZxTabWidget* tabs = Access::tabs(window);
        addImage(window, c.capture);
        ScriptedDialogs dialogs(c.answers);
        tabs->closeWidgetAt(0);
        EXPECT_EQ(dialogs.answered(), c.answers.size());
        if (!c.answers.isEmpty()) {
            EXPECT_EQ(dialogs.texts().first(), QStringLiteral("Save the changes to this image?"));
            EXPECT_EQ(dialogs.buttons().first(), (QList<unsigned>{2, 1, 64}));
        }
        EXPECT_EQ(tabs->count(), c.closed ? 0 : 1);
        EXPECT_EQ(QFile::exists(copy), c.written);
    }
}

TEST_F(ViewTabsTest, ClosingAllOthersKeepsOneTabAndCancelStops) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    EXPECT_TRUE(tabs->closeAll(-1)) << "nothing to close";
    for (const char* name : {"a", "b", "c", "d"}) addImage(window, false, QLatin1String(name));
    tabs->setCurrentIndex(2);
    // The argument is the index to keep. The named documents are unchanged, so they close without
    // a prompt and no answers are needed.
    EXPECT_TRUE(tabs->closeAll(tabs->currentIndex()));
    EXPECT_EQ(titles(tabs), QStringList{"c"});

    // Cancel at the second unsaved view visited: the first closed, the
    // others stay.
    addImage(window, true);
    addImage(window, true);
    {
        // Tabs are visited from the last to the first: of "c", "1*" and "2*" the "no" closes "2*"
        // and the cancel stops at "1*". What is closed by then stays closed, and closeAll returns
        // false.
        ScriptedDialogs dialogs({apptest::pressButton(MsgNo), apptest::pressButton(MsgCancel)});
        EXPECT_FALSE(tabs->closeAll(-1));
        EXPECT_EQ(titles(tabs), (QStringList{"c", "1*"}));
        EXPECT_EQ(dialogs.buttons()[0], (QList<unsigned>{2, 1, 8, 4, 64}));
        EXPECT_EQ(dialogs.buttons()[1], (QList<unsigned>{2, 1, 8, 4, 64}));
    }
    // The tab at index 0 is asked without the "to all" buttons.
    tabs->setCurrentIndex(1);
    // Only the unchanged "c" is closed, without a prompt, which moves the capture to index 0 for
    // the last check.
    EXPECT_TRUE(tabs->closeAll(tabs->currentIndex()));
    ScriptedDialogs dialogs({apptest::pressButton(MsgNo)});
    EXPECT_TRUE(tabs->closeAll(-1));
    // Compared with the lists above, 8 and 4 are missing: at index 0 no further tab is left for
    // them to cover.
    EXPECT_EQ(dialogs.buttons(), QList<QList<unsigned>>{(QList<unsigned>{2, 1, 64})});
    EXPECT_EQ(tabs->count(), 0);
}

TEST_F(ViewTabsTest, ALeftDoubleClickOnATabClosesIt) {
    MainWindow window(nullptr);
    window.resize(800, 600);
    window.show();
    ZxTabWidget* tabs = Access::tabs(window);
    for (const char* name : {"a", "b", "c"}) addImage(window, false, QLatin1String(name));
    // The click points come from tabRect, so the window is shown and its pending layout done
    // before they are asked for.
    QApplication::processEvents();
    QTabBar* bar = tabs->tabBar();
    QTest::mouseDClick(bar, Qt::RightButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(tabs->count(), 3);
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(titles(tabs), (QStringList{"a", "c"}));
    // Beside the tabs nothing is closed.
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier,
                       bar->tabRect(1).topRight() + QPoint(40, 2));
    EXPECT_EQ(tabs->count(), 2);
}

// The tab menu acts on the tab it was opened on; opened beside the tabs, on
// the current one.
TEST_F(ViewTabsTest, TheTabMenuActsOnTheTabUnderTheCursor) {
    // Tab 1, "b", is current in each row and is never the one under the cursor, so the rows tell
    // the two apart: on tab 2 "Close" removes "c" and leaves "b", while beside the tabs it removes
    // "b".
    const struct {
        const char* name;
        const char* entry;
        int at;  // the tab the menu opens on; -1 beside the tabs
        QStringList left;
    } cases[] = {
        {"close another", "Close", 2, {"a", "b", "d"}},
        {"close beside", "Close", -1, {"a", "c", "d"}},
        {"others of another", "Close the others", 3, {"d"}},
        {"others beside", "Close the others", -1, {"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(nullptr);
        window.resize(900, 600);
        window.show();
        ZxTabWidget* tabs = Access::tabs(window);
        for (const char* name : {"a", "b", "c", "d"}) addImage(window, false, QLatin1String(name));
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        QTabBar* bar = tabs->tabBar();
        const QPoint at =
            c.at >= 0 ? bar->tabRect(c.at).center() : bar->tabRect(3).topRight() + QPoint(40, 2);
        // Has to exist before the event is sent: the checks right after sendEvent need the menu to
        // have come and gone within that call.
        MenuChooser chooser(QLatin1String(c.entry));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);
        EXPECT_EQ(chooser.m_seen, (QStringList{"Close", "Close the others"}));
        EXPECT_EQ(titles(tabs), c.left);
    }
}

TEST_F(ViewTabsTest, TheZoomBoxZoomsTheCurrentView) {
    MainWindow window(nullptr);
    QComboBox* zoom = Access::zoomBox(window);
    EXPECT_EQ(zoom->count(), 0);
    ZxImageView* view = addImage(window, false);
    ASSERT_EQ(zoom->count(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(zoom->itemText(i), QStringLiteral("%1%").arg(g_zoom[i]));
    zoom->setCurrentIndex(10);
    EXPECT_DOUBLE_EQ(view->getScale(), 2.0);
    // One below and one past the 13 entries: both are ignored, and the scale stays.
    window.onCurZoomScaleIndexChanged(-1);
    window.onCurZoomScaleIndexChanged(13);
    EXPECT_DOUBLE_EQ(view->getScale(), 2.0);
    // A view is fitted the first time it becomes current, and only then.
    EXPECT_TRUE(view->fitted());
    // Index 12 is scale 4.0. Adding a second view and coming back would lose it if the first view
    // were fitted again.
    zoom->setCurrentIndex(12);
    addImage(window, false);
    Access::tabs(window)->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(view->getScale(), 4.0);
    EXPECT_EQ(zoom->currentIndex(), 12);
}

TEST_F(ViewTabsTest, TheCurrentTabDecidesWhatIsEnabled) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    ZxCtrlPanel* panel = Access::ctrlPanel(window);
    QAction* save = Access::mainActions(window)[1];
    QAction* quick = Access::mainActions(window)[2];
    QComboBox* zoom = Access::zoomBox(window);
    ZxMeasureBar* bar = Access::measureBar(window);

    // The panel takes over the camera, and opening it adds the live view as tab 0; the table of
    // cases below relies on that order.
    panel->openCamera(
        std::make_unique<ZxCamera>(QStringLiteral("Cam"), QSize(64, 48), QSize(128, 96)));
    ZxView* live = window.videoView();
    ASSERT_NE(live, nullptr);
    addImage(window, true);
    auto* result = new ZxProView(tabs);
    // While this flag is set, Save stays off for the result although it is unsaved;
    // endProcessing() clears it.
    result->setProcessing(true);
    window.addViewTab(result, g_ml->value("ids_edf"), 64, 48, 0, true);
    EXPECT_EQ(window.processingView(), result);
    ZxImageView* withShapes = addImage(window, false, QStringLiteral("shapes"));
    apptest::addPlacedShape(*withShapes->getMManager(), {Rect, QPointF(3, 3)});

    // Among these tabs the live view alone enables the quick action and the camera panels. The
    // list actions need a shape in the current view, not just a view that can be measured.
    const struct {
        int tab;
        bool save, quick, panels, tools, listActions;
    } cases[] = {
        {0, false, true, true, true, false},    // live view
        {1, true, false, false, true, false},   // fresh capture
        {2, false, false, false, true, false},  // processing: no save yet
        {3, true, false, false, true, true},    // a document with a shape
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        tabs->setCurrentIndex(c.tab);
        EXPECT_TRUE(zoom->isEnabled());
        EXPECT_EQ(save->isEnabled(), c.save);
        EXPECT_EQ(quick->isEnabled(), c.quick);
        EXPECT_EQ(panel->panelsEnabled(), c.panels);
        EXPECT_EQ(bar->toolsEnabled(), c.tools);
        EXPECT_EQ(bar->listActionsEnabled(), c.listActions);
    }
    // The result must be current here: Save has to come on at once, without a change of tab.
    tabs->setCurrentIndex(2);
    window.endProcessing();
    EXPECT_FALSE(result->processing());
    EXPECT_TRUE(save->isEnabled()) << "the finished result can be saved";
    EXPECT_EQ(window.processingView(), nullptr);
    window.endProcessing();  // nothing left to stop

    // Without views everything is off, and closing the live view closed the
    // camera.
    ScriptedDialogs dialogs({apptest::pressButton(MsgNoToAll)});
    // The capture, the finished result and the document with its new shape are unsaved, and the
    // one scripted answer covers them all.
    EXPECT_TRUE(tabs->closeAll(-1));
    EXPECT_EQ(window.curView(), nullptr);
    EXPECT_EQ(panel->camera(), nullptr);
    EXPECT_FALSE(zoom->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(quick->isEnabled());
    EXPECT_FALSE(panel->panelsEnabled());
    EXPECT_FALSE(bar->listActionsEnabled());
    EXPECT_EQ(window.videoView(), nullptr);
}

// The current view decides: with a result in front the histogram picture is not shown, and it does
// not go to the image view behind either.
TEST_F(ViewTabsTest, AHistogramImageIsShownOnlyInAnImageView) {
    MainWindow window(nullptr);
    ZxTabWidget* tabs = Access::tabs(window);
    ZxImageView* view = addImage(window, false);
    QImage red(20, 10, QImage::Format_RGB888);
    red.fill(Qt::red);
    window.onHistImageChanged(red);
    EXPECT_EQ(view->getCurImage().size(), QSize(20, 10));
    auto* result = new ZxProView(tabs);
    window.addViewTab(result, QStringLiteral("r"), 10, 10, 0, true);
    QImage blue(30, 10, QImage::Format_RGB888);
    window.onHistImageChanged(blue);
    EXPECT_EQ(view->getCurImage().size(), QSize(20, 10));
}

}  // namespace
