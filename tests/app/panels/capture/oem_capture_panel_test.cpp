// The Zavro capture panel: its values with nothing stored, the timed-capture
// checks (light compensation against the interval in every mode), start and
// stop, the mirrored focus slider and its steps, the remembered light level,
// the information line and watermark, enabling, the ten settings written at
// destruction and read back, and a picture of the panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <memory>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "panels/capture/oem_capture_panel_zavro.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/screenshot_support.h"

namespace {

using Panel = ZxOemCapturePanel_ZAVRO;

// The hour's minutes, the seconds, the month and the day are single digits, so a text made from
// this moment shows whether they are padded with zeros: 2025.03.05 and 14:07:09.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 7, 9));

// The panel reads its settings when it is built and writes them when it is destroyed, so both
// moments belong to the test. A test puts values into the store if it needs any, calls make(),
// works through ui(), and resets the panel before it looks at the store file. The panel is not
// built in SetUp() because stored values would then come too late to be read.
class OemCapturePanelTest : public ::testing::Test {
  protected:
    void SetUp() override { apptest::clearStore(); }
    // The order matters: destroying the panel writes its settings, so clearing the store first
    // would leave those values behind for the next test.
    void TearDown() override {
        panel.reset();
        apptest::clearStore();
    }
    // The new panel is built before the assignment destroys an old one. A test that wants to read
    // back what a panel wrote must therefore call panel.reset() first, or the new panel is built
    // from the store as it was before.
    Panel& make() {
        panel = std::make_unique<Panel>();
        panel->setClock([] { return kNow; });
        return *panel;
    }
    // Usable between make() and panel.reset(); the pointer is dereferenced without a check, and
    // the controls belong to the panel of that moment.
    const Panel::Controls& ui() const { return panel->controls(); }
    // The two boxes add up, and the seconds box takes a full 60: 0 and 60 give an interval of 60
    // seconds, 2 and 60 give 180.
    void setInterval(int minutes, int seconds) {
        ui().intervalMinutes->setValue(minutes);
        ui().intervalSeconds->setValue(seconds);
    }
    // A click, unlike setChecked(), also emits clicked() as a user's choice would. It does nothing
    // on a disabled button, so the panel must not be running.
    void chooseMode(QRadioButton* choice) { choice->click(); }
    // A click toggles the switch, so it is made only when the state differs. The time is set in
    // either case, because setValue() works on a disabled box too; the tests use this to show that
    // a switched-off compensation is ignored.
    void setCompensation(bool on, int seconds) {
        if (ui().compSwitch->isChecked() != on) ui().compSwitch->click();
        ui().compTime->setValue(seconds);
    }
    // Clicks start/stop; the message box, if one comes, is answered with OK.
    QStringList clickStartStop() {
        // The responder has to exist before the click: a modal box holds up click() until it is
        // answered, so nothing after that line could close it.
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        ui().startStop->click();
        return responder.texts();
    }
    std::unique_ptr<Panel> panel;
};

// An empty store gives an interval of 5 minutes, continuous mode and compensation off. The boxes
// of the modes not chosen still show their defaults, but they are disabled and their getters
// return 0.
TEST_F(OemCapturePanelTest, WithNothingStoredItStartsFromItsDefaults) {
    make();
    EXPECT_EQ(ui().intervalMinutes->value(), 5);
    EXPECT_EQ(ui().intervalSeconds->value(), 0);
    EXPECT_EQ(ui().count->value(), 10);
    EXPECT_EQ(ui().totalHours->value(), 24);
    EXPECT_EQ(ui().totalMinutes->value(), 0);
    EXPECT_EQ(ui().compTime->value(), 3);
    EXPECT_FALSE(ui().compSwitch->isChecked());
    EXPECT_FALSE(ui().compTime->isEnabled());
    EXPECT_TRUE(ui().continuous->isChecked());
    EXPECT_EQ(panel->capMode(), Panel::ModeContinuous);
    EXPECT_FALSE(ui().count->isEnabled());
    EXPECT_FALSE(ui().totalHours->isEnabled());
    for (const QCheckBox* part : {ui().dateSwitch, ui().timeSwitch, ui().tempSwitch})
        EXPECT_FALSE(part->isChecked());
    EXPECT_EQ(ui().lightValue->text(), QStringLiteral("0"));
    EXPECT_EQ(ui().startStop->text(), g_ml->value("ids_strtdspz"));
    EXPECT_TRUE(panel->infoTimerRunning());
    // The getters of continuous mode without compensation.
    EXPECT_EQ(panel->getCapTime(), 300);
    // The count box holds 10 and the total boxes 24 hours, yet both getters give 0, because each
    // reports its box only in its own mode.
    EXPECT_EQ(panel->getCapNum(), 0);
    EXPECT_EQ(panel->getCapTotalTime(), 0);
    // The box shows 3 seconds, but with the switch off the compensation counts as none.
    EXPECT_EQ(panel->getLightCompTime(), 0);
    // No remembered light level: the camera's value is taken, not changed.
    QSignalSpy light(panel.get(), &Panel::lightValueChanged);
    // The arguments are the value, the minimum and the maximum. The value 20 lies within 0 to 50
    // and nothing is remembered, so the panel shows it and sends no request back.
    panel->setLightSourceValue(20, 0, 50);
    EXPECT_TRUE(light.isEmpty());
    EXPECT_EQ(ui().lightValue->text(), QStringLiteral("20"));
}

// A start needs an interval above zero, then a total time above zero in total mode, then twice the
// compensation below the interval. With 10 seconds, 5 is refused since 2 x 5 = 10 is not below 10,
// while 4 gives 8 and runs. With 60 seconds, 29 gives 58 and runs. The checks stop at the first
// one that fails, so one message comes.
TEST_F(OemCapturePanelTest, AStartIsRefusedWithTheFirstFaultsMessageAndOtherwiseRuns) {
    make();
    enum Mode { Continuous, Count, Total };
    // Each row is a full set of inputs, including values its mode does not use. That is how the
    // row with compensation switched off can carry 60 seconds against an interval of 2 and still
    // start.
    const struct {
        const char* what;
        int minutes, seconds;
        Mode mode;
        int totalHours;
        bool comp;
        int compSeconds;
        const char* refusal;  // nullptr: it starts
    } cases[] = {
        {"no interval", 0, 0, Count, 1, false, 3, "ids_capspanerr"},
        {"no interval beats no total", 0, 0, Total, 0, false, 3, "ids_capspanerr"},
        {"no total time", 0, 10, Total, 0, false, 3, "ids_captterr"},
        {"twice the compensation is the interval", 0, 10, Count, 1, true, 5, "ids_capstless"},
        {"compensation well inside", 0, 10, Count, 1, true, 4, nullptr},
        // The light of one capture must be off before the next one's comes
        // on, whatever the run mode.
        {"total time with too long a compensation", 0, 10, Total, 1, true, 5, "ids_capstless"},
        {"total time with compensation inside", 0, 10, Total, 1, true, 4, nullptr},
        {"continuous with too long a compensation", 0, 6, Continuous, 1, true, 3, "ids_capstless"},
        {"compensation switched off", 0, 2, Continuous, 1, false, 60, nullptr},
        {"sixty seconds count as a minute", 0, 60, Count, 1, true, 29, nullptr},
    };
    // All rows share one panel. A refused start leaves it idle and a successful one is stopped at
    // the end of the pass, so the next row finds its controls enabled and its clicks take effect.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setInterval(c.minutes, c.seconds);
        chooseMode(c.mode == Count   ? ui().countChoice
                   : c.mode == Total ? ui().totalChoice
                                     : ui().continuous);
        // Set in every mode, so that a total time left by an earlier row cannot decide this one. A
        // zero here matters only in total mode.
        ui().totalHours->setValue(c.totalHours);
        ui().totalMinutes->setValue(0);
        setCompensation(c.comp, c.compSeconds);
        // A new spy for each row starts from zero, so the counts below belong to this row alone.
        QSignalSpy started(panel.get(), &Panel::startCapture);
        const QStringList messages = clickStartStop();
        if (c.refusal) {
            // Comparing whole lists also checks that exactly one box came up.
            EXPECT_EQ(messages, QStringList{g_ml->value(c.refusal)});
            EXPECT_TRUE(started.isEmpty());
            EXPECT_EQ(ui().startStop->text(), g_ml->value("ids_strtdspz"));
            EXPECT_TRUE(ui().intervalMinutes->isEnabled());
            continue;
        }
        EXPECT_TRUE(messages.isEmpty());
        // An assertion that ends the test, since the next line reads the first entry of the spy.
        ASSERT_EQ(started.count(), 1);
        EXPECT_TRUE(started[0][0].toBool());
        EXPECT_EQ(ui().startStop->text(), g_ml->value("ids_stopdspz"));
        // The same button stops the run, so it must stay enabled while the other controls are
        // locked.
        EXPECT_TRUE(ui().startStop->isEnabled());
        EXPECT_FALSE(ui().intervalMinutes->isEnabled());
        EXPECT_FALSE(ui().coarseUp->isEnabled());
        EXPECT_FALSE(ui().compTime->isEnabled());
        // The getters the main window reads while it runs.
        EXPECT_EQ(panel->getCapTime(), c.minutes * 60 + c.seconds);
        EXPECT_EQ(panel->getCapNum(), c.mode == Count ? ui().count->value() : 0);
        // The total is in seconds: one hour gives 3600. The minutes box was set to 0 above and
        // adds nothing.
        EXPECT_EQ(panel->getCapTotalTime(), c.mode == Total ? c.totalHours * 3600 : 0);
        EXPECT_EQ(panel->getLightCompTime(), c.comp ? c.compSeconds : 0);
        // Stopping.
        EXPECT_TRUE(clickStartStop().isEmpty());
        // The spy still holds the start, so the stop is its second entry, and that one carries
        // false.
        ASSERT_EQ(started.count(), 2);
        EXPECT_FALSE(started[1][0].toBool());
        EXPECT_EQ(ui().startStop->text(), g_ml->value("ids_strtdspz"));
        EXPECT_TRUE(ui().intervalMinutes->isEnabled());
    }
}

