#pragma once
// Class and interface identifiers as the registry writes them: braced,
// upper-case hexadecimal, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", the form
// StringFromGUID2 gives.
#include "win/win_types.h"

namespace vandrel::dshow {

win::WideString GuidText(const win::Guid& guid);

}  // namespace vandrel::dshow
