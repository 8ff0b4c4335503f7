#pragma once
// The languages the plug-ins translate into: which text resource a
// LANGID selects, with the primary language as the fallback.
#include <cstdint>

namespace vandrel::mui {

using LangId = std::uint16_t;

struct MuiLanguage {
    LangId langId;
    const char* resourceName;
};

// The searched order of the language table (English has no entry: an
// English interface keeps the dialogs' own texts).
const MuiLanguage* MuiLanguages(std::size_t* count);

// The resource name for `langId`: its exact entry, else the entry of its
// primary language (the low 10 bits), else null.
const char* MuiResourceNameFor(LangId langId);

}  // namespace vandrel::mui