// The run state can also be set from outside through setAutoCapStatus(), without a click. It has
// to change the button's text and the locked controls just as a click does.
TEST_F(OemCapturePanelTest, TheRunStateFollowsTheControlPanelAndASecondSameStateChangesNothing) {
    make();
    chooseMode(ui().totalChoice);
    panel->setAutoCapStatus(true);
    EXPECT_EQ(ui().startStop->text(), g_ml->value("ids_stopdspz"));
    EXPECT_FALSE(ui().totalHours->isEnabled());
    // The button is disabled by hand as a marker. If a second call with the same state went
    // through the enabling again, it would switch the button back on and the check below would see
    // it.
    ui().startStop->setEnabled(false);
    panel->setAutoCapStatus(true);  // already shown running: untouched
    EXPECT_FALSE(ui().startStop->isEnabled());
    // On return to idle the controls come back by the chosen mode: total mode gets its hours box,
    // while the count box stays disabled.
    panel->setAutoCapStatus(false);  // the run ended by itself
    EXPECT_EQ(ui().startStop->text(), g_ml->value("ids_strtdspz"));
    EXPECT_TRUE(ui().startStop->isEnabled());
    EXPECT_TRUE(ui().totalHours->isEnabled());
    EXPECT_FALSE(ui().count->isEnabled());
}

