#pragma once
// CMuiLangID: the language its owner translates into, and whether the
// owner's window has been translated yet.
#include "dshow/mui/mui_lang_table.h"

namespace vandrel::mui {

class CMuiLangID {
  public:
    LangId langId() const { return langId_; }
    void setLangId(LangId langId) { langId_ = langId; }
    bool translated() const { return translated_ != 0; }
    void setTranslated() { translated_ = 1; }

  private:
    LangId langId_ = 0;  // 0: the user's default interface language
    unsigned char translated_ = 0;
};

}  // namespace vandrel::mui
