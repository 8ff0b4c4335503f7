// The trigger panel: the unit rule of the five time boxes, the trigger time
// round trip, the exposure-time and gain label forms, the source lists by
// I/O lines and trigger bits with the PWM and counter sources' enabling, the
// run buttons on press, video and trigger mode, and the sliders' reports.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <array>

#include "common/build_constants.h"
#include "common/camera_param.h"
#include "common/map_loader.h"
#include "panels/capture/trigger_panel.h"
#include "panels/nav_bar.h"
#include "panels/tool_button.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// The two bits of the flags word passed to initTriggerSource that decide which sources are listed.
// Further bits may be set beside them: the case kExternal | 0x3 below still expects the external
// trigger alone.
constexpr uint kSoftware = ZxTriggerPanel::kSoftwareTriggerBit;
constexpr uint kExternal = ZxTriggerPanel::kExternalTriggerBit;
using Units = std::array<bool, ZxTriggerPanel::TimeUnitCount>;

// Expected captions are looked up by id instead of being spelled out, so the comparisons hold for
// whatever texts the loader has in its table.
QString text(const char* id) {
    return g_ml->value(id);
}

// The action a recorded trigger signal carried.
eTriggerType action(const QList<QVariant>& arguments) {
    // The variant's storage is read as the enum with no type check, so the list must be a record
    // from a spy on the trigger signal, whose one argument is an eTriggerType.
    return *static_cast<const eTriggerType*>(arguments.at(0).constData());
}

// googletest builds a new fixture object for each test, so every test starts with a fresh panel in
// its initial mode, and nothing set in one test carries over to the next.
class TriggerPanelTest : public testing::Test {
  protected:
    void SetUp() override { m_panel.show(); }

    // Entries follow the order of the TimeUnit values, hours first and microseconds last, which is
    // also how the Units literals in the tables are written.
    Units timeBoxesEnabled() const {
        Units on{};
        for (int unit = 0; unit < ZxTriggerPanel::TimeUnitCount; ++unit)
            on[unit] = m_panel.timeBox(ZxTriggerPanel::TimeUnit(unit))->isEnabled();
        return on;
    }

    // Keeps the order of the combo box, so a comparison with an expected list also fails when the
    // right items stand in the wrong order.
    QStringList sources() const {
        QStringList items;
        for (int i = 0; i < m_panel.sourceBox()->count(); ++i)
            items << m_panel.sourceBox()->itemText(i);
        return items;
    }

    // A camera with I/O lines and both trigger bits, in trigger mode.
    void makeIoCamera() {
        m_panel.initTriggerSource(kSoftware | kExternal, 1);
        // A longest time of 3600000000 microseconds is one hour, so all five units are within
        // reach. Which time boxes are enabled afterwards then depends on the chosen source alone.
        m_panel.setTriggerTimeValue(1000, 3600000000LL);
        m_panel.setVideoModeOn(false);
    }

    ZxTriggerPanel m_panel;
};

TEST_F(TriggerPanelTest, TheLongestTimeLocksTheUnitsItDoesNotReach) {
    struct Case {
        long max;
        Units enabled;
    };
    // A unit is open when the longest time holds at least one whole unit of it. 2000000 is two
    // seconds, so hours and minutes are locked; 90000000 is a minute and a half, so only hours
    // are; 999 leaves microseconds alone, and 0 locks even those.
    const Case cases[] = {
        {2000000, {false, false, true, true, true}}, {3600000000L, {true, true, true, true, true}},
        {90000000, {false, true, true, true, true}}, {1500, {false, false, false, true, true}},
        {999, {false, false, false, false, true}},   {0, {false, false, false, false, false}},
    };
    // The same panel takes the cases one after another, with the maximum rising and falling, so a
    // unit locked by one case must open again in a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        m_panel.setTriggerTimeValue(0, c.max);
        EXPECT_EQ(timeBoxesEnabled(), c.enabled);
    }
}

