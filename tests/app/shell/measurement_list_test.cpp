// The main window's calibrations and measurement list: the current
// calibration, resolution and unit; the calibration flow with its two
// warnings, its placement and its results; choosing a resolution for a view;
// both message tables; delete-all; the status items; the CSV export.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUndoStack>
#include <memory>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/calibration_dlg.h"
#include "measure/info_table.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "measure/read_calib_dlg.h"
#include "processing/pro_view.h"
#include "shell/main_window.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/placed_shapes.h"
#include "tests/app/support/view_test_support.h"
#include "views/image_view.h"
#include "views/video_view.h"

namespace {

using Access = MainWindowTestAccess;
using viewtest::ScriptedDialogs;

// Resolutions are in pixels per metre, so 1e6 is one pixel per µm. The magnification box puts a
// "no calibration" entry first, so box index n stands for entry n - 1 here: index 2 is 40X.
const QList<Calibration> kCalibrations = {
    {QStringLiteral("10X"), 1e6, UnitMm},
    {QStringLiteral("40X"), 4e6, UnitUm},
};

// Builds an unlocked, visible, unselected rectangle unless told otherwise. The position is its
// centre: the export test places one at (10, 20) and reads back the corners (6, 16) and (14, 24).
apptest::PlacedShape shape(const char* name, QPointF at, bool selected = false, bool visible = true,
                           bool locked = false) {
    apptest::PlacedShape s;
    s.type = Rect;
    s.position = at;
    s.name = QLatin1String(name);
    s.selected = selected;
    s.visible = visible;
    s.locked = locked;
    return s;
}

// Reads the table's own rows, not the manager's shapes, so a comparison shows whether a change to
// the shapes has really reached the table.
QStringList rowNames(ZxMeasureInfo* table) {
    QStringList names;
    for (const tagShapeItem& row : table->rows()) names << row.name;
    return names;
}

// Gives each test a fresh main window with two known calibrations and an emptied store. Tests
// reach the window's parts through Access and call its slots directly, so most of them need no
// shown window or running event loop.
class MeasurementListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        apptest::clearStore();
        window = std::make_unique<MainWindow>(nullptr);
        // The window's list and the bar's box are filled separately and must hold the same entries
        // in the same order, because the tests pair box indexes with list entries.
        Access::calibrations(*window) = kCalibrations;
        Access::measureBar(*window)->addCalibrations(kCalibrations);
        table = Access::measureInfo(*window);
        bar = Access::measureBar(*window);
    }
    // The window goes first, so that anything it might store while closing is cleared as well and
    // cannot reach the next test.
    void TearDown() override {
        window.reset();
        apptest::clearStore();
    }

    // Adds a 640 x 480 image tab and makes it the current one. A resolution of 0 means the image
    // brings none of its own. A test that takes the tab out with removeTab has to delete the view
    // itself.
    ZxImageView* addDocument(const QString& name = QStringLiteral("doc"), double resolution = 0) {
        ZxImageView* view = window->createImageView(false);
        window->addViewTab(view, name, 640, 480, resolution, true);
        return view;
    }
    // The panel takes ownership of the camera. With current equal to largest, calibration raises
    // no resolution warning; a smaller current size provokes it.
    ZxView* openCamera(QSize current, QSize largest) {
        Access::ctrlPanel(*window)->openCamera(
            std::make_unique<ZxCamera>(QStringLiteral("Cam"), current, largest));
        return window->videoView();
    }
    // Indexes: 0 recording, 1 frame rate, 2 temperature, 3 canvas size, 4 resolution, 5 time
    // lapse.
    ZxStatusBarItem* item(int which) { return Access::statusItems(*window)[which]; }

    std::unique_ptr<MainWindow> window;
    // Both plain pointers belong to the window built in SetUp. A test that replaces the window
    // must fetch them again before using them.
    ZxMeasureInfo* table = nullptr;
    ZxMeasureBar* bar = nullptr;
};

