// The text table: how resources add and overlay, and how lookups and
// window texts find their translation.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "dshow/mui/mui_file_reader.h"
#include "dshow/mui/mui_format_fields.h"
#include "dshow/mui/mui_module_texts.h"
#include "dshow/mui/mui_unescape.h"

namespace vandrel::mui {
namespace {

// Wraps the given children in a UTF-8 byte order mark, an XML declaration and the root element, so
// a case lists only its "str" elements and still goes through the reading of a whole resource.
std::string Resource(const std::string& children) {
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mui>\n" + children +
           "\n</mui>\n";
}

// A module whose English and German resources are the given children.
class MuiTableTest : public ::testing::Test {
  protected:
    // Both resources are replaced before Init, so that the table is built from them and not from
    // what the reader held before. 1031 is the Windows language identifier for German, which makes
    // "DE" the overlay on the English entries.
    void Load(const std::string& english, const std::string& german) {
        reader_.Replace("EN", Resource(english));
        reader_.Replace("DE", Resource(german));
        texts_.Init(1031);
    }
    // Uses at(), which throws for an unknown identifier. A missing entry therefore fails the test
    // instead of comparing as empty texts.
    const MuiEntry& Entry(const wchar_t* id) { return texts_.table().entries().at(id); }

    // Declared before texts_, which is constructed from it; members are initialized in declaration
    // order.
    testing::MuiFileReader reader_;
    MuiModuleTexts texts_{reader_};
};

// Of a repeated identifier, the English side keeps the first value ("Up", not "Upward"), while
// each later German value replaces the earlier one ("Hoch", then "Auf").
TEST_F(MuiTableTest, AddKeepsFirstOccurrenceOverlayKeepsLast) {
    Load(R"(<str id="up" val="Up"/>
            <str id="up" val="Upward"/>
            <str id="empty" val=""/>
            <str val="No id"/>
            <!-- a comment -->
            <str id="noval"/>
            <str id="tab" val="A\tB\r\nC &amp; &quot;D&quot;"/>)",
         R"(<str id="up" val="Hoch"/>
            <str id="up" val="Auf"/>
            <str id="tab" val=""/>
            <str id="Nome" val="Nome"/>
            <str id="empty" val="Leer"/>)");
    EXPECT_TRUE(texts_.active());
    // Only "up" and "tab" remain. English elements with an empty value, no value or no identifier
    // add no entry, and a translation never creates one: "Nome" and "empty" exist only on the
    // German side.
    EXPECT_EQ(texts_.table().entries().size(), 2u);
    EXPECT_EQ(Entry(L"up").english, L"Up");
    EXPECT_EQ(Entry(L"up").translation, L"Auf");
    // The resource is a raw string, so its \t, \r and \n are a backslash and a letter. Both the
    // XML entities and these escapes must be resolved to give this text.
    EXPECT_EQ(Entry(L"tab").english, L"A\tB\r\nC & \"D\"");
    EXPECT_EQ(Entry(L"tab").translation, L"") << "an empty value overlays nothing";
}

// A translation replaces the English text as a printf format while the arguments stay those of the
// English call. Fields that consume other arguments would misread the argument list, so such a
// translation is left empty. Precision may differ, since %.1f and %.2f both take one double, and
// %% takes nothing.
TEST_F(MuiTableTest, TranslationWithOtherFormatFieldsIsDropped) {
    Load(R"(<str id="bits" val="%u Bits"/>
            <str id="inputo" val="Out of range [%.1f, %.1f]."/>
            <str id="pct" val="%d%%"/>
            <str id="plain" val="Plain"/>
            <str id="star" val="%*d"/>)",
         R"(<str id="bits" val="%s Bit"/>
            <str id="inputo" val="Au-dela [%.2f; %.1f]."/>
            <str id="pct" val="%d %%"/>
            <str id="plain" val="Klar %n"/>
            <str id="star" val="%d"/>)");
    EXPECT_EQ(Entry(L"bits").translation, L"") << "%s where the English has %u";
    EXPECT_EQ(Entry(L"inputo").translation, L"Au-dela [%.2f; %.1f].") << "same arguments";
    EXPECT_EQ(Entry(L"pct").translation, L"%d %%");
    EXPECT_EQ(Entry(L"plain").translation, L"") << "a field the English does not have";
    EXPECT_EQ(Entry(L"star").translation, L"") << "the width takes an argument";
    // With its translation dropped, the lookup hands back the English text, which still fits its
    // arguments.
    EXPECT_STREQ(texts_.Lookup(L"%u Bits", 1031), L"%u Bits");
}

// The list holds one item per consumed argument, in order. Flags, digits and precision vanish, a
// star adds "int" before the conversion, and size prefixes stay because they change the argument's
// type: "%*.*d" gives int, int, d. A field that cannot be read gives "?" plus the character found,
// if there is one, so it does not pass as an ordinary conversion.
TEST(MuiFormatFields, ArgumentsTheFieldsConsume) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> fields;
    } cases[] = {
        {L"Plain text", {}},
        {L"%u Bits", {L"u"}},
        {L"[%.1f, %.1f]", {L"f", L"f"}},
        {L"100%% and %-5.3lf", {L"lf"}},
        {L"%*.*d", {L"int", L"int", L"d"}},
        {L"%I64u %hs %ls", {L"I64u", L"hs", L"ls"}},
        {L"50% off", {L"o"}},  // "% o": a space flag and octal
        {L"50%!", {L"?!"}},
        {L"ends with %", {L"?"}},
    };
    for (const auto& c : cases) EXPECT_EQ(MuiFormatFields(c.text), c.fields) << c.text;
}

