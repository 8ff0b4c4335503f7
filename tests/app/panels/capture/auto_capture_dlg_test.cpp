// The time-lapse dialog: what the main window reads from its choices, and
// what accepting or cancelling it through the main window's action does to
// the program's save settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/save_panel.h"
#include "shell/main_window.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/screenshot_support.h"

namespace {

using Access = MainWindowTestAccess;
using apptest::ModalResponder;

TEST(AutoCaptureDlgTest, TheChoicesGiveIntervalAndCountOrZero) {
    ZxAutoCaptureDlg dialog;
    // These are the values of a dialog with nothing stored: a picture every 5, at most 10 of them.
    EXPECT_TRUE(dialog.intervalChoice()->isChecked());
    EXPECT_TRUE(dialog.countSwitch()->isChecked());
    EXPECT_EQ(dialog.interval(), 5);
    EXPECT_EQ(dialog.number(), 10);
    EXPECT_EQ(dialog.intervalBox()->minimum(), 1);
    EXPECT_EQ(dialog.intervalBox()->maximum(), 3600);
    EXPECT_EQ(dialog.numberBox()->maximum(), 9999);

    dialog.everyFrameChoice()->setChecked(true);
    // Choosing every frame disables the interval box but leaves its value alone; interval()
    // answers 0 because of the choice, not because of the box.
    EXPECT_FALSE(dialog.intervalBox()->isEnabled());
    EXPECT_EQ(dialog.interval(), 0);  // every frame
    dialog.countSwitch()->setChecked(false);
    EXPECT_FALSE(dialog.numberBox()->isEnabled());
    EXPECT_EQ(dialog.number(), 0);  // no limit

    dialog.intervalChoice()->setChecked(true);
    dialog.countSwitch()->setChecked(true);
    // The 5 and 10 come back without being entered again, so the disabled boxes kept them.
    EXPECT_EQ(dialog.interval(), 5);
    EXPECT_EQ(dialog.number(), 10);
}

class AutoCaptureRunTest : public ::testing::Test {
  protected:
    // The dialog's boxes persist between openings, so the store is emptied before and after each
    // run. Otherwise the 42 set below could reach another test that expects the default 5.
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }
};

TEST_F(AutoCaptureRunTest, AcceptTakesTheSaveSettingsCancelKeepsThemAndTheBoxesPersist) {
    QTemporaryDir dir;
    MainWindow window(nullptr);
    const SSParam before = window.saveParam();

    // Cancelled after edits: the program's settings stay.
    {
        // Set up before onAutoCap(), because the dialog is answered while that call is still
        // running. The block ends this responder's life before the next one is made.
        ModalResponder responder([](QWidget* widget) {
            auto* dialog = qobject_cast<ZxAutoCaptureDlg*>(widget);
            ASSERT_NE(dialog, nullptr);
            dialog->savePanel()->prefixEdit()->setText(QStringLiteral("lost_"));
            // The interval is changed before the switch to every frame, and both are looked for at
            // the next opening although the dialog is rejected.
            dialog->intervalBox()->setValue(42);
            dialog->everyFrameChoice()->setChecked(true);
            dialog->reject();
        });
        window.onAutoCap();
        ASSERT_EQ(responder.answered(), 1);
    }
    EXPECT_EQ(window.saveParam(), before);

    // Opened again: the panel shows the program's settings, the boxes and
    // choices their last values; accepted, the settings are taken.
    {
        const QString folder = dir.path();
        ModalResponder responder([folder](QWidget* widget) {
            auto* dialog = static_cast<ZxAutoCaptureDlg*>(widget);
            // The prefix typed before the cancel is gone, while the interval box keeps its 42:
            // save settings come from the program, the boxes from their own last state.
            EXPECT_EQ(dialog->savePanel()->prefixEdit()->text(), QString());
            EXPECT_EQ(dialog->intervalBox()->value(), 42);
            EXPECT_TRUE(dialog->everyFrameChoice()->isChecked());
            // Only two fields are changed on a copy of the panel's current settings, so the others
            // go back as they were.
            SSParam params = dialog->savePanel()->getParams();
            params.imagePath = folder;
            params.imagePrefix = QStringLiteral("lapse_");
            dialog->savePanel()->setParams(params);
            dialog->countSwitch()->setChecked(false);
            dialog->accept();
        });
        window.onAutoCap();
        ASSERT_EQ(responder.answered(), 1);
    }
    EXPECT_EQ(window.saveParam().imagePrefix, QStringLiteral("lapse_"));
    EXPECT_EQ(window.saveParam().imagePath, dir.path());
    // Both read 0 from the dialog's choices: every frame gives no interval, and the switched-off
    // count gives no limit.
    EXPECT_EQ(window.getCaptureTime(), 0.0);
    EXPECT_EQ(window.getCaptureNum(), 0);
    // The name is folder, prefix, a four-digit number starting at 0001 in the empty folder, and
    // the extension.
    EXPECT_EQ(window.getCaptureName(), dir.filePath(QStringLiteral("lapse_0001.jpg")));
}

TEST(AutoCaptureDlgTest, Screenshot) {
    ZxAutoCaptureDlg dialog;
    SSParam params;
    params.imagePath = QStringLiteral("/data/lapse");
    params.imageSubPath = 1;
    params.imagePrefix = QStringLiteral("plate_");
    dialog.setParams(params);
    APPTEST_SHOOT(dialog, "auto_capture_dlg.png");
}

}  // namespace
