#pragma once
// A settings panel from its dialog resource that follows the shared
// conventions alone; the panels whose own behaviour is not built yet use it.
#if defined(_WIN32)
#include <array>
#include <memory>

#include "twain/panels/panel_catalogue.h"
#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

template <int Dialog>
class CSettingsPage final : public CBasePage<CSettingsPage<Dialog>> {
  public:
    enum { IDD = Dialog };
    using CBasePage<CSettingsPage<Dialog>>::CBasePage;
    static const auto& MessageMap() {
        static constexpr std::array<ui::MessageEntry<CSettingsPage>, 0> map{};
        return map;
    }
};

// The panel object for a catalogue entry, its window made hidden inside
// `host`; the object stands even when its window could not be made.
std::unique_ptr<Panel> CreatePanel(const PanelDescription& description, PanelDevice* device,
                                   HWND host);

}  // namespace vandrel::twain
#endif