TEST_F(TriggerPanelTest, TheTriggerTimeRoundTripsThroughTheFiveBoxes) {
    struct Case {
        qint64 microseconds;
        std::array<int, ZxTriggerPanel::TimeUnitCount> parts;
    };
    // The second case has a different number in each box, which would show up swapped units:
    // 3723004005 is 3600 s + 120 s + 3 s, then 4 ms and 5 microseconds.
    const Case cases[] = {
        {5000000, {0, 0, 5, 0, 0}},
        {3723004005LL, {1, 2, 3, 4, 5}},
        {999, {0, 0, 0, 0, 999}},
        {356400000000LL, {99, 0, 0, 0, 0}},  // 99 hours, the largest the boxes hold
    };
    QSignalSpy changed(&m_panel, &ZxCapturePanel::triggerTimeChange);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microseconds);
        // The maximum stays at one hour even for the 99-hour case: it decides which boxes are
        // enabled and does not clamp the value they are given.
        m_panel.setTriggerTimeValue(c.microseconds, 3600000000LL);
        for (int unit = 0; unit < ZxTriggerPanel::TimeUnitCount; ++unit)
            EXPECT_EQ(m_panel.timeBox(ZxTriggerPanel::TimeUnit(unit))->value(), c.parts[unit]);
        EXPECT_EQ(m_panel.getTriggerTimeValue(), c.microseconds);
        ASSERT_FALSE(changed.isEmpty());
        // One call may change several boxes and so report more than once on the way; only the last
        // report has to carry the complete time.
        EXPECT_EQ(changed.last().at(0).toULongLong(), qulonglong(c.microseconds));
    }
    // A box the user turns reports the whole time.
    changed.clear();
    // The boxes still hold 99 hours from the last case, so 250 ms adds 250000 to 356400000000, and
    // one changed box gives exactly one report.
    m_panel.timeBox(ZxTriggerPanel::Milliseconds)->setValue(250);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toULongLong(), 356400250000ULL);
}

TEST_F(TriggerPanelTest, TimeAndGainLabelsTakeTheirForms) {
    struct TimeCase {
        uint microseconds;
        const char* shown;
    };
    // Short times are shown in milliseconds with two decimals, right up to 59999990, just under a
    // minute. The longer cases switch to minutes, or hours and minutes, and there the part of a
    // millisecond is dropped: 123004500 is 2 min 3 s 4.5 ms and shows 4.00ms.
    const TimeCase times[] = {
        {61500, "61.50ms"},
        {3723000000u, "01h02m03s0.00ms"},
        {123004500, "02m03s4.00ms"},
        {10000, "10.00ms"},
        {250, "0.25ms"},
        {59999990, "59999.99ms"},
    };
    for (const TimeCase& c : times) {
        m_panel.setExpTimeLabel(c.microseconds);
        EXPECT_EQ(m_panel.timeButton()->text(), QString::fromLatin1(c.shown)) << c.microseconds;
    }
    // The gain comes in hundredths and is shown with one decimal, rounded: 1550 gives 15.5, and 5,
    // which is 0.05, gives 0.1 and not 0.0.
    for (auto [gain, shown] : {std::pair{120, "1.2"}, {100, "1.0"}, {1550, "15.5"}, {5, "0.1"}}) {
        m_panel.setExpGainLabel(gain);
        EXPECT_EQ(m_panel.gainLabel()->text(), QString::fromLatin1(shown)) << gain;
    }
    m_panel.setExpTgtLabel(77);
    EXPECT_EQ(m_panel.targetLabel()->text(), QStringLiteral("77"));
}

