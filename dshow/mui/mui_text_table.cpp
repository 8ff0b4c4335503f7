/*
 * Keeps English texts by identifier and attaches translations to them in a second pass. Lookups go
 * the other way, from English text to translation, by walking the entries.
 */
#include "dshow/mui/mui_text_table.h"

#include "dshow/mui/mui_format_fields.h"
#include "dshow/mui/mui_unescape.h"

namespace vandrel::mui {
namespace {

// The element's unescaped value, when it has a non-empty one.
std::optional<std::wstring> Value(const MuiStrElement& element) {
    if (!element.val || element.val->empty()) return std::nullopt;
    return MuiUnescape(*element.val);
}

constexpr const wchar_t* kWindowTextEndings[] = {L":", L"..."};

}  // namespace

void MuiTextTable::AddString(const MuiStrElement& element, MuiMode mode) {
    if (!element.hasAttributes || !element.id) return;
    const auto found = entries_.find(*element.id);
    if (mode == MuiMode::add) {
        // The first English text for an identifier wins; in overlay mode a later translation
        // replaces an earlier one.
        if (found != entries_.end()) return;
        if (auto value = Value(element)) entries_.emplace(*element.id, MuiEntry{*value, {}});
        return;
    }
    if (found == entries_.end()) return;
    auto value = Value(element);
    // A translation whose fields differ, such as "%s" for "%d", is dropped and the entry keeps
    // what it had.
    if (!value || !MuiSameFormatFields(found->second.english, *value)) return;
    found->second.translation = std::move(*value);
}

const wchar_t* MuiTextTable::Translation(const std::wstring& text) const {
    for (const auto& [id, entry] : entries_) {
        // An untranslated match does not end the search, as another identifier may hold the same
        // English text.
        if (entry.english == text && !entry.translation.empty()) return entry.translation.c_str();
    }
    return nullptr;
}

std::optional<std::wstring> MuiTextTable::WindowText(const std::wstring& text) const {
    if (text.empty()) return std::nullopt;
    for (const auto& [id, entry] : entries_) {
        if (text == entry.english) {
            // Here the first exact match decides, even without a translation.
            if (entry.translation.empty()) return std::nullopt;
            return entry.translation;
        }
        if (entry.translation.empty()) continue;
        for (const wchar_t* ending : kWindowTextEndings) {
            // With an entry "Name", the window text "Name:" gets its translation plus the colon.
            if (text == entry.english + ending) return entry.translation + ending;
        }
    }
    return std::nullopt;
}

}  // namespace vandrel::mui
