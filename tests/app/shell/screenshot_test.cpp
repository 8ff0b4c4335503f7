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

#include "shell/exe_main.h"
#include "shell/main_window.h"
#include "shell/message_box.h"
#include "shell/message_texts.h"
#include "shell/set_dlg.h"
#include "tests/app/support/app_test_support.h"

namespace {

using Access = MainWindowTestAccess;

QString screenshotDir() {
    const QString dir = qEnvironmentVariableIsSet("VANDREL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("VANDREL_SCREENSHOT_DIR")
                            : QStringLiteral(VANDREL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

// Shows the widget, lets it lay out and paint, and saves it.
QSize shoot(QWidget& widget, const char* name) {
    widget.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const QPixmap picture = widget.grab();
    EXPECT_TRUE(picture.save(screenshotDir() + QLatin1Char('/') + QLatin1String(name)));
    return picture.size();
}

TEST(ScreenshotTest, TheWindowsOfTheProgram) {
    apptest::clearStore();
    MainWindow window(nullptr);
    showMainWindow(window);
    EXPECT_FALSE(shoot(window, "main_window.png").isEmpty());
    EXPECT_TRUE(window.isMaximized());

    ZxMessageBox about(&window, buildAboutText(QStringLiteral("vandrelwerk.example")), MsgOk,
                       MsgOk);
    EXPECT_GE(shoot(about, "message_box_about.png").width(), 320);
    ZxMessageBox question(&window, errorText(ErrorRemoved), 255, MsgYes);
    shoot(question, "message_box_buttons.png");

    ZxSetDlg* settings = Access::setDlg(window);
    EXPECT_EQ(shoot(*settings, "settings_save.png"), QSize(640, 480));
    settings->pageButtons()->button(1)->click();
    shoot(*settings, "settings_language.png");
    settings->pageButtons()->button(2)->click();
    shoot(*settings, "settings_columns.png");
    settings->hide();
    apptest::clearStore();
}

}  // namespace
