#pragma once
// Where a module's text resources come from: the module's own "MUI"
// resources through the system's XML parser, or a reader of the same files
// in native tests.
#include "dshow/mui/mui_lang_table.h"
#include "dshow/mui/mui_text_table.h"

namespace vandrel::mui {

class MuiResourceReader {
  public:
    virtual ~MuiResourceReader() = default;
    // Parses the resource `name` and hands every child of its "mui" root to
    // `table` in `mode`; false when the resource is missing or empty or
    // does not parse.
    virtual bool Load(const char* name, MuiMode mode, MuiTextTable& table) = 0;
    // The user's default user-interface language.
    virtual LangId UserDefaultUiLanguage() = 0;
};

}  // namespace vandrel::mui
