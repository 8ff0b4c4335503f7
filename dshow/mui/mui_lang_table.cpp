/*
 * Maps a language identifier to a resource name by searching a constant table, first for the full
 * identifier and then for its primary language. A null result means no entry fits.
 */
#include "dshow/mui/mui_lang_table.h"

#include <cstddef>
#include <iterator>

namespace vandrel::mui {
namespace {

// Names without a resource in the modules are listed all the same: choosing
// them leaves the texts in English.
constexpr MuiLanguage kLanguages[] = {
    {2052, "HANS"}, {4100, "HANS"}, {3076, "HANT"}, {5124, "HANT"}, {1028, "HANT"}, {1, "AR"},
    {2, "BG"},      {3, "CA"},      {5, "CS"},      {6, "DA"},      {7, "DE"},      {8, "EL"},
    {10, "ES"},     {11, "FI"},     {12, "FR"},     {13, "HE"},     {14, "HU"},     {15, "IS"},
    {16, "IT"},     {17, "JA"},     {18, "KO"},     {19, "NL"},     {532, "NN"},    {20, "NO"},
    {21, "PL"},     {22, "PT"},     {24, "RO"},     {25, "RU"},     {26, "HR"},     {27, "SK"},
    {28, "SQ"},     {29, "SV"},     {30, "TH"},     {31, "TR"},     {33, "ID"},     {34, "UK"},
    {35, "BE"},     {36, "SL"},     {37, "ET"},     {38, "LV"},     {39, "LT"},     {41, "FA"},
    {42, "VI"},     {43, "HY"},     {44, "AZ"},     {47, "MK"},     {54, "AF"},     {55, "KA"},
    {57, "HI"},     {62, "MS"},     {63, "KK"},     {67, "UZ"},     {68, "TT"},     {69, "BN"},
    {71, "GU"},     {78, "MR"},     {80, "MN"},     {91, "SI"},     {97, "NE"},     {99, "PS"},
};

// Drops the sublanguage bits: 1031 (0x407) becomes 7, which selects "DE".
constexpr LangId kPrimaryLanguageMask = 0x3FF;

const char* FindExact(LangId langId) {
    for (const MuiLanguage& language : kLanguages) {
        if (language.langId == langId) return language.resourceName;
    }
    return nullptr;
}

}  // namespace

// The count pointer must not be null; the returned array is static and stays valid.
const MuiLanguage* MuiLanguages(std::size_t* count) {
    *count = std::size(kLanguages);
    return kLanguages;
}

const char* MuiResourceNameFor(LangId langId) {
    // The exact search has to come first: 2052 selects "HANS", but its primary language 4 has no
    // entry and would give null.
    if (const char* name = FindExact(langId)) return name;
    // English ends here with null, since 1033 is reduced to 9, which is not listed.
    return FindExact(static_cast<LangId>(langId & kPrimaryLanguageMask));
}

}  // namespace vandrel::mui
