#pragma once
// The text table of one module: identifier -> English text and translation,
// in identifier order. Callers look texts up by their English wording.
#include <map>
#include <optional>
#include <string>

namespace vandrel::mui {

// "add" builds the English side, "overlay" lays the chosen language on it.
enum class MuiMode { add, overlay };

// One "str" element of a resource, as its reader found it.
struct MuiStrElement {
    bool hasAttributes = true;  // false for text and comment nodes
    std::optional<std::wstring> id;
    std::optional<std::wstring> val;
};

struct MuiEntry {
    std::wstring english;
    std::wstring translation;  // empty until a language supplies one
};

class MuiTextTable {
  public:
    using Entries = std::map<std::wstring, MuiEntry>;

    // Add: the first occurrence of an identifier wins. Overlay: only known
    // identifiers, a later occurrence replaces an earlier one, and a
    // translation whose printf fields differ from the English text's is
    // dropped, so that a translated format never meets arguments it does
    // not expect. Elements without attributes, id or a non-empty val are
    // skipped; values are unescaped.
    void AddString(const MuiStrElement& element, MuiMode mode);

    // The first translation, in identifier order, of the English text
    // `text`; null when none.
    const wchar_t* Translation(const std::wstring& text) const;

    // What a window whose text is `text` is to show: the first entry in
    // identifier order whose English text is `text` decides (its translation,
    // or nothing when it has none); one whose English text followed by ":"
    // or "..." is `text` and that has a translation gives the translation
    // with the same ending.
    std::optional<std::wstring> WindowText(const std::wstring& text) const;

    const Entries& entries() const { return entries_; }

  private:
    Entries entries_;
};

}  // namespace vandrel::mui
