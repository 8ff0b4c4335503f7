// The exposure panels: the time and gain texts, which change signals the
// sliders and check boxes pass on in and out of auto exposure, the time
// slider reporting only while held, its jitter guard and kept ranges, the
// enable rules and the time button, and the header's fold notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "panels/exposure/exp_ll_panel.h"
#include "panels/exposure/exp_n_panel.h"
#include "panels/exposure/exp_time_text.h"
#include "panels/nav_bar.h"
#include "panels/tool_button.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// Checks two time formatters on plain numbers, then the two concrete exposure panels, mostly
// through the base pointer that makePanel() returns. Setters play the values arriving from
// outside, while direct work on sliders, boxes and buttons plays the user, and spies show which
// changes are passed on. Auto exposure is the state that most rules turn on: it decides which
// sliders are enabled and whose changes are signalled. Steps inside a test build on the values,
// ranges and modes left by the steps before them, so their order matters. The time constants count
// microseconds.
constexpr unsigned long long kMs = 1000;
constexpr unsigned long long kSecond = 1000 * kMs;
constexpr unsigned long long kMinute = 60 * kSecond;
constexpr unsigned long long kHour = 60 * kMinute;

// The button text carries two decimals, the exact text only when there is a part of a millisecond:
// 10000 gives "10.00ms" and "10ms". The button keeps plain milliseconds even past a second, so
// 1234567 reads "1234.57ms" there but "01s234.57ms" in the exact text. In the case with hours both
// drop the fraction: the 4567 microseconds at its end become "4.00ms" and "04ms".
TEST(ExpTimeTextTest, ButtonAndRangeTexts) {
    struct Case {
        unsigned long long microseconds;
        const char* button;
        const char* exact;
    };
    const Case cases[] = {
        {0, "0.00ms", "00ms"},
        {100, "0.10ms", "0.10ms"},
        {1500, "1.50ms", "1.50ms"},
        {10 * kMs, "10.00ms", "10ms"},
        {kSecond, "1000.00ms", "01s00ms"},
        {1234567, "1234.57ms", "01s234.57ms"},
        {2500 * kMs, "2500.00ms", "02s500ms"},
        {kMinute + kSecond + 3 * kMs, "01m01s3.00ms", "01m01s03ms"},
        {33 * kMinute + 20 * kSecond, "33m20s0.00ms", "33m20s00ms"},
        {kHour + 2 * kMinute + 3 * kSecond + 4567, "01h02m03s4.00ms", "01h02m03s04ms"},
        // Hours are not taken modulo a day.
        {25 * kHour, "25h00m00s0.00ms", "25h00m00s00ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microseconds);
        EXPECT_EQ(expTimeButtonText(c.microseconds), QString::fromLatin1(c.button));
        EXPECT_EQ(exactTimeText(c.microseconds), QString::fromLatin1(c.exact));
    }
}

// Selects the concrete panel. Where a trace prints the kind as a number, 0 is Usual and 1 is
// LowLight.
enum class Kind { Usual, LowLight };

// The caller owns the new panel. Building one for each case keeps the mode, range and texts of one
// case out of the next.
std::unique_ptr<ZxExpSlidersPanel> makePanel(Kind kind) {
    if (kind == Kind::Usual) return std::make_unique<ZxNExpPanel>();
    return std::make_unique<ZxLLExpPanel>();
}

TEST(ExpPanelTest, TimeButtonTextsFollowTheUnitOnlyTheUsualPanelReads) {
    struct Case {
        Kind kind;
        bool inMilliseconds;
        unsigned time;
        const char* text;
    };
    // With the flag set the usual panel takes 10 as milliseconds, otherwise as microseconds, which
    // is 0.01ms. The low-light panel gives 0.01ms even with the flag set. In the last case 5000000
    // ms are 5000000000 microseconds, more than 32 bits hold, and come out as 5000 seconds or 1 h
    // 23 min 20 s.
    const Case cases[] = {
        {Kind::Usual, true, 10, "10.00ms"},
        {Kind::Usual, false, 10, "0.01ms"},
        {Kind::LowLight, true, 10, "0.01ms"},
        {Kind::Usual, false, 1500, "1.50ms"},
        // A long millisecond time is widened, not wrapped at 32 bits.
        {Kind::Usual, true, 5000000, "01h23m20s0.00ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto panel = makePanel(c.kind);
        EXPECT_EQ(panel->expTimeButton()->text(), "10ms");
        // The unit has to be set before the label call, which turns the number into text.
        panel->inMilliseconds = c.inMilliseconds;
        panel->setExpTimeLabel(c.time);
        EXPECT_EQ(panel->expTimeButton()->text(), QString::fromLatin1(c.text));
    }
}

TEST(ExpPanelTest, GainTexts) {
    struct Case {
        Kind kind;
        int value;
        const char* text;
    };
    // The usual panel counts gain in hundredths, so 1550 reads "15.50"; the low-light panel shows
    // the number itself with one decimal, so 32 reads "32.0".
    const Case cases[] = {
        {Kind::Usual, 100, "1.00"},   {Kind::Usual, 1550, "15.50"}, {Kind::Usual, 5, "0.05"},
        {Kind::LowLight, 32, "32.0"}, {Kind::LowLight, 7, "7.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto panel = makePanel(c.kind);
        EXPECT_EQ(panel->gainLabel()->text(), "1.00");
        // The range 0 to 2000 holds every value in the table, so no case is clamped.
        panel->setGainValue(c.value, 0, 2000);
        EXPECT_EQ(panel->gainLabel()->text(), QString::fromLatin1(c.text));
    }
}

TEST(ExpPanelTest, SettersEchoThroughTheSignalsOfTheirModeOnly) {
    ZxNExpPanel panel;
    EXPECT_EQ(panel.targetSlider()->minimum(), 16);
    EXPECT_EQ(panel.targetSlider()->maximum(), 220);
    EXPECT_EQ(panel.targetSlider()->value(), 120);
    EXPECT_EQ(panel.targetLabel()->text(), "120");
    // Gives the gain slider a range that holds the later 250 and 300, since the calls with 0, 0
    // below keep the range. It comes before the spies, so it is not counted.
    panel.setGainValue(100, 100, 1600);
    QSignalSpy target(&panel, &ZxExpPanel::valueAETgtChanged);
    QSignalSpy gain(&panel, &ZxExpPanel::valueExpGainChanged);
    QSignalSpy autoExp(&panel, &ZxExpPanel::stateAEChanged);

    // Manual exposure: the gain is passed on, the target only shown.
    panel.setGainValue(250, 0, 0);
    panel.setTargetValue(90, 0, 0);
    ASSERT_EQ(gain.count(), 1);
    // takeFirst() also removes the entry, so the later counts start again from zero.
    EXPECT_EQ(gain.takeFirst().at(0).toInt(), 250);
    EXPECT_EQ(target.count(), 0);
    EXPECT_EQ(panel.targetLabel()->text(), "90");
    EXPECT_EQ(panel.gainLabel()->text(), "2.50");

    // The same values again: nothing.
    panel.setGainValue(250, 0, 0);
    panel.setTargetValue(90, 0, 0);
    EXPECT_EQ(gain.count(), 0);

    // Auto exposure: the target is passed on, the gain only shown.
    panel.setAutoExp(true);
    panel.setAutoExp(true);
    ASSERT_EQ(autoExp.count(), 1);
    // The argument is a Qt::CheckState and not a bool: Checked is 2. The second setAutoExp(true)
    // changed nothing and so added no report.
    EXPECT_EQ(autoExp.takeFirst().at(0).toInt(), Qt::Checked);
    panel.setTargetValue(500, 0, 0);  // clamped into the kept range
    panel.setGainValue(300, 0, 0);
    ASSERT_EQ(target.count(), 1);
    EXPECT_EQ(target.takeFirst().at(0).toInt(), 220);
    EXPECT_EQ(gain.count(), 0);
    EXPECT_EQ(panel.gainLabel()->text(), "3.00");
    // The slider holds the raw 300 while the label shows it as 3.00.
    EXPECT_EQ(panel.getGainSliderPos(), 300);

    panel.setAutoExp(false);
    ASSERT_EQ(autoExp.count(), 1);
    EXPECT_EQ(autoExp.takeFirst().at(0).toInt(), Qt::Unchecked);
}

TEST(ExpPanelTest, TheTimeSliderReportsOnlyWhileHeldAndOutOfAutoExposure) {
    for (Kind kind : {Kind::Usual, Kind::LowLight}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto panel = makePanel(kind);
        QSlider* slider = panel->expTimeSlider();
        // The range 0 to 1000 has to be in place first, so that 400, 420 and 300 below are reached
        // unclamped.
        panel->setExpTimeValue(10, 0, 1000);
        // One list shared by three connections shows the order between different signals, which
        // separate spies would not.
        QStringList order;
        QObject::connect(panel.get(), &ZxExpPanel::sliderPressed, [&] { order << "pressed"; });
        QObject::connect(panel.get(), &ZxExpPanel::sliderReleased, [&] { order << "released"; });
        QObject::connect(panel.get(), &ZxExpPanel::expTimeSliderReleased,
                         [&] { order << "time released"; });
        QSignalSpy time(panel.get(), &ZxExpPanel::valueExpTimeChanged);

        // Moved from outside: never reported.
        panel->setExpTimeValue(400, 0, 0);
        EXPECT_EQ(time.count(), 0);

        // Held by the user.
        slider->setSliderDown(true);
        slider->setValue(420);
        slider->setSliderDown(false);
        ASSERT_EQ(time.count(), 1);
        EXPECT_EQ(time.takeFirst().at(0).toInt(), 420);
        EXPECT_EQ(order, QStringList({"pressed", "released", "time released"}));

        // Held in auto exposure: nothing.
        panel->setAutoExp(true);
        // Auto exposure disables this slider, but setSliderDown() and setValue() work on a
        // disabled one too. The silence therefore has to come from the panel's own check of the
        // mode.
        slider->setSliderDown(true);
        slider->setValue(300);
        slider->setSliderDown(false);
        EXPECT_EQ(time.count(), 0);

        // The gain slider reports presses and releases too, but no time.
        order.clear();
        panel->gainSlider()->setSliderDown(true);
        panel->gainSlider()->setSliderDown(false);
        // "time released" is missing, because that signal belongs to the time slider alone.
        EXPECT_EQ(order, QStringList({"pressed", "released"}));
    }
}

TEST(ExpPanelTest, TheTimeSliderIgnoresNeighbouringPositionsAndKeepsAZeroRange) {
    ZxNExpPanel panel;
    QSlider* slider = panel.expTimeSlider();
    panel.setExpTimeValue(50, 1, 100);
    ASSERT_EQ(slider->value(), 50);
    struct Step {
        // A max of 0 means that the range is kept, and min is then ignored.
        int value, min, max;
        int position, low, high;
    };
    // The steps run on one slider, so each distance counts from the position the step before left.
    // 51 and 49 are one away from 50 and are ignored, and 52 is two away and moves the handle. In
    // the last step 4 is one away from 3, so the handle stays.
    const Step steps[] = {
        {51, 0, 0, 50, 1, 100},                          // one step away: the handle stays
        {49, 0, 0, 50, 1, 100}, {52, 0, 0, 52, 1, 100},  // two: it moves
        {3, 0, 5, 3, 0, 5},                              // max nonzero: the range applies
        {4, 0, 0, 3, 0, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        panel.setExpTimeValue(s.value, s.min, s.max);
        EXPECT_EQ(slider->value(), s.position);
        EXPECT_EQ(slider->minimum(), s.low);
        EXPECT_EQ(slider->maximum(), s.high);
    }
}

TEST(ExpPanelTest, EnableRulesFollowAutoExposureAndTheEditableFlag) {
    ZxNExpPanel panel;
    QSignalSpy edit(&panel, &ZxExpPanel::valueExpTimeEdit);

    panel.setAutoExp(false);
    EXPECT_TRUE(panel.expTimeSlider()->isEnabled());
    EXPECT_TRUE(panel.gainSlider()->isEnabled());
    EXPECT_FALSE(panel.targetSlider()->isEnabled());
    // Typing a time is not allowed yet.
    EXPECT_FALSE(panel.expTimeButton()->isEnabled());
    panel.expTimeButton()->click();
    EXPECT_EQ(edit.count(), 0);

    panel.expTimeEditable = true;
    // Called after the flag is set, so that the button takes up the new permission.
    panel.enableExpTime(true);
    EXPECT_TRUE(panel.expTimeButton()->isEnabled());
    panel.expTimeButton()->click();
    EXPECT_EQ(edit.count(), 1);

    // Auto exposure locks the time, its button and the gain, frees the target.
    panel.setAutoExp(true);
    EXPECT_FALSE(panel.expTimeSlider()->isEnabled());
    EXPECT_FALSE(panel.expTimeButton()->isEnabled());
    EXPECT_FALSE(panel.gainSlider()->isEnabled());
    EXPECT_TRUE(panel.targetSlider()->isEnabled());
    // Asking for the time and gain in auto exposure must not unlock them: the mode outranks the
    // request.
    panel.enableExpTime(true);
    panel.enableGain(true);
    EXPECT_FALSE(panel.expTimeSlider()->isEnabled());
    EXPECT_FALSE(panel.gainSlider()->isEnabled());
    panel.enableTarget(false);
    EXPECT_FALSE(panel.targetSlider()->isEnabled());

    // A disabled group box does not stick to the time button afterwards.
    panel.setAutoExp(false);
    panel.setEnable(false);
    // A child of a disabled widget reads as disabled itself. If the button copied the slider's
    // isEnabled() at this point, it would stay off after the box is enabled again.
    panel.enableExpTime(true);
    panel.setEnable(true);
    EXPECT_TRUE(panel.expTimeButton()->isEnabled());

    panel.enableAE(false);
    EXPECT_FALSE(panel.autoExpBox()->isEnabled());
    QSignalSpy defaults(&panel, &ZxExpPanel::clickedExpDft);
    panel.defaultsButton()->click();
    panel.enableDefBtn(false);
    panel.defaultsButton()->click();
    // Only the first click counts, as the button was disabled before the second.
    EXPECT_EQ(defaults.count(), 1);
}

TEST(ExpPanelTest, TheLowLightPanelHasItsBoxAndNoTarget) {
    ZxLLExpPanel panel;
    EXPECT_FALSE(panel.lowLightBox()->isEnabled());
    QSignalSpy lowLight(&panel, &ZxExpPanel::stateLLCChanged);
    QSignalSpy target(&panel, &ZxExpPanel::valueAETgtChanged);
    panel.enableLLC(true);
    EXPECT_TRUE(panel.lowLightBox()->isEnabled());
    panel.setLLC(true);
    panel.setLLC(true);
    ASSERT_EQ(lowLight.count(), 1);
    EXPECT_EQ(lowLight.takeFirst().at(0).toInt(), Qt::Checked);
    // A click on the checked box clears it, so changes made by the user are reported just like
    // those made by setLLC().
    panel.lowLightBox()->click();
    ASSERT_EQ(lowLight.count(), 1);
    EXPECT_EQ(lowLight.takeFirst().at(0).toInt(), Qt::Unchecked);

    // The target operations do nothing here; auto exposure still locks.
    panel.setAutoExp(true);
    // The low-light panel accepts these calls like the usual one, so code holding either panel
    // need not ask which it has.
    panel.setTargetValue(100, 16, 220);
    panel.setTargetLabel(100);
    EXPECT_EQ(target.count(), 0);
    EXPECT_TRUE(panel.isAutoExp());
    EXPECT_FALSE(panel.expTimeSlider()->isEnabled());
    EXPECT_FALSE(panel.gainSlider()->isEnabled());
}

TEST(ExpPanelTest, FoldingTellsTheExposurePanelCodeAndTheSideBarTellsNothing) {
    for (Kind kind : {Kind::Usual, Kind::LowLight}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto panel = makePanel(kind);
        EXPECT_EQ(panel->navBar()->titleButton()->text(), "Exposure and gain");
        EXPECT_EQ(panel->iconFile(), ":/images/exposure.png");
        EXPECT_FALSE(panel->navBar()->titleButton()->icon().isNull());
        QSignalSpy folded(panel.get(), &ZxExpPanel::expPanelHideStatusChanged);
        panel->changePanelStatus();
        panel->changePanelStatus();
        ASSERT_EQ(folded.count(), 2);
        // The argument is the code that tells the receiver which panel was folded; it is the same
        // 1 for both kinds.
        EXPECT_EQ(folded.at(0).at(0).toInt(), 1);
        // After reset(true) a fold is no longer announced, so the count stays at the 2 from
        // before.
        panel->reset(true);
        panel->changePanelStatus();
        EXPECT_EQ(folded.count(), 2);
    }
}

TEST(ExpPanelTest, Pictured) {
    QWidget column;
    column.setFixedWidth(320);
    auto* layout = new QVBoxLayout(&column);
    // addWidget() makes the column the parent of both panels, so they are deleted along with it.
    auto* usual = new ZxNExpPanel;
    auto* lowLight = new ZxLLExpPanel;
    layout->addWidget(usual);
    layout->addWidget(lowLight);
    layout->addStretch();
    usual->expTimeEditable = true;
    usual->setAutoExp(false);
    usual->setExpTimeValue(300, 1, 1000);
    // The slider position and the time text are set by separate calls, so 300 and 12500 need not
    // match.
    usual->setExpTimeLabel(12500);
    usual->setGainValue(250, 100, 1600);
    lowLight->enableLLC(true);
    // The upper panel is out of auto exposure and this one in it, so one picture shows both free
    // and locked sliders.
    lowLight->setAutoExp(true);
    lowLight->setGainValue(32, 1, 64);
    APPTEST_SHOOT(column, "exp_panels.png");
}

}  // namespace
