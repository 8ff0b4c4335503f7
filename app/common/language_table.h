#pragma once
// The languages of the program: the choices of the language page, the base
// names of the translation files, and the code derived from a locale.
#include <QLocale>
#include <QString>

struct tagLanguage {
    const char* code;      // base name of the translation file ("de" -> de.xml)
    const char32_t* name;  // display name on the language page
};

extern const tagLanguage g_langarr[19];

// True when `code` is the code of a row of g_langarr (compared with case).
bool isLanguageCode(const QString& code);

// The display name of a row as text.
QString languageDisplayName(int row);

// The code for a system locale: the language, refined by country for Chinese
// and Portuguese; "en" for a language without a row.
QString languageForLocale(const QLocale& locale);
