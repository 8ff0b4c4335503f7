// The calibration dialog: resolutions per unit from the line's length and
// the typed real length, when OK and Apply may be pressed (a finite
// resolution above 0, a name), duplicate names, full-width digits, the line
// moving under a typed length, Apply, Cancel and what the dialog reports.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "common/message_box.h"
#include "measure/calibration_dlg.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// The only name already taken; the duplicate test depends on its exact spelling.
const QList<Calibration> kExisting = {{QStringLiteral("10X"), 1e6, UnitUm}};

class CalibrationDlgTest : public ::testing::Test {
  protected:
    // Not deleted on close here: the test reads it afterwards.
    ZxCalibrationDlg* make(bool withApply = true) {
        auto* d = new ZxCalibrationDlg(kExisting, withApply, nullptr);
        // With the attribute set, closing would delete the dialog while m_dialog still owns it,
        // and it would be deleted a second time later.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        // This destroys the dialog from the previous call, so a pointer from an earlier make()
        // must not be used afterwards.
        m_dialog.reset(d);
        return d;
    }
    std::unique_ptr<ZxCalibrationDlg> m_dialog;
};

// The resolution is in pixels per metre whatever unit is chosen: 300 pixels over 30 µm is 300 /
// 0.00003 = 10000000, and 508 pixels over 2 inches is 508 / 0.0508 = 10000.
TEST_F(CalibrationDlgTest, ResolutionPerUnitAndWhenOkMayBePressed) {
    const struct {
        double pixels;
        const char* actual;
        // Row in the dialog's unit box, not a value of the unit enum.
        int unitIndex;
        const char* shown;  // the resolution field
        bool ok;
    } cases[] = {
        {300, "30", 1, "10000000.00", true},                        // µm
        {300, "30", 2, "10000.00", true},                           // mm
        {508, "2", 5, "10000.00", true},                            // inch
        {300, "30", 0, "10000000000.00", true},                     // nm
        {300, "30", 4, "10.00", true},                              // m
        {300, "\xEF\xBC\x93\xEF\xBC\x90", 1, "10000000.00", true},  // full-width "30"
        {300, "0", 1, "inf", false},
        {300, "abc", 1, "inf", false},  // no number counts as 0
        {300, "-30", 1, "-10000000.00", false},
        {0, "30", 1, "0.00", false},  // no line yet
        {0, "0", 1, "nan", false},
        {300, "1e-320", 1, "inf", false},  // beyond a double
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actual);
        ZxCalibrationDlg* d = make();
        // OK also needs a name, so one is set to make the button depend on the resolution alone.
        d->magnificationBox()->setEditText(QStringLiteral("20X"));
        d->onLengthChanged(c.pixels == 0 ? 1e-9 : c.pixels);
        // The length ends at exactly 0 for these cases: 0 over 30 µm gives 0.00, and 0 over 0
        // gives nan. Neither is a finite number above 0, so both buttons stay disabled.
        if (c.pixels == 0) d->onLengthChanged(0);
        d->unitBox()->setCurrentIndex(c.unitIndex);
        // The length is typed after the line's length is set, because a changed line clears the
        // resolution.
        d->actualLengthEdit()->setText(QString::fromUtf8(c.actual));
        EXPECT_EQ(d->resolutionEdit()->text(), QLatin1String(c.shown));
        EXPECT_EQ(d->okButton()->isEnabled(), c.ok);
        EXPECT_EQ(d->applyButton()->isEnabled(), c.ok);
    }
}

