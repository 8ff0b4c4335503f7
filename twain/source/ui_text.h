#pragma once
// The texts the data source shows, looked up by their English wording. The
// localised text resources shared with the capture filter take this place
// when they arrive; until then every text is its English wording.
#include "win/win_types.h"

namespace vandrel::twain {

win::WideString UiText(const win::WCHAR* english);

}  // namespace vandrel::twain