TEST_F(TriggerPanelTest, TheSourceListFollowsTheLinesAndTheTriggerBits) {
    struct Case {
        uint flags;
        uint io;
        QStringList items;
        QList<int> numbers;  // the camera's number of each source
    };
    // The five line sources in the order of their camera numbers, 0 to 4. They are listed only
    // when the camera has I/O lines and the external bit is set.
    const QStringList lines = {text("ids_ioctrlii"), text("ids_ioctrlg0"), text("ids_ioctrlg1"),
                               text("ids_ioctrlco"), text("ids_ioctrlpw")};
    // A source's number depends on the I/O lines and not on its place in the list. With lines the
    // software trigger is 5, even when it is the only item; without lines software is 0 and
    // external is 1, again even when external stands alone.
    const Case cases[] = {
        {kSoftware | kExternal, 1, lines + QStringList{text("ids_sw")}, {0, 1, 2, 3, 4, 5}},
        {kExternal, 1, lines, {0, 1, 2, 3, 4}},
        {kSoftware, 1, {text("ids_sw")}, {5}},
        {kSoftware | kExternal, 0, {text("ids_sw"), text("ids_extrigger")}, {0, 1}},
        {kSoftware, 0, {text("ids_sw")}, {0}},
        {kExternal | 0x3, 0, {text("ids_extrigger")}, {1}},
        {0, 0, {}, {}},
    };
    QSignalSpy changed(&m_panel, &ZxCapturePanel::triggerSourceChange);
    // The panel is refilled for each case without being cleared by the test, so initTriggerSource
    // must replace the former items and not add to them.
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.items.join(QLatin1Char(','))));
        m_panel.initTriggerSource(c.flags, c.io);
        EXPECT_EQ(sources(), c.items);
        QList<int> numbers;
        for (int i = 0; i < m_panel.sourceBox()->count(); ++i)
            numbers << m_panel.sourceBox()->itemData(i).toInt();
        EXPECT_EQ(numbers, c.numbers);
        // With one item or none there is nothing to choose, so the box is disabled.
        EXPECT_EQ(m_panel.sourceBox()->isEnabled(), c.items.size() > 1);
    }
    EXPECT_EQ(changed.count(), 0);  // filling is silent
    // The software source's number.
    m_panel.initTriggerSource(kSoftware | kExternal, 1);
    // Which number counts as software follows the latest initTriggerSource call: 5 with I/O lines,
    // 0 without.
    EXPECT_TRUE(m_panel.isSoftware(5));
    EXPECT_FALSE(m_panel.isSoftware(0));
    m_panel.initTriggerSource(kSoftware | kExternal, 0);
    EXPECT_TRUE(m_panel.isSoftware(0));
    EXPECT_FALSE(m_panel.isSoftware(1));
}

TEST_F(TriggerPanelTest, ACameraLackingSourcesKeepsItsNumbersForTheListedOnes) {
    QSignalSpy changed(&m_panel, &ZxCapturePanel::triggerSourceChange);
    // Lines and the software trigger alone: the one item is source 5.
    m_panel.initTriggerSource(kSoftware, 1);
    m_panel.setTriggerTimeValue(1000, 2000000);
    m_panel.setVideoModeOn(false);
    // The argument is the camera's source number, not a list index. Here number 5 sits at index 0,
    // so taking it as an index would select nothing in a list of one.
    m_panel.setTriggerSourceValue(5, false);
    EXPECT_EQ(m_panel.sourceBox()->currentIndex(), 0);
    EXPECT_EQ(m_panel.currentSource(), 5);
    EXPECT_TRUE(m_panel.singleButton()->isEnabled());
    EXPECT_TRUE(m_panel.loopButton()->isEnabled());
    EXPECT_EQ(changed.count(), 0);  // already chosen
    QSignalSpy triggered(&m_panel, &ZxCapturePanel::trigger);
    QTest::mouseClick(m_panel.sequenceButton(), Qt::LeftButton);
    // A click is a press and a release; the press starts the run and the release adds no second
    // signal.
    EXPECT_EQ(triggered.count(), 1);

    // No lines and the external trigger alone: source 1, no software runs.
    ZxTriggerPanel external;
    // The mirror case: number 1 at index 0. Were the index taken for the source number, 0 would
    // mean the software trigger here and the run buttons would be enabled.
    external.initTriggerSource(kExternal, 0);
    external.setVideoModeOn(false);
    EXPECT_EQ(external.currentSource(), 1);
    EXPECT_FALSE(external.singleButton()->isEnabled());
    EXPECT_FALSE(external.loopButton()->isEnabled());
    external.setTriggerSourceValue(1, false);
    EXPECT_EQ(external.sourceBox()->currentIndex(), 0);
}

