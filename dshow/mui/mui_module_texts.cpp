/*
 * Loads the English texts and one translation on first use, then answers lookups from that table.
 * Without a loaded translation, lookups return the caller's own pointer.
 */
#include "dshow/mui/mui_module_texts.h"

#include <cwchar>

namespace vandrel::mui {
namespace {

constexpr std::size_t kMessageCapacity = 4096;  // 4,095 characters and the end

}  // namespace

void MuiModuleTexts::Init(LangId langId) {
    // Set before loading, so a failed load is not retried and a later call's language is ignored.
    if (loaded_) return;
    loaded_ = true;
    if (langId == 0) langId = reader_.UserDefaultUiLanguage();
    // English must come first: overlay only fills entries that already exist.
    reader_.Load("EN", MuiMode::add, table_);
    const char* name = MuiResourceNameFor(langId);
    if (name == nullptr) return;
    active_ = reader_.Load(name, MuiMode::overlay, table_);
}

const wchar_t* MuiModuleTexts::Lookup(const wchar_t* text, LangId langId) {
    Init(langId);
    if (!active_) return text;
    const wchar_t* translation = table_.Translation(text);
    return translation != nullptr ? translation : text;
}

MuiMessageTexts MuiModuleTexts::MessageTexts(LangId langId, const wchar_t* format,
                                             const wchar_t* caption, va_list arguments) {
    wchar_t buffer[kMessageCapacity] = {};
    // A longer text is cut at the capacity; the buffer's end stays in place.
    std::vswprintf(buffer, kMessageCapacity, Lookup(format, langId), arguments);
    buffer[kMessageCapacity - 1] = 0;
    // The text is copied out of the local buffer, while the caption remains a pointer into the
    // table or to the caller's string.
    return {buffer, Lookup(caption != nullptr ? caption : L"Error", langId)};
}

}  // namespace vandrel::mui