// The slider runs the opposite way to the focus value: position = minimum + maximum - value. A
// value of 200 in 0 to 1000 stands at 800, and a position is turned back the same way before it is
// reported.
TEST_F(OemCapturePanelTest, TheFocusSliderIsMirroredAndOnlyStepsAndReleasesReport) {
    make();
    QSignalSpy focus(panel.get(), &Panel::focusValueChanged);
    panel->setFocusValue(200, 0, 1000);
    EXPECT_EQ(ui().focus->value(), 800);
    EXPECT_EQ(ui().focusMax->text(), QStringLiteral("1000"));
    EXPECT_EQ(ui().focusMin->text(), QStringLiteral("0"));
    EXPECT_TRUE(focus.isEmpty());

    // The steps build on each other from position 800. A coarse step moves 10 and a fine one 2, so
    // the slider goes 810, 812, 802, 800, and each report is 1000 minus the position. Up on the
    // slider means a lower focus value.
    const struct {
        QPushButton* button;
        int slider, reported;
    } steps[] = {
        {ui().coarseUp, 810, 190},
        {ui().fineUp, 812, 188},
        {ui().coarseDown, 802, 198},
        {ui().fineDown, 800, 200},
    };
    for (const auto& step : steps) {
        step.button->click();
        EXPECT_EQ(ui().focus->value(), step.slider);
        ASSERT_FALSE(focus.isEmpty());
        // Taking the entry out leaves the spy empty if a click reports once; an extra report would
        // remain and be noticed by the empty check before the drag.
        EXPECT_EQ(focus.takeLast()[0].toInt(), step.reported);
    }

    // At the end of the range a step stays there and reports that end.
    panel->setFocusValue(0, 0, 0);  // a camera event: the range stays
    EXPECT_EQ(ui().focus->value(), 1000);
    EXPECT_EQ(ui().focusMax->text(), QStringLiteral("1000"));
    ui().coarseUp->click();
    EXPECT_EQ(ui().focus->value(), 1000);
    // The slider did not move, so its own change signal cannot be the source of this report; the
    // step sends 1000 - 1000 = 0 by itself.
    EXPECT_EQ(focus.takeLast()[0].toInt(), 0);

    // Moving the slider reports nothing until the drag is released.
    ui().focus->setSliderDown(true);
    ui().focus->setSliderPosition(700);
    EXPECT_TRUE(focus.isEmpty());
    ui().focus->setSliderDown(false);
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus[0][0].toInt(), 300);
}