// A live view takes its resolution from the chosen calibration, an image view only from its own
// file. Where the result is 0 the unit falls back to pixels, so the plain image stays in pixels
// even with 10X chosen.
TEST_F(MeasurementListTest, TheResolutionComesFromTheCalibrationOrTheImage) {
    ZxView* live = openCamera(QSize(640, 480), QSize(640, 480));
    ZxImageView* stored = addDocument(QStringLiteral("stored"), 8500);
    ZxImageView* plain = addDocument(QStringLiteral("plain"), 0);
    ZxTabWidget* tabs = Access::tabs(*window);
    const struct {
        ZxView* view;
        int magnify;
        int unitBox;
        double resolution;
        eUnit unit;
    } cases[] = {
        {live, 0, UnitMm, 0, UnitPx},  // no calibration: pixels whatever the unit box shows
        {live, 1, UnitCm, 1e6, UnitCm},    {live, 2, UnitUm, 4e6, UnitUm},
        {stored, 0, UnitMm, 8500, UnitMm},  // the file's own, whatever is chosen
        {stored, 2, UnitNm, 8500, UnitNm}, {plain, 1, UnitMm, 0, UnitPx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << tabs->indexOf(c.view) << " at " << c.magnify);
        tabs->setCurrentWidget(c.view);
        // The magnification must be set before the unit, since choosing a calibration also sets
        // the unit box. For the live view at index 1 the box first goes to UnitMm and then to the
        // UnitCm the case asks for.
        bar->setMagnifyIndex(c.magnify);
        bar->setUnitIndex(c.unitBox);
        EXPECT_DOUBLE_EQ(window->getResolution(), c.resolution);
        EXPECT_EQ(window->getUnit(), c.unit);
        // The current calibration follows the box alone, even on an image view whose resolution
        // ignores it. Index 0 yields an empty magnification.
        EXPECT_EQ(window->getCurCalibration().magnification,
                  c.magnify ? kCalibrations[c.magnify - 1].magnification : QString());
    }
    // A new magnification brings its unit and recomputes the current view.
    tabs->setCurrentWidget(stored);
    // The last case left the box at 1. Going back to 0 first makes the next setMagnifyIndex(1) a
    // real change, and the counter is read after that step so that it is not counted.
    bar->setMagnifyIndex(0);
    const int updates = stored->getMManager()->updateAllCount();
    bar->setMagnifyIndex(1);
    EXPECT_EQ(bar->unitIndex(), UnitMm);
    EXPECT_EQ(stored->getMManager()->updateAllCount(), updates + 1);
    // The recomputation leaves the image's own resolution in place; 10X does not replace 8500.
    EXPECT_DOUBLE_EQ(stored->getMManager()->resolution(), 8500);
    bar->setUnitIndex(UnitCm);
    EXPECT_EQ(stored->getMManager()->updateAllCount(), updates + 2);
}

// The new entry is appended as the third calibration, and with the "no calibration" entry in front
// it sits at box index 3.
TEST_F(MeasurementListTest, AnAddedCalibrationIsChosenWithItsUnit) {
    addDocument();
    window->addCalibration({QStringLiteral("100X"), 2e7, UnitNm});
    EXPECT_EQ(window->calibrations().size(), 3);
    EXPECT_EQ(bar->magnifyIndex(), 3);
    EXPECT_EQ(bar->unitIndex(), UnitNm);
    EXPECT_EQ(window->getCurCalibration().magnification, QStringLiteral("100X"));
}

