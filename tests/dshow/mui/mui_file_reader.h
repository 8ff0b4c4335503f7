#pragma once
// The text resources for native tests: the resource files of dshow/mui read
// by a small reader of their own form (a "mui" root of "str" elements),
// which feeds the same table code as the system's parser does on Windows.
// A test may put a resource text of its own in place of a file.
#include <map>
#include <string>
#include <vector>

#include "dshow/mui/mui_resource_reader.h"

namespace vandrel::mui::testing {

class MuiFileReader : public MuiResourceReader {
  public:
    explicit MuiFileReader(LangId userLanguage = 1033) : userLanguage_(userLanguage) {}

    bool Load(const char* name, MuiMode mode, MuiTextTable& table) override;
    LangId UserDefaultUiLanguage() override { return userLanguage_; }

    // The resource `name` holds `xml` instead of its file's text.
    void Replace(const std::string& name, std::string xml) { replaced_[name] = std::move(xml); }
    // The names asked for, in order.
    const std::vector<std::string>& loads() const { return loads_; }

  private:
    LangId userLanguage_;
    std::map<std::string, std::string> replaced_;
    std::vector<std::string> loads_;
};

// The resource file of `name` ("EN" -> en.xml); empty when there is none.
std::string MuiResourceText(const std::string& name);
// The "str" elements of a resource text; false when it is not of the form.
bool ParseMuiText(const std::string& xml, std::vector<MuiStrElement>& elements);

}  // namespace vandrel::mui::testing
