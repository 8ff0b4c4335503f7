/*
 * Fills one id-to-text map from XML translation files and serves lookups from it through the
 * global g_ml. The chosen language is loaded first and may overwrite; English follows and only
 * fills the gaps, so the order of the two loads matters. An id found in neither file yields an
 * empty text.
 */
#include "common/map_loader.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include "common/build_constants.h"
#include "common/language_table.h"

namespace {

const QString kEntryTag = QStringLiteral("str");
const QString kGroupTag = QStringLiteral("dlg");

// Only the first element of a section's name counts, wherever it sits.
QDomElement firstSection(const QDomDocument& document, const QString& name) {
    // A missing section gives a null element, over which the reading loops simply do nothing.
    return document.elementsByTagName(name).item(0).toElement();
}

}  // namespace

MapLoader::MapLoader() {
    g_ml = this;
}

MapLoader::~MapLoader() {
    // Only the loader still registered clears the pointer, so destroying an older one does not
    // unhook its successor.
    if (g_ml == this) g_ml = nullptr;
}

void MapLoader::init(const QString& code, const QString& programDir) {
    QDir dir(programDir);
    dir.cd(QStringLiteral("i18n"));  // stays in the program's folder when missing
    // The code is a file name: only the codes of the language table are
    // read, so a stored code cannot point at another file.
    if (isLanguageCode(code)) loadXML(dir.filePath(code + QStringLiteral(".xml")), false);
    // English itself was just read above and needs no second pass; for an unknown code this is the
    // only file read.
    if (code != QLatin1String("en")) loadXML(dir.filePath(QStringLiteral("en.xml")), true);
}

void MapLoader::loadXML(const QString& path, bool keep) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QDomDocument document;
    const bool parsed = document.setContent(&file);
    file.close();
    // The whole document is parsed before any entry is inserted, so a malformed file leaves the
    // table as it was.
    if (!parsed) return;
    // With `keep` false an id repeated in a later section replaces the earlier text; with `keep`
    // true the first one stays.
    readEntries(firstSection(document, QStringLiteral("all")), QString(), keep);
    readEntries(firstSection(document, QStringLiteral("string")), QString(), keep);
    readDialogSection(firstSection(document, QStringLiteral("dialog")), keep);
    readEntries(firstSection(document, QStringLiteral("menu")), QString(), keep);
}

void MapLoader::readEntries(const QDomElement& section, const QString& groupPrefix, bool keep) {
    for (QDomElement child = section.firstChildElement(kEntryTag); !child.isNull();
         child = child.nextSiblingElement(kEntryTag))
        insert(groupPrefix + child.attribute(QStringLiteral("id")),
               child.attribute(QStringLiteral("val")), keep);
}

void MapLoader::readDialogSection(const QDomElement& section, bool keep) {
    for (QDomElement child = section.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == kEntryTag) {
            insert(child.attribute(QStringLiteral("id")), child.attribute(QStringLiteral("val")),
                   keep);
        } else if (child.tagName() == kGroupTag) {
            // Entries inside a group are stored under the group's id and a dot: "con" in group
            // "IDD_SFT" becomes "IDD_SFT.con".
            readEntries(child, child.attribute(QStringLiteral("id")) + QLatin1Char('.'), keep);
        }
    }
}

void MapLoader::insert(const QString& id, const QString& text, bool keep) {
    if (keep && m_texts.contains(id)) return;
    m_texts.insert(id, text);
}

const QString& MapLoader::value(const char* id) const {
    // The function returns a reference, so the empty text has to outlive the call.
    static const QString kEmpty;
    const auto found = m_texts.constFind(QString::fromLatin1(id));
    return found == m_texts.constEnd() ? kEmpty : found.value();
}
