// The translation table: the XML format, the English fallback and which
// files are read for which language code.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "common/build_constants.h"
#include "common/language_table.h"
#include "common/map_loader.h"

namespace {

// Each table made here becomes g_ml; the program's own is given back after.
class MapLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override { m_programTable = g_ml; }
    // Later readers of g_ml, such as the tests of the shipped English texts, need the program's
    // table and not one that died with a test.
    void TearDown() override { g_ml = m_programTable; }

  private:
    // Borrowed: kept to be put back, never deleted here.
    MapLoader* m_programTable = nullptr;
};

// A failed ASSERT leaves only this helper, not the calling test, which goes on without the file.
// The file is closed on return, so a table loaded next sees the whole content.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// One XML text and what the table must hold after loading it.
struct XmlCase {
    const char* name;
    const char* xml;
    // id=text pairs expected; a text of "<none>" means the id must be absent.
    std::vector<std::pair<const char*, const char*>> expected;
};

// An entry inside a dlg group is stored as group id, dot, entry id, as in IDD_PROMTSAVE.yes. In
// the case of repeated ids the menu entry wins although it stands first in the file, because that
// section is read after the all and string sections.
const XmlCase kXmlCases[] = {
    {"all four sections",
     R"(<l><all><str id="ids_a" val="A"/></all><string><str id="ids_s" val="S"/></string>
        <dialog><str id="ids_ok" val="OK"/><dlg id="IDD_PROMTSAVE"><str id="yes" val="Y"/></dlg></dialog>
        <menu><str id="nccls" val="Close"/></menu></l>)",
     {{"ids_a", "A"},
      {"ids_s", "S"},
      {"ids_ok", "OK"},
      {"IDD_PROMTSAVE.yes", "Y"},
      {"nccls", "Close"}}},
    {"a section at any depth, only the first of its name",
     R"(<l><x><y><all><str id="ids_a" val="first"/></all></y></x><all><str id="ids_b" val="B"/></all></l>)",
     {{"ids_a", "first"}, {"ids_b", "<none>"}}},
    {"only direct children, tag names with case",
     R"(<l><all><str id="ids_a" val="A"/><g><str id="ids_deep" val="D"/></g><STR id="ids_up" val="U"/>
        <!-- <str id="ids_comment" val="C"/> --></all></l>)",
     {{"ids_a", "A"}, {"ids_deep", "<none>"}, {"ids_up", "<none>"}, {"ids_comment", "<none>"}}},
    {"a group's entries are read only one level down",
     R"(<l><dialog><dlg id="IDD_AUTO"><str id="base" val="Base"/><x><str id="deep" val="D"/></x></dlg>
        <other><str id="ids_other" val="O"/></other></dialog></l>)",
     {{"IDD_AUTO.base", "Base"}, {"IDD_AUTO.deep", "<none>"}, {"ids_other", "<none>"}}},
    {"missing attributes read as empty texts",
     R"(<l><all><str id="ids_noval"/><str val="no id"/></all></l>)",
     {{"ids_noval", ""}, {"", "no id"}}},
    {"a later entry of the same id replaces an earlier one, sections in their order",
     R"(<l><menu><str id="ids_a" val="menu"/></menu><all><str id="ids_a" val="all"/><str id="ids_a" val="all2"/></all>
        <string><str id="ids_a" val="string"/></string></l>)",
     {{"ids_a", "menu"}}},
    {"a file that does not parse contributes nothing",
     R"(<l><all><str id="ids_a" val="A"/></all>)",
     {{"ids_a", "<none>"}}},
};

