/*
 * Holds the table of languages and answers three questions about it: whether a code is in it, what
 * a row is called, and which code suits a locale. The locale lookup settles Chinese and Portuguese
 * by country first, then searches a second table of plain languages, and falls back to English.
 * Every code it can return is also a row of the main table, so its result passes the code check.
 */
#include "common/language_table.h"

#include <iterator>

// English comes first, the rest follow by English name. A row's position is the index
// languageDisplayName takes, so reordering changes what a given index means.
const tagLanguage g_langarr[19] = {
    {"en", U"English"},
    {"bg", U"Bulgarian (Български)"},
    {"ca", U"Catalan (Català)"},
    {"fr", U"French (Français)"},
    {"de", U"German (Deutsch)"},
    {"id", U"Indonesian (Bahasa Indonesia)"},
    {"it", U"Italian (Italiano)"},
    {"ja", U"Japanese (日本語)"},
    {"ko", U"Korean (한국어)"},
    {"pl", U"Polish (Polski)"},
    {"pt", U"Portuguese (Português)"},
    {"ptbr", U"Portuguese Brazil (Português (Brasil))"},
    {"ru", U"Russian (Русский)"},
    {"hans", U"Simplified Chinese (简体中文)"},
    {"es", U"Spanish (Español)"},
    {"th", U"Thai (ไทย)"},
    {"hant", U"Traditional Chinese (繁體中文)"},
    {"tr", U"Turkish (Türkçe)"},
    {"uk", U"Ukrainian (Українська)"},
};

bool isLanguageCode(const QString& code) {
    for (const tagLanguage& row : g_langarr)
        if (code == QLatin1String(row.code)) return true;
    return false;
}

QString languageDisplayName(int row) {
    // An index outside the table, such as -1 for no selection, gives a null text instead of
    // reading past the array.
    if (row < 0 || row >= static_cast<int>(std::size(g_langarr))) return QString();
    return QString::fromUcs4(g_langarr[row].name);
}

namespace {

// Pairs a Qt language with a code; a new pair needs its code in g_langarr too, or isLanguageCode
// rejects the result.
struct LocaleLanguage {
    QLocale::Language language;
    const char* code;
};

// Languages whose code does not depend on the country.
constexpr LocaleLanguage kPlainLanguages[] = {
    {QLocale::Bulgarian, "bg"}, {QLocale::Catalan, "ca"},    {QLocale::French, "fr"},
    {QLocale::German, "de"},    {QLocale::Indonesian, "id"}, {QLocale::Italian, "it"},
    {QLocale::Japanese, "ja"},  {QLocale::Korean, "ko"},     {QLocale::Polish, "pl"},
    {QLocale::Russian, "ru"},   {QLocale::Spanish, "es"},    {QLocale::Thai, "th"},
    {QLocale::Turkish, "tr"},   {QLocale::Ukrainian, "uk"},
};

}  // namespace

QString languageForLocale(const QLocale& locale) {
    const QLocale::Language language = locale.language();
    const QLocale::Country country = locale.country();
    if (language == QLocale::Chinese) {
        const bool traditional =
            country == QLocale::HongKong || country == QLocale::Macau || country == QLocale::Taiwan;
        // Any other country, Singapore for example, gets the simplified script.
        return traditional ? QStringLiteral("hant") : QStringLiteral("hans");
    }
    if (language == QLocale::Portuguese)
        return country == QLocale::Brazil ? QStringLiteral("ptbr") : QStringLiteral("pt");
    for (const LocaleLanguage& entry : kPlainLanguages)
        if (entry.language == language) return QLatin1String(entry.code);
    return QStringLiteral("en");
}