TEST_F(TriggerPanelTest, EachSourceEnablesItsRunButtonsTimesAndCount) {
    makeIoCamera();
    struct Case {
        int index;
        bool runs;
        bool times;
        bool count;
    };
    // Software comes first and again last, so that what PWM and the counter switch off is seen to
    // come back. Neighbouring cases always differ in source, which gives each call a change to
    // report.
    const Case cases[] = {
        {5, true, true, true},     // software
        {4, false, false, false},  // PWM
        {3, false, true, false},   // counter
        {0, false, true, true},    // isolated input
        {5, true, true, true},
    };
    QSignalSpy changed(&m_panel, &ZxCapturePanel::triggerSourceChange);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // With both bits and I/O lines all six sources are listed, so index and camera number are
        // the same here.
        m_panel.setTriggerSourceValue(c.index, true);
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(changed.last().at(0).toInt(), c.index);
        EXPECT_EQ(m_panel.singleButton()->isEnabled(), c.runs);
        EXPECT_EQ(m_panel.loopButton()->isEnabled(), c.runs);
        EXPECT_EQ(m_panel.sequenceButton()->isEnabled(), c.runs);
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        EXPECT_EQ(timeBoxesEnabled(), (Units{c.times, c.times, c.times, c.times, c.times}));
        EXPECT_EQ(m_panel.countBox()->isEnabled(), c.count);
    }
    // The second argument decides whether the user may change the source; false locks the box
    // although it lists six items.
    m_panel.setTriggerSourceValue(0, false);
    EXPECT_FALSE(m_panel.sourceBox()->isEnabled());
}

TEST_F(TriggerPanelTest, RunButtonsStartAndStopOnPressAndTriggerDoneResetsThem) {
    makeIoCamera();
    m_panel.setTriggerSourceValue(5, true);
    QSignalSpy triggered(&m_panel, &ZxCapturePanel::trigger);
    struct Case {
        QPushButton* button;
        const char* idle;
        eTriggerType action;
    };
    const Case cases[] = {{m_panel.singleButton(), "IDD_CAMERATRIGGER.si", TriggerSingle},
                          {m_panel.loopButton(), "IDD_CAMERATRIGGER.lp", TriggerLoop},
                          {m_panel.sequenceButton(), "IDD_CAMERATRIGGER.sq", TriggerSequence}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        triggered.clear();
        QTest::mousePress(c.button, Qt::LeftButton);  // the press starts, not the click
        EXPECT_TRUE(m_panel.isRunning());
        EXPECT_EQ(c.button->text(), text("ids_stop"));
        QTest::mouseRelease(c.button, Qt::LeftButton);
        // This second click stops the run with its press, and its release must not start a new
        // one. Two signals in all, the start and the stop, prove that neither release sent
        // anything.
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_FALSE(m_panel.isRunning());
        EXPECT_EQ(c.button->text(), text(c.idle));
        ASSERT_EQ(triggered.count(), 2);
        EXPECT_EQ(action(triggered[0]), c.action);
        EXPECT_EQ(action(triggered[1]), TriggerStop);
    }
    // The camera ends a run: every text back, stop told.
    triggered.clear();
    QTest::mouseClick(m_panel.loopButton(), Qt::LeftButton);
    // The panel also sends TriggerStop when it is told that the run is over, so a receiver gets a
    // stop for every run started, whichever side ended it.
    m_panel.triggerDone();
    EXPECT_FALSE(m_panel.isRunning());
    EXPECT_EQ(m_panel.loopButton()->text(), text("IDD_CAMERATRIGGER.lp"));
    ASSERT_EQ(triggered.count(), 2);
    EXPECT_EQ(action(triggered[1]), TriggerStop);
}

