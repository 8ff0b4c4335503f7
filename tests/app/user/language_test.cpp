// Choosing a language as a user does: the settings dialog's language page,
// the language's button, OK, the program started again; its texts are then
// in that language. Pictures of the language page in German and Japanese.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QDockWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "panels/capture/capture_panel.h"
#include "shell/lang_panel.h"
#include "shell/set_dlg.h"
#include "tests/app/user/user_window_fixture.h"

namespace usertest {
namespace {

class LanguageTest : public UserWindowTest {
  protected:
    QAction* settingsAction() { return Access::mainActions(*window)[4]; }

    // Opens the settings dialog on its language page; `inside` runs while it
    // is open, then the dialog is closed with OK or Cancel.
    void onLanguagePage(const std::function<void(ZxSetDlg&)>& inside, bool ok) {
        bool ran = false;
        answer = [&](QWidget* dialog) {
            auto* settings = qobject_cast<ZxSetDlg*>(dialog);
            if (!settings || ran) return apptest::rejectDialog()(dialog);
            ran = true;
            click(settings->pageButtons()->button(1));
            inside(*settings);
            const QString label = g_ml->value(ok ? "ids_ok" : "ids_cancel");
            for (QPushButton* button : settings->findChildren<QPushButton*>())
                if (button->text() == label && button->isVisible()) {
                    click(button);
                    return;
                }
            settings->reject();
        };
        clickAction(*window, settingsAction());
        answer = nullptr;
        EXPECT_TRUE(ran) << "the settings dialog opened";
    }
    void chooseLanguage(const QString& name) {
        onLanguagePage(
            [&](ZxSetDlg& settings) {
                for (QRadioButton* button : settings.langPanel()->findChildren<QRadioButton*>())
                    // On its round button, where a click always lands.
                    if (button->text().startsWith(name))
                        click(button, QPoint(8, button->height() / 2));
            },
            true);
    }
    void restart() {
        closeWindow();
        startWindow();
    }
    void shootLanguagePage(const char* name) {
        onLanguagePage([&](ZxSetDlg& settings) { APPTEST_SHOOT(settings, name); }, false);
    }
};

TEST_F(LanguageTest, GermanChosenIsGermanAfterARestart) {
    plugCamera("Model09", 1);
    startWindow();
    chooseLanguage(QStringLiteral("German"));
    // Until the restart the texts stay as they were.
    EXPECT_EQ(g_ml->value("ids_snap"), QStringLiteral("Snap"));
    restart();
    ASSERT_NE(openCamera(), nullptr);
    // A sample of what a user reads, in German.
    EXPECT_EQ(ctrlPanel().curCapturePanel()->captureButton()->text().trimmed(),
              QStringLiteral("Schnappschuss"));
    auto* measureTabs = Access::measureDock(*window)->findChild<QTabWidget*>();
    ASSERT_NE(measureTabs, nullptr);
    EXPECT_EQ(measureTabs->tabText(0), QStringLiteral("Messungen"));
    shootLanguagePage("user_language_de.png");

    chooseLanguage(QStringLiteral("Japanese"));
    restart();
    EXPECT_EQ(g_ml->value("ids_snap"), QString::fromUtf8("静止画"));
    shootLanguagePage("user_language_ja.png");
}

}  // namespace
}  // namespace usertest
