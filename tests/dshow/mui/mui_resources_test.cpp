// The 20 text resources as the modules carry them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dshow/mui/mui_file_reader.h"
#include "dshow/mui/mui_module_texts.h"

namespace vandrel::mui {
namespace {

// The names as the reader is asked for them. File names are their lower-case form, so "HANS" is
// read from hans.xml. A new language has to be added here by hand to be checked against the
// English identifiers below.
const char* const kResourceNames[] = {"BG",   "CA", "DE", "EN", "ES", "FR", "HANS",
                                      "HANT", "HU", "ID", "IT", "JA", "KO", "MS",
                                      "PL",   "PT", "RU", "TH", "TR", "UK"};

// The identifiers the windows and messages look texts up by, in resource order.
const char* const kEnglishIds[] = {"exposure",
                                   "color",
                                   "misc",
                                   "histogram",
                                   "roi",
                                   "size",
                                   "pst",
                                   "bitdepth",
                                   "bits",
                                   "cooling",
                                   "heat",
                                   "camera",
                                   "dfc",
                                   "ffc",
                                   "bandw",
                                   "gl",
                                   "st",
                                   "bpsmb",
                                   "lightsource",
                                   "adv",
                                   "codec",
                                   "format",
                                   "ec",
                                   "highfw",
                                   "perct",
                                   "opt",
                                   "tecam",
                                   "hdr",
                                   "dynamicdefect",
                                   "val",
                                   "glsh",
                                   "rosh",
                                   "globalrs",
                                   "log",
                                   "poly",
                                   "antise",
                                   "tonem",
                                   "sm",
                                   "af",
                                   "affocused",
                                   "affocusing",
                                   "afdefocus",
                                   "focus",
                                   "reset",
                                   "conj",
                                   "0mm",
                                   "up",
                                   "down",
                                   "farea",
                                   "packed",
                                   "pxf",
                                   "lowpc",
                                   "fpnc",
                                   "exporm",
                                   "ok",
                                   "cancel",
                                   "en",
                                   "dis",
                                   "cont",
                                   "defaults",
                                   "default",
                                   "error",
                                   "snap",
                                   "capture",
                                   "preview",
                                   "live",
                                   "colorand",
                                   "grayand",
                                   "name",
                                   "index",
                                   "export",
                                   "import",
                                   "fset",
                                   "qu",
                                   "settings",
                                   "neg",
                                   "fs",
                                   "zm",
                                   "zoomw",
                                   "wbrgb",
                                   "autoexposure",
                                   "gain",
                                   "exposuretime",
                                   "range",
                                   "exposuretimeempty",
                                   "exposuretimeinvalid",
                                   "exposuretimeoutofrange",
                                   "exposuretarget",
                                   "black",
                                   "mau",
                                   "ga",
                                   "once",
                                   "whitebalance",
                                   "temperature",
                                   "tint",
                                   "hsb",
                                   "hue",
                                   "saturation",
                                   "brightness",
                                   "contrastgamma",
                                   "contrast",
                                   "gamma",
                                   "moveroi",
                                   "r",
                                   "g",
                                   "b",
                                   "srp",
                                   "den",
                                   "ac50",
                                   "ac60",
                                   "dc",
                                   "horizontal",
                                   "vertical",
                                   "flip",
                                   "colorimage",
                                   "grayimage",
                                   "framerate",
                                   "tframe",
                                   "powerfrequency",
                                   "mode",
                                   "low",
                                   "high",
                                   "sampling",
                                   "bin",
                                   "skip",
                                   "hl",
                                   "lnoise",
                                   "hlnoise",
                                   "movespeed",
                                   "refresh",
                                   "auto",
                                   "level",
                                   "blue",
                                   "green",
                                   "red",
                                   "gray",
                                   "left",
                                   "right",
                                   "save",
                                   "load",
                                   "overwrite",
                                   "managementellipsis",
                                   "management",
                                   "rename",
                                   "remove",
                                   "exportellipsis",
                                   "importellipsis",
                                   "cg",
                                   "on",
                                   "off",
                                   "fan",
                                   "tec",
                                   "ttemp",
                                   "ctemp",
                                   "coolp",
                                   "inputo",
                                   "inputr",
                                   "inputv",
                                   "pstgeneric",
                                   "pstnullname",
                                   "pstsamename",
                                   "pstopenfile",
                                   "pstfileformat",
                                   "pstproduct",
                                   "errusb",
                                   "errmode",
                                   "failedtoopen",
                                   "failedtopreview",
                                   "pullout",
                                   "aepolicy",
                                   "aemaxtm",
                                   "aemaxga",
                                   "aethold",
                                   "aeexonl",
                                   "aeexpre",
                                   "aegaonl",
                                   "aegapre",
                                   "debayer",
                                   "bil",
                                   "ahd",
                                   "vng",
                                   "ea",
                                   "dfctip",
                                   "ffctip",
                                   "importfail",
                                   "exportfail",
                                   "importmis",
                                   "ebusy",
                                   "peak",
                                   "aeotip"};

// Identifiers a language lists that the English resource lacks (ignored).
const std::set<std::wstring> kForeignIds = {L"Nome", L"ihdr"};

// Reads one resource into its list of children, in file order, including entries for comments and
// stray text. A missing file fails too, since an empty text lacks the declaration.
std::vector<MuiStrElement> Elements(const char* name) {
    std::vector<MuiStrElement> elements;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in functions
    // returning void. After a failure the caller goes on with whatever was read up to that point.
    EXPECT_TRUE(testing::ParseMuiText(testing::MuiResourceText(name), elements)) << name;
    return elements;
}

// Widens one char at a time, which is right only for plain ASCII such as the identifiers above.
// Translated texts need the UTF-8 decoding of the reader instead.
std::wstring Wide(const char* text) {
    return std::wstring(text, text + std::strlen(text));
}

// Order matters as well as presence: an identifier added to, removed from or moved within the
// English resource needs the same change in kEnglishIds. Repeats are judged by their first
// position only.
TEST(MuiResources, EnglishHoldsEveryIdentifierInOrder) {
    const std::vector<MuiStrElement> elements = Elements("EN");
    // The 192 elements are the 190 identifiers of the list plus the second "up" and the second
    // "down". Adding a text therefore means changing this number too.
    EXPECT_EQ(elements.size(), 192u) << "\"up\" and \"down\" twice";
    std::vector<std::wstring> firstOccurrences;
    std::set<std::wstring> seen;
    for (const MuiStrElement& element : elements) {
        // Has to be an ASSERT, since the lines below dereference both fields. It also fails on a
        // comment or stray text between the elements, because the parser records those without id
        // and val.
        ASSERT_TRUE(element.id && element.val);
        // The English text is what callers pass to Lookup, as with "Exposure", so an empty one
        // could not serve for finding a translation.
        EXPECT_FALSE(element.val->empty()) << *element.id;
        // insert reports true only for an identifier not seen before. For a, b, a, c the list
        // becomes a, b, c, so the second "up" and "down" do not shift the positions after them.
        if (seen.insert(*element.id).second) firstOccurrences.push_back(*element.id);
    }
    // Guards the loop below: with unequal lengths it would read past the end of kEnglishIds, or
    // leave its tail unchecked.
    ASSERT_EQ(firstOccurrences.size(), std::size(kEnglishIds));
    for (std::size_t i = 0; i < firstOccurrences.size(); ++i) {
        EXPECT_EQ(firstOccurrences[i], Wide(kEnglishIds[i])) << i;
    }
}

// Two things are checked for each language: it lists no identifier unknown to English, apart from
// the known exceptions, and each translation it lists really arrives in the table. The second part
// counts translated entries, so a text the table code rejects shows up as a difference.
TEST(MuiResources, EveryLanguageIsASubsetWhoseTranslationsAllLoad) {
    testing::MuiFileReader englishOnly;
    MuiModuleTexts english(englishOnly);
    // LANGID 1033 selects no resource, so only "EN" is loaded and the table holds the English
    // entries without translations. It serves as the untouched starting point for every language.
    english.Init(1033);
    for (const char* name : kResourceNames) {
        // Compared as std::string because == on two char pointers would compare addresses. English
        // is skipped as it is the base the others are laid over.
        if (std::string(name) == "EN") continue;
        // A set, so an identifier listed twice counts once, just as it fills one entry in the
        // table. With a plain counter the final comparison would fail for such a language.
        std::set<std::wstring> listed;
        for (const MuiStrElement& element : Elements(name)) {
            // A failure ends the whole test, so languages later in the list remain unchecked until
            // this one is mended.
            ASSERT_TRUE(element.id && element.val) << name;
            // The exceptions must be left out before the next check, which would fail for them,
            // and also of `listed`, since they produce no entry in the table.
            if (kForeignIds.count(*element.id) != 0) continue;
            // EXPECT lets the loop go on, so one run reports all unknown identifiers of all
            // languages. A misspelt identifier would otherwise go unnoticed, as its text would
            // simply never be shown.
            EXPECT_EQ(english.table().entries().count(*element.id), 1u)
                << name << " " << *element.id;
            listed.insert(*element.id);
        }
        // A lower bound that catches a resource read only in part. Languages need not be complete,
        // so no exact number is asked for.
        EXPECT_GE(listed.size(), 40u) << name;
        // Loaded as the module does: no translation is dropped for its fields.
        MuiTextTable table = english.table();
        // The table is a new copy of the English one for each language, so translations of the
        // language before cannot fill gaps and raise the count. All elements are added here, the
        // exceptions included, as the module would do.
        for (const MuiStrElement& element : Elements(name))
            table.AddString(element, MuiMode::overlay);
        std::size_t translated = 0;
        // Adds 1 for each entry that has a translation and 0 for the others, as the comparison
        // converts to a number.
        for (const auto& [id, entry] : table.entries()) translated += !entry.translation.empty();
        // Both sides count distinct identifiers. If a language lists 50 and one translation is
        // empty or dropped, this compares 49 with 50. An exception that did get into the table
        // with a text would make the left side too large instead.
        EXPECT_EQ(translated, listed.size()) << name;
    }
}

}  // namespace
}  // namespace vandrel::mui