// Only \r, \n and \t are replaced; an unknown escape and a lone backslash at the end are copied as
// they stand. A doubled backslash is no escape either: in backslash, backslash, n the first is
// copied and the second forms a line feed with the n.
TEST(MuiUnescape, ControlCharacterEscapes) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"no escapes", L"no escapes"}, {L"a\\rb\\nc\\td", L"a\rb\nc\td"},
        {L"\\r\\n\\r\\n", L"\r\n\r\n"}, {L"\\\\n", L"\\\n"},
        {L"\\x and \\", L"\\x and \\"},
    };
    for (const auto& c : cases) EXPECT_EQ(MuiUnescape(c.in), c.out) << c.in;
}

// A window text matches an entry exactly or with ":" or "..." appended, and the suffix is carried
// over to the translation. An exact match without a translation ends the search, but a suffix
// match without one does not: "Gain" stops at "b1", while "Gain:" goes on to "b2" and becomes
// "Verstaerkung:".
TEST_F(MuiTableTest, LookupAndWindowTextsWalkInIdentifierOrder) {
    Load(R"(<str id="exposure" val="Exposure"/>
            <str id="exposuretime" val="Exposure Time"/>
            <str id="managementellipsis" val="Management..."/>
            <str id="management" val="Management"/>
            <str id="save" val="Save..."/>
            <str id="b1" val="Gain"/>
            <str id="b2" val="Gain"/>)",
         R"(<str id="exposuretime" val="Belichtungszeit"/>
            <str id="managementellipsis" val="Verwalten..."/>
            <str id="management" val="Verwaltung"/>
            <str id="save" val="Speichern..."/>
            <str id="b2" val="Verstaerkung"/>)");
    const struct {
        const wchar_t* window;
        const wchar_t* shown;  // null: unchanged
    } cases[] = {
        {L"Exposure Time:", L"Belichtungszeit:"},
        {L"Exposure Time...", L"Belichtungszeit..."},
        {L"Exposure Time", L"Belichtungszeit"},
        {L"Save...", L"Speichern..."},
        {L"Management...", L"Verwaltung..."},  // "management" comes first
        {L"Exposure", nullptr},                // known, no translation: the search stops
        {L"Exposure:", nullptr},
        {L"Gain", nullptr},  // "b1" matches first and has no translation
        {L"Gain:", L"Verstaerkung:"},
        {L"Unknown", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        const auto shown = texts_.table().WindowText(c.window);
        if (c.shown == nullptr) {
            EXPECT_FALSE(shown) << c.window;
        } else {
            // The placeholder turns a missing result into a readable mismatch; reading an empty
            // optional directly would be undefined.
            EXPECT_EQ(shown.value_or(L"(none)"), c.shown) << c.window;
        }
    }
    // Unlike the window search, Lookup compares the whole text, so it passes over "management" and
    // finds "managementellipsis". It also skips matches without a translation and returns the
    // given text when nothing is found.
    EXPECT_STREQ(texts_.Lookup(L"Management...", 0), L"Verwalten...");
    EXPECT_STREQ(texts_.Lookup(L"Gain", 0), L"Verstaerkung") << "the first with a translation";
    EXPECT_STREQ(texts_.Lookup(L"Exposure Time:", 0), L"Exposure Time:") << "exact text only";
}

// MessageTexts takes a va_list, so this wrapper supplies one from ordinary arguments. va_start has
// to name the last fixed parameter, and va_end has to run before the function returns.
MuiMessageTexts Message(MuiModuleTexts& texts, const wchar_t* format, const wchar_t* caption, ...) {
    va_list arguments;
    va_start(arguments, caption);
    MuiMessageTexts message = texts.MessageTexts(0, format, caption, arguments);
    va_end(arguments);
    return message;
}

// No resource is replaced here, so the texts come from what the reader holds by default. The
// format is translated first and filled in afterwards; a null caption becomes the translated
// "Error", and a given caption is looked up too.
TEST(MuiMessage, TranslatedFormatAndErrorAsDefaultCaption) {
    testing::MuiFileReader reader;
    MuiModuleTexts texts(reader);
    texts.Init(1031);
    const MuiMessageTexts message =
        Message(texts, L"The input value is out of range [%.1f, %.1f].", nullptr, 1.0, 5.5);
    EXPECT_EQ(message.text, L"Der Eingabewert liegt außerhalb des Bereichs [1.0, 5.5].");
    EXPECT_STREQ(message.caption, L"Fehler");
    EXPECT_STREQ(Message(texts, L"Plain", L"Camera").caption, L"Kamera");
}

// 1033 is US English, so nothing is overlaid and both the format and the default caption stay
// English. The last check sets only an upper bound: 5000 characters must come back as at most
// 4095.
TEST(MuiMessage, EnglishWhenInactiveAndLongTextsCut) {
    testing::MuiFileReader reader;
    MuiModuleTexts texts(reader);
    texts.Init(1033);
    EXPECT_STREQ(Message(texts, L"Plain", nullptr).caption, L"Error");
    EXPECT_EQ(Message(texts, L"%u Bits", nullptr, 12u).text, L"12 Bits");
    const std::wstring longText(5000, L'x');
    EXPECT_LE(Message(texts, L"%ls", nullptr, longText.c_str()).text.size(), 4095u);
}

}  // namespace
}  // namespace vandrel::mui