// Before calibrating: a camera below its largest width and a zoomed view
// are questioned; Yes to the first or No to the second ends there.
TEST_F(MeasurementListTest, CalibrationWarnsAboutResolutionAndZoom) {
    const QString resolutionWarning = QStringLiteral(
        "The camera runs at 1280 x 960.\nCalibrate at its largest resolution, 2592 x 1944.");
    const QString zoomWarning = QStringLiteral("The view is zoomed to 100%. Calibrate anyway?");
    // The answers are used up in the order the warnings appear, and texts lists the warnings
    // expected. Escape lets the calibration go on at either question. A scale of 0.999 is shown as
    // 100% but still warns, so the check is on the exact scale and not on the rounded text.
    const struct {
        const char* name;
        QSize current;
        double scale;
        QList<viewtest::Answer> answers;
        QStringList texts;
        bool started;
    } cases[] = {
        {"largest, 100 %", {2592, 1944}, 1.0, {}, {}, true},
        {"below, stop",
         {1280, 960},
         1.0,
         {apptest::pressButton(MsgYes)},
         {resolutionWarning},
         false},
        {"below, closed", {1280, 960}, 1.0, {apptest::pressEscape()}, {resolutionWarning}, true},
        {"zoomed, no", {2592, 1944}, 0.999, {apptest::pressButton(MsgNo)}, {zoomWarning}, false},
        {"zoomed, yes", {2592, 1944}, 0.999, {apptest::pressButton(MsgYes)}, {zoomWarning}, true},
        {"both",
         {1280, 960},
         0.5,
         {apptest::pressEscape(), apptest::pressEscape()},
         {resolutionWarning, QStringLiteral("The view is zoomed to 50%. Calibrate anyway?")},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new window, so no calibration or camera is carried over. The bar
        // pointer has to follow it.
        window = std::make_unique<MainWindow>(nullptr);
        bar = Access::measureBar(*window);
        ZxView* live = openCamera(c.current, QSize(2592, 1944));
        live->setScale(c.scale);
        // The script must exist before the click: the warnings are modal, and the slot does not
        // return until they are answered.
        ScriptedDialogs dialogs(c.answers);
        window->onCalibrationClicked();
        EXPECT_EQ(dialogs.texts(), c.texts);
        // The cases without a warning have no recorded buttons, so the list must be known to be
        // filled before first() is called. The resolution warning offers Yes alone, which leaves
        // Escape as the way to go on.
        if (!c.texts.isEmpty() && c.texts.first() == resolutionWarning) {
            EXPECT_EQ(dialogs.buttons().first(), QList<unsigned>{MsgYes});
        }
        auto* dialog = window->findChild<ZxCalibrationDlg*>();
        EXPECT_EQ(dialog != nullptr, c.started);
        EXPECT_EQ(live->getMManager()->calibrating(), c.started);
        // The measuring tools are locked exactly while a calibration is under way; a refused one
        // leaves them usable.
        EXPECT_EQ(bar->toolsEnabled(), !c.started);
        if (dialog) dialog->reject();
    }
}

TEST_F(MeasurementListTest, TheCalibrationDialogSitsOverTheViewAndAddsItsResult) {
    window->resize(1000, 800);
    window->show();
    ZxImageView* view = addDocument();
    // Lets the layout of the shown window settle, because the expected position below is computed
    // from the view's real size.
    QApplication::processEvents();
    // No dialogs are scripted in this test, so the scale must be exactly 1.0 to keep the zoom
    // warning from appearing.
    view->setScale(1.0);
    ZxMeasureManager* manager = view->getMManager();
    // Starts from a drawing mode so that the switch to ModeSelect by the calibration can be seen.
    manager->setMeasureMode(ModeRect);
    window->onCalibrationClicked();
    auto* dialog = window->findChild<ZxCalibrationDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(manager->measureMode(), ModeSelect);
    EXPECT_TRUE(manager->calibrating());
    EXPECT_FALSE(bar->toolsEnabled());
    ASSERT_NE(dialog->applyButton(), nullptr) << "image views apply at once";
    // The dialog is centred across the view and its top edge lies on the middle row. In a view 801
    // wide, a dialog 300 wide starts at 400 - 150 = 250.
    const QPoint expected = view->mapToGlobal(
        QPoint((view->width() - 1) / 2 - dialog->width() / 2, (view->height() - 1) / 2));
    EXPECT_EQ(dialog->pos(), expected);

    // The line's length reaches the dialog at every repaint; 300 pixels
    // over 30 µm.
    ZxShape* line = manager->calibShape();
    ASSERT_NE(line, nullptr);
    line->setPt(1, line->getPt(0) + QPointF(300, 0));
    // The signal is sent by hand, so the test does not depend on a repaint happening.
    emit manager->calibrationLengthChanged(300);
    // Entry 1 of the unit box is µm. 300 pixels over 30 µm, or 30e-6 m, give the 1e7 pixels per
    // metre expected below.
    dialog->unitBox()->setCurrentIndex(1);
    dialog->actualLengthEdit()->setText(QStringLiteral("30"));
    dialog->magnificationBox()->setEditText(QStringLiteral("20X"));
    EXPECT_DOUBLE_EQ(dialog->resolution(), 1e7);
    // Apply changes the view's resolution and the status item while the calibration stays open;
    // the list grows only with OK.
    dialog->applyButton()->click();
    EXPECT_DOUBLE_EQ(manager->resolution(), 1e7);
    EXPECT_EQ(item(4)->text(), QStringLiteral("Resolution: 10000000.00 px/m"));
    EXPECT_EQ(window->calibrations().size(), 2) << "apply adds nothing";

    const int updates = manager->updateAllCount();
    dialog->okButton()->click();
    // The dialog is deleted through a deferred event, and no event loop runs here to deliver it.
    // Without this flush findChild would still find the dialog at the end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(manager->calibrating());
    EXPECT_TRUE(bar->toolsEnabled());
    ASSERT_EQ(window->calibrations().size(), 3);
    EXPECT_EQ(window->calibrations().last(), (Calibration{QStringLiteral("20X"), 1e7, UnitUm}));
    EXPECT_EQ(bar->magnifyIndex(), 3);
    EXPECT_EQ(bar->unitIndex(), UnitUm);
    // Only growth is checked, since OK changes both the magnification and the unit and the number
    // of recomputations is not what matters here.
    EXPECT_GT(manager->updateAllCount(), updates);
    EXPECT_EQ(window->findChild<ZxCalibrationDlg*>(), nullptr) << "the dialog is gone";
}

// The camera runs at its largest size and the scale is 1.0, so the calibration opens without a
// question and needs no script.
TEST_F(MeasurementListTest, ACancelledCalibrationAddsNothingButEnds) {
    ZxView* live = openCamera(QSize(640, 480), QSize(640, 480));
    live->setScale(1.0);
    window->onCalibrationClicked();
    auto* dialog = window->findChild<ZxCalibrationDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->applyButton(), nullptr) << "the live view has no Apply";
    // A second click while it is open starts no second calibration.
    window->onCalibrationClicked();
    EXPECT_EQ(window->findChildren<ZxCalibrationDlg*>().size(), 1);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(live->getMManager()->calibrating());
    EXPECT_TRUE(bar->toolsEnabled());
    // The whole list is compared, so a changed or reordered entry would fail as well as an added
    // one.
    EXPECT_EQ(window->calibrations(), kCalibrations);
}

