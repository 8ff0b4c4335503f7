// The white-balance panels: every slider's start, silent same-value sets,
// signed limits, kept (0, 0) ranges and clamped echoes; the automatic box
// reporting on/off; the mode buttons of both gain panels and the enable
// rules of each variant; the defaults and one-push buttons; the base's
// answers a panel keeps; and the header's fold notice.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "panels/nav_bar.h"
#include "panels/tool_button.h"
#include "panels/white_balance/wb_auto_panel.h"
#include "panels/white_balance/wb_rgb_panel.h"
#include "panels/white_balance/wb_roi_panel.h"
#include "panels/white_balance/wb_temp_tint_panel.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// Carries a signed number through the setters' unsigned parameters. The conversion wraps, so with
// 32-bit ints -50 travels as 4294967246, and the panel has to turn it back into -50.
unsigned bits(int v) {
    return static_cast<unsigned>(v);
}

using Setter = void (ZxWBPanel::*)(unsigned, unsigned, unsigned);
using Getter = int (ZxWBPanel::*)() const;
using Signal = void (ZxWBPanel::*)(int);

// One row drives the whole slider test for one panel. The setter, getter and signal are pointers
// to members of the base class, so a single loop can work on every panel type; only the slider
// accessor needs the concrete one.
struct SliderCase {
    const char* name;
    std::function<std::unique_ptr<ZxWBPanel>()> make;
    std::function<const WbValueSlider&(ZxWBPanel&)> slider;
    Setter set;
    Getter get;
    Signal changed;
    // Both start and start + 1 must lie within min to max, or the one-step check would see a
    // clamped value. For blue that is -95 and -94 within -127 to 127.
    int min, max, start;
};

// Returns a factory, not a panel, because the table below is a namespace-scope constant filled
// before the tests run, and Qt allows no widget before the application object exists. The flag
// reaches ZxRGBWBPanel alone; for another type it is captured and ignored.
template <typename Panel>
std::function<std::unique_ptr<ZxWBPanel>()> maker(bool modeVariant = false) {
    return [modeVariant]() -> std::unique_ptr<ZxWBPanel> {
        if constexpr (std::is_same_v<Panel, ZxRGBWBPanel>)
            return std::make_unique<ZxRGBWBPanel>(nullptr, modeVariant);
        else
            return std::make_unique<Panel>();
    };
}

// Wraps a panel's accessor so that it can be called through the base type. The static_cast is
// unchecked: a row must pair it with a factory whose panel is a Panel or derives from it, as the
// gain rows do with ZxWBGainsPanel.
template <typename Panel>
std::function<const WbValueSlider&(ZxWBPanel&)> part(const WbValueSlider& (Panel::*which)() const) {
    return
        [which](ZxWBPanel& p) -> const WbValueSlider& { return (static_cast<Panel&>(p).*which)(); };
}

const SliderCase kSliders[] = {
    {"auto temperature", maker<ZxAWBPanel>(), part(&ZxAWBPanel::temperature),
     &ZxWBPanel::setTempValue, &ZxWBPanel::getTempSliderPos, &ZxWBPanel::valueWBTempChanged, 1000,
     25000, 6503},
    {"temperature", maker<ZxTWBPanel>(), part(&ZxTWBPanel::temperature), &ZxWBPanel::setTempValue,
     &ZxWBPanel::getTempSliderPos, &ZxWBPanel::valueWBTempChanged, 1000, 25000, 6503},
    {"tint", maker<ZxTWBPanel>(), part(&ZxTWBPanel::tint), &ZxWBPanel::setTintValue,
     &ZxWBPanel::getTintSliderPos, &ZxWBPanel::valueWBTintChanged, 100, 2500, 1000},
    {"rgb red", maker<ZxRGBWBPanel>(), part<ZxWBGainsPanel>(&ZxWBGainsPanel::red),
     &ZxWBPanel::setWBRValue, &ZxWBPanel::getWBRSliderPos, &ZxWBPanel::valueWBRChanged, -127, 127,
     -101},
    {"rgb green", maker<ZxRGBWBPanel>(), part<ZxWBGainsPanel>(&ZxWBGainsPanel::green),
     &ZxWBPanel::setWBGValue, &ZxWBPanel::getWBGSliderPos, &ZxWBPanel::valueWBGChanged, -127, 127,
     -112},
    {"rgb mode blue", maker<ZxRGBWBPanel>(true), part<ZxWBGainsPanel>(&ZxWBGainsPanel::blue),
     &ZxWBPanel::setWBBValue, &ZxWBPanel::getWBBSliderPos, &ZxWBPanel::valueWBBChanged, -127, 127,
     -95},
    {"roi red", maker<ZxROIWBPanel>(), part<ZxWBGainsPanel>(&ZxWBGainsPanel::red),
     &ZxWBPanel::setWBRValue, &ZxWBPanel::getWBRSliderPos, &ZxWBPanel::valueWBRChanged, -127, 127,
     -101},
    {"roi green", maker<ZxROIWBPanel>(), part<ZxWBGainsPanel>(&ZxWBGainsPanel::green),
     &ZxWBPanel::setWBGValue, &ZxWBPanel::getWBGSliderPos, &ZxWBPanel::valueWBGChanged, -127, 127,
     -112},
    {"roi blue", maker<ZxROIWBPanel>(), part<ZxWBGainsPanel>(&ZxWBGainsPanel::blue),
     &ZxWBPanel::setWBBValue, &ZxWBPanel::getWBBSliderPos, &ZxWBPanel::valueWBBChanged, -127, 127,
     -95},
};

