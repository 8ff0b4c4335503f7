#pragma once
// The text resources of the module that holds this code (the filter's DLL,
// the data source's, or a test program), parsed by the system's XML parser.
#include "dshow/mui/mui_resource_reader.h"

namespace vandrel::mui {

class ModuleResources : public MuiResourceReader {
  public:
    // MuiLoadResource: the resource of type "MUI" named `name`.
    bool Load(const char* name, MuiMode mode, MuiTextTable& table) override;
    LangId UserDefaultUiLanguage() override;
};

}  // namespace vandrel::mui