TEST_F(MeasurementListTest, CalibrationEndsOnItsViewAfterATabChange) {
    ZxImageView* first = addDocument(QStringLiteral("first"));
    first->setScale(1.0);
    window->onCalibrationClicked();
    auto* dialog = window->findChild<ZxCalibrationDlg*>();
    ASSERT_NE(dialog, nullptr);
    // Adding a tab makes it current, so the dialog is rejected while another view is in front. The
    // calibration must end on the view it began on.
    ZxImageView* second = addDocument(QStringLiteral("second"));
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first->getMManager()->calibrating());
    EXPECT_FALSE(second->getMManager()->calibrating());

    // The calibrated view closed while the dialog is open: the result goes
    // to no other view.
    first->setScale(1.0);
    Access::tabs(*window)->setCurrentWidget(first);
    window->onCalibrationClicked();
    dialog = window->findChild<ZxCalibrationDlg*>();
    ASSERT_NE(dialog, nullptr);
    Access::tabs(*window)->closeWidgetAt(0);
    // Stands in for pressing OK after the calibrated view has gone. The result is dropped: the
    // list stays at two entries and the second view is not touched.
    emit dialog->calibrationComplete({QStringLiteral("lost"), 7, UnitMm});
    EXPECT_FALSE(second->getMManager()->calibrating());
    EXPECT_EQ(window->calibrations().size(), 2);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Apply acts only on an image view.
    ZxView* live = openCamera(QSize(64, 48), QSize(64, 48));
    // The current view is now the live one, so the applied 5000 is ignored and its manager keeps
    // 0.
    window->onCalibrationApply(5000);
    EXPECT_DOUBLE_EQ(live->getMManager()->resolution(), 0);
    // The abandoned calibration was ended by the reject above, so a result arriving now is
    // accepted again and the list goes from 2 to 3.
    window->onCalibrationComplete({QStringLiteral("orphan"), 1, UnitMm});
    EXPECT_EQ(window->calibrations().size(), 3) << "a result on the current view";
}

