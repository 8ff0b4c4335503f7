// The typed-time dialog: the boxes the maximum's leading unit shows and how
// they are laid out, the boxes filled from the current time (clamped into
// the range first, so a current time beyond a maximum under an hour no
// longer hides part of itself in the hours box), the range line, exactly
// the limits accepted and a step outside refused with the range message,
// typed hundredths of a millisecond read to the nearest microsecond, and a
// translation with foreign conversions shown as it stands. Every
// dialog is run and closed from a single-shot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "panels/exposure/exp_time_edit_dialog.h"
#include "tests/app/support/app_test_support.h"
#include "tests/app/support/screenshot_support.h"

namespace {

constexpr qint64 kMs = 1000;
constexpr qint64 kSecond = 1000 * kMs;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

struct Typed {
    int hours = 0, minutes = 0, seconds = 0;
    double milliseconds = 0;
};

QPushButton* buttonOf(ZxExpTimeEditDialog& dialog, const char* textId) {
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == g_ml->value(textId)) return button;
    return nullptr;
}

void type(ZxExpTimeEditDialog& dialog, const Typed& t) {
    dialog.hoursBox()->setValue(t.hours);
    dialog.minutesBox()->setValue(t.minutes);
    dialog.secondsBox()->setValue(t.seconds);
    dialog.millisecondsBox()->setValue(t.milliseconds);
}

// What one run of the dialog saw: its result, the messages OK raised and
// whether the dialog was still open after each refused OK.
struct DialogRun {
    int result = -1;
    QStringList messages;
    bool openAfterRefusal = false;
};

// Runs the dialog; a single-shot types `t`, presses OK, and presses Cancel
// when OK left the dialog open. Message boxes are answered with OK.
DialogRun runTyping(ZxExpTimeEditDialog& dialog, const std::function<void()>& typeIn) {
    DialogRun run;
    apptest::ModalResponder responder([](QWidget* modal) {
        if (auto* box = qobject_cast<ZxMessageBox*>(modal)) apptest::pressButton(MsgOk)(box);
    });
    QTimer::singleShot(0, &dialog, [&] {
        typeIn();
        QTest::mouseClick(buttonOf(dialog, "ids_ok"), Qt::LeftButton);
        run.openAfterRefusal = dialog.isVisible();
        if (!run.openAfterRefusal) return;
        QTest::mouseClick(buttonOf(dialog, "ids_cancel"), Qt::LeftButton);
    });
    run.result = dialog.exec();
    run.messages = responder.texts();
    return run;
}

DialogRun runTyping(ZxExpTimeEditDialog& dialog, const Typed& t) {
    return runTyping(dialog, [&] { type(dialog, t); });
}

TEST(ExpTimeEditDialogTest, TheMaximumsLeadingUnitChoosesTheBoxesAndTheirPlaces) {
    struct Case {
        qint64 max;
        bool hours, minutes, seconds;
        bool column;  // one box a row; else all boxes in one row
    };
    const Case cases[] = {
        {999, false, false, false, false},
        {kSecond, false, false, true, false},
        {33 * kMinute, false, true, true, false},
        {kHour, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        ZxExpTimeEditDialog dialog(0, 0, c.max, false);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.hoursBox()->isVisible(), c.hours);
        EXPECT_EQ(dialog.minutesBox()->isVisible(), c.minutes);
        EXPECT_EQ(dialog.secondsBox()->isVisible(), c.seconds);
        EXPECT_TRUE(dialog.millisecondsBox()->isVisible());
        EXPECT_EQ(dialog.millisecondsBox()->width(), 100);
        if (c.seconds) {
            const QPoint s = dialog.secondsBox()->pos();
            const QPoint ms = dialog.millisecondsBox()->pos();
            EXPECT_EQ(c.column ? s.x() == ms.x() : s.y() == ms.y(), true);
            EXPECT_EQ(c.column ? s.y() < ms.y() : s.x() < ms.x(), true);
        }
        EXPECT_EQ(dialog.size(), dialog.sizeHint());
    }
}

