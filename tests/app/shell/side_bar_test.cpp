// The bars of the main window: folding the control dock into the dock bar
// and back, the panel buttons and their popup (toggle, move, placement moved
// up when too tall), the histogram panel's notice, the bar rebuilt from the
// control panel, the dock title, the advanced bar's flags with reset and
// resetAdvStatus, and status items that hide and return in their place.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QVector>
#include <memory>
#include <vector>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "panels/capture/capture_panel.h"
#include "panels/hist_panel.h"
#include "panels/panel.h"
#include "shell/adv_bar.h"
#include "shell/dock_bar.h"
#include "shell/dock_title.h"
#include "shell/main_window.h"
#include "shell/status_bar_item.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/event_loop.h"

namespace {

using Access = MainWindowTestAccess;

// Passes one fixed argument to the shared helper, so the waits in this file agree. It is called
// after actions whose effect on visibility or geometry is read next.
void settle() {
    apptest::settle(10);
}

// Each test gets its own window, built on a cleared store. The bar, dock and panels are reached
// through that window, so pointers to them must not be used once it is reset.
class SideBarTest : public ::testing::Test {
  protected:
    SideBarTest() {
        apptest::clearStore();
        window = std::make_unique<MainWindow>(nullptr);
        window->resize(1000, 800);
        // The window has to be shown: isVisible() on a child is true only while its ancestors are
        // visible, so the visibility checks would fail in a hidden window.
        window->show();
        settle();
    }
    ~SideBarTest() override {
        window->hide();
        // Destroyed here by hand because members outlive the destructor's body. Left to the
        // unique_ptr, the window would go after the last clearStore, and anything it stored on the
        // way out would reach the next test.
        window.reset();
        apptest::clearStore();
    }
    ZxDockBar* bar() { return Access::dockBar(*window); }
    ZxCtrlPanel* ctrlPanel() { return Access::ctrlPanel(*window); }
    // Fetched anew on each call, so after reConfigPanels a test sees the current list and not
    // pointers it kept.
    const QList<ZxPanel*>& panels() { return ctrlPanel()->panels(); }
    QDockWidget* dock() { return Access::ctrlDock(*window); }
    void fold() {
        window->onHideSideDocks();
        settle();
    }
    // The index counts panels, not the bar's actions: panel i is actions()[i + 2], behind the
    // unfold button and the separator. The actions are checkable, so trigger() flips their state
    // as a click would.
    void choose(int index) {
        bar()->panelActions()[index]->trigger();
        settle();
    }
    // One flag per panel, in panel order. Comparing the whole list also catches a second button
    // left checked.
    QList<bool> checked() {
        QList<bool> states;
        for (QAction* action : bar()->panelActions()) states << action->isChecked();
        return states;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(SideBarTest, TheBarHasOneButtonPerPanelInDockOrder) {
    // A copy that survives the rebuild at the end of the test, where only its size is used, since
    // the rebuild may have replaced the actions it points to.
    const QList<QAction*> actions = bar()->actions();
    ASSERT_EQ(actions.size(), 3 + panels().size());  // unfold, separator, panels, marker
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions.back()->isEnabled());
    EXPECT_TRUE(actions.back()->text().isEmpty());
    // Asserted, because the loop below indexes both lists with the same i. The comparison is by
    // pointer, so the bar must list the same panels in the same order.
    ASSERT_EQ(bar()->panels(), panels());
    for (int i = 0; i < panels().size(); ++i) {
        SCOPED_TRACE(i);
        QAction* action = actions[2 + i];
        EXPECT_EQ(bar()->panelActions()[i], action);
        EXPECT_EQ(action->text(), panels()[i]->title());
        EXPECT_TRUE(action->isCheckable());
        EXPECT_FALSE(action->isChecked());
        // An icon whose image cannot be loaded raises no error and only yields a null pixmap, so
        // this is what notices a missing image.
        EXPECT_FALSE(action->icon().pixmap(20, 20).isNull());
    }
    EXPECT_EQ(bar()->iconSize(), QSize(20, 20));
    EXPECT_EQ(bar()->orientation(), Qt::Vertical);
    EXPECT_FALSE(bar()->isMovable());
    EXPECT_FALSE(bar()->isFloatable());
    // Rebuilt, it has the same buttons, not twice as many.
    ctrlPanel()->reConfigPanels();
    EXPECT_EQ(bar()->actions().size(), actions.size());
    EXPECT_EQ(bar()->panels(), panels());
}

TEST_F(SideBarTest, FoldingAndUnfoldingSwapDockAndBarAndPutThePanelsBack) {
    // The dock title's button folds.
    auto* title = qobject_cast<ZxDockTitle*>(dock()->titleBarWidget());
    ASSERT_NE(title, nullptr);
    title->findChild<QPushButton*>()->click();
    settle();
    EXPECT_FALSE(dock()->isVisible());
    EXPECT_TRUE(bar()->isVisible());
    for (ZxPanel* panel : panels()) EXPECT_TRUE(panel->sideBarHeader());

    // Puts one panel into the popup first, so that unfolding has a panel to bring back from
    // another parent and not just a dock to show.
    choose(1);
    EXPECT_EQ(panels()[1]->parentWidget(), bar()->popup());
    EXPECT_TRUE(bar()->popup()->isVisible());

    // The bar's first button unfolds: every button up, popup gone, panels
    // back in the dock in their order with their docked headers.
    bar()->actions().first()->trigger();
    settle();
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(bar()->popup()->isVisible());
    EXPECT_EQ(bar()->shownPanel(), nullptr);
    // The list is built through QVector, which has a constructor taking a size and a value; with
    // four panels this gives four times false.
    EXPECT_EQ(checked(), QVector<bool>(panels().size(), false).toList());
    // Starts below zero so that a first panel at y 0 passes. The strictly growing y proves the
    // order, as y() is relative to the parent the panels share.
    int lastY = -1;
    for (ZxPanel* panel : panels()) {
        EXPECT_TRUE(ctrlPanel()->isAncestorOf(panel));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->sideBarHeader());
        EXPECT_GT(panel->y(), lastY);
        lastY = panel->y();
    }
    // The main window's own switch turns every header.
    window->switchNavBar();
    for (ZxPanel* panel : panels()) EXPECT_TRUE(panel->sideBarHeader());
}

TEST_F(SideBarTest, RebuiltWhileFoldedThePanelsWaitHiddenForThePopup) {
    fold();
    ctrlPanel()->reConfigPanels();
    for (ZxPanel* panel : panels()) {
        EXPECT_TRUE(panel->inSideBar());
        // isHidden() reads the panel's own state. isVisible() would be false anyway while the dock
        // is folded and so would prove nothing.
        EXPECT_TRUE(panel->isHidden());
        EXPECT_TRUE(panel->groupBoxShown());
    }
    // Unfolds through the bar's own slot, so that the second rebuild runs in the opposite state
    // and must leave the panels shown in the dock.
    bar()->onHide();
    settle();
    ctrlPanel()->reConfigPanels();
    for (ZxPanel* panel : panels()) {
        EXPECT_FALSE(panel->inSideBar());
        EXPECT_FALSE(panel->isHidden());
    }
}

TEST_F(SideBarTest, AButtonOpensItsPanelAndASecondClickClosesIt) {
    fold();
    // The rows run in order on one window, each starting where the last one ended. Panel 0 opens
    // and closes, 1 opens, 2 replaces it without a closing click and then closes, 3 opens, and 1
    // replaces it. The table needs at least four panels.
    const struct {
        int click;
        int shown;  // -1: none
    } steps[] = {{0, 0}, {0, -1}, {1, 1}, {2, 2}, {2, -1}, {3, 3}, {1, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.click);
        choose(step.click);
        QList<bool> expected = QVector<bool>(panels().size(), false).toList();
        // For -1 the list stays all false; using it as an index would run out of range.
        if (step.shown >= 0) expected[step.shown] = true;
        EXPECT_EQ(checked(), expected);
        EXPECT_EQ(bar()->popup()->isVisible(), step.shown >= 0);
        EXPECT_EQ(bar()->shownPanel(), step.shown >= 0 ? panels()[step.shown] : nullptr);
        for (int i = 0; i < panels().size(); ++i)
            EXPECT_EQ(panels()[i]->isVisible(), i == step.shown) << i;
    }
}

// The popup's place, on a bar of known height in a plain window: beside its
// button, or moved up to end where the bar ends when it would reach below.
TEST(DockBarTest, ThePopupStandsBesideItsButtonOrEndsWhereTheBarEnds) {
    QWidget window;
    window.resize(700, 400);
    auto* bar = new ZxDockBar(&window);
    // Declared after the window and so destroyed before it. A panel that became a child of the
    // popup then leaves its parent on deletion, and the window does not delete it a second time.
    std::vector<std::unique_ptr<ZxPanel>> owned;
    for (const int height : {60, 370, 100}) {
        owned.push_back(std::make_unique<ZxPanel>(QStringLiteral("panel"),
                                                  QStringLiteral(":/images/hist.svg")));
        owned.back()->setMinimumHeight(height);
        owned.back()->reset(true);
        // Hidden until its button is pressed, the state in which panels wait in a folded main
        // window.
        owned.back()->hide();
        bar->addItem(owned.back().get());
    }
    window.show();
    // At bar height 400 the 370-pixel panel leaves at most 30 pixels, less than the two buttons
    // above its own take, so it moves up. The 100-pixel panel fits at 400 but not at 170, so one
    // button gives both outcomes.
    const struct {
        int barHeight;
        int panel;
        bool movedUp;
    } cases[] = {{400, 0, false}, {400, 1, true}, {400, 2, false}, {170, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.barHeight << " " << c.panel);
        // The plain window has no layout, so nothing else sizes the bar.
        bar->setGeometry(0, 0, 40, c.barHeight);
        bar->show();
        settle();
        QAction* action = bar->panelActions()[c.panel];
        action->trigger();
        settle();
        QWidget* popup = bar->popup();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->parentWidget(), &window);
        const int top = bar->actionGeometry(action).top();
        const int y = c.movedUp ? c.barHeight - popup->height() : top;
        // Checks the premise of the case before the position: the popup must overflow exactly when
        // the row says so. Otherwise a style with other sizes would quietly test the wrong branch.
        ASSERT_EQ(top + popup->height() > c.barHeight, c.movedUp)
            << "popup " << popup->height() << ", button at " << top;
        // The popup is a child of the window, so its position is in window coordinates, two pixels
        // right of the bar. With a bar 40 wide and 400 high and a popup 380 high that moved up, it
        // is (42, 20).
        EXPECT_EQ(popup->pos(), bar->mapToParent(QPoint(bar->width() + 2, y)));
        action->trigger();  // closed again
        settle();
        EXPECT_FALSE(popup->isVisible());
    }
}

