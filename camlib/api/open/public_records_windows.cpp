#include <algorithm>

#include "api/open/enumeration.h"
#include "win/utf16.h"

namespace vandrel {
namespace {

// UTF-8 text widened into a field of 64 wide characters, terminated.
void Widen(const char* text, wchar_t (&field)[VANDRELCAM_NAME_LEN]) {
    const win::WideString wide = win::WidenUtf8(text);
    const size_t units = std::min<size_t>(wide.size(), VANDRELCAM_NAME_LEN - 1);
    std::copy_n(wide.data(), units, field);
    std::fill(field + units, field + VANDRELCAM_NAME_LEN, L'\0');
}

}  // namespace

void ToPublicRecord(const DeviceRecord& record, OrvixcamDeviceV2& out) {
    Widen(record.displayname, out.displayname);
    Widen(record.id, out.id);
    out.model = record.model;
}

}  // namespace vandrel