TEST(ExpTimeEditDialogTest, TheBoxesStartFromTheCurrentTimeClampedIntoTheRange) {
    struct Case {
        qint64 cur, min, max;
        bool inMilliseconds;
        int hours, minutes, seconds;
        double milliseconds;
        const char* range;
    };
    const Case cases[] = {
        {kHour + 2 * kMinute + 3 * kSecond + 4567, 0, 2 * kHour, false, 1, 2, 3, 4,
         "[00ms,02h00m00s00ms]"},
        {1500, 100, kSecond, false, 0, 0, 0, 1.5, "[0.10ms,01s00ms]"},
        {2500, 1, 10000, true, 0, 0, 2, 500, "[01ms,10s00ms]"},
        // Beyond the maximum: the boxes hold the maximum.
        {kHour + 2 * kMinute, 0, 30 * kMinute, false, 0, 30, 0, 0, "[00ms,30m00s00ms]"},
        // Below the minimum: the minimum.
        {0, 250, kSecond, false, 0, 0, 0, 0.25, "[0.25ms,01s00ms]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        ZxExpTimeEditDialog dialog(c.cur, c.min, c.max, c.inMilliseconds);
        EXPECT_EQ(dialog.hoursBox()->value(), c.hours);
        EXPECT_EQ(dialog.minutesBox()->value(), c.minutes);
        EXPECT_EQ(dialog.secondsBox()->value(), c.seconds);
        EXPECT_DOUBLE_EQ(dialog.millisecondsBox()->value(), c.milliseconds);
        bool shown = false;
        for (auto* label : dialog.findChildren<QLabel*>())
            shown = shown || label->text() == QLatin1String(c.range);
        EXPECT_TRUE(shown);
        EXPECT_EQ(dialog.curTime, c.cur);  // nothing typed yet
    }
}

TEST(ExpTimeEditDialogTest, ExactlyTheLimitsAreAcceptedAndAStepOutsideIsRefused) {
    const QString message = QStringLiteral("The time must lie between 0.10ms and 01m00s00ms.");
    struct Case {
        const char* name;
        qint64 min, max;
        bool inMilliseconds;
        Typed typed;
        bool accepted;
        qint64 time;
    };
    const Case cases[] = {
        {"minimum", 100, kMinute, false, {0, 0, 0, 0.1}, true, 100},
        {"maximum", 100, kMinute, false, {0, 1, 0, 0}, true, kMinute},
        {"inside", 100, kMinute, false, {0, 0, 12, 345.67}, true, 12345670},
        // 2.01 is a hair under itself in binary: the time is rounded, not cut.
        {"minimum 2.01ms", 2010, kMinute, false, {0, 0, 0, 2.01}, true, 2010},
        {"below", 100, kMinute, false, {0, 0, 0, 0.09}, false, 90},
        {"above", 100, kMinute, false, {0, 1, 0, 0.01}, false, kMinute + 10},
        {"ms minimum", 5, 10000, true, {0, 0, 0, 5}, true, 5},
        {"ms maximum", 5, 10000, true, {0, 0, 10, 0}, true, 10000},
        {"ms below", 5, 10000, true, {0, 0, 0, 4}, false, 4},
        {"ms above", 5, 10000, true, {0, 0, 10, 1}, false, 10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZxExpTimeEditDialog dialog(c.min, c.min, c.max, c.inMilliseconds);
        const DialogRun run = runTyping(dialog, c.typed);
        EXPECT_EQ(run.result, c.accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.curTime, c.time);
        if (c.accepted) {
            EXPECT_TRUE(run.messages.isEmpty());
            continue;
        }
        EXPECT_TRUE(run.openAfterRefusal);
        ASSERT_EQ(run.messages.size(), 1);
        if (!c.inMilliseconds) {
            EXPECT_EQ(run.messages.first(), message);
        }
    }
}

TEST(ExpTimeEditDialogTest, ACurrentTimeBeyondAMaximumUnderAnHourCanBeAccepted) {
    // 1 h 2 min with a 59-minute maximum: no hours box is shown, and none
    // may hold a part of the time the user cannot see or change.
    ZxExpTimeEditDialog dialog(kHour + 2 * kMinute, kMs, 59 * kMinute, false);
    EXPECT_EQ(dialog.hoursBox()->value(), 0);
    const DialogRun run = runTyping(dialog, [] {});
    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_EQ(dialog.curTime, 59 * kMinute);
}

TEST(ExpTimeEditDialogTest, ATranslationWithForeignConversionsShowsAsItStands) {
    const QString original = g_ml->value("ids_exptimeoutofrange");
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"From %s to %s.", "From 0.10ms to 01s00ms."},
        {"From %d to %n%s.", "From %d to %n%s."},
        {"Out of range: %s.", "Out of range: %s."},
        {"Out of range.", "Out of range."},
        {"%s %s %s", "%s %s %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_ml->insert(QStringLiteral("ids_exptimeoutofrange"), QString::fromLatin1(c.text), false);
        ZxExpTimeEditDialog dialog(100, 100, kSecond, false);
        const DialogRun run = runTyping(dialog, Typed{0, 0, 2, 0});
        ASSERT_EQ(run.messages.size(), 1);
        EXPECT_EQ(run.messages.first(), QString::fromLatin1(c.shown));
    }
    g_ml->insert(QStringLiteral("ids_exptimeoutofrange"), original, false);
}

TEST(ExpTimeEditDialogTest, CancelLeavesTheTimeAndTheLeadingBoxStartsSelected) {
    ZxExpTimeEditDialog dialog(3 * kSecond, 0, kMinute, false);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.secondsBox()->findChild<QLineEdit*>()->hasSelectedText());
        type(dialog, Typed{0, 0, 7, 0});
        QTest::mouseClick(buttonOf(dialog, "ids_cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.curTime, 3 * kSecond);
}

TEST(ExpTimeEditDialogTest, Pictured) {
    ZxExpTimeEditDialog hours(kHour + 2 * kMinute + 3 * kSecond, kMs, 2 * kHour, false);
    APPTEST_SHOOT(hours, "exp_time_dialog_hours.png");
    ZxExpTimeEditDialog minutes(12500, 100, 33 * kMinute, false);
    APPTEST_SHOOT(minutes, "exp_time_dialog_minutes.png");
    ZxExpTimeEditDialog milliseconds(250, 10, 999, false);
    APPTEST_SHOOT(milliseconds, "exp_time_dialog_ms.png");
}

}  // namespace