TEST_F(MapLoaderTest, ReadsTheXmlFormat) {
    for (const XmlCase& c : kXmlCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xml"));
        writeFile(path, c.xml);
        // A new table for each case, so that the count below holds nothing from the case before.
        MapLoader table;
        // False lets a later entry replace an earlier one; true, used further down, keeps what the
        // table already holds.
        table.loadXML(path, false);
        // Counts the ids that must exist, including those with an empty text: the case of missing
        // attributes expects 2, one entry without text and one without id.
        int present = 0;
        for (const auto& [id, text] : c.expected) {
            SCOPED_TRACE(id);
            const bool absent = QByteArray(text) == "<none>";
            present += absent ? 0 : 1;
            EXPECT_EQ(table.value(id), absent ? QString() : QString::fromUtf8(text));
        }
        // An absent id and an empty text look alike; the count tells them apart.
        EXPECT_EQ(table.count(), present);
    }
}

TEST_F(MapLoaderTest, KeepLeavesHeldIdsAndTheFirstEntryOfAFileWins) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("en.xml"));
    writeFile(path, R"(<l><all><str id="ids_a" val="first"/><str id="ids_a" val="second"/>
                      <str id="ids_b" val="B"/></all></l>)");
    MapLoader table;
    // Put in before loading, to stand for a text that an earlier file supplied.
    table.insert(QStringLiteral("ids_b"), QStringLiteral("held"), false);
    table.loadXML(path, true);
    EXPECT_EQ(table.value("ids_a"), QStringLiteral("first"));
    EXPECT_EQ(table.value("ids_b"), QStringLiteral("held"));
    EXPECT_EQ(table.count(), 2);
}

TEST_F(MapLoaderTest, AMissingFileOrIdGivesEmptyTexts) {
    MapLoader table;
    table.loadXML(QStringLiteral("/nonexistent/en.xml"), false);
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(table.value("ids_zoom").isEmpty());
}

using Files = std::vector<std::pair<const char*, const char*>>;

// A program folder with an i18n folder holding the given files.
struct ProgramFolder {
    // Declared first because the constructor builds its paths from it. The folder is deleted with
    // this object, so the object has to outlive the table's init().
    QTemporaryDir dir;
    explicit ProgramFolder(const Files& files, bool withI18n = true) {
        // Without i18n the files lie directly in the program folder.
        const QString where = withI18n ? dir.filePath(QStringLiteral("i18n")) : dir.path();
        // Also succeeds for a folder that already exists, so both layouts can share it.
        QDir().mkpath(where);
        for (const auto& [name, xml] : files)
            writeFile(where + QLatin1Char('/') + QLatin1String(name), xml);
    }
    QString path() const { return dir.path(); }
};

// ids_ok is there twice on purpose: "OK again" shows that the file was read with replacement, "OK"
// that held entries were kept.
constexpr const char* kEnglish =
    R"(<l><string><str id="ids_zoom" val="Zoom"/><str id="ids_ok" val="OK"/>
       <str id="ids_ok" val="OK again"/></string></l>)";

// ids_ok is in both files and must stay German, while ids_zoom is missing from de.xml and must
// come from en.xml.
TEST_F(MapLoaderTest, TheChosenLanguageIsCompletedFromEnglish) {
    ProgramFolder folder(
        Files{{"en.xml", kEnglish},
              {"de.xml", R"(<l><string><str id="ids_ok" val="Gut"/></string></l>)"}});
    MapLoader table;
    table.init(QStringLiteral("de"), folder.path());
    EXPECT_EQ(table.value("ids_ok"), QStringLiteral("Gut"));
    EXPECT_EQ(table.value("ids_zoom"), QStringLiteral("Zoom"));
}

TEST_F(MapLoaderTest, EnglishIsReadOnceWithReplacement) {
    ProgramFolder folder(Files{{"en.xml", kEnglish}});
    MapLoader table;
    table.init(QStringLiteral("en"), folder.path());
    // Reading English only as a fallback, which keeps the first entry, would give "OK" here.
    EXPECT_EQ(table.value("ids_ok"), QStringLiteral("OK again"));
}

