#pragma once
// The global page: one check box, "White balance RGB mode", kept in the
// server's registry value "AwbRGB". The camera is not touched; filters
// read the value when they open their camera.
#include "dshow/pages/page_view.h"
#include "win/registry.h"

namespace vandrel::pages {

inline constexpr int kGlobalDialog = 1106;
inline constexpr int kAwbRgbCheck = 1469;

// Activation after the translation: the check box's caption gets the note
// that the mode applies at the next opening, in parentheses.
void AppendReopenNote(PageView& view);

// "AwbRGB" = 1 or 0 in a key created when missing; a key that cannot be
// created is ignored.
void WriteAwbRgb(win::Registry& registry, bool rgb);

}  // namespace vandrel::pages