TEST(WBPanelTest, EverySliderStartsEchoesOncePerChangeTakesSignedLimitsAndKeepsAZeroRange) {
    for (const SliderCase& c : kSliders) {
        SCOPED_TRACE(c.name);
        auto panel = c.make();
        // This reference comes from the panel, so it may be used only until the panel is destroyed
        // at the end of this pass.
        const WbValueSlider& s = c.slider(*panel);
        EXPECT_EQ(s.slider->minimum(), c.min);
        EXPECT_EQ(s.slider->maximum(), c.max);
        EXPECT_EQ((panel.get()->*c.get)(), c.start);
        EXPECT_EQ(s.value->text(), QString::number(c.start));
        EXPECT_EQ(s.slider->maximumHeight(), 16);
        // The spy is attached after the start checks, so only signals from the sets below are
        // counted.
        QSignalSpy changed(panel.get(), c.changed);

        (panel.get()->*c.set)(bits(c.start), 0, 0);
        EXPECT_EQ(changed.count(), 0);

        (panel.get()->*c.set)(bits(c.start + 1), 0, 0);
        // A fatal check, because takeFirst on an empty spy would be invalid. The same guard stands
        // before the other reads of a spy in these tests.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.takeFirst().at(0).toInt(), c.start + 1);
        EXPECT_EQ(s.value->text(), QString::number(c.start + 1));

        // Negative limits through the unsigned arguments, then a kept range
        // clamping a value beyond it.
        (panel.get()->*c.set)(bits(-20), bits(-50), 50);
        EXPECT_EQ(s.slider->minimum(), -50);
        EXPECT_EQ(s.slider->maximum(), 50);
        // More than one echo is allowed here. The value held before, such as 6504 or -100, lies
        // outside -50 to 50, so narrowing the range can move the slider to a limit before -20 is
        // set. Only the last report has to be -20.
        ASSERT_GE(changed.count(), 1);
        EXPECT_EQ(changed.last().at(0).toInt(), -20);
        // Drops those echoes so that the next count covers the clamped set alone.
        changed.clear();
        (panel.get()->*c.set)(bits(-900), 0, 0);
        ASSERT_EQ(changed.count(), 1);
        // The report carries the value the slider took, not the one asked for: -900 stops at the
        // kept minimum of -50.
        EXPECT_EQ(changed.takeFirst().at(0).toInt(), -50);
        EXPECT_EQ(s.value->text(), "-50");
        EXPECT_EQ(s.slider->maximum(), 50);
    }
}