TEST_F(TriggerPanelTest, TheSequenceButtonDoesNothingWithAHardwareSource) {
    makeIoCamera();
    m_panel.setTriggerSourceValue(1, true);
    // Choosing a hardware source disables the button, but enableUI can enable it again. The click
    // handler therefore has to check the source itself, and it must leave the caption and the
    // running state untouched.
    m_panel.enableUI(ZxTriggerPanel::UiSequence, true);  // as the control panel may
    QSignalSpy triggered(&m_panel, &ZxCapturePanel::trigger);
    QTest::mouseClick(m_panel.sequenceButton(), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_FALSE(m_panel.isRunning());
    EXPECT_EQ(m_panel.sequenceButton()->text(), text("IDD_CAMERATRIGGER.sq"));
}

TEST_F(TriggerPanelTest, VideoAndTriggerModeSwitchTheGroupsAndTheGain) {
    QSignalSpy mode(&m_panel, &ZxCapturePanel::captureModeChanged);
    EXPECT_TRUE(m_panel.videoModeButton()->isChecked());
    EXPECT_FALSE(m_panel.isTriggerMode());

    m_panel.triggerModeButton()->click();
    EXPECT_TRUE(m_panel.isTriggerMode());
    EXPECT_FALSE(m_panel.videoGroup()->isEnabled());
    EXPECT_TRUE(m_panel.triggerGroup()->isEnabled());
    ASSERT_EQ(mode.count(), 1);
    // The signal's argument is true for video mode and false for trigger mode.
    EXPECT_FALSE(mode[0][0].toBool());

    // Auto exposure: the gain is the camera's in video mode only.
    m_panel.setAutoExp(true);
    // Trigger mode is already on from the click above, yet this call reports again. That is why
    // three signals are counted below: the click, this call and the return to video mode.
    m_panel.setVideoModeOn(false);
    EXPECT_TRUE(m_panel.gainSlider()->isEnabled());
    m_panel.setVideoModeOn(true);
    EXPECT_TRUE(m_panel.videoModeButton()->isChecked());
    EXPECT_TRUE(m_panel.videoGroup()->isEnabled());
    EXPECT_FALSE(m_panel.triggerGroup()->isEnabled());
    EXPECT_FALSE(m_panel.gainSlider()->isEnabled());
    EXPECT_EQ(mode.count(), 3);
    EXPECT_TRUE(mode.last().at(0).toBool());

    // Kind 4 enables the group of the mode chosen, or neither.
    m_panel.enableUI(ZxTriggerPanel::UiModes, false);
    EXPECT_FALSE(m_panel.videoModeButton()->isEnabled());
    EXPECT_FALSE(m_panel.videoGroup()->isEnabled());
    EXPECT_FALSE(m_panel.triggerGroup()->isEnabled());
    // Disabling the modes does not forget the choice: video mode was the last one set, so its
    // group comes back and the trigger group stays off.
    m_panel.enableUI(ZxTriggerPanel::UiModes, true);
    EXPECT_TRUE(m_panel.triggerModeButton()->isEnabled());
    EXPECT_TRUE(m_panel.videoGroup()->isEnabled());
    EXPECT_FALSE(m_panel.triggerGroup()->isEnabled());
}

TEST_F(TriggerPanelTest, EnableTriggerPanelFollowsTheCameraAndTheSoftwareSource) {
    m_panel.initTriggerSource(kSoftware | kExternal, 0);
    CameraParam params{};
    // The third number is the longest time, two seconds, which is why the hour and minute boxes
    // stay locked below even when the panel is on.
    params.triggerTime = {10000, 0, 2000000, true};
    struct Case {
        bool on;
        int source;
        bool sourceEnabled;
    };
    for (const Case& c : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.on << c.source << c.sourceEnabled);
        params.triggerSource = {c.source, 0, 1, c.sourceEnabled};
        m_panel.enableTriggerPanel(c.on, params);
        // Without I/O lines source 0 is the software trigger, the only one that can be run from
        // the single and loop buttons. The sequence button follows the panel alone, so it stays
        // enabled for source 1 too.
        const bool runs = c.on && c.source == 0;
        EXPECT_EQ(m_panel.videoModeButton()->isEnabled(), c.on);
        EXPECT_EQ(m_panel.triggerModeButton()->isEnabled(), c.on);
        EXPECT_EQ(m_panel.singleButton()->isEnabled(), runs);
        EXPECT_EQ(m_panel.loopButton()->isEnabled(), runs);
        EXPECT_EQ(m_panel.sequenceButton()->isEnabled(), c.on);
        EXPECT_EQ(m_panel.optionButton()->isEnabled(), c.on);
        EXPECT_EQ(m_panel.countBox()->isEnabled(), c.on);
        EXPECT_EQ(m_panel.sourceBox()->isEnabled(), c.on && c.sourceEnabled);
        EXPECT_EQ(timeBoxesEnabled(), (c.on ? Units{false, false, true, true, true} : Units{}));
    }
    // The longest time stays for a later choice of source.
    m_panel.enableTriggerPanel(true, params);
    // The boxes are worked out anew when the source changes. Had the panel not kept the two-second
    // limit, hours and minutes would open here.
    m_panel.setTriggerSourceValue(1, true);
    EXPECT_EQ(timeBoxesEnabled(), (Units{false, false, true, true, true}));
}

