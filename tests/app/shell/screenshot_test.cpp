// Pictures of the program's windows, for a person to look at: the main
// window, two message boxes and the settings dialog's pages. They are
// written to the build's screenshots folder (or VANDREL_SCREENSHOT_DIR);
// run under Xvfb with QT_QPA_PLATFORM=xcb they show the real X rendering.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QPixmap>

#include "common/message_box.h"
#include "shell/exe_main.h"
#include "shell/main_window.h"
#include "shell/message_texts.h"
#include "shell/set_dlg.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/screenshot_support.h"

namespace {

using Access = MainWindowTestAccess;

TEST(ScreenshotTest, TheWindowsOfTheProgram) {
    apptest::clearStore();
    MainWindow window(nullptr);
    showMainWindow(window);
    EXPECT_FALSE(APPTEST_SHOOT(window, "main_window.png").isEmpty());
    EXPECT_TRUE(window.isMaximized());

    ZxMessageBox about(&window, buildAboutText(QStringLiteral("vandrelwerk.example")), MsgOk,
                       MsgOk);
    EXPECT_GE(APPTEST_SHOOT(about, "message_box_about.png").width(), 320);
    ZxMessageBox question(&window, errorText(ErrorRemoved), 255, MsgYes);
    APPTEST_SHOOT(question, "message_box_buttons.png");

    ZxSetDlg* settings = Access::setDlg(window);
    EXPECT_EQ(APPTEST_SHOOT(*settings, "settings_save.png"), QSize(640, 480));
    settings->pageButtons()->button(1)->click();
    APPTEST_SHOOT(*settings, "settings_language.png");
    settings->pageButtons()->button(2)->click();
    APPTEST_SHOOT(*settings, "settings_columns.png");
    settings->hide();
    apptest::clearStore();
}

}  // namespace