TEST(WBPanelTest, TheAutomaticBoxReportsOnOffAndLocksTheTemperature) {
    ZxAWBPanel panel;
    EXPECT_FALSE(panel.autoBox()->isEnabled());
    EXPECT_FALSE(panel.isAutoWB());
    QSignalSpy state(&panel, &ZxWBPanel::stateAutoWBChanged);
    // The two sets together give one report, and it carries 1, so the 5 never gets out as a state.
    // They also work while the box itself is still disabled.
    panel.setAutoWB(5);
    panel.setAutoWB(1);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.takeFirst().at(0).toInt(), 1);
    EXPECT_TRUE(panel.isAutoWB());
    EXPECT_FALSE(panel.temperature().slider->isEnabled());
    panel.setAutoWB(0);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.takeFirst().at(0).toInt(), 0);
    EXPECT_TRUE(panel.temperature().slider->isEnabled());

    // The box starts disabled, and click() does nothing on a disabled button, so it must be
    // enabled first. The state was off, so this click reports 1.
    panel.enableAWB(true);
    panel.autoBox()->click();
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.takeFirst().at(0).toInt(), 1);

    QSignalSpy defaults(&panel, &ZxWBPanel::clickedWBDft);
    panel.defaultsButton()->click();
    // The second click falls on a disabled button and sends nothing, which keeps the count at 1.
    panel.enableBtns(false);
    panel.defaultsButton()->click();
    EXPECT_EQ(defaults.count(), 1);
}

TEST(WBPanelTest, TheTemperaturePanelsButtonsAndNote) {
    ZxTWBPanel panel;
    EXPECT_TRUE(panel.noteLabel()->wordWrap());
    EXPECT_FALSE(panel.noteLabel()->text().isEmpty());
    QSignalSpy push(&panel, &ZxWBPanel::clickedWB);
    QSignalSpy defaults(&panel, &ZxWBPanel::clickedWBDft);
    panel.pushButton()->click();
    panel.defaultsButton()->click();
    EXPECT_EQ(push.count(), 1);
    EXPECT_EQ(defaults.count(), 1);
    panel.enableBtns(false);
    EXPECT_FALSE(panel.pushButton()->isEnabled());
    EXPECT_FALSE(panel.defaultsButton()->isEnabled());
    // Buttons and sliders are gated apart: the temperature slider is still enabled after
    // enableBtns(false) above and after the tint is locked here.
    panel.enableTint(false);
    EXPECT_FALSE(panel.tint().slider->isEnabled());
    EXPECT_TRUE(panel.temperature().slider->isEnabled());
}

TEST(WBPanelTest, TheModeFormTicksModesSilentlyAndGatesGainsAndPushByMode) {
    QWidget column;  // first: it must outlive the panel it holds
    ZxRGBWBPanel panel(nullptr, true);
    auto* layout = new QVBoxLayout(&column);
    // Adding the panel makes it a child of the column, which deletes its remaining children.
    // Locals are destroyed in reverse order, so the panel goes first and takes itself off that
    // list.
    layout->addWidget(&panel);
    // isVisible() is false for a child whose window is not shown, so the visibility checks below
    // need this.
    column.show();
    EXPECT_TRUE(panel.modeButton(0)->isChecked());
    EXPECT_FALSE(panel.isManual());
    // Only the automatic and manual buttons and the red and blue gains show.
    EXPECT_TRUE(panel.modeButton(0)->isVisible());
    EXPECT_TRUE(panel.modeButton(1)->isVisible());
    EXPECT_FALSE(panel.modeButton(2)->isVisible());
    EXPECT_FALSE(panel.green().slider->isVisible());
    EXPECT_TRUE(panel.blue().slider->isVisible());
    QSignalSpy modes(&panel, &ZxWBPanel::wbMode);

    panel.setWBMode(2);
    EXPECT_FALSE(panel.modeButton(0)->isChecked());
    EXPECT_FALSE(panel.modeButton(1)->isChecked());
    EXPECT_FALSE(panel.isManual());
    // The enables are asked for again after each mode change, so the test does not rely on a mode
    // change applying them. Outside manual mode a request to open red is refused, while the push
    // button opens.
    panel.enableWBR(true);
    panel.enableBtnPush(true);
    EXPECT_FALSE(panel.red().slider->isEnabled());
    EXPECT_TRUE(panel.pushButton()->isEnabled());

    panel.setWBMode(0);
    EXPECT_TRUE(panel.isManual());
    panel.enableWBR(true);
    panel.enableWBB(true);
    // In manual mode the gate is reversed: the gains open, and the push button stays shut even
    // when both buttons are enabled together. The defaults button ignores the mode.
    panel.enableBtns(true);
    EXPECT_TRUE(panel.red().slider->isEnabled());
    EXPECT_TRUE(panel.blue().slider->isEnabled());
    EXPECT_FALSE(panel.pushButton()->isEnabled());
    EXPECT_TRUE(panel.defaultsButton()->isEnabled());

    panel.setWBMode(7);  // not a mode: nothing changes
    EXPECT_TRUE(panel.isManual());
    // Covers all three setWBMode calls above, with 2, 0 and 7: none of them sends the mode signal.
    EXPECT_EQ(modes.count(), 0);

    // A click tells the mode of the button.
    struct Click {
        // Button ids and mode numbers differ: button 0 is automatic, mode 1, and button 1 is
        // manual, mode 0. Only button 2 has the same number as its mode.
        int button, mode;
    };
    for (const Click& click : {Click{0, 1}, Click{1, 0}, Click{2, 2}}) {
        SCOPED_TRACE(click.button);
        // click() needs an enabled button, not a visible one, so it works on button 2 although
        // this form hides it.
        panel.modeButton(click.button)->click();
        ASSERT_EQ(modes.count(), 1);
        EXPECT_EQ(modes.takeFirst().at(0).toInt(), click.mode);
    }
    panel.enableWBMode(false);
    for (int id = 0; id < 3; ++id) EXPECT_FALSE(panel.modeButton(id)->isEnabled());
}

