/*
 * Extends the check box's caption with a note and stores the box's state in the registry; the two
 * steps do not depend on each other. AppendReopenNote adds to whatever caption it finds, so it
 * should run once per freshly translated caption, or the note appears twice.
 */
#include "dshow/pages/global_page_rules.h"

#include <cstring>

#include "dshow/server/server_settings.h"

namespace vandrel::pages {

namespace {
constexpr size_t kLongestCaption = 1024;
}

void AppendReopenNote(PageView& view) {
    std::optional<std::wstring> caption = view.Text(kAwbRgbCheck);
    if (!caption) return;
    // Only the caption is cut; the note is added afterwards and always stays whole.
    if (caption->size() > kLongestCaption) caption->resize(kLongestCaption);
    view.SetText(
        kAwbRgbCheck,
        *caption + L" (" + view.Translate(L"Take effect after reopening the camera") + L")");
}

void WriteAwbRgb(win::Registry& registry, bool rgb) {
    win::RegKeyHolder key(registry);
    if (key.Create(win::RegRoot::kCurrentUser, dshow::kServerSettingsKey) != win::kErrorSuccess)
        return;
    const win::DWORD value = rgb ? 1 : 0;
    win::BYTE bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    registry.SetValue(key.get(), VWTEXT("AwbRGB"), win::kRegDword, bytes, sizeof bytes);
}

}  // namespace vandrel::pages