TEST_F(TriggerPanelTest, TheTimeSliderReportsOnlyWhileHeldAndStaysWithinTwoSteps) {
    m_panel.setExpTimeValue(50, 0, 1000);
    QSlider* slider = m_panel.timeSlider();
    EXPECT_EQ(slider->value(), 50);
    // A value one step away from the slider's, on either side, is ignored, so 51 and 49 both leave
    // it at 50; 52 is two steps away and moves it. The limits 0, 0 keep the range set before.
    m_panel.setExpTimeValue(51, 0, 0);
    EXPECT_EQ(slider->value(), 50);
    m_panel.setExpTimeValue(49, 0, 0);
    EXPECT_EQ(slider->value(), 50);
    m_panel.setExpTimeValue(52, 0, 0);
    EXPECT_EQ(slider->value(), 52);
    EXPECT_EQ(m_panel.getExpTimeSliderPos(), 52);

    QSignalSpy moved(&m_panel, &ZxCapturePanel::expTimeValueChanged);
    QSignalSpy released(&m_panel, &ZxCapturePanel::expTimeSliderReleased);
    slider->setFocus();
    // Keys move the slider without holding it down, so its value changes but no exposure time is
    // reported.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_GT(slider->value(), 52);
    EXPECT_EQ(moved.count(), 0);

    // A drag reports each position, then the release.
    slider->setSliderDown(true);
    slider->setSliderPosition(300);
    slider->setSliderDown(false);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 300);
    EXPECT_EQ(released.count(), 1);

    // Under auto exposure a drag is the camera's business.
    m_panel.setAutoExp(true);
    slider->setSliderDown(true);
    slider->setSliderPosition(400);
    slider->setSliderDown(false);
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(TriggerPanelTest, GainAndTargetReportByTheExposureMode) {
    QSignalSpy gain(&m_panel, &ZxCapturePanel::expGainValueChanged);
    QSignalSpy target(&m_panel, &ZxCapturePanel::expTgtValueChanged);
    EXPECT_EQ(m_panel.targetSlider()->minimum(), 16);
    EXPECT_EQ(m_panel.targetSlider()->maximum(), 220);
    EXPECT_EQ(m_panel.targetSlider()->value(), 120);

    // The range starts at 100, so setting it first moves the slider to 100 and then the value
    // moves it to 300, which makes two reports.
    m_panel.setExpGainValue(300, 100, 500);  // the new range echoes 100 first
    // The label follows the target in either exposure mode; only the report depends on auto
    // exposure.
    m_panel.setExpTgtValue(100, 0, 0);
    ASSERT_EQ(gain.count(), 2);
    EXPECT_EQ(gain.last().at(0).toInt(), 300);
    EXPECT_EQ(m_panel.getExpGainSliderPos(), 300);
    EXPECT_EQ(target.count(), 0);  // manual exposure: the target is not the camera's
    EXPECT_EQ(m_panel.targetLabel()->text(), QStringLiteral("100"));

    QSignalSpy autoExp(&m_panel, &ZxCapturePanel::aexpStateChanged);
    m_panel.setAutoExp(true);
    EXPECT_EQ(autoExp.count(), 1);
    EXPECT_TRUE(m_panel.isAutoExp());
    EXPECT_TRUE(m_panel.targetSlider()->isEnabled());
    EXPECT_FALSE(m_panel.timeSlider()->isEnabled());
    EXPECT_FALSE(m_panel.gainSlider()->isEnabled());
    // In video mode under auto exposure the roles are reversed: the gain moves silently and the
    // target reports.
    m_panel.setExpGainValue(310, 0, 0);
    m_panel.setExpTgtValue(110, 0, 0);
    EXPECT_EQ(gain.count(), 2);
    ASSERT_EQ(target.count(), 1);
    EXPECT_EQ(target[0][0].toInt(), 110);

    // In trigger mode the gain reports again.
    m_panel.setVideoModeOn(false);
    m_panel.setExpGainValue(320, 0, 0);
    ASSERT_EQ(gain.count(), 3);
    EXPECT_EQ(gain.last().at(0).toInt(), 320);
}

