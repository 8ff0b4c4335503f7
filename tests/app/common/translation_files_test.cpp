// The translation files delivered beside the program: one per language of
// the language table, each holding exactly the text ids of en.xml, read by
// the program's own loader as written, and keeping in every text the
// placeholders and accelerators the program and the toolkit rely on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include "common/build_constants.h"
#include "common/language_table.h"
#include "common/map_loader.h"

namespace {

struct Entry {
    QString id;
    QString text;
};

// One file as its author wrote it, entries in document order; `error` is
// empty when the file has the layout en.xml has.
struct TranslationFile {
    QString code;
    QVector<Entry> entries;
    QString error;
};

QString translationPath(const QString& code) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/i18n/") + code +
           QStringLiteral(".xml");
}

void readEntries(QXmlStreamReader& xml, const QString& prefix, bool groupsAllowed,
                 TranslationFile& file) {
    while (xml.readNextStartElement()) {
        const QString id = xml.attributes().value(QStringLiteral("id")).toString();
        if (xml.name() == QLatin1String("str")) {
            file.entries.append(
                {prefix + id, xml.attributes().value(QStringLiteral("val")).toString()});
            xml.skipCurrentElement();
        } else if (groupsAllowed && xml.name() == QLatin1String("dlg")) {
            readEntries(xml, id + QLatin1Char('.'), false, file);
        } else {
            xml.raiseError(QStringLiteral("unexpected element <%1>").arg(xml.name().toString()));
        }
    }
}

// Reads the layout strictly: any element the loader would skip, or a second
// section of a name (which the loader never reads), is an error here.
TranslationFile readTranslationFile(const QString& path) {
    TranslationFile file;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        file.error = QStringLiteral("cannot open ") + path;
        return file;
    }
    QXmlStreamReader xml(&source);
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("language")) xml.raiseError(QStringLiteral("root"));
        file.code = xml.attributes().value(QStringLiteral("code")).toString();
        QSet<QString> sections;
        while (!xml.hasError() && xml.readNextStartElement()) {
            const QString section = xml.name().toString();
            if (!QStringList{"all", "string", "dialog", "menu"}.contains(section) ||
                sections.contains(section)) {
                xml.raiseError(QStringLiteral("unexpected section <%1>").arg(section));
                break;
            }
            sections.insert(section);
            readEntries(xml, QString(), section == QLatin1String("dialog"), file);
        }
    }
    while (!xml.atEnd() && !xml.hasError()) xml.readNext();
    if (xml.hasError())
        file.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return file;
}

// What a translation must carry over unchanged: printf conversions (with
// their flags, width and precision), Qt's "%1" arguments, the escapes "\n"
// and "\r" written as two characters and HTML tags, in order; then the
// literal "%%" signs, whose place follows the language ("100 %", "%100"); and
// any other "%", which would make the program refuse the text as a format.
QStringList placeholders(const QString& text) {
    static const QRegularExpression kMarker(QStringLiteral(
        R"(%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|L|q|j|z|t)?[diouxXeEfFgGaAcsp]|%%|%\d+|\\[nrt]|<[^>]*>|%)"));
    QStringList ordered;
    QStringList percentSigns;
    for (auto match = kMarker.globalMatch(text); match.hasNext();) {
        const QString marker = match.next().captured(0);
        (marker == QLatin1String("%%") ? percentSigns : ordered) << marker;
    }
    return ordered + percentSigns;
}

// The toolkit's accelerator marks: every "&" but those of a literal "&&".
int acceleratorCount(const QString& text) {
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
            ++i;
        else
            ++count;
    }
    return count;
}

QVector<QString> translatedCodes() {
    QVector<QString> codes;
    for (const tagLanguage& row : g_langarr)
        if (QByteArray(row.code) != "en") codes.append(QString::fromLatin1(row.code));
    return codes;
}

class TranslationFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const TranslationFile english = readTranslationFile(translationPath("en"));
        ASSERT_TRUE(english.error.isEmpty()) << english.error.toStdString();
        ASSERT_GT(english.entries.size(), 280);
        for (const Entry& entry : english.entries) m_englishTexts.insert(entry.id, entry.text);
        ASSERT_EQ(m_englishTexts.size(), english.entries.size()) << "en.xml repeats an id";
        m_programTable = g_ml;
    }
    // Each loader made here becomes g_ml; the program's own is given back.
    void TearDown() override { g_ml = m_programTable; }

    QMap<QString, QString> m_englishTexts;

  private:
    MapLoader* m_programTable = nullptr;
};

