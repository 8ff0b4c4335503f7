#pragma once
// The translation table: every visible text of the program, looked up by
// text id. Filled once at start from the chosen language's XML file in the
// "i18n" folder beside the program, completed from "en.xml".
#include <QDomElement>
#include <QMap>
#include <QString>

class MapLoader {
  public:
    MapLoader();
    ~MapLoader();
    MapLoader(const MapLoader&) = delete;
    MapLoader& operator=(const MapLoader&) = delete;

    // Fills the table for a language code from the "i18n" folder in the
    // program's folder; whoever starts the program tells it the code.
    void init(const QString& code, const QString& programDir);

    // Reads one translation file; `keep` leaves the ids already held alone.
    void loadXML(const QString& path, bool keep);
    void insert(const QString& id, const QString& text, bool keep);

    // The text of an id (taken as Latin-1), or an empty text.
    const QString& value(const char* id) const;
    int count() const { return m_texts.size(); }

  private:
    void readEntries(const QDomElement& section, const QString& groupPrefix, bool keep);
    void readDialogSection(const QDomElement& section, bool keep);

    QMap<QString, QString> m_texts;
};
