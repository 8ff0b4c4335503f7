// The message box: buttons by flags in their fixed order, the default
// button, the answer; and the error and warning texts built on it.
#include <gtest/gtest.h>

#include <QTest>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "shell/message_texts.h"
#include "tests/app/support/app_test_support.h"

namespace {

using apptest::ModalResponder;

// Each expected list is the flag sum split into single bits and put in one fixed sequence, 2, 1,
// 8, 4, 16, 64, 128, 32, not in numeric order. So 67, which is 64 + 2 + 1, gives 2, 1, 64, and 112
// gives 16, 64, 32. A new button needs a place in the row for 255 as well.
TEST(MessageBoxTest, ButtonsFollowTheirFixedOrder) {
    const struct {
        unsigned flags;
        QList<unsigned> order;
    } cases[] = {
        {255, {2, 1, 8, 4, 16, 64, 128, 32}},
        {67, {2, 1, 64}},
        {79, {2, 1, 8, 4, 64}},
        {192, {64, 128}},
        {112, {16, 64, 32}},
        {3, {2, 1}},
        {0, {}},
        {256 | 128, {128}},  // an unknown flag makes no button
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ZxMessageBox box(nullptr, QStringLiteral("text"), c.flags, 2);
        EXPECT_EQ(apptest::messageButtons(&box), c.order);
    }
}

TEST(MessageBoxTest, ButtonsCarryTheirTranslatedTexts) {
    // With 0 as the default flag and all eight bits set, the box holds each button once and none
    // is meant as the default.
    ZxMessageBox box(nullptr, QString(), 255, 0);
    QStringList texts;
    // findChildren returns the buttons in the order they were added to their parent, so the list
    // of texts below checks the order as well as the words. Flag 2 pairs with "Yes", 1 with "No"
    // and 32, the last, with "Choose again".
    for (auto* button : box.findChildren<ZxMessageButton*>()) {
        texts << button->text();
        EXPECT_GE(button->minimumWidth(), 80);
    }
    EXPECT_EQ(texts, (QStringList{"Yes", "No", "Yes to all", "No to all", "Continue", "Cancel",
                                  "OK", "Choose again"}));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Ostrivo2.0Ziv"));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());  // a fixed size
}

TEST(MessageBoxTest, OnlyTheDefaultFlagMakesTheDefaultButton) {
    const struct {
        unsigned flags;
        unsigned defaultFlag;
        int defaults;  // number of default buttons
    } cases[] = {{67, 2, 1}, {192, 128, 1}, {2, 128, 0}, {3, 128, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ZxMessageBox box(nullptr, QString(), c.flags, c.defaultFlag);
        int defaults = 0;
        for (auto* button : box.findChildren<ZxMessageButton*>()) {
            // Push buttons in a QDialog start with autoDefault on, which lets the focused one take
            // over the Return key. Each button other than the default must therefore have it
            // switched off.
            EXPECT_EQ(button->autoDefault(), button->flag() == c.defaultFlag);
            defaults += button->isDefault() ? 1 : 0;
        }
        // A default flag that is not among the box's flags, such as 128 in a box made from 3,
        // leaves the box without a default button.
        EXPECT_EQ(defaults, c.defaults);
    }
}

// Closing the box by Escape or by the window gives 64 even where no button carries that flag. A
// caller must therefore be ready for 64 whatever flags it passed.
TEST(MessageBoxTest, TheAnswerIsThePressedFlagElseCancel) {
    const struct {
        const char* name;
        unsigned flags;
        ModalResponder::Answer answer;
        unsigned expected;
    } cases[] = {
        {"Yes pressed", 67, apptest::pressButton(2), 2},
        {"Choose again pressed", 112, apptest::pressButton(32), 32},
        {"Escape without a Cancel button", 2, apptest::pressEscape(), 64},
        {"closed by the window", 128, [](QWidget* w) { w->close(); }, 64},
        {"Return presses the default", 192, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
         128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The responder has to exist before display() is called, because display() does not return
        // until the box has been answered.
        ModalResponder responder(c.answer);
        // The box made from 192 gets 128 as its default so that Return has a button to press. The
        // others ask for 2, which the boxes made from 112 and 128 do not contain, so those two
        // have no default.
        ZxMessageBox box(nullptr, QStringLiteral("?"), c.flags, c.flags == 192 ? 128 : 2);
        EXPECT_EQ(box.display(), c.expected);
        EXPECT_EQ(responder.answered(), 1);
    }
}

// The shortest time replaces a marker, and the text after it up to the next "<" is carried over
// unread, so a second marker in that stretch survives for the longest time. In "%s%s<%s" the first
// and third markers become 1ms and the second becomes 5s.
TEST(MessageTextsTest, TimeMarkersTakeTheShortestUpToTheNextTagThenTheLongest) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"between %s and %s.", "between 1ms and 5s."},
        {"from %s<br>to %s", "from 1ms<br>to 1ms"},
        {"%s", "1ms"},
        {"<b>%s</b> .. %s", "<b>1ms</b> .. 1ms"},
        {"no marker", "no marker"},
        {"%s%s<%s", "1ms5s<1ms"},  // the captured marker is left for the longest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(
            fillTimeRange(QString::fromLatin1(c.text), QStringLiteral("1ms"), QStringLiteral("5s")),
            QString::fromLatin1(c.expected));
    }
    // A time is inserted as it stands.
    EXPECT_EQ(fillTimeRange(QStringLiteral("%s x"), QStringLiteral("\\1$1"), QString()),
              QStringLiteral("\\1$1 x"));
}

TEST(MessageTextsTest, EachErrorAndWarningHasItsText) {
    // Several codes share a text: 0, 1 and 3 use one id, and 5 and 6 another. Codes just outside
    // the range, -1 and 7, give an empty string.
    const struct {
        int code;
        const char* id;
    } errors[] = {{0, "ids_previewfail"}, {1, "ids_previewfail"},  {2, "ids_surpriseremoval"},
                  {3, "ids_previewfail"}, {4, "ids_captureerror"}, {5, "ids_recordfail1"},
                  {6, "ids_recordfail1"}};
    for (const auto& e : errors) {
        SCOPED_TRACE(e.code);
        EXPECT_EQ(errorText(static_cast<eErrors>(e.code)), g_ml->value(e.id));
        // The comparison above would also pass if both sides were empty, so the text must be shown
        // to exist.
        EXPECT_FALSE(errorText(static_cast<eErrors>(e.code)).isEmpty());
    }
    EXPECT_TRUE(errorText(static_cast<eErrors>(7)).isEmpty());
    EXPECT_TRUE(errorText(static_cast<eErrors>(-1)).isEmpty());
    // This text is compared with a literal and not with a value from the map loader, and it needs
    // neither of the two times.
    EXPECT_EQ(warningText(WarningMakePath, QString(), QString()),
              QStringLiteral("Failed to make path"));
    EXPECT_EQ(warningText(WarningTimeRange, QStringLiteral("1ms"), QStringLiteral("5s")),
              fillTimeRange(g_ml->value("ids_exptimeoutofrange"), QStringLiteral("1ms"),
                            QStringLiteral("5s")));
    EXPECT_TRUE(warningText(static_cast<eWarnings>(2), QString(), QString()).isEmpty());
}

}  // namespace