TEST_F(MeasurementListTest, TheResolutionDialogChoosesForTheCurrentView) {
    ZxImageView* view = addDocument(QStringLiteral("doc"), 1234);
    apptest::addPlacedShape(*view->getMManager(), shape("A", {1, 1}));
    apptest::addPlacedShape(*view->getMManager(), shape("B", {2, 2}));
    // entry is an index into the dialog's box: 0 is Custom, which keeps the view's 1234, and 2 is
    // 40X with 4e6. The cancelled case picks 10X before rejecting, so a resolution taken over too
    // early would show.
    const struct {
        const char* name;
        int entry;
        bool accept;
        double resolution;
    } cases[] = {{"40X", 2, true, 4e6}, {"custom", 0, true, 1234}, {"cancelled", 1, false, 1234}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 40X case leaves 4e6 behind, so each case begins from 1234 again.
        view->getMManager()->setResolution(1234);
        QList<int> chosenWhileOpen;
        QStringList entries;
        // The lambda runs while the modal dialog is open, inside onResLabelDoubleClicked. That is
        // the one moment when the chosen rows can be seen: all rows are chosen for as long as the
        // dialog is up and released afterwards, also on cancel.
        ScriptedDialogs dialogs({[&](QWidget* dialog) {
            auto* read = qobject_cast<ZxReadCalibDlg*>(dialog);
            ASSERT_NE(read, nullptr);
            chosenWhileOpen = table->chosenRows();
            for (int i = 0; i < read->magnificationBox()->count(); ++i)
                entries << read->magnificationBox()->itemText(i);
            read->magnificationBox()->setCurrentIndex(c.entry);
            c.accept ? read->accept() : read->reject();
        }});
        window->onResLabelDoubleClicked();
        EXPECT_EQ(chosenWhileOpen, (QList<int>{0, 1}));
        EXPECT_EQ(entries, (QStringList{"Custom", "10X", "40X"}));
        EXPECT_TRUE(table->chosenRows().isEmpty());
        EXPECT_DOUBLE_EQ(view->getMManager()->resolution(), c.resolution);
        EXPECT_EQ(item(4)->text(),
                  QStringLiteral("Resolution: %1 px/m").arg(c.resolution, 0, 'f', 2));
    }
    // Without a view there is nothing to choose for.
    Access::tabs(*window)->removeTab(0);
    // An empty script with nothing answered shows that no dialog was opened.
    ScriptedDialogs none({});
    window->onResLabelDoubleClicked();
    EXPECT_EQ(none.answered(), 0);
    delete view;
}

