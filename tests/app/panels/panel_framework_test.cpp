// The collapsible panel: header clicks fold and unfold the group box, the
// side bar's presentation ignores them and keeps the folded state for the
// return, reset and switchNavBar set the widths and the header's form, the
// header icon stays in colour on its disabled title button, and a disabled
// group box leaves the header clickable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "common/build_constants.h"
#include "panels/nav_bar.h"
#include "panels/panel.h"
#include "panels/tool_button.h"
#include "tests/app/support/event_loop.h"

namespace {

using apptest::settle;

// A panel that counts its fold notices.
class CountingPanel : public ZxPanel {
  public:
    CountingPanel() : ZxPanel(QStringLiteral("Counting"), QStringLiteral(":/images/hist.svg")) {
        // Gives the group box some content to hide and show.
        body()->addWidget(new QPushButton(QStringLiteral("control")));
    }
    // Runs on for the panel's whole life, so the tests compare it with a value taken earlier.
    int notices = 0;

  protected:
    void hideStatusChanged() override { ++notices; }
};

// Each test starts with one unfolded panel, in the dock form, in a shown window.
class PanelFrameworkTest : public ::testing::Test {
  protected:
    PanelFrameworkTest() {
        window.resize(320, 200);
        auto* layout = new QVBoxLayout(&window);
        panel = new CountingPanel;
        layout->addWidget(panel);
        layout->addStretch();
        window.show();
        settle();
    }
    void clickHeader(QWidget* where) {
        QTest::mouseClick(where, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        settle();
    }
    QWidget window;
    // Owned by the window, whose layout made the panel its child.
    CountingPanel* panel;
};

// The count of notices matters as much as the state: a click handled by both a button and the bar
// around it would fold and unfold at once, or add more than the two notices expected for two
// clicks.
TEST_F(PanelFrameworkTest, EveryPartOfTheHeaderFoldsAndUnfoldsOncePerClick) {
    ZxNavBar* bar = panel->navBar();
    // The element type is spelled out because the three pointers have different types.
    for (QWidget* where : std::vector<QWidget*>{bar->titleButton(), bar->collapseButton(), bar}) {
        SCOPED_TRACE(where->metaObject()->className());
        const int before = panel->notices;
        clickHeader(where);
        EXPECT_TRUE(panel->isCollapse());
        EXPECT_FALSE(panel->groupBox()->isVisible());
        clickHeader(where);
        EXPECT_FALSE(panel->isCollapse());
        EXPECT_TRUE(panel->groupBox()->isVisible());
        EXPECT_EQ(panel->notices, before + 2);
    }
}

TEST_F(PanelFrameworkTest, TheSideBarIgnoresClicksAndKeepsTheFoldedStateForTheReturn) {
    panel->changePanelStatus();
    ASSERT_TRUE(panel->isCollapse());
    const int notices = panel->notices;
    // Created after the first fold, so it counts only what the header asks for from here on.
    QSignalSpy asks(panel->navBar(), &ZxNavBar::switchHideStatus);

    panel->switchNavBar();
    settle();
    EXPECT_TRUE(panel->groupBox()->isVisible());
    // isHidden() tells whether the button itself was hidden, whatever its ancestors are.
    EXPECT_TRUE(panel->navBar()->collapseButton()->isHidden());
    EXPECT_TRUE(panel->navBar()->titleButton()->icon().isNull());
    EXPECT_EQ(panel->maximumWidth(), DpiScale(320));
    clickHeader(panel->navBar()->titleButton());
    clickHeader(panel->navBar());
    // A direct call does not go through the header's signal, so the notice count and the folded
    // state below are what prove that it was ignored too.
    panel->changePanelStatus();
    EXPECT_EQ(asks.count(), 0);
    EXPECT_EQ(panel->notices, notices);
    EXPECT_TRUE(panel->isCollapse());

    panel->switchNavBar();
    settle();
    EXPECT_FALSE(panel->groupBox()->isVisible());
    EXPECT_FALSE(panel->navBar()->collapseButton()->isHidden());
    EXPECT_FALSE(panel->navBar()->titleButton()->icon().isNull());
    EXPECT_EQ(panel->maximumWidth(), DpiScale(640));
    // The folded icon throughout.
    EXPECT_EQ(panel->navBar()->collapseButton()->icon().pixmap(16).toImage(),
              QIcon(":/images/expansion.png").pixmap(16).toImage());
}

TEST_F(PanelFrameworkTest, ResetSetsTheFormAndWidthWhateverTheFormWas) {
    // Folded first, so that the box's visibility tells the two forms apart: hidden in the dock
    // form, shown in the side bar.
    panel->changePanelStatus();
    // Unlike switchNavBar(), reset() takes the wanted form. The rows ask for the form already in
    // place, a change, the same form again and the change back.
    const struct {
        bool sideBar;
        bool boxShown;
        int width;
    } cases[] = {{false, false, 640}, {true, true, 320}, {true, true, 320}, {false, false, 640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sideBar);
        panel->reset(c.sideBar);
        settle();
        EXPECT_EQ(panel->inSideBar(), c.sideBar);
        EXPECT_EQ(panel->navBar()->inSideBar(), c.sideBar);
        EXPECT_EQ(panel->groupBox()->isVisible(), c.boxShown);
        EXPECT_EQ(panel->maximumWidth(), DpiScale(c.width));
        EXPECT_TRUE(panel->isCollapse());
    }
}

TEST_F(PanelFrameworkTest, TheHeaderIconIsInColourAndADisabledBoxLeavesTheHeaderClickable) {
    ZxToolButton* title = panel->navBar()->titleButton();
    // Qt normally greys the icon of a disabled button, which is why the check below asks for the
    // Disabled pixmap and expects the same image as the normal one.
    EXPECT_FALSE(title->isEnabled());
    const QImage normal = QIcon(":/images/hist.svg").pixmap(16).toImage();
    EXPECT_EQ(title->icon().pixmap(16, QIcon::Disabled).toImage(), normal);

    // Only the group box is disabled; the header must still fold the panel.
    panel->setEnable(false);
    EXPECT_FALSE(panel->groupBox()->isEnabled());
    EXPECT_TRUE(panel->navBar()->isEnabled());
    clickHeader(panel->navBar()->collapseButton());
    EXPECT_TRUE(panel->isCollapse());
}

}  // namespace
