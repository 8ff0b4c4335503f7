// The calibration page and the edit, resolution and scale-bar dialogs: what
// each accepts and refuses (names, resolutions, lengths, full-width digits),
// the page's buttons and confirmations, and the resolution dialog's entries.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "common/message_box.h"
#include "measure/calib_edit_dlg.h"
#include "measure/calib_manager_panel.h"
#include "measure/dialog_runner.h"
#include "measure/read_calib_dlg.h"
#include "measure/scale_bar_dlg.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// The entries differ in name, resolution and unit, so a mix-up of rows shows in each of these. The
// tests below rely on the order: 10X is row 0 and 40X is row 1.
const QList<Calibration> kList = {{QStringLiteral("10X"), 1e6, UnitUm},
                                  {QStringLiteral("40X"), 4e6, UnitMm}};

// Each case edits the 10X entry while the dialog knows the whole list. The entry's own name is
// therefore allowed although it is in the list, 40X is refused as another entry's name, and 10x
// passes because names are compared with case.
TEST(CalibEditDlgTest, NamesAndResolutionsItAccepts) {
    const struct {
        const char* name;
        const char* resolution;
        bool accepted;
        const char* message;  // empty when accepted
    } cases[] = {
        {"10X", "2000000", true, ""},                   // keeps its own name
        {"20X", "\xEF\xBC\x92\xEF\xBC\x95", true, ""},  // full-width "25"
        {"10x", "5", true, ""},
        {"40X", "5", false, "A calibration with the magnification 40X exists already."},
        {"", "5", false, "Input value"},
        {"20X", "0", false, "Input value"},
        {"20X", "-5", false, "Input value"},
        {"20X", "abc", false, "Input value"},
        {"20X", "inf", false, "Input value"},
        {"20X", "nan", false, "Input value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.resolution);
        // A new dialog for each case, so that an earlier result or typed text cannot carry over.
        ZxCalibEditDlg dialog(kList[0], kList, nullptr);
        EXPECT_EQ(dialog.magnificationBox()->currentText(), QStringLiteral("10X"));
        EXPECT_EQ(dialog.resolutionEdit()->text(), QStringLiteral("1000000.00"));
        // Rows in this box lie one below the enum's values. Row 2, chosen further down, therefore
        // reads back as UnitMm. The scale-bar dialog's box uses the enum's value itself as its
        // row.
        EXPECT_EQ(dialog.unitBox()->currentIndex(), UnitUm - 1);
        dialog.magnificationBox()->setEditText(QString::fromUtf8(c.name));
        dialog.resolutionEdit()->setText(QString::fromUtf8(c.resolution));
        dialog.unitBox()->setCurrentIndex(2);
        // The responder has to exist before onAccept(), because a refusal opens a message box that
        // waits for an answer. An accepted case must leave its list of texts empty.
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        dialog.onAccept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(responder.texts(),
                  c.accepted ? QStringList() : QStringList{QString::fromUtf8(c.message)});
        if (c.accepted) {
            const Calibration result = dialog.getCalibration();
            EXPECT_EQ(result.magnification, QString::fromUtf8(c.name));
            EXPECT_EQ(result.unit, UnitMm);
        }
    }
}

TEST(ReadCalibDlgTest, EntriesAndWhatItAccepts) {
    // 1234 belongs to none of the calibrations, so it can only show up through the Custom entry.
    ZxReadCalibDlg dialog(kList, 1234, nullptr);
    QComboBox* box = dialog.magnificationBox();
    // Custom comes first and the calibrations follow in list order, so row 2 is kList[1] with 4e6.
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Custom"));
    EXPECT_EQ(dialog.resolutionEdit()->text(), QStringLiteral("1234.00"));
    EXPECT_TRUE(dialog.resolutionEdit()->isEnabled());
    // Choosing a calibration fills the resolution field and locks it; only Custom lets the user
    // type.
    box->setCurrentIndex(2);
    EXPECT_FALSE(dialog.resolutionEdit()->isEnabled());
    EXPECT_EQ(dialog.resolutionEdit()->text(), QStringLiteral("4000000.00"));
    EXPECT_DOUBLE_EQ(dialog.resolution(), 4e6);
    box->setCurrentIndex(0);
    EXPECT_TRUE(dialog.resolutionEdit()->isEnabled());
    EXPECT_EQ(dialog.resolutionEdit()->text(), QStringLiteral("4000000.00"))
        << "the custom entry starts from the chosen calibration";
    // Zero is accepted here, although the edit dialog refuses it. The resolution column is
    // compared for accepted cases only, so its zeros in the refused rows carry no expectation.
    const struct {
        const char* typed;
        bool accepted;
        double resolution;
    } cases[] = {{"0", true, 0},    {"2500.5", true, 2500.5}, {"\xEF\xBC\x97", true, 7},
                 {"abc", false, 0}, {"-1", false, 0},         {"inf", false, 0},
                 {"nan", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ZxReadCalibDlg typed(kList, 1234, nullptr);
        typed.resolutionEdit()->setText(QString::fromUtf8(c.typed));
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        typed.onAccept();
        EXPECT_EQ(typed.result() == QDialog::Accepted, c.accepted);
        // A refusal shows exactly one message box, and accepting shows none.
        EXPECT_EQ(responder.answered(), c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(typed.resolution(), c.resolution);
        }
    }
}

// The length and unit are compared for refused input too: -2 is still read back as -2, while text
// that is no number and a value too large for a float both read back as 0.
TEST(ScaleBarDlgTest, LengthsUnitsAndWhatItAccepts) {
    const struct {
        bool calibrated;
        int unit;
        const char* typed;
        bool accepted;
        float length;
        eUnit result;
    } cases[] = {
        {true, UnitUm, "12.5", true, 12.5f, UnitUm},
        {true, UnitMm, "\xEF\xBC\x93", true, 3.f, UnitMm},  // full-width "3"
        {false, UnitUm, "40", true, 40.f, UnitPx},
        {true, UnitUm, "0", false, 0.f, UnitUm},
        {true, UnitUm, "abc", false, 0.f, UnitUm},
        {true, UnitUm, "-2", false, -2.f, UnitUm},
        {true, UnitUm, "1e300", false, 0.f, UnitUm},  // beyond a float
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ZxScaleBarDlg dialog(c.calibrated, c.unit, nullptr);
        // Without a calibration there is no unit box at all, and the result is in pixels whatever
        // unit was passed in, as the case with 40 shows.
        EXPECT_EQ(dialog.unitBox() != nullptr, c.calibrated);
        if (c.calibrated) {
            EXPECT_EQ(dialog.unitBox()->count(), 7);
            EXPECT_EQ(dialog.unitBox()->currentIndex(), c.unit);
        }
        dialog.lengthEdit()->setText(QString::fromUtf8(c.typed));
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        dialog.onAccept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(responder.texts(),
                  c.accepted ? QStringList() : QStringList{QStringLiteral("Input value")});
        EXPECT_FLOAT_EQ(dialog.getLength(), c.length);
        EXPECT_EQ(dialog.getUnit(), c.result);
    }
    ZxScaleBarDlg shown(true, UnitUm, nullptr);
    shown.lengthEdit()->setText(QStringLiteral("12.5"));
    EXPECT_FALSE(APPTEST_SHOOT(shown, "scale_bar_dlg.png").isEmpty());
}

// The test framework makes a new fixture for each test, so every test starts with its own panel
// holding both calibrations.
class CalibPanelTest : public ::testing::Test {
  protected:
    void SetUp() override { panel.setCalibrations(kList); }
    // The cell must exist, as the item is used without a null check.
    QString cell(int row, int column) const { return panel.table()->item(row, column)->text(); }
    ZxCalibManagerPanel panel;
};

TEST_F(CalibPanelTest, RowsButtonsAndConfirmations) {
    ASSERT_EQ(panel.table()->rowCount(), 2);
    EXPECT_EQ(cell(1, 0), QStringLiteral("40X"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("4000000.00"));
    EXPECT_EQ(panel.table()->item(1, 0)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_TRUE(panel.table()->item(1, 0)->isSelected()) << "the last row is shown selected";
    // The highlighted last row does not enable Edit and Delete; they wait for a click on an item.
    EXPECT_FALSE(panel.editButton()->isEnabled());
    EXPECT_FALSE(panel.deleteButton()->isEnabled());
    EXPECT_TRUE(panel.clearButton()->isEnabled());
    EXPECT_FALSE(APPTEST_SHOOT(panel, "calibration_page.png").isEmpty());

    // The current cell decides which row an action works on. The slot is then called directly, in
    // place of a real mouse click.
    panel.table()->setCurrentCell(0, 0);
    panel.onItemClicked(panel.table()->item(0, 0));
    EXPECT_TRUE(panel.editButton()->isEnabled());
    EXPECT_TRUE(panel.deleteButton()->isEnabled());
    {
        // Each responder lives in its own block, so it is gone before the next one, with another
        // answer, is made.
        apptest::ModalResponder cancel(apptest::pressButton(MsgCancel));
        panel.onDeleteBtnClicked();
        EXPECT_EQ(cancel.texts(), QStringList{QStringLiteral("Delete the selected measurements?")});
        EXPECT_EQ(panel.calibrations(), kList);
    }
    {
        apptest::ModalResponder ok(apptest::pressButton(MsgOk));
        panel.onDeleteBtnClicked();
        // After the first deletion 40X has moved up to row 0, so the second deletion aims at row 0
        // again and empties the list.
        panel.table()->setCurrentCell(0, 0);
        panel.onDeleteBtnClicked();
    }
    EXPECT_TRUE(panel.calibrations().isEmpty());
    EXPECT_EQ(panel.table()->rowCount(), 0);
    EXPECT_FALSE(panel.clearButton()->isEnabled()) << "nothing is left to clear";
    EXPECT_TRUE(panel.editButton()->isEnabled()) << "Edit and Delete keep their state";

    panel.setCalibrations(kList);
    {
        // Cancelling the confirmation must leave both rows; the same call answered with OK then
        // removes them together.
        apptest::ModalResponder cancel(apptest::pressButton(MsgCancel));
        panel.onClearBtnClicked();
    }
    EXPECT_EQ(panel.calibrations().size(), 2);
    {
        apptest::ModalResponder ok(apptest::pressButton(MsgOk));
        panel.onClearBtnClicked();
    }
    EXPECT_TRUE(panel.calibrations().isEmpty());
    EXPECT_EQ(panel.table()->rowCount(), 0);
}

TEST_F(CalibPanelTest, EditingARowReplacesItsCalibration) {
    // The runner takes the place of showing the dialog: it fills in the fields, accepts and hands
    // back the result. It is shared beyond this test, so the previous one is kept and put back.
    // The checks in between are EXPECTs, which do not leave the test early and skip that.
    const DialogRunner previous = setMeasureDialogRunner([](QDialog& dialog) {
        auto* edit = qobject_cast<ZxCalibEditDlg*>(&dialog);
        if (!edit) return int(QDialog::Rejected);
        edit->magnificationBox()->setEditText(QStringLiteral("20X"));
        edit->resolutionEdit()->setText(QStringLiteral("2e6"));
        edit->onAccept();
        return edit->result();
    });
    // The last row is selected after SetUp, but in a table widget selection and current cell are
    // separate things.
    panel.onEditBtnClicked();  // no current row: nothing
    EXPECT_EQ(panel.calibrations(), kList);
    panel.table()->setCurrentCell(0, 1);
    panel.onItemDoubleClicked(panel.table()->item(0, 1));
    setMeasureDialogRunner(previous);
    // The unit stays UnitUm because the runner leaves the unit box as the dialog filled it from
    // the row.
    EXPECT_EQ(panel.calibrations()[0], (Calibration{QStringLiteral("20X"), 2e6, UnitUm}));
    EXPECT_EQ(cell(0, 0), QStringLiteral("20X"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("2000000.00"));
}

}  // namespace
