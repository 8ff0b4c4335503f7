// The dark-field panel: frame counts 1 to 99 starting at 10, a switch that
// cannot be used before a dark frame exists and reports every change of
// state, capture clicks, texts and enabling from the control panel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include "panels/dark_field_panel.h"

namespace {

// Drives a fresh panel in each test through its widgets and setters and counts its signals with
// spies. Clicks and typed values play the user, while calls such as setCheckBoxEnabled() and
// enableDfc() play the control panel. A spy records only what is emitted after it is connected, so
// each one is set up before the first action it has to count.
TEST(DarkFieldPanelTest, TheFrameCountRunsFromOneToNinetyNineAndStartsAtTen) {
    ZxDfcPanel panel;
    EXPECT_EQ(panel.getCurrentNums(), 10);
    const struct {
        int typed, kept;
    } cases[] = {{1, 1}, {99, 99}, {0, 1}, {100, 99}, {-5, 1}, {42, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // QSpinBox moves a value outside its range to the nearer limit, so 100 is kept as 99 and
        // -5 as 1.
        panel.framesBox()->setValue(c.typed);
        EXPECT_EQ(panel.getCurrentNums(), c.kept);
    }
}

TEST(DarkFieldPanelTest, TheSwitchWaitsForADarkFrameAndReportsEachChange) {
    ZxDfcPanel panel;
    QSignalSpy status(&panel, &ZxDfcPanel::dfcStatusChanged);
    QCheckBox* box = panel.checkBox();
    EXPECT_FALSE(box->isEnabled());
    // click() does nothing on a disabled button, so neither the state nor the signal count may
    // move.
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(status.count(), 0);

    panel.setCheckBoxEnabled(true);
    box->click();
    panel.setCheckBoxChecked(false);
    panel.setCheckBoxChecked(false);  // no change, no report
    panel.setCheckBoxChecked(true);
    // Click on, set off and set on make three reports. ASSERT stops the test here, because at(2)
    // below needs all three entries.
    ASSERT_EQ(status.count(), 3);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_FALSE(status.at(1).at(0).toBool());
    EXPECT_TRUE(status.at(2).at(0).toBool());
}

TEST(DarkFieldPanelTest, CaptureClicksTextsAndEnablingFollowTheControlPanel) {
    ZxDfcPanel panel;
    QSignalSpy capture(&panel, &ZxDfcPanel::clickedDfcCapture);
    EXPECT_TRUE(panel.progressLabel()->text().isEmpty());
    panel.captureButton()->click();
    EXPECT_EQ(capture.count(), 1);

    panel.setProgressInfo(QStringLiteral("3 / 10"));
    panel.setBtnText(QStringLiteral("Stop"));
    EXPECT_EQ(panel.progressLabel()->text(), "3 / 10");
    EXPECT_EQ(panel.captureButton()->text(), "Stop");

    panel.enableDfc(false);
    EXPECT_FALSE(panel.captureButton()->isEnabled());
    EXPECT_FALSE(panel.framesBox()->isEnabled());
    EXPECT_FALSE(panel.checkBox()->isEnabled());  // its own switch
    // The capture button is disabled now, so the count stays at the 1 left by the earlier click.
    panel.captureButton()->click();
    EXPECT_EQ(capture.count(), 1);
    panel.enableDfc(true);
    EXPECT_TRUE(panel.captureButton()->isEnabled());
    EXPECT_TRUE(panel.framesBox()->isEnabled());
}

}  // namespace