// The remembered level waits until the camera gives a usable range. It is then fitted into that
// range and asked for with a signal whenever the camera's value differs from it.
TEST_F(OemCapturePanelTest, TheRememberedLightLevelIsClampedAndRestoredButDragsLeaveIt) {
    {
        QSettings store(QString::fromLatin1(get__APP_ORG_NAME()),
                        QString::fromLatin1(get__CFG_NAME()));
        // The block closes the QSettings object, which writes its pending changes, before the
        // panel is built and reads them.
        store.setValue(QStringLiteral("OemCaptureLightVal"), 80);
    }
    make();
    QSignalSpy light(panel.get(), &Panel::lightValueChanged);
    // Minimum and maximum are equal, so there is nothing to fit 80 into. The call must not use up
    // the remembered level, which the next call still needs.
    panel->setLightSourceValue(20, 10, 10);  // no range: untouched
    EXPECT_TRUE(light.isEmpty());
    EXPECT_EQ(ui().lightValue->text(), QStringLiteral("0"));

    panel->setLightSourceValue(20, 0, 50);
    ASSERT_EQ(light.count(), 1);
    // The stored 80 lies above the maximum, so 50 is asked for in place of the camera's 20.
    EXPECT_EQ(light.takeFirst()[0].toInt(), 50);
    EXPECT_EQ(ui().lightValue->text(), QStringLiteral("50"));
    EXPECT_EQ(ui().light->value(), 50);
    // The camera now answers with the level: nothing more to ask.
    panel->setLightSourceValue(50, 0, 50);
    EXPECT_TRUE(light.isEmpty());

    // A drag shows and sends each value but is not remembered ...
    ui().light->setSliderDown(true);
    ui().light->setSliderPosition(30);
    ui().light->setSliderDown(false);
    ASSERT_EQ(light.count(), 1);
    EXPECT_EQ(light.takeFirst()[0].toInt(), 30);
    EXPECT_EQ(ui().lightValue->text(), QStringLiteral("30"));
    panel->setLightSourceValue(40, 0, 50);
    // The camera reports 40 after a drag to 30, and the panel asks for 50 again: the level it goes
    // by is still the stored 80 cut to the range.
    EXPECT_EQ(light.takeFirst()[0].toInt(), 50);
    // ... until the panel goes: the settings keep the slider's position.
    ui().light->setSliderDown(true);
    ui().light->setSliderPosition(35);
    ui().light->setSliderDown(false);
    // The file is written by the destructor, so the panel must be gone before the file is read.
    panel.reset();
    EXPECT_EQ(apptest::readStoreFile().value(QStringLiteral("OemCaptureLightVal")),
              QStringLiteral("35"));
}

// Without a camera's light range the slider's position means nothing; the
// stored level must survive a session without one.
TEST_F(OemCapturePanelTest, ASessionWithoutALightRangeKeepsTheStoredLevel) {
    {
        QSettings store(QString::fromLatin1(get__APP_ORG_NAME()),
                        QString::fromLatin1(get__CFG_NAME()));
        store.setValue(QStringLiteral("OemCaptureLightVal"), 80);
    }
    make();
    // No setLightSourceValue() was called, so the slider still has its starting position. Writing
    // that position would replace the stored 80.
    panel.reset();
    EXPECT_EQ(apptest::readStoreFile().value(QStringLiteral("OemCaptureLightVal")),
              QStringLiteral("80"));
    // The second round shows that the value left by the first session is read and kept in turn, so
    // it does not fade over several sessions.
    make();
    panel.reset();
    EXPECT_EQ(apptest::readStoreFile().value(QStringLiteral("OemCaptureLightVal")),
              QStringLiteral("80"));
}