TEST_F(SideBarTest, TheHistogramPanelHasTheCameraInstallItsCallbackWhileShown) {
    auto camera =
        std::make_unique<ZxCamera>(QStringLiteral("sim"), QSize(640, 480), QSize(1280, 960));
    // Ownership passes to the control panel in the next line. This pointer serves only for looking
    // at the camera and is not used after closeCamera.
    ZxCamera* open = camera.get();
    ctrlPanel()->openCamera(std::move(camera));
    settle();
    ZxHistPanel* histogram = ctrlPanel()->histPanel();
    // The panel's place is looked up, not assumed; indexOf gives -1 when it is missing, which
    // choose() could not take.
    const int index = panels().indexOf(histogram);
    ASSERT_GE(index, 0);
    QSignalSpy notices(histogram, &ZxHistPanel::histPanelHideStatusChanged);

    // In the dock it starts folded: opening the panel's body and folding it
    // again.
    EXPECT_FALSE(open->histogramCallbackInstalled());
    histogram->setExpanded(true);
    // No settle() comes before this check, so the callback must be in place by the time
    // setExpanded returns.
    EXPECT_TRUE(open->histogramCallbackInstalled());
    histogram->setExpanded(false);
    EXPECT_FALSE(open->histogramCallbackInstalled());

    // In the side bar: its button shows it, a second click hides it; another
    // panel's button says nothing.
    fold();
    choose(index);
    EXPECT_TRUE(open->histogramCallbackInstalled());
    choose(index);
    EXPECT_FALSE(open->histogramCallbackInstalled());
    choose(0);
    // Two notices come from expanding and folding in the dock and two from the button in the side
    // bar. Folding the dock and opening panel 0 add none.
    EXPECT_EQ(notices.count(), 4);
    // The first argument is the same for showing and hiding, so it does not tell the two apart.
    for (const QList<QVariant>& notice : notices) EXPECT_EQ(notice[0].toInt(), 9);
    ctrlPanel()->closeCamera();
}