// The messages of the current view's shapes keep the table in step.
TEST_F(MeasurementListTest, ShapeMessagesKeepTheTableInStep) {
    ZxImageView* view = addDocument();
    ZxMeasureManager* manager = view->getMManager();
    for (const char* name : {"A", "B", "C"}) apptest::addPlacedShape(*manager, shape(name, {5, 5}));
    EXPECT_EQ(rowNames(table), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(bar->listActionsEnabled());

    // Renamed behind the table's back, then announced: value 0 rewrites every
    // row, any other value the selected, visible, unlocked rows only.
    const struct {
        const char* name;
        bool selected;
        bool locked;
    } renames[] = {{"a", true, false}, {"b", true, true}, {"c", false, false}};
    // The fields are written directly, which sends no message, so the table keeps the old names
    // until it is told.
    for (int i = 0; i < 3; ++i) {
        manager->m_shapes[i]->m_name = QLatin1String(renames[i].name);
        manager->m_shapes[i]->m_focus = renames[i].selected;
        manager->m_shapes[i]->m_lock = renames[i].locked;
    }
    // Only "a" is taken over: "b" is selected but locked, and "c" is not selected.
    window->onRecvCustomMsg(MsgUpdate, -1);
    EXPECT_EQ(rowNames(table), (QStringList{"a", "B", "C"}));
    window->onRecvCustomMsg(MsgUpdate, 0);
    EXPECT_EQ(rowNames(table), (QStringList{"a", "b", "c"}));

    // The message takes out the table row alone. The manager still holds all three shapes, which
    // is why the added message can bring "b" back at row 1.
    window->onRecvCustomMsg(MsgItemRemoved, 1);
    EXPECT_EQ(rowNames(table), (QStringList{"a", "c"}));
    window->onRecvCustomMsg(MsgItemAdded, 1);  // shape 1 is "b" again
    EXPECT_EQ(rowNames(table), (QStringList{"a", "b", "c"}));

    manager->choseShape(2, false);
    // The row comes from the manager's current shape, not from the message: the value is 0 but row
    // 2 is chosen. For the toggle below, the value does name the row.
    window->onRecvCustomMsg(MsgCurrentChanged, 0);
    EXPECT_EQ(table->chosenRows(), QList<int>{2});
    window->onRecvCustomMsg(MsgItemToggled, 0);
    EXPECT_EQ(table->chosenRows(), (QList<int>{2, 0})) << "in the order chosen";
    // Message 3 checks the select tool again.
    for (QAction* action : bar->actions())
        if (action->text() == g_ml->value("ids_rect")) action->setChecked(true);
    // The tools exclude one another, so checking the rectangle tool has unchecked the select tool.
    EXPECT_FALSE(bar->selectToolChecked());
    window->onRecvCustomMsg(MsgSelectTool, 0);
    EXPECT_TRUE(bar->selectToolChecked());
    for (eMMsg ignored : {MsgNone, MsgCursor, MsgItemRange}) window->onRecvCustomMsg(ignored, 0);
    EXPECT_EQ(rowNames(table), (QStringList{"a", "b", "c"}));

    // A value of -1 empties the table, and with no rows left the list actions are disabled.
    window->onRecvCustomMsg(MsgItemRemoved, -1);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(bar->listActionsEnabled());
}

TEST_F(MeasurementListTest, AnotherViewsMessagesLeaveTheTableAlone) {
    ZxImageView* current = addDocument(QStringLiteral("current"));
    apptest::addPlacedShape(*current->getMManager(), shape("mine", {1, 1}));
    ZxImageView* behind = window->createImageView(true);
    // The last argument false adds the tab without making it current, so "current" stays in front.
    window->addViewTab(behind, QString(), 64, 48, 0, false);
    apptest::addPlacedShape(*behind->getMManager(), shape("theirs", {2, 2}));
    // These shapes replace those already in the view: after the switch the table shows "x" and "y"
    // but not "theirs".
    behind->getMManager()->addExifShapes({apptest::makePlacedShape(shape("x", {1, 1})),
                                          apptest::makePlacedShape(shape("y", {2, 2}))});
    EXPECT_EQ(rowNames(table), QStringList{"mine"});
    Access::tabs(*window)->setCurrentWidget(behind);
    EXPECT_EQ(rowNames(table), (QStringList{"x", "y"}));
}

// The table's messages reach the current view's shapes.
TEST_F(MeasurementListTest, TableMessagesReachTheShapes) {
    ZxImageView* view = addDocument();
    ZxMeasureManager* manager = view->getMManager();
    for (const char* name : {"A", "B", "C", "D"})
        apptest::addPlacedShape(*manager, shape(name, {5, 5}));
    // Reads the selection from the shapes' own flags, so the checks do not rely on what the table
    // believes.
    const auto selected = [&] {
        QList<int> rows;
        for (int i = 0; i < manager->m_shapes.size(); ++i)
            if (manager->m_shapes[i]->m_focus) rows << i;
        return rows;
    };
    // The cases run in order on the same shapes, each starting from the selection the last one
    // left. A range packs its two end rows into the upper and lower 16 bits, so (3 << 16) | 1 =
    // 196609 means rows 1 to 3, and the ends may come in either order. A range does not move the
    // current shape.
    const struct {
        const char* name;
        eMMsg msg;
        int value;
        QList<int> selected;
        int current;
    } cases[] = {
        {"row alone", MsgCurrentChanged, 2, {2}, 2},
        {"row added", MsgItemToggled, 0, {0, 2}, 0},
        {"range 1..3", MsgItemRange, (3 << 16) | 1, {1, 2, 3}, 0},
        {"range given backwards", MsgItemRange, (1 << 16) | 3, {1, 2, 3}, 0},
        // The table's cancel value: rows 65535, outside the list, select
        // only the current shape.
        {"cancel", MsgItemRange, -1, {0}, 0},
        {"nothing for cursors", MsgCursor, 1, {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->onRecvTableMsg(c.msg, c.value);
        EXPECT_EQ(selected(), c.selected);
        EXPECT_EQ(manager->indexOf(manager->m_curShape), c.current);
    }
    // An edited row: its shape takes the row.
    tagShapeItem row = table->getShapeItem(1);
    row.name = QStringLiteral("renamed");
    row.visible = false;
    // The row above is a copy, so the edit must be written back to the table before the message
    // makes the shape read it.
    table->updateShapeItem(row);
    window->onRecvTableMsg(MsgUpdate, 1);
    EXPECT_EQ(manager->m_shapes[1]->m_name, QStringLiteral("renamed"));
    EXPECT_FALSE(manager->m_shapes[1]->m_visible);

    // A click in the table is message 6, a Control-click message 7.
    emit table->table()->tableCellSingleClicked(table->table()->model()->index(3, 0));
    EXPECT_EQ(selected(), QList<int>{3});
    // The table keeps its own note of whether Control is held, fed through handleKeyPressEvent.
    // With it set, the next click adds row 0 to the selected row 3 instead of replacing it.
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    table->handleKeyPressEvent(&control, true);
    emit table->table()->tableCellSingleClicked(table->table()->model()->index(0, 0));
    EXPECT_EQ(selected(), (QList<int>{0, 3}));

    Access::tabs(*window)->removeTab(0);
    window->onRecvTableMsg(MsgCurrentChanged, 2);  // no current view: ignored
    delete view;
}

TEST_F(MeasurementListTest, DeleteAllAsksFirst) {
    ZxImageView* view = addDocument();
    for (const char* name : {"A", "B"})
        apptest::addPlacedShape(*view->getMManager(), shape(name, {5, 5}));
    // Cancel comes first, while there is still something to delete; the OK pass then removes both
    // shapes.
    for (unsigned answer : {MsgCancel, MsgOk}) {
        ScriptedDialogs dialogs({apptest::pressButton(answer)});
        window->onDeleteAllClicked();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Delete all measurements?")});
        EXPECT_EQ(dialogs.buttons().first(), (QList<unsigned>{64, 128}));
    }
    EXPECT_TRUE(view->getMManager()->m_shapes.isEmpty());
    EXPECT_EQ(table->rowCount(), 0);
    // One undo step brings them back.
    view->getMManager()->undoStack()->undo();
    EXPECT_EQ(rowNames(table), (QStringList{"A", "B"}));
}

TEST_F(MeasurementListTest, TheStatusItemsDescribeTheCurrentView) {
    ZxView* live = openCamera(QSize(1280, 960), QSize(1280, 960));
    Access::ctrlPanel(*window)->camera()->setFpsInfo(QStringLiteral("29.9 fps"));
    item(2)->setContent(QStringLiteral("25 C"));       // temperature
    item(0)->setContent(QStringLiteral("recording"));  // recording
    item(5)->setContent(QStringLiteral("3 / 10"));     // time lapse
    window->updateStatusBar();
    // canvas, resolution, fps, temperature, recording
    const auto texts = [&] {
        // The order is canvas, resolution, frame rate, temperature, recording, which differs from
        // the item indexes. The time-lapse item is left out because it does not depend on the
        // view.
        return QStringList{item(3)->text(), item(4)->text(), item(1)->text(), item(2)->text(),
                           item(0)->text()};
    };
    EXPECT_EQ(texts(), (QStringList{"1280 x 960", "", "29.9 fps", "25 C", "recording"}));
    addDocument(QStringLiteral("doc"), 2000);
    EXPECT_EQ(texts(), (QStringList{"640 x 480", "Resolution: 2000.00 px/m", "", "", ""}));
    // isHidden reports the item's own state, so it works although the window is never shown.
    EXPECT_TRUE(item(1)->isHidden());
    auto* result = new ZxProView(Access::tabs(*window));
    window->addViewTab(result, QStringLiteral("result"), 10, 10, 0, true);
    EXPECT_EQ(texts(), (QStringList{"", "", "", "", ""}));
    Access::tabs(*window)->setCurrentWidget(live);
    EXPECT_EQ(texts()[2], QStringLiteral("29.9 fps"));
    {
        // One "no to all" answers for every view still open. With no view left to describe, all
        // five texts are empty.
        ScriptedDialogs dialogs({apptest::pressButton(MsgNoToAll)});
        Access::tabs(*window)->closeAll(-1);
    }
    EXPECT_EQ(texts(), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(item(5)->text(), QStringLiteral("3 / 10")) << "the time-lapse item is left alone";
}

// The export: the header without the label column, the visible rows in
// table order, each cell quoted where it must be; the working folder follows.
TEST_F(MeasurementListTest, TheExportWritesTheVisibleRows) {
    QTemporaryDir dir;
    ZxImageView* view = addDocument();
    ZxMeasureManager* manager = view->getMManager();
    apptest::addPlacedShape(*manager, shape("Grain, left", {10, 20}));
    apptest::addPlacedShape(*manager, shape("hidden", {1, 1}, false, false));
    apptest::addPlacedShape(*manager, shape("say \"hi\"", {30.5, 4}));
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    {
        // The block ends this script before another one is set up further down.
        ScriptedDialogs dialogs({viewtest::chooseFile(path)});
        window->onExportClicked();
    }
    QFile file(path);
    // Opened without text mode, so the line ends are compared exactly as they were written.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    // Thirteen columns. A rectangle leaves the ones it has no value for empty, such as diameter
    // and angle. Points are written with a comma and so need quotes, and a double quote inside a
    // name is doubled.
    const std::string header =
        "Type,Name,Text,Centre,Start,End,Diameter,Perimeter,Area,Length,Angle,Distance,Width\n";
    // 8 x 8 pixel rectangles: perimeter, area, length and width.
    EXPECT_EQ(text, header +
                        "Rectangle,\"Grain, left\",,\"(10.00,20.00)\",\"(6.00,16.00)\","
                        "\"(14.00,24.00)\",,32.00,64.00,8.00,,,8.00\n"
                        "Rectangle,\"say \"\"hi\"\"\",,\"(30.50,4.00)\",\"(26.50,0.00)\","
                        "\"(34.50,8.00)\",,32.00,64.00,8.00,,,8.00\n");
    EXPECT_EQ(window->workDir(), dir.path());

    // All rows hidden: the header alone, over the old file.
    for (ZxShape* s : manager->m_shapes) s->m_visible = false;
    // The value 0 matters: any other value would skip the hidden rows, and the table would go on
    // treating them as visible.
    window->onRecvCustomMsg(MsgUpdate, 0);
    // The file exists by now, so the dialog asks about replacing it and the script needs a second
    // answer.
    ScriptedDialogs again({viewtest::chooseFile(path), viewtest::confirmReplace()});
    window->onExportClicked();
    QFile rewritten(path);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    EXPECT_EQ(rewritten.readAll().toStdString(), header);
}

TEST_F(MeasurementListTest, AnExportThatCannotBeWrittenSaysSo) {
    QTemporaryDir dir;
    addDocument();
    const QString path = dir.filePath(QStringLiteral("gone/table.csv"));
    {
        // Cancelling the file dialog is no failure: one dialog is answered and no message follows.
        ScriptedDialogs dialogs({viewtest::cancelDialog()});
        window->onExportClicked();
        EXPECT_EQ(dialogs.answered(), 1);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
    // A folder that goes away once chosen in the dialog.
    QDir(dir.path()).mkdir(QStringLiteral("gone"));
    // The folder exists when the dialog opens and is removed only after the file is selected. The
    // accept is queued, so it runs once this function has returned, and the write then meets a
    // missing folder. The second answer closes the resulting message.
    ScriptedDialogs dialogs({[&](QWidget* dialog) {
                                 auto* files = qobject_cast<QFileDialog*>(dialog);
                                 ASSERT_NE(files, nullptr);
                                 files->selectFile(path);
                                 QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively();
                                 QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
                             },
                             apptest::pressButton(MsgOk)});
    window->onExportClicked();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The file %1 could not be saved.").arg(path)});
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