TEST_F(CalibrationDlgTest, ANameIsNeededAndAMovedLineClearsTheResolution) {
    ZxCalibrationDlg* d = make();
    EXPECT_TRUE(d->magnificationBox()->currentText().isEmpty());
    EXPECT_FALSE(d->okButton()->isEnabled()) << "nothing typed yet";
    d->onLengthChanged(300);
    d->actualLengthEdit()->setText(QStringLiteral("30"));
    EXPECT_FALSE(d->okButton()->isEnabled()) << "no name";
    d->magnificationBox()->setEditText(QStringLiteral("40X"));
    EXPECT_TRUE(d->okButton()->isEnabled());
    // The unit changes the resolution, not the typed length.
    d->unitBox()->setCurrentIndex(2);
    // 300 pixels over 30 mm: 300 / 0.03.
    EXPECT_DOUBLE_EQ(d->resolution(), 10000);
    // Moving the line clears the resolution until the length is typed again.
    d->onLengthChanged(600);
    EXPECT_EQ(d->pixelEdit()->text(), QStringLiteral("600.00"));
    EXPECT_TRUE(d->resolutionEdit()->text().isEmpty());
    EXPECT_FALSE(d->okButton()->isEnabled());
    EXPECT_EQ(d->actualLengthEdit()->text(), QStringLiteral("30"));
    // The added space makes the text different, since a line edit does not signal a change when it
    // is given the text it already has. The number read is still 30, so the result is 600 / 0.03 =
    // 20000.
    d->actualLengthEdit()->setText(QStringLiteral("30 "));
    EXPECT_DOUBLE_EQ(d->resolution(), 20000);
    EXPECT_TRUE(d->okButton()->isEnabled());
    // A repaint of the same length changes nothing.
    d->onLengthChanged(600 + 1e-7);
    // Had the tiny difference counted as a move, the resolution would have been cleared and OK
    // disabled, as happened on the step from 300 to 600.
    EXPECT_TRUE(d->okButton()->isEnabled());
}

TEST_F(CalibrationDlgTest, DuplicateNamesAreRefusedCaseSensitively) {
    const QString percent = QStringLiteral("10X %s %n");  // no format of its own
    const struct {
        QString name;
        bool accepted;
    } cases[] = {{QStringLiteral("10X"), false}, {QStringLiteral("10x"), true}, {percent, true}};
    for (const auto& c : cases) {
        ZxCalibrationDlg* d = make();
        // The spy must be connected before the click, or it would miss the signal.
        QSignalSpy complete(d, &ZxCalibrationDlg::calibrationComplete);
        d->onLengthChanged(300);
        d->actualLengthEdit()->setText(QStringLiteral("30"));
        d->unitBox()->setCurrentIndex(1);
        d->magnificationBox()->setEditText(c.name);
        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        d->okButton()->click();
        EXPECT_EQ(d->result() == QDialog::Accepted, c.accepted) << c.name.toStdString();
        if (c.accepted) {
            // An assertion, because the next line indexes into the recorded signals.
            ASSERT_EQ(complete.size(), 1);
            const auto calibration = complete[0][0].value<Calibration>();
            EXPECT_EQ(calibration.magnification, c.name);
            EXPECT_DOUBLE_EQ(calibration.resolution, 1e7);
            EXPECT_EQ(calibration.unit, UnitUm);
            EXPECT_EQ(responder.answered(), 0);
        } else {
            // A refused name reports nothing, and the single message names the calibration that
            // exists already.
            EXPECT_TRUE(complete.isEmpty());
            ASSERT_EQ(responder.texts().size(), 1);
            EXPECT_TRUE(responder.texts()[0].contains(QStringLiteral("10X")))
                << responder.texts()[0].toStdString();
        }
    }
}

TEST_F(CalibrationDlgTest, ApplyGivesTheResolutionAndCancelAddsNothing) {
    ZxCalibrationDlg* d = make();
    QSignalSpy applied(d, &ZxCalibrationDlg::calibrationApply);
    QSignalSpy complete(d, &ZxCalibrationDlg::calibrationComplete);
    d->onLengthChanged(508);
    d->unitBox()->setCurrentIndex(5);
    d->actualLengthEdit()->setText(QStringLiteral("2"));
    // No name has been set here. A click on a disabled button does nothing, so the signal counted
    // below also shows that Apply, unlike OK, needs only a valid resolution.
    d->applyButton()->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_DOUBLE_EQ(applied[0][0].toDouble(), 10000);
    EXPECT_TRUE(complete.isEmpty()) << "the dialog stays open";
    EXPECT_FALSE(APPTEST_SHOOT(*d, "calibration_dlg.png").isEmpty());
    // Cancelling reports through the same signal as OK. A receiver can tell the two apart by the
    // empty name; the resolution of 1 and unit 0 are placeholders.
    d->reject();
    ASSERT_EQ(complete.size(), 1);
    const auto none = complete[0][0].value<Calibration>();
    EXPECT_TRUE(none.magnification.isEmpty());
    EXPECT_EQ(none.resolution, 1.0);
    EXPECT_EQ(none.unit, 0);
    // This comes last because make() destroys the dialog that d points to.
    EXPECT_EQ(make(false)->applyButton(), nullptr) << "the live view has no Apply";
}

}  // namespace