TEST_F(MapLoaderTest, WithoutAnI18nFolderTheProgramFolderIsRead) {
    ProgramFolder folder(Files{{"en.xml", kEnglish}}, false);
    MapLoader table;
    // There is no fr.xml, so the text can only come from the English file beside the program.
    table.init(QStringLiteral("fr"), folder.path());
    EXPECT_EQ(table.value("ids_zoom"), QStringLiteral("Zoom"));
}

// A stored code is a file name: only the codes of the language table are
// read; any other leaves English alone.
TEST_F(MapLoaderTest, OnlyCodesOfTheLanguageTableNameAFile) {
    const char* kForeign = R"(<l><string><str id="ids_ok" val="foreign"/></string></l>)";
    // "xx" and "DE" have a file of that name but are no codes of the table, which is compared with
    // case. "../outside" would lead out of the i18n folder.
    for (const char* code : {"xx", "../outside", "DE", ""}) {
        SCOPED_TRACE(code);
        ProgramFolder folder(
            Files{{"en.xml", kEnglish}, {"xx.xml", kForeign}, {"DE.xml", kForeign}});
        // Lies beside i18n, exactly where "../outside" with .xml appended would point.
        writeFile(folder.dir.filePath(QStringLiteral("outside.xml")), kForeign);
        MapLoader table;
        table.init(QString::fromLatin1(code), folder.path());
        // "OK" and not "OK again": with a rejected code English is read as the fallback, where the
        // first entry stays.
        EXPECT_EQ(table.value("ids_ok"), QStringLiteral("OK"));
        EXPECT_EQ(table.value("ids_zoom"), QStringLiteral("Zoom"));
    }
}

// Every text id written in the program's sources is defined by en.xml.
TEST_F(MapLoaderTest, EnglishDefinesEveryIdTheProgramAsksFor) {
    MapLoader english;
    // Read from the source tree, so the test needs the sources at the path fixed at build time.
    english.loadXML(QStringLiteral(VANDREL_SOURCE_DIR "/i18n/en.xml"), false);
    // Stops at once if the file was not read or is badly cut down, instead of reporting each id as
    // missing.
    ASSERT_GT(english.count(), 280);

    // Matches three forms of id, and only as a complete quoted literal: ids_ names, IDD_ groups
    // with a dotted entry, and nccls or nccla. An id put together at run time is not found, and
    // neither is one with other characters, such as an underscore after the ids_ prefix.
    static const QRegularExpression kIdLiteral(
        QStringLiteral("\"(ids_[a-z0-9]+|IDD_[A-Z_]+\\.[a-z0-9]+|nccl[sa])\""));
    // A set, so an id used in many places is checked and reported once.
    QSet<QString> asked;
    QDirIterator sources(QStringLiteral(VANDREL_SOURCE_DIR "/app"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = kIdLiteral.globalMatch(text); match.hasNext();)
            asked.insert(match.next().captured(1));
    }
    // Guards the loop below, which would pass without checking anything if the scan found no ids.
    EXPECT_GT(asked.size(), 60);
    for (const QString& id : asked)
        EXPECT_FALSE(english.value(id.toLatin1().constData()).isEmpty()) << id.toStdString();
}

// Entries are addressed by position, so reordering the table breaks the names checked here. Index
// 19 is one past the end and must give an empty name.
TEST(LanguageTableTest, NineteenLanguagesWithDisplayNames) {
    EXPECT_EQ(std::size(g_langarr), 19u);
    EXPECT_EQ(languageDisplayName(0), QStringLiteral("English"));
    EXPECT_EQ(languageDisplayName(11), QString::fromUtf8("Portuguese Brazil (Português (Brasil))"));
    EXPECT_EQ(languageDisplayName(16), QString::fromUtf8("Traditional Chinese (繁體中文)"));
    EXPECT_TRUE(languageDisplayName(19).isEmpty());
    EXPECT_TRUE(isLanguageCode(QStringLiteral("ptbr")));
    // Codes are compared with case; the same letters in capitals are not accepted.
    EXPECT_FALSE(isLanguageCode(QStringLiteral("PTBR")));
}

}  // namespace
