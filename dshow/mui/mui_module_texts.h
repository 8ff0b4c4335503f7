#pragma once
// The process-wide texts of one module: built once, for the language of
// the first request, and kept until the module goes.
#include <cstdarg>
#include <string>

#include "dshow/mui/mui_resource_reader.h"

namespace vandrel::mui {

// The text and caption of a message box, both translated.
struct MuiMessageTexts {
    std::wstring text;
    const wchar_t* caption;
};

class MuiModuleTexts {
  public:
    explicit MuiModuleTexts(MuiResourceReader& reader) : reader_(reader) {}

    // Builds the table on the first call (langId 0: the user's interface
    // language); later calls do nothing. Not guarded: the first call must
    // not race with another.
    void Init(LangId langId);
    // The translation of `text`, or `text` itself; the result stays valid
    // while the module is loaded.
    const wchar_t* Lookup(const wchar_t* text, LangId langId);
    // The format text looked up and formatted (at most 4,095 characters),
    // and the caption looked up, "Error" when none is given.
    MuiMessageTexts MessageTexts(LangId langId, const wchar_t* format, const wchar_t* caption,
                                 va_list arguments);

    bool loaded() const { return loaded_; }
    bool active() const { return active_; }
    const MuiTextTable& table() const { return table_; }

  private:
    MuiResourceReader& reader_;
    MuiTextTable table_;
    bool loaded_ = false;
    bool active_ = false;
};

}  // namespace vandrel::mui