TEST(WBPanelTest, ThePlainFormFollowsItsEnablesAlone) {
    QWidget column;  // first: it must outlive the panel it holds
    ZxRGBWBPanel panel;
    auto* layout = new QVBoxLayout(&column);
    layout->addWidget(&panel);
    column.show();
    // This form is not manual, yet its gains open below, so here they follow the enable calls and
    // not the mode.
    EXPECT_FALSE(panel.isManual());
    for (int id = 0; id < 3; ++id) EXPECT_FALSE(panel.modeButton(id)->isVisible());
    EXPECT_TRUE(panel.green().slider->isVisible());
    // True comes last so that every control ends enabled; the check after the loop can then show
    // that closing the defaults button leaves the push button open.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        panel.enableWBR(on);
        panel.enableWBG(on);
        panel.enableWBB(on);
        panel.enableBtnPush(on);
        EXPECT_EQ(panel.red().slider->isEnabled(), on);
        EXPECT_EQ(panel.green().slider->isEnabled(), on);
        EXPECT_EQ(panel.blue().slider->isEnabled(), on);
        EXPECT_EQ(panel.pushButton()->isEnabled(), on);
    }
    panel.enableBtnDft(false);
    EXPECT_FALSE(panel.defaultsButton()->isEnabled());
    EXPECT_TRUE(panel.pushButton()->isEnabled());
}