TEST_F(SideBarTest, TheDockTitlesCloseClosesItsDockAndSaysWhich) {
    auto* title = qobject_cast<ZxDockTitle*>(dock()->titleBarWidget());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->minimumSizeHint(), QSize(10, 20));
    QSignalSpy closed(title, &ZxDockTitle::closeDock);
    title->onClickClose();
    settle();
    EXPECT_FALSE(dock()->isVisible());
    // Asserted, because the next line reads the first recorded signal.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toInt(), 1);
    // A title outside a dock only says so.
    ZxDockTitle loose(ZxDockTitle::DockControl);
    QSignalSpy looseClosed(&loose, &ZxDockTitle::closeDock);
    loose.onClickClose();
    EXPECT_EQ(looseClosed.count(), 1);
}

// The advanced bar: flags, actions and process signals after each step.
TEST(AdvBarTest, EachModeDisablesTheOtherAndResetStopsTheOneThatRuns) {
    ZxAdvBar bar;
    QList<int> processed;
    // The signal names the mode, 0 for stitching and 1 for depth of field, and comes on starting
    // and on stopping alike. The flags, not the signal, tell which of the two happened.
    QObject::connect(&bar, &ZxAdvBar::process, [&](eAdvMode mode) { processed << mode; });
    EXPECT_FALSE(bar.stitchAction()->isEnabled());
    EXPECT_FALSE(bar.edfAction()->isEnabled());
    EXPECT_EQ(bar.stitchAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(bar.edfAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(bar.stitchAction()->text(), QStringLiteral("Stitching"));
    EXPECT_EQ(bar.edfAction()->text(), QStringLiteral("Depth of field"));
    // Both actions start disabled, as checked above; this opens them for the steps below.
    bar.enableAdv(true);

    enum Step { Stitch, Edf, Reset };
    // The rows run in order on one bar. After a trigger, each action is enabled only if the other
    // mode is off. The second row triggers depth of field while its action is disabled, and it
    // still starts, leaving both flags set and both actions disabled. Reset stops the running mode
    // and emits it, but leaves the actions as they were, so after the fourth row depth of field
    // stays disabled with nothing running. The last row resets an idle bar and emits nothing.
    const struct {
        Step step;
        bool stitching, edf;             // flags after it
        bool stitchEnabled, edfEnabled;  // actions after it
        QList<int> processed;            // what it emitted
    } steps[] = {
        {Stitch, true, false, true, false, {0}}, {Edf, true, true, false, false, {1}},
        {Edf, true, false, true, false, {1}},    {Reset, false, false, true, false, {0}},
        {Stitch, true, false, true, false, {0}}, {Stitch, false, false, true, true, {0}},
        {Edf, false, true, false, true, {1}},    {Reset, false, false, false, true, {1}},
        {Reset, false, false, false, true, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << int(&s - steps));
        // Emptied before each step, so the list holds only what that step emitted.
        processed.clear();
        if (s.step == Stitch) bar.stitchAction()->trigger();
        if (s.step == Edf) bar.edfAction()->trigger();
        if (s.step == Reset) bar.reset();
        EXPECT_EQ(bar.stitching(), s.stitching);
        EXPECT_EQ(bar.depthOfField(), s.edf);
        EXPECT_EQ(bar.stitchAction()->isEnabled(), s.stitchEnabled);
        EXPECT_EQ(bar.edfAction()->isEnabled(), s.edfEnabled);
        EXPECT_EQ(processed, s.processed);
    }
}

// Unlike the bar's own reset, which leaves the actions alone, the window's call also sets both of
// them to its argument.
TEST_F(SideBarTest, ResetAdvStatusStopsTheRunningModeAndSetsBothActions) {
    ZxAdvBar* adv = Access::advBar(*window);
    ASSERT_NE(adv, nullptr);
    QList<int> processed;
    QObject::connect(adv, &ZxAdvBar::process, [&](eAdvMode mode) { processed << mode; });
    adv->enableAdv(true);
    adv->edfAction()->trigger();
    EXPECT_FALSE(adv->stitchAction()->isEnabled());
    // Drops the signal from starting the mode, so the 1 expected next can only come from stopping
    // it.
    processed.clear();
    window->resetAdvStatus(true);
    EXPECT_EQ(processed, QList<int>{1});
    EXPECT_FALSE(adv->depthOfField());
    EXPECT_TRUE(adv->stitchAction()->isEnabled());
    EXPECT_TRUE(adv->edfAction()->isEnabled());
    window->resetAdvStatus(false);
    // Nothing runs any more, so the second call emits nothing and the list still holds the one
    // earlier entry.
    EXPECT_EQ(processed, QList<int>{1});
    EXPECT_FALSE(adv->stitchAction()->isEnabled());
    EXPECT_FALSE(adv->edfAction()->isEnabled());
}

TEST_F(SideBarTest, AStatusItemWithoutTextLeavesAndReturnsToItsPlace) {
    QList<ZxStatusBarItem*> items = Access::statusItems(*window);
    // Every item needs text first, since one without text is hidden and its x would say nothing
    // about the order.
    for (ZxStatusBarItem* item : items) item->setContent(QStringLiteral("item text"));
    settle();
    // Left to right: time lapse, record, fps, temperature, canvas, resolution.
    const QList<ZxStatusBarItem*> row = {items[5], items[0], items[1],
                                         items[2], items[3], items[4]};
    // The items stand at the right end: a hidden item's left neighbours
    // close up, its right neighbours stay.
    const int fpsX = items[1]->x();
    const int recordX = items[0]->x();
    const int tempX = items[2]->x();
    items[1]->setContent(QString());
    settle();
    EXPECT_FALSE(items[1]->isVisible());
    // The record item moves right into the room the hidden frame-rate item gave up, so its x
    // grows.
    EXPECT_GT(items[0]->x(), recordX);
    EXPECT_EQ(items[2]->x(), tempX);
    items[1]->setContent(QStringLiteral("item text"));
    settle();
    EXPECT_TRUE(items[1]->isVisible());
    EXPECT_EQ(items[1]->text(), QStringLiteral("item text"));
    EXPECT_EQ(items[1]->x(), fpsX);
    EXPECT_EQ(items[0]->x(), recordX);
    for (int i = 0; i + 1 < row.size(); ++i) EXPECT_LT(row[i]->x(), row[i + 1]->x()) << i;
    EXPECT_EQ(items[1]->frameStyle(), QFrame::StyledPanel | QFrame::Sunken);

    QSignalSpy doubleClicked(items[4], &ZxStatusBarItem::itemDoubleClicked);
    // The spy listens to one item and the click goes to its neighbour, so an item must report only
    // its own double click.
    QTest::mouseDClick(items[3], Qt::LeftButton);
    EXPECT_EQ(doubleClicked.count(), 0);
    // Braces, because with parentheses this line would declare a function. The item stands in no
    // status bar and has no text, yet must still report the click.
    ZxStatusBarItem loose{QString()};
    QSignalSpy looseClicked(&loose, &ZxStatusBarItem::itemDoubleClicked);
    QTest::mouseDClick(&loose, Qt::LeftButton);
    EXPECT_EQ(looseClicked.count(), 1);
}

}  // namespace