TEST_F(TriggerPanelTest, TheTimeButtonNeedsTheEntryFlagAndFoldingTellsPanelOne) {
    QSignalSpy edit(&m_panel, &ZxCapturePanel::valueExpTimeEdit);
    m_panel.enableUI(ZxTriggerPanel::UiExpTime, true);
    EXPECT_TRUE(m_panel.timeSlider()->isEnabled());
    EXPECT_FALSE(m_panel.timeButton()->isEnabled());
    m_panel.setExpTimeEntry(true);
    // enableUI is called again after the entry flag is set, because the button's state is worked
    // out in that call. The earlier call with the flag unset enabled the slider only.
    m_panel.enableUI(ZxTriggerPanel::UiExpTime, true);
    EXPECT_TRUE(m_panel.timeButton()->isEnabled());
    QTest::mouseClick(m_panel.timeButton(), Qt::LeftButton);
    EXPECT_EQ(edit.count(), 1);

    QSignalSpy folded(&m_panel, &ZxCapturePanel::expPanelHideStatusChanged);
    QTest::mouseClick(m_panel.navBar()->titleButton(), Qt::LeftButton);
    ASSERT_EQ(folded.count(), 1);
    EXPECT_EQ(folded[0][0].toInt(), 1);
    EXPECT_TRUE(m_panel.isCollapse());

    // The shared kinds still reach the base's controls.
    m_panel.enableUI(ZxCapturePanel::UiRecord, true);
    EXPECT_TRUE(m_panel.recordButton()->isEnabled());
    EXPECT_EQ(m_panel.countBox()->maximum(), 65534);
}

TEST_F(TriggerPanelTest, PictureOfBothModes) {
    m_panel.clearComBox();
    for (const char* size : {"2592 x 1944", "1280 x 960"}) {
        m_panel.appendSnapRes(QString::fromLatin1(size));
        m_panel.appendPreviewRes(QString::fromLatin1(size));
    }
    m_panel.enableUI(ZxCapturePanel::UiCapture, true);
    m_panel.enableUI(ZxCapturePanel::UiRecord, true);
    m_panel.setExpTimeLabel(61500);
    m_panel.setExpGainLabel(150);
    m_panel.resize(DpiScale(320), m_panel.sizeHint().height());
    APPTEST_SHOOT(m_panel, "trigger_panel_video.png");
    makeIoCamera();
    // Set after makeIoCamera, which puts in a time of its own; the other way round the picture
    // would show 1 ms instead of 5 s.
    m_panel.setTriggerTimeValue(5000000, 3600000000LL);
    m_panel.setTriggerSourceValue(5, true);
    APPTEST_SHOOT(m_panel, "trigger_panel_trigger.png");
}

}  // namespace