// Date, time and temperature are joined in that order. A part that is ticked but has no text is
// left out together with its space, so date and temperature without a camera give the bare date.
TEST_F(OemCapturePanelTest, TheWatermarkJoinsTheChosenPartsWithOneSpaceAndNoEmptyPart) {
    make();
    QSignalSpy watermark(panel.get(), &Panel::showWatermark);
    const struct {
        bool date, time, temp;
        QString text;
    } cases[] = {
        {false, false, false, QString()},
        {true, false, true, QStringLiteral("2025.03.05")},  // no camera: no temperature
        {false, true, false, QStringLiteral("14:07:09")},
        {true, true, true, QStringLiteral("2025.03.05 14:07:09")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ui().dateSwitch->setChecked(c.date);
        ui().timeSwitch->setChecked(c.time);
        // The switch is set to the opposite of what the row wants, so that the click further down
        // brings it to the wanted state and sets off the update.
        ui().tempSwitch->setChecked(!c.temp);
        // Anything sent while the switches were being set, or by the timer, is dropped here, so
        // the count below is the click's own.
        watermark.clear();
        ui().tempSwitch->click();  // a click on a part shows at once
        ASSERT_EQ(watermark.count(), 1);
        // With no part chosen the signal is still sent, with an empty text.
        EXPECT_EQ(watermark[0][0].toString(), c.text);
    }
    EXPECT_EQ(ui().date->text(), QStringLiteral("2025.03.05"));
    EXPECT_EQ(ui().time->text(), QStringLiteral("14:07:09"));
    EXPECT_TRUE(ui().temperature->text().isEmpty());

    // The timer sends it every second, for the panel's whole life.
    watermark.clear();
    // The wait runs the event loop, which the timer needs, and 2.5 seconds leaves room for a late
    // tick of a one-second timer.
    EXPECT_TRUE(watermark.wait(2500));
    panel->startInfoTimer(false);
    EXPECT_FALSE(panel->infoTimerRunning());
}

// Enabling does not switch everything on. What comes back depends on the mode and the compensation
// switch, so each group must follow the choice that governs it.
TEST_F(OemCapturePanelTest, EnablingSwitchesItsControlsByChoiceAndPassesTheBaseKindsOn) {
    make();
    chooseMode(ui().countChoice);
    panel->enableUI(Panel::UiOemControls, false);
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui().coarseUp, ui().focus, ui().light, ui().intervalSeconds, ui().count,
             ui().totalChoice, ui().compSwitch, ui().startStop, ui().dateSwitch})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    // Count mode is chosen and compensation is off, so the count box returns while the total hours
    // and the compensation time stay disabled.
    panel->enableUI(Panel::UiOemControls, true);
    EXPECT_TRUE(ui().count->isEnabled());
    EXPECT_FALSE(ui().totalHours->isEnabled());
    EXPECT_FALSE(ui().compTime->isEnabled());
    EXPECT_TRUE(ui().startStop->isEnabled());
    // The capture panel's own kinds: the buttons start disabled.
    EXPECT_FALSE(panel->captureButton()->isEnabled());
    // Kinds other than the panel's own go on to the base class. After 0 and 1 the capture and
    // record buttons are both enabled.
    panel->enableUI(0, true);
    panel->enableUI(1, true);
    EXPECT_TRUE(panel->captureButton()->isEnabled());
    EXPECT_TRUE(panel->recordButton()->isEnabled());
    EXPECT_TRUE(ui().coarseUp->isEnabled());
}

