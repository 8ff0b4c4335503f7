// Every parameter panel of the control dock's column stacked the dock's
// width, as a user meets them: each one folds and unfolds by a click on its
// header, the side bar's presentation (centred title, no collapse button,
// controls always shown, clicks ignored) comes and goes with the folded
// states kept, and every header has its title and icon. Pictured expanded,
// collapsed and in the side bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "common/build_constants.h"
#include "panels/bitdepth_panel.h"
#include "panels/capture/n_capture_panel.h"
#include "panels/chroma_panel.h"
#include "panels/color_panel.h"
#include "panels/cooling_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exposure/exp_ll_panel.h"
#include "panels/exposure/exp_n_panel.h"
#include "panels/flip_panel.h"
#include "panels/frame_panel.h"
#include "panels/gain_panel.h"
#include "panels/hist_panel.h"
#include "panels/misc_panel.h"
#include "panels/nav_bar.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"
#include "panels/tool_button.h"
#include "panels/white_balance/wb_auto_panel.h"
#include "panels/white_balance/wb_rgb_panel.h"
#include "panels/white_balance/wb_roi_panel.h"
#include "panels/white_balance/wb_temp_tint_panel.h"
#include "tests/app/support/event_loop.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// Builds one shown column of panels from a table of factories and drives it with synthetic mouse
// clicks. The fixture runs the factories in table order, adds each result to a margin-free layout
// and keeps the pointers in the same order, so one index means the same panel in every loop. That
// index also decides which part of the header is clicked and, in the side bar test, which panels
// start folded. State changes are followed by a settle before the checks where layout or pictures
// depend on them, and each test takes a picture of the column in its state.
struct PanelMaker {
    const char* name;
    std::function<ZxPanel*()> make;
};

// In the order the control panel stacks them.
const std::vector<PanelMaker>& panelMakers() {
    // Built on the first call and kept. The entries hold factories rather than panels, so filling
    // the table creates no widget, and each test gets fresh panels. Two classes appear twice, once
    // for each value of their bool argument.
    static const std::vector<PanelMaker> makers = {
        {"capture", [] { return new ZxNCapturePanel; }},
        {"exposure", [] { return new ZxNExpPanel; }},
        {"low-light exposure", [] { return new ZxLLExpPanel; }},
        {"white balance by temperature", [] { return new ZxTWBPanel; }},
        {"automatic white balance", [] { return new ZxAWBPanel; }},
        {"white balance by gains", [] { return new ZxRGBWBPanel(nullptr, false); }},
        {"white balance by gains and mode", [] { return new ZxRGBWBPanel(nullptr, true); }},
        {"white balance by region", [] { return new ZxROIWBPanel; }},
        {"colour", [] { return new ZxColorPanel; }},
        {"power", [] { return new ZxPowerPanel; }},
        {"frame speed", [] { return new ZxFramePanel; }},
        {"chroma", [] { return new ZxChromaPanel(nullptr, false); }},
        {"chroma with negative", [] { return new ZxChromaPanel(nullptr, true); }},
        {"flip", [] { return new ZxFlipPanel; }},
        {"sampling", [] { return new ZxSamplePanel; }},
        {"bit depth", [] { return new ZxBitdepthPanel; }},
        {"histogram", [] { return new ZxHistPanel; }},
        {"dark field", [] { return new ZxDfcPanel; }},
        {"gain", [] { return new ZxGainPanel; }},
        {"cooling", [] { return new ZxTecPanel; }},
        {"misc", [] { return new ZxMiscPanel; }},
    };
    return makers;
}

using apptest::settle;

// GoogleTest makes a new fixture for each test, so folds and side bar states never carry over from
// one test to the next.
class PanelColumnTest : public ::testing::Test {
  protected:
    PanelColumnTest() {
        column.setFixedWidth(DpiScale(320));
        auto* layout = new QVBoxLayout(&column);
        // With no margins a panel can be exactly as wide as the column, which the first test
        // requires.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const PanelMaker& maker : panelMakers()) {
            ZxPanel* panel = maker.make();
            // The name is read back by SCOPED_TRACE, so a failure inside a loop tells which panel
            // it came from.
            panel->setObjectName(QString::fromLatin1(maker.name));
            // Adding the panel to the installed layout makes it a child of the column, which then
            // deletes it.
            layout->addWidget(panel);
            panels.push_back(panel);
        }
        // The stretch takes the spare height, so folding a panel leaves empty space at the bottom
        // instead of making the others taller.
        layout->addStretch();
        // isVisible() is true only when all ancestors are shown too, so the visibility checks need
        // the column on screen.
        column.show();
        settle();
    }

    // The point is in the clicked widget's own coordinates, close to its top left corner.
    static void click(QWidget* where) {
        QTest::mouseClick(where, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
    // switchNavBar() toggles, so the first call puts every panel into the side bar form and the
    // second brings them all back. The column is then resized to its new size hint.
    void switchAll() {
        for (ZxPanel* panel : panels) panel->switchNavBar();
        column.adjustSize();
        settle();
    }
    // The part of the header a click on panel i goes to: each part in turn.
    static QWidget* headerPart(ZxPanel* panel, size_t i) {
        ZxNavBar* bar = panel->navBar();
        // Panel 0 is clicked on its title, panel 1 on its collapse button, panel 2 on the bar
        // itself, panel 3 on its title again.
        QWidget* parts[] = {bar->titleButton(), bar->collapseButton(), bar};
        return parts[i % 3];
    }

    QWidget column;
    // Not owning: the pointers are valid as long as the column is.
    std::vector<ZxPanel*> panels;
};

TEST_F(PanelColumnTest, EveryPanelHasItsTitleAndIconAndFillsTheDocksWidth) {
    for (ZxPanel* panel : panels) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_FALSE(panel->title().isEmpty());
        EXPECT_FALSE(panel->navBar()->titleButton()->text().isEmpty());
        // A QIcon accepts a path without saying whether the image can be loaded; asking for a
        // pixmap shows that it can be drawn.
        EXPECT_FALSE(QIcon(panel->iconFile()).pixmap(16).isNull())
            << panel->iconFile().toStdString();
        EXPECT_FALSE(panel->navBar()->titleButton()->icon().isNull());
        EXPECT_EQ(panel->width(), column.width());
        EXPECT_TRUE(panel->groupBox()->isVisible());
        EXPECT_FALSE(panel->isCollapse());
    }
    APPTEST_SHOOT(column, "panel_column_expanded.png");
}

