// The global page: the note appended to the caption and the "AwbRGB" value.
#include <gtest/gtest.h>

#include <cstring>

#include "dshow/pages/global_page_rules.h"
#include "dshow/server/server_settings.h"
#include "fake_page_view.h"
#include "sim/win/fake_registry.h"

namespace vandrel::pages::test {
namespace {

// Only the note goes through Translate; the caption is kept as the dialog holds it, followed by a
// space and the note in parentheses.
TEST(GlobalPage, TheNoteIsAppendedToTheTranslatedCaption) {
    FakePageView view;
    view.translations[L"Take effect after reopening the camera"] = L"Gilt nach neuem Öffnen";
    view.SetText(kAwbRgbCheck, L"Weißabgleich RGB");
    AppendReopenNote(view);
    EXPECT_EQ(view.texts[kAwbRgbCheck], L"Weißabgleich RGB (Gilt nach neuem Öffnen)");

    FakePageView unreadable;  // no caption: nothing set
    AppendReopenNote(unreadable);
    EXPECT_TRUE(unreadable.texts.empty());
}

// Reads the stored value back and expects a four-byte DWORD. A missing value fails the expectation
// and returns 0xFFFF, which matches neither the 1 nor the 0 the callers compare with.
win::DWORD AwbRgbValue(winsim::FakeRegistry& registry) {
    const auto value =
        registry.Get(win::RegRoot::kCurrentUser, dshow::kServerSettingsKey, VWTEXT("AwbRGB"));
    EXPECT_TRUE(value && value->type == win::kRegDword && value->data.size() == 4);
    win::DWORD number = 0xFFFF;
    if (value) std::memcpy(&number, value->data.data(), sizeof number);
    return number;
}

// Writes through the page's function and reads through the server's, so both must agree on key,
// name and type.
TEST(GlobalPage, TogglingWritesOneThenZeroAndTheFilterReadsIt) {
    winsim::FakeJournal journal;
    winsim::FakeRegistry registry(journal);
    WriteAwbRgb(registry, true);
    EXPECT_EQ(AwbRgbValue(registry), 1u);
    EXPECT_TRUE(dshow::ReadAwbRgb(registry));
    WriteAwbRgb(registry, false);
    EXPECT_EQ(AwbRgbValue(registry), 0u);
    EXPECT_FALSE(dshow::ReadAwbRgb(registry));
    // Every key opened by the writes and reads above must be closed again.
    EXPECT_EQ(registry.OpenKeys(), 0u);
}

TEST(GlobalPage, AKeyThatCannotBeCreatedIsIgnored) {
    winsim::FakeJournal journal;
    winsim::FakeRegistry registry(journal);
    // Makes opening the settings key fail with access denied. The write must then return quietly,
    // storing no value and leaving no key open.
    registry.FailOpen(win::RegRoot::kCurrentUser, dshow::kServerSettingsKey,
                      win::kErrorAccessDenied);
    WriteAwbRgb(registry, true);
    EXPECT_FALSE(
        registry.Get(win::RegRoot::kCurrentUser, dshow::kServerSettingsKey, VWTEXT("AwbRGB")));
    EXPECT_EQ(registry.OpenKeys(), 0u);
}

}  // namespace
}  // namespace vandrel::pages::test