// One panel writes the settings and a second one reads them. Times are stored in seconds, so the
// split between the boxes need not survive: 2 minutes and 60 seconds become 180 and return as 3
// minutes and 0 seconds.
TEST_F(OemCapturePanelTest, TheTenSettingsAreWrittenWhenThePanelGoesAndReadBack) {
    make();
    setInterval(2, 60);
    ui().count->setValue(42);
    ui().totalHours->setValue(3);
    // 3 hours and 25 minutes make 10800 + 1500 = 12300 seconds in the file.
    ui().totalMinutes->setValue(25);
    setCompensation(true, 7);
    chooseMode(ui().totalChoice);
    ui().dateSwitch->setChecked(true);
    ui().tempSwitch->setChecked(true);
    // Nothing is remembered yet, so the slider takes the camera's 12. Since a range has been
    // given, this position is what the destructor stores.
    panel->setLightSourceValue(12, 0, 100);
    panel.reset();

    // The file is read as text, so the expected values are strings, and the switches are stored in
    // two ways: the watermark parts as true or false, the compensation as 1.
    const QMap<QString, QString> file = apptest::readStoreFile();
    const QMap<QString, QString> expected{
        {"OemCaptureWatermarkDate", "true"},
        {"OemCaptureWatermarkTime", "false"},
        {"OemCaptureWatermarkTemp", "true"},
        {"OemCaptureTime", "180"},
        {"OemCaptureNumber", "42"},
        {"OemCaptureTotalTime", "12300"},
        {"OemCaptureLightComp", "7"},
        {"OemCaptureMode", "2"},
        {"OemCaptureLight", "1"},
        {"OemCaptureLightVal", "12"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(file.value(it.key()), it.value()) << it.key().toStdString();

    make();
    EXPECT_EQ(ui().intervalMinutes->value(), 3);
    EXPECT_EQ(ui().intervalSeconds->value(), 0);
    EXPECT_EQ(ui().count->value(), 42);
    EXPECT_EQ(panel->capMode(), Panel::ModeTotalTime);
    EXPECT_TRUE(ui().totalChoice->isChecked());
    EXPECT_EQ(panel->getCapTotalTime(), 12300);
    EXPECT_EQ(panel->getLightCompTime(), 7);
    EXPECT_TRUE(ui().compTime->isEnabled());
    EXPECT_TRUE(ui().dateSwitch->isChecked());
    EXPECT_FALSE(ui().timeSwitch->isChecked());
    QSignalSpy light(panel.get(), &Panel::lightValueChanged);
    // The second panel has 12 from the store, finds the camera at 90 and asks for 12.
    panel->setLightSourceValue(90, 0, 100);
    ASSERT_EQ(light.count(), 1);
    EXPECT_EQ(light[0][0].toInt(), 12);
}

// Values from the store may be anything. Numbers are cut to what the boxes allow, -5 to 0 and
// 123456 to 9999, an unknown mode falls back to continuous, and a text that is no number gives the
// default of 3.
TEST_F(OemCapturePanelTest, StoredValuesOutOfRangeComeInAsTheControlsAllow) {
    {
        QSettings store(QString::fromLatin1(get__APP_ORG_NAME()),
                        QString::fromLatin1(get__CFG_NAME()));
        store.setValue(QStringLiteral("OemCaptureTime"), -5);
        store.setValue(QStringLiteral("OemCaptureNumber"), 123456);
        store.setValue(QStringLiteral("OemCaptureMode"), 9);
        store.setValue(QStringLiteral("OemCaptureLightComp"), QStringLiteral("many"));
    }
    make();
    EXPECT_EQ(panel->getCapTime(), 0);
    EXPECT_EQ(ui().count->value(), 9999);
    EXPECT_EQ(panel->capMode(), Panel::ModeContinuous);
    EXPECT_TRUE(ui().continuous->isChecked());
    EXPECT_EQ(ui().compTime->value(), 3);
}

// Two pictures are taken, one idle and one running in count mode, at the smallest width, where
// texts are most likely to be cut.
TEST_F(OemCapturePanelTest, APictureOfThePanelTheDocksWidth) {
    make();
    // As narrow as the panel lets the dock make it.
    panel->resize(panel->minimumSizeHint().width(), panel->sizeHint().height());
    panel->appendPreviewRes(QStringLiteral("1920 x 1080"));
    panel->appendSnapRes(QStringLiteral("3840 x 2160"));
    panel->setFocusValue(200, 0, 1000);
    panel->setLightSourceValue(40, 0, 100);
    ui().dateSwitch->setChecked(true);
    // Called directly so that the information line is filled without waiting for a tick of the
    // timer.
    panel->showInfo();
    APPTEST_SHOOT(*panel, "oem_capture_panel.png");
    chooseMode(ui().countChoice);
    panel->setAutoCapStatus(true);
    APPTEST_SHOOT(*panel, "oem_capture_panel_running.png");
}

}  // namespace
