#pragma once
// MuiParseXml: one text resource through the system's XML parser
// (its DOM document) into the module's text table.
#include <cstddef>

#include "dshow/mui/mui_text_table.h"

namespace vandrel::mui {

// False when the parser cannot be created, the bytes do not load or there
// is no "mui" element; true otherwise, also when it has no children.
bool MuiParseXml(const void* bytes, std::size_t length, MuiMode mode, MuiTextTable& table);

}  // namespace vandrel::mui