TEST_F(TranslationFilesTest, EveryLanguageHasAFileWithExactlyTheEnglishIds) {
    const QVector<QString> codes = translatedCodes();
    ASSERT_EQ(codes.size(), 18);
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const TranslationFile file = readTranslationFile(translationPath(code));
        ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
        EXPECT_EQ(file.code.toStdString(), code.toStdString());
        QSet<QString> seen;
        for (const Entry& entry : file.entries) {
            EXPECT_FALSE(seen.contains(entry.id)) << "repeated: " << entry.id.toStdString();
            EXPECT_TRUE(m_englishTexts.contains(entry.id)) << "extra: " << entry.id.toStdString();
            seen.insert(entry.id);
        }
        for (const QString& id : m_englishTexts.keys())
            EXPECT_TRUE(seen.contains(id)) << "missing: " << id.toStdString();
    }
}

// The program's loader reads each file to the same table the strict reader
// sees: no entry is lost to an attribute name, an escape or the layout.
TEST_F(TranslationFilesTest, TheProgramsLoaderReadsEveryText) {
    for (const QString& code : translatedCodes()) {
        SCOPED_TRACE(code.toStdString());
        const TranslationFile file = readTranslationFile(translationPath(code));
        MapLoader table;
        table.loadXML(translationPath(code), false);
        EXPECT_EQ(table.count(), file.entries.size());
        for (const Entry& entry : file.entries)
            EXPECT_EQ(table.value(entry.id.toLatin1().constData()).toStdString(),
                      entry.text.toStdString())
                << entry.id.toStdString();
    }
}

TEST_F(TranslationFilesTest, EveryTextKeepsTheEnglishPlaceholdersAndAccelerators) {
    for (const QString& code : translatedCodes()) {
        const TranslationFile file = readTranslationFile(translationPath(code));
        for (const Entry& entry : file.entries) {
            if (!m_englishTexts.contains(entry.id)) continue;  // reported above
            SCOPED_TRACE((code + QLatin1Char(' ') + entry.id).toStdString());
            const QString& english = m_englishTexts[entry.id];
            EXPECT_EQ(placeholders(entry.text).join(QLatin1Char(' ')).toStdString(),
                      placeholders(english).join(QLatin1Char(' ')).toStdString())
                << entry.text.toStdString();
            EXPECT_EQ(acceleratorCount(entry.text), acceleratorCount(english));
            EXPECT_EQ(entry.text.trimmed().isEmpty(), english.trimmed().isEmpty());
        }
    }
}

// A copy of en.xml passes every check above; most texts of a translation
// differ from English (units, symbols and a few international words stay).
TEST_F(TranslationFilesTest, EveryFileIsWrittenInItsLanguage) {
    for (const QString& code : translatedCodes()) {
        SCOPED_TRACE(code.toStdString());
        const TranslationFile file = readTranslationFile(translationPath(code));
        int asInEnglish = 0;
        for (const Entry& entry : file.entries)
            if (m_englishTexts.value(entry.id) == entry.text) ++asInEnglish;
        EXPECT_LT(asInEnglish * 5, file.entries.size()) << asInEnglish << " texts as in English";
    }
}

// The checks themselves find what a translator can get wrong.
TEST(TranslationCheckTest, PlaceholdersAndAcceleratorsAreComparedExactly) {
    const struct {
        const char* english;
        const char* translation;
        bool same;
    } cases[] = {
        {"%d x %d.\\r\\nAt %d x %d.", "%d × %d.\\r\\nBei %d × %d.", true},
        {"zoomed to %.0f%%.", "auf %.0f%% gezoomt.", true},
        {"zoomed to %.0f%%.", "%%%.0f yakınlaştırılmış.", true},
        {"zoomed to %.0f%%.", "auf %f%% gezoomt.", false},    // precision lost
        {"zoomed to %.0f%%.", "auf %.0f % gezoomt.", false},  // "%%" became a stray "%"
        {"between %s and %s.", "zwischen %s.", false},        // one dropped
        {"The magnification %1 exists.", "Die Vergrößerung existiert.", false},
        {"%s of %d", "%d von %s", false},  // order changed
        {"Line one\\nline two", "Zeile eins, Zeile zwei", false},
        {"&Open", "Ö&ffnen", true},
        {"&Open", "開く(&O)", true},
        {"&Open", "Öffnen", false},
        {"Save && close", "Speichern && schließen", true},
        {"Save && close", "Speichern & schließen", false},
        {"Size 100 %", "Größe 100 %", true},  // the same stray "%" in both
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translation);
        const QString english = QString::fromUtf8(c.english);
        const QString translation = QString::fromUtf8(c.translation);
        const bool same = placeholders(english) == placeholders(translation) &&
                          acceleratorCount(english) == acceleratorCount(translation);
        EXPECT_EQ(same, c.same);
    }
}

}  // namespace
