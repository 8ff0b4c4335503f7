// The settings dialog and its language page: the pages, the language round
// trip, and what the main window takes back when the dialog is accepted.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLocale>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <iterator>

#include "common/language_table.h"
#include "measure/calib_manager_panel.h"
#include "measure/option_panel.h"
#include "measure/shape_set_panel.h"
#include "panels/capture/save_panel.h"
#include "shell/lang_panel.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "tests/app/support/app_test_support.h"

namespace {

using Access = MainWindowTestAccess;
using apptest::ModalResponder;

TEST(LangPanelTest, EveryCodeOfTheTableRoundTrips) {
    ZxLangPanel panel;
    const auto buttons = panel.findChildren<QRadioButton*>();
    // The loop below uses the table row as an index into this list, so the count is asserted
    // first. It also relies on the buttons having been created in table order.
    ASSERT_EQ(buttons.size(), 19);
    // Until a language is set no button is checked, and the panel reports that as an empty string.
    EXPECT_EQ(panel.getLanguage(), QString());
    for (int row = 0; row < static_cast<int>(std::size(g_langarr)); ++row) {
        const QString code = QLatin1String(g_langarr[row].code);
        panel.setLanguage(code);
        EXPECT_EQ(panel.getLanguage(), code);
        EXPECT_TRUE(buttons[row]->isChecked());
        EXPECT_EQ(buttons[row]->text(), languageDisplayName(row));
        // Counting the checked buttons proves that choosing a row also released the one chosen in
        // the pass before.
        int checked = 0;
        for (auto* button : buttons) checked += button->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
}

// Codes are matched exactly: "EN" fails because of its case and "pt-br" because of its hyphen, the
// table's form being "ptbr". An unmatched code leaves the panel as it was, which is tested both
// with no choice made and with French already chosen.
TEST(LangPanelTest, AnUnknownCodeChangesNoButton) {
    for (const char* code : {"xx", "EN", "", "pt-br"}) {
        SCOPED_TRACE(code);
        ZxLangPanel fresh;
        fresh.setLanguage(QLatin1String(code));
        EXPECT_EQ(fresh.getLanguage(), QString());
        ZxLangPanel chosen;
        chosen.setLanguage(QStringLiteral("fr"));
        chosen.setLanguage(QLatin1String(code));
        EXPECT_EQ(chosen.getLanguage(), QStringLiteral("fr"));
    }
}

// The main window reads the settings store when it is built and writes it when it closes. Clearing
// the store on both sides keeps a language or prefix saved by one test from becoming the starting
// state of the next.
class SetDlgTest : public ::testing::Test {
  protected:
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }
};

TEST_F(SetDlgTest, FivePagesChosenByExclusiveButtons) {
    MainWindow window(nullptr);
    ZxSetDlg dialog(&window);
    EXPECT_EQ(dialog.size(), QSize(640, 480));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    // isVisibleTo asks whether the tab bar would show if the dialog did, which matters here
    // because the dialog is never shown and a plain isVisible would be false in any case.
    EXPECT_FALSE(dialog.pages()->tabBar()->isVisibleTo(&dialog));
    QStringList texts;
    for (QAbstractButton* button : dialog.pageButtons()->buttons()) texts << button->text();
    EXPECT_EQ(texts, (QStringList{"Save", "Language", "Measurement columns", "Default pens",
                                  "Magnification"}));
    EXPECT_TRUE(dialog.pageButtons()->button(0)->isChecked());
    EXPECT_EQ(dialog.pages()->currentIndex(), 0);
    // The button ids double as page indexes, so button 3, "Default pens", must lead to the shape
    // set panel at index 3.
    EXPECT_EQ(dialog.pages()->widget(3), dialog.shapeSetPanel());
    // The second click lands on a button that is already checked. In an exclusive group it must
    // stay checked and the page must not change.
    for (int click = 0; click < 2; ++click) {
        dialog.pageButtons()->button(3)->click();
        EXPECT_EQ(dialog.pages()->currentIndex(), 3);
        EXPECT_TRUE(dialog.pageButtons()->button(3)->isChecked());
        EXPECT_FALSE(dialog.pageButtons()->button(0)->isChecked());
    }
    // Built from the window's values.
    EXPECT_EQ(dialog.savePanel()->getParams(), window.saveParam());
    // The panel can only show codes of the table, so a window language outside it appears as an
    // empty choice.
    EXPECT_EQ(dialog.langPanel()->getLanguage(),
              isLanguageCode(window.language()) ? window.language() : QString());
    EXPECT_EQ(dialog.optionPanel()->getStates(), window.measureStates());
}

TEST_F(SetDlgTest, AnAcceptedDialogGivesItsValuesToTheWindow) {
    MainWindow window(nullptr);
    const QList<Calibration> calibrations = {{QStringLiteral("4X"), 1e6, UnitUm},
                                             {QStringLiteral("10X"), 2.5e6, UnitMm}};
    Access::calibrations(window) = calibrations;
    // The callback runs while onSetting() is waiting in the modal dialog, so it edits the panels
    // as a user would and then ends the dialog with accept().
    ModalResponder responder([](QWidget* widget) {
        auto* dialog = qobject_cast<ZxSetDlg*>(widget);
        ASSERT_NE(dialog, nullptr);
        dialog->langPanel()->setLanguage(QStringLiteral("ptbr"));
        // The full list is read, changed in one place and set again, because the panel ignores a
        // list whose length differs from its own.
        QList<bool> states = dialog->optionPanel()->getStates();
        states[5] = false;
        dialog->optionPanel()->setStates(states);
        dialog->calibPanel()->setCalibrations({});
        // Starting from the current parameters keeps the fields that this test does not touch.
        SSParam save = dialog->savePanel()->getParams();
        save.imagePrefix = QStringLiteral("slide-");
        save.videoType = 1;
        dialog->savePanel()->setParams(save);
        dialog->accept();
    });
    // The pens are copied before the dialog opens, so that the later comparison is with the values
    // from before it.
    const QList<tagShapeProperty> pens = window.shapeProps();
    window.onSetting();
    ASSERT_EQ(responder.answered(), 1);
    EXPECT_EQ(window.language(), QStringLiteral("ptbr"));
    EXPECT_FALSE(window.measureStates()[5]);
    // The neighbour of the column switched off must still be on, which shows that the states come
    // back without a shift.
    EXPECT_TRUE(window.measureStates()[4]);
    EXPECT_TRUE(window.calibrations().isEmpty());
    EXPECT_EQ(window.saveParam().imagePrefix, QStringLiteral("slide-"));
    EXPECT_EQ(window.saveParam().videoType, 1);
    EXPECT_EQ(window.shapeProps(), pens);  // handed through unchanged

    // Closing stores them; the next start reads them back.
    window.close();
    // The second window is built after close() has written the store, so its values come from
    // there and not from the first window.
    MainWindow next(nullptr);
    EXPECT_EQ(next.language(), QStringLiteral("ptbr"));
    EXPECT_EQ(next.saveParam().imagePrefix, QStringLiteral("slide-"));
    EXPECT_TRUE(next.calibrations().isEmpty());
}

TEST_F(SetDlgTest, ACancelledDialogChangesNothing) {
    MainWindow window(nullptr);
    const QString language = window.language();
    // This must be a copy. A reference into the window would follow a change made by the dialog,
    // and the check at the end would compare the value with itself.
    const SSParam save = window.saveParam();
    ModalResponder responder([](QWidget* widget) {
        auto* dialog = static_cast<ZxSetDlg*>(widget);
        dialog->langPanel()->setLanguage(QStringLiteral("ja"));
        SSParam changed = dialog->savePanel()->getParams();
        changed.imagePrefix = QStringLiteral("x");
        dialog->savePanel()->setParams(changed);
        // The panels already hold the new values when the dialog is rejected, so the window may
        // take them over only after an accept.
        dialog->reject();
    });
    window.onSetting();
    EXPECT_EQ(window.language(), language);
    EXPECT_EQ(window.saveParam(), save);
}

// A stored code outside the table checks no language; accepting without a
// choice stores the empty code, and the next start derives it again.
TEST_F(SetDlgTest, AnUnknownStoredCodeBecomesEmptyWhenAccepted) {
    {
        // The settings object lives in its own block because its destructor writes out pending
        // changes, and the window built next has to find them in the store.
        QSettings store(QStringLiteral("VANDRELWERK"), QStringLiteral("Ostrivo2.0Ziv"));
        store.setValue(QStringLiteral("SettingLang"), QStringLiteral("xx"));
    }
    MainWindow window(nullptr);
    ASSERT_EQ(window.language(), QStringLiteral("xx"));
    ModalResponder responder([](QWidget* widget) {
        EXPECT_EQ(static_cast<ZxSetDlg*>(widget)->langPanel()->getLanguage(), QString());
        static_cast<ZxSetDlg*>(widget)->accept();
    });
    window.onSetting();
    EXPECT_EQ(window.language(), QString());
    window.close();
    EXPECT_EQ(apptest::readStoreFile().value(QStringLiteral("SettingLang")), QString());
    MainWindow next(nullptr);
    EXPECT_EQ(next.language(), languageForLocale(QLocale::system()));
}

TEST_F(SetDlgTest, ColumnStatesOfAnotherLengthAreNotApplied) {
    ZxOptionPanel panel;
    const QList<bool> before = panel.getStates();
    ASSERT_EQ(before.size(), 19);  // the nineteen table columns
    // Two states against nineteen columns: the whole list is refused, and the first two columns
    // are not set from it.
    panel.setStates({false, false});
    EXPECT_EQ(panel.getStates(), before);
}

}  // namespace