TEST(WBPanelTest, TheRegionPanelsModesTickOneButtonAndFreeTheGainsInManualOnly) {
    ZxROIWBPanel panel;
    EXPECT_FALSE(panel.autoButton()->isChecked());
    EXPECT_FALSE(panel.manualButton()->isChecked());
    EXPECT_FALSE(panel.regionButton()->isChecked());
    EXPECT_FALSE(panel.isManual());
    EXPECT_FALSE(panel.isROi());

    struct Case {
        int v;
        QRadioButton* ticked;
        bool manual;
    };
    // Values other than 0 and 2 select automatic, including 3 and -1. The second 0 leaves region
    // mode for manual, so that the 3 after it has to move the tick.
    const Case cases[] = {
        {0, panel.manualButton(), true},  {1, panel.autoButton(), false},
        {2, panel.regionButton(), false}, {0, panel.manualButton(), true},
        {3, panel.autoButton(), false},   {-1, panel.autoButton(), false},
    };
    QSignalSpy state(&panel, &ZxWBPanel::stateAutoWBChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        panel.setAutoWB(c.v);
        // Looks at all three buttons, so a tick left behind on the previous one fails the case.
        for (QRadioButton* radio : {panel.autoButton(), panel.manualButton(), panel.regionButton()})
            EXPECT_EQ(radio->isChecked(), radio == c.ticked);
        EXPECT_EQ(panel.isManual(), c.manual);
        EXPECT_EQ(panel.isROi(), c.v == 2);
        EXPECT_EQ(panel.red().slider->isEnabled(), c.manual);
        EXPECT_EQ(panel.green().slider->isEnabled(), c.manual);
        EXPECT_EQ(panel.blue().slider->isEnabled(), c.manual);
    }
    // Six sets and no report, unlike ZxAWBPanel, whose setAutoWB does send this signal.
    EXPECT_EQ(state.count(), 0);

    struct Click {
        QRadioButton* button;
        int mode;
    };
    // The cases above end on automatic, so in this order each click lands on a button that is not
    // yet ticked.
    for (const Click& click : {Click{panel.manualButton(), 0}, Click{panel.regionButton(), 2},
                               Click{panel.autoButton(), 1}}) {
        SCOPED_TRACE(click.mode);
        click.button->click();
        ASSERT_EQ(state.count(), 1);
        EXPECT_EQ(state.takeFirst().at(0).toInt(), click.mode);
        // The click alone opens or locks the gains; no setAutoWB call has to follow it.
        EXPECT_EQ(panel.red().slider->isEnabled(), click.mode == 0);
    }
    panel.enableWBMode(false);
    EXPECT_FALSE(panel.regionButton()->isEnabled());
    panel.enableBtnDft(false);
    EXPECT_FALSE(panel.defaultsButton()->isEnabled());
}

TEST(WBPanelTest, HeadersFoldWithTheWhiteBalanceCodeAndPanelsKeepTheBaseAnswers) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ZxWBPanel>()> make;
        // The expected isManual() and isROi() answers of a newly made panel. The automatic and
        // temperature panels say true to both, although neither has a manual or region mode button
        // in these tests.
        bool manual, region;
    };
    const Case cases[] = {
        {"auto", maker<ZxAWBPanel>(), true, true},
        {"temperature", maker<ZxTWBPanel>(), true, true},
        {"rgb", maker<ZxRGBWBPanel>(), false, true},
        {"rgb mode", maker<ZxRGBWBPanel>(true), false, true},
        {"roi", maker<ZxROIWBPanel>(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = c.make();
        EXPECT_EQ(panel->navBar()->titleButton()->text(), "White balance");
        EXPECT_EQ(panel->iconFile(), ":/images/wb.png");
        EXPECT_FALSE(panel->navBar()->titleButton()->icon().isNull());
        EXPECT_EQ(panel->isManual(), c.manual);
        EXPECT_EQ(panel->isROi(), c.region);
        QSignalSpy folded(panel.get(), &ZxWBPanel::wbPanelHideStatusChanged);
        panel->changePanelStatus();
        panel->changePanelStatus();
        ASSERT_EQ(folded.count(), 2);
        EXPECT_EQ(folded.at(1).at(0).toInt(), 2);
        // After reset(true) a further status change sends no report, so the count stays at 2.
        panel->reset(true);
        panel->changePanelStatus();
        EXPECT_EQ(folded.count(), 2);
    }
}

TEST(WBPanelTest, Pictured) {
    QWidget column;
    column.setFixedWidth(320);
    auto* layout = new QVBoxLayout(&column);
    // The panels are created without a parent; addWidget hands them to the column, which deletes
    // them.
    auto* automatic = new ZxAWBPanel;
    auto* temperature = new ZxTWBPanel;
    auto* plain = new ZxRGBWBPanel;
    auto* modes = new ZxRGBWBPanel(nullptr, true);
    auto* region = new ZxROIWBPanel;
    // The list type is spelled out because a bare braced list of different pointer types has no
    // common element type to deduce.
    for (ZxWBPanel* panel :
         std::initializer_list<ZxWBPanel*>{automatic, temperature, plain, modes, region})
        layout->addWidget(panel);
    layout->addStretch();
    // These states open the controls for the picture: the temperature slider is free with
    // automatic off, and the region panel's gains are free in mode 0.
    automatic->enableAWB(true);
    automatic->setAutoWB(0);
    modes->setWBMode(0);
    region->setAutoWB(0);
    APPTEST_SHOOT(column, "wb_panels.png");
}

}  // namespace
