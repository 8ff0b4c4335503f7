// The language a LANGID selects and what the texts become for it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dshow/mui/mui_file_reader.h"
#include "dshow/mui/mui_lang_table.h"
#include "dshow/mui/mui_module_texts.h"

namespace vandrel::mui {
namespace {

struct LanguageCase {
    LangId langId;
    const char* resource;  // null: none chosen
};

// The low 10 bits of a LANGID are the primary language: 2055 is 0x807, primary 7, so it ends at
// "DE". Chinese needs exact entries, since its variants share primary language 4, and 532 and 1044
// also differ although both have primary 0x14.
TEST(MuiLanguage, ExactEntryThenPrimaryLanguage) {
    const LanguageCase cases[] = {
        {1033, nullptr},  // English (United States): English has no entry
        {9, nullptr},    {2052, "HANS"},   {4100, "HANS"}, {3076, "HANT"}, {5124, "HANT"},
        {1028, "HANT"},  {31748, nullptr},  // 0x7C04: primary language 4 has no entry
        {2055, "DE"},                       // German (Switzerland) through its primary language 7
        {1029, "CS"},    {1046, "PT"},     {532, "NN"},    {1044, "NO"},   {99, "PS"},
    };
    for (const LanguageCase& c : cases) {
        const char* name = MuiResourceNameFor(c.langId);
        if (c.resource == nullptr) {
            EXPECT_EQ(name, nullptr) << c.langId;
        } else {
            EXPECT_STREQ(name, c.resource) << c.langId;
        }
    }
}

TEST(MuiLanguage, TableHasSixtyDistinctLangIdsAndTwentyResourcesHaveFiles) {
    std::size_t count = 0;
    const MuiLanguage* languages = MuiLanguages(&count);
    ASSERT_EQ(count, 60u);
    std::set<LangId> ids;
    std::set<std::string> withFile;
    for (std::size_t i = 0; i < count; ++i) {
        ids.insert(languages[i].langId);
        if (!testing::MuiResourceText(languages[i].resourceName).empty()) {
            // A set, because several LANGIDs lead to the same resource.
            withFile.insert(languages[i].resourceName);
        }
    }
    EXPECT_EQ(ids.size(), 60u);
    // All but English, whose resource no LANGID of the table selects.
    EXPECT_EQ(withFile.size(), 19u);
    // The table does select "CS" for a LANGID, but no file stands behind it; such a language stays
    // English, as the 1029 case below shows.
    EXPECT_EQ(withFile.count("CS"), 0u);
}

struct InitCase {
    LangId langId;
    LangId userLanguage;
    bool active;
    const wchar_t* exposure;  // what "Exposure" becomes
};

// No Init call comes first: the lookup itself initialises the texts with the LANGID it is given.
// LANGID 0 takes the reader's user language instead, so 1036 gives the French text.
TEST(MuiLanguage, InitChoosesTheLanguageOfItsFirstCall) {
    const InitCase cases[] = {
        {1033, 1033, false, L"Exposure"},  {2052, 1033, true, L"曝光"},
        {2055, 1033, true, L"Belichtung"}, {1029, 1033, false, L"Exposure"},  // "CS": no resource
        {31748, 1033, false, L"Exposure"}, {0, 1036, true, L"Exposition"},    // the user's language
    };
    for (const InitCase& c : cases) {
        testing::MuiFileReader reader(c.userLanguage);
        MuiModuleTexts texts(reader);
        const wchar_t* english = L"Exposure";
        const wchar_t* shown = texts.Lookup(english, c.langId);
        EXPECT_EQ(texts.active(), c.active) << c.langId;
        EXPECT_EQ(std::wstring(shown), c.exposure) << c.langId;
        if (!c.active) {
            // Both sides are pointers, so this checks identity: with no translation active the
            // caller gets its own string back.
            EXPECT_EQ(shown, english) << "the argument itself";
        }
        // English is loaded first in every case, whichever language is chosen afterwards.
        EXPECT_EQ(reader.loads().front(), "EN");
    }
}

TEST(MuiLanguage, SecondInitDoesNothing) {
    testing::MuiFileReader reader;
    MuiModuleTexts texts(reader);
    texts.Init(2052);
    texts.Init(1031);
    // Neither the second Init nor the LANGID passed to Lookup changes the language; the text stays
    // Chinese and "DE" is never asked for.
    EXPECT_EQ(std::wstring(texts.Lookup(L"Exposure", 1036)), L"曝光");
    EXPECT_EQ(reader.loads(), (std::vector<std::string>{"EN", "HANS"}));
}

TEST(MuiLanguage, ResourceThatDoesNotParseLeavesEnglish) {
    testing::MuiFileReader reader;
    // The declaration and root are valid but the element is cut off, so the parse fails at the
    // child. The replacement has to be in place before the first lookup, which is when resources
    // are loaded.
    reader.Replace("DE", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mui><str id=");
    MuiModuleTexts texts(reader);
    EXPECT_STREQ(texts.Lookup(L"Exposure", 1031), L"Exposure");
    // loaded() and active() part ways here: the texts were initialised, but no translation is in
    // use.
    EXPECT_TRUE(texts.loaded());
    EXPECT_FALSE(texts.active());
}

}  // namespace
}  // namespace vandrel::mui
