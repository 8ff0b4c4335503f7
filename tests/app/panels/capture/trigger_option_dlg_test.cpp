// The trigger-option dialog: show modes and the save panel, the enabling
// rules of the I/O page, what OK completes in the record, the I/O page
// coming and going, and the counter reset.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/capture/save_panel.h"
#include "panels/capture/trigger_option_dlg.h"
#include "tests/app/support/screenshot_support.h"

namespace {

using Io = ZxTriggerOptionDlg::IoControls;

// The state of the two groups that depend on the output mode: the three strobe controls together,
// and the user value.
struct Enabled {
    bool strobe, user;
};
// The three strobe controls must agree, so one flag can stand for them. EXPECT is used because
// ASSERT returns without a value and would not compile in a function that returns one.
Enabled enabledOf(const Io& io) {
    const bool strobe = io.strobeDelayMode->isEnabled();
    EXPECT_EQ(io.strobeDelay->isEnabled(), strobe);
    EXPECT_EQ(io.strobeDuration->isEnabled(), strobe);
    return {strobe, io.userValue->isEnabled()};
}

// The save panel follows the show mode, whether it is set by a call or by a click on the radio
// button.
TEST(TriggerOptionDlgTest, ShowModesEnableTheSavePanelOnlyForSaving) {
    ZxTriggerOptionDlg dialog;
    const struct {
        eTriggerShowMode mode;
        bool saveEnabled;
    } cases[] = {{TriggerShowSave, true}, {TriggerShowLive, false}, {TriggerShowNewTab, false}};
    for (const auto& c : cases) {
        dialog.setTriggerShowMode(c.mode);
        EXPECT_EQ(dialog.triggerShowMode(), c.mode);
        EXPECT_EQ(dialog.savePanel()->isEnabled(), c.saveEnabled);
    }
    // The mode serves as an index into the radio buttons found, so the mode buttons must come
    // first and in the order of the enum. The save panel has radio buttons of its own.
    dialog.findChildren<QRadioButton*>()[TriggerShowSave]->click();
    EXPECT_EQ(dialog.triggerShowMode(), TriggerShowSave);
    EXPECT_TRUE(dialog.savePanel()->isEnabled());
    dialog.setTriggerShowMode(static_cast<eTriggerShowMode>(7));  // beyond the three
    EXPECT_EQ(dialog.triggerShowMode(), TriggerShowSave);
}

// Whether the strobe and user controls are enabled depends on three things in turn: the line, its
// direction where the line has one, and the output mode.
TEST(TriggerOptionDlgTest, OutputModesAndDirectionEnableTheStrobeAndUserControls) {
    ZxTriggerOptionDlg dialog;
    const Io& io = dialog.ioControls();
    // Built on the isolated input: input controls on, output controls off.
    EXPECT_FALSE(io.gpioMode->isEnabled());
    EXPECT_TRUE(io.debouncer->isEnabled());
    EXPECT_FALSE(io.outputMode->isEnabled());
    EXPECT_EQ(io.lineType->text(), g_ml->value("ids_ioctrloc"));

    io.line->setCurrentIndex(2);  // GPIO0, then output
    io.gpioMode->setCurrentIndex(1);
    EXPECT_TRUE(io.outputMode->isEnabled());
    EXPECT_FALSE(io.debouncer->isEnabled());
    // Modes 2 and 5 enable the strobe controls, mode 3 the user value, and 0 and 1 neither. The
    // rows alternate, so each group is also seen going off again.
    const struct {
        int mode;
        Enabled expected;
    } cases[] = {{0, {false, false}},
                 {2, {true, false}},
                 {3, {false, true}},
                 {5, {true, false}},
                 {1, {false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        io.outputMode->setCurrentIndex(c.mode);
        const Enabled got = enabledOf(io);
        EXPECT_EQ(got.strobe, c.expected.strobe);
        EXPECT_EQ(got.user, c.expected.user);
    }
    // A mode with the strobe controls on is set first, so that the change to input has something
    // to switch off.
    io.outputMode->setCurrentIndex(5);
    io.gpioMode->setCurrentIndex(0);  // back to input: all four off
    const Enabled off = enabledOf(io);
    EXPECT_FALSE(off.strobe);
    EXPECT_FALSE(off.user);
    EXPECT_TRUE(io.debouncer->isEnabled());

    // The isolated output takes the output side with no debouncer time.
    io.line->setCurrentIndex(1);
    EXPECT_FALSE(io.gpioMode->isEnabled());
    EXPECT_TRUE(io.outputMode->isEnabled());
    // The output mode is still 5 from before; going to input disabled the controls but kept the
    // choice.
    EXPECT_TRUE(enabledOf(io).strobe);
    EXPECT_EQ(io.debouncer->value(), 0);
}

// One box serves two debouncer times, the isolated input's and GPIO0's. Changing the line must put
// the right one on show, and an edit must go to the line it was made on.
TEST(TriggerOptionDlgTest, TheLineChoosesWhichDebouncerTimeIsShownAndStored) {
    ZxTriggerOptionDlg dialog;
    const Io& io = dialog.ioControls();
    IOParam stored;
    stored.debouncerTimeIso = 300;
    stored.debouncerTimeG0 = 700;
    stored.counterValue = 0;  // out of range: shown and stored as 1
    // Above the limit: it comes back as 15000000 after OK.
    stored.triggerDelay = 20000000;
    dialog.setIOParam(stored);
    EXPECT_EQ(io.debouncer->value(), 300);
    EXPECT_EQ(io.counterValue->value(), 1);

    io.line->setCurrentIndex(2);
    EXPECT_EQ(io.lineType->text(), QStringLiteral("TTL"));
    EXPECT_EQ(io.inverter->currentIndex(), 1);
    EXPECT_EQ(io.debouncer->value(), 700);
    // Edited while GPIO0 is chosen, so 900 replaces 700 and the isolated input keeps its 300.
    io.debouncer->setValue(900);
    io.activation->setCurrentIndex(3);
    io.pwmSource->setCurrentIndex(2);
    // The slot is called by its name through the meta-object. The name is a string, so renaming
    // the slot would still compile and show up here only when the test runs.
    QMetaObject::invokeMethod(&dialog, "onAccept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const IOParam& done = dialog.ioParam();
    EXPECT_EQ(done.lineSelect, 2);
    EXPECT_EQ(done.debouncerTimeG0, 900);
    EXPECT_EQ(done.debouncerTimeIso, 300);
    EXPECT_EQ(done.inputActivation, 3);
    EXPECT_EQ(done.outputInverter, 1);
    EXPECT_EQ(done.pwmSource, 2);
    EXPECT_EQ(done.counterValue, 1);
    EXPECT_EQ(done.triggerDelay, 15000000);

    io.line->setCurrentIndex(0);
    EXPECT_EQ(io.debouncer->value(), 300);
    EXPECT_EQ(io.lineType->text(), g_ml->value("ids_ioctrloc"));
    // The inverter follows the line, 1 for GPIO0 and 0 for the isolated input, with no edit by the
    // user.
    EXPECT_EQ(io.inverter->currentIndex(), 0);
    // The choices stay for the next opening, the boxes follow the record.
    stored.triggerDelay = 1234;
    dialog.setIOParam(stored);
    // The record passed in was not given the activation 3; it is the choice made earlier in this
    // dialog.
    EXPECT_EQ(io.activation->currentIndex(), 3);
    EXPECT_EQ(io.triggerDelay->value(), 1234);
}

// The I/O page can be taken out and put back while the dialog exists, and the counter reset does
// not wait for OK.
TEST(TriggerOptionDlgTest, TheIoPageComesAndGoesAndResetIsSignalledAtOnce) {
    ZxTriggerOptionDlg dialog;
    ASSERT_EQ(dialog.tabs()->count(), 2);
    dialog.setIOSupp(false);
    // Repeated on purpose: a second removal must not take away the remaining page.
    dialog.setIOSupp(false);
    EXPECT_EQ(dialog.tabs()->count(), 1);
    EXPECT_FALSE(dialog.ioSupported());
    dialog.setIOSupp(true);
    ASSERT_EQ(dialog.tabs()->count(), 2);
    // The page returns to its place after the first one, with its title.
    EXPECT_EQ(dialog.tabs()->tabText(1), g_ml->value("ids_ioctrl"));

    QSignalSpy resets(&dialog, &ZxTriggerOptionDlg::counterReset);
    QPushButton* reset = nullptr;
    // The button is looked up by its caption, taken from the same string table as the dialog's
    // texts, so the test works in whichever language is loaded.
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == g_ml->value("ids_reset")) reset = button;
    ASSERT_NE(reset, nullptr);
    reset->click();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    dialog.reject();
    // Closing without OK neither sends the reset again nor holds it back, since it was already
    // sent on the click.
    EXPECT_EQ(resets.count(), 1);
}

// One picture for each page: the first with saving chosen, so that the save panel is enabled, the
// second on GPIO0.
TEST(TriggerOptionDlgTest, Screenshots) {
    ZxTriggerOptionDlg dialog;
    SSParam params;
    params.imagePath = QStringLiteral("/data/triggered");
    params.imagePrefix = QStringLiteral("t_");
    dialog.setParams(params);
    dialog.setTriggerShowMode(TriggerShowSave);
    APPTEST_SHOOT(dialog, "trigger_option_dlg_sequence.png");
    dialog.tabs()->setCurrentIndex(1);
    dialog.ioControls().line->setCurrentIndex(2);
    APPTEST_SHOOT(dialog, "trigger_option_dlg_io.png");
}

}  // namespace