TEST_F(PanelColumnTest, EachPanelFoldsAndUnfoldsByAClickOnItsHeader) {
    for (size_t i = 0; i < panels.size(); ++i) {
        ZxPanel* panel = panels[i];
        SCOPED_TRACE(panel->objectName().toStdString());
        // Read before the click, as the comparison below needs the unfolded height.
        const int heightBefore = panel->sizeHint().height();
        click(headerPart(panel, i));
        settle();
        EXPECT_TRUE(panel->isCollapse());
        EXPECT_FALSE(panel->groupBox()->isVisible());
        EXPECT_LT(panel->sizeHint().height(), heightBefore);
        // Only the panels clicked so far are folded.
        for (size_t j = 0; j < panels.size(); ++j) EXPECT_EQ(panels[j]->isCollapse(), j <= i);
    }
    column.adjustSize();
    APPTEST_SHOOT(column, "panel_column_collapsed.png");
    for (size_t i = 0; i < panels.size(); ++i) {
        // Shifted by one so that each panel is unfolded by a different part than the one that
        // folded it: panel 0 folds by its title and unfolds by its collapse button. Nothing
        // settles here, so the unfold has to take effect within the click.
        click(headerPart(panels[i], i + 1));
        EXPECT_FALSE(panels[i]->isCollapse());
        EXPECT_TRUE(panels[i]->groupBox()->isVisible());
    }
}

TEST_F(PanelColumnTest, TheSideBarShowsEveryBoxUnderACentredTitleAndKeepsTheFoldsForTheReturn) {
    // Every other panel folded before the switch.
    for (size_t i = 0; i < panels.size(); i += 2) panels[i]->changePanelStatus();
    switchAll();
    for (size_t i = 0; i < panels.size(); ++i) {
        ZxPanel* panel = panels[i];
        SCOPED_TRACE(panel->objectName().toStdString());
        ZxNavBar* bar = panel->navBar();
        EXPECT_TRUE(panel->inSideBar());
        EXPECT_TRUE(panel->groupBox()->isVisible());
        EXPECT_FALSE(bar->collapseButton()->isVisible());
        EXPECT_TRUE(bar->titleButton()->icon().isNull());
        EXPECT_LE(panel->maximumWidth(), DpiScale(320));
        // Centred: as much room left of the title as right of it.
        const QRect title = bar->titleButton()->geometry();
        const int inner = bar->titleButton()->parentWidget()->width();
        // QRect::right() is left + width - 1, hence the extra 1. With an inner width of 320 and a
        // title 120 wide at 100, right() is 219 and the room on the right is 320 - 219 - 1 = 100.
        // Two pixels of difference are allowed.
        EXPECT_NEAR(title.left(), inner - title.right() - 1, 2);
        click(headerPart(panel, i));
        // The even panels were folded before the switch and still say so, although their boxes are
        // shown: in the side bar the folded state and the box's visibility are separate.
        EXPECT_EQ(panel->isCollapse(), i % 2 == 0);
        EXPECT_TRUE(panel->groupBox()->isVisible());
    }
    APPTEST_SHOOT(column, "panel_column_sidebar.png");

    switchAll();
    for (size_t i = 0; i < panels.size(); ++i) {
        ZxPanel* panel = panels[i];
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_FALSE(panel->inSideBar());
        // Back in the dock form the box follows the kept state again: hidden for even panels,
        // shown for odd ones.
        EXPECT_EQ(panel->groupBox()->isVisible(), i % 2 != 0);
        EXPECT_TRUE(panel->navBar()->collapseButton()->isVisible());
        EXPECT_FALSE(panel->navBar()->titleButton()->icon().isNull());
        EXPECT_EQ(panel->maximumWidth(), DpiScale(640));
        click(headerPart(panel, i));
        // One click inverts each kept state, so now the odd panels are the folded ones. This shows
        // that clicks work again after the return.
        EXPECT_EQ(panel->isCollapse(), i % 2 != 0);
    }
}

}  // namespace
