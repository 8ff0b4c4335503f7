#pragma once
// CPresetPropertyPage: the factory settings and the camera's presets in a
// list; Load, Save..., Overwrite, Rename..., Remove, Up and Down on them,
// and the whole list exported to or imported from a preset file. After a
// load every page re-reads the camera.
#include <memory>
#include <optional>

#include "dshow/pages/preset_book.h"
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CPresetPropertyPage final : public CMuiPropertyPage {
  public:
    explicit CPresetPropertyPage(::IUnknown* outer);
    ~CPresetPropertyPage() override;

  protected:
    HRESULT OnConnect(::IUnknown* object) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void ReleasePreset();
    void SetUpList();
    void Refill(std::optional<int> select);
    void ShowButtons();
    // The selected row when exactly one is selected.
    std::optional<int> Selection() const;
    size_t SelectedCount() const;
    void OnCommand(WORD id);
    // Shows the message of a negative result; true for success.
    bool Succeeded(int result);
    void Save();
    void Rename(int row);
    void ImportFile();
    void ExportFile();

    IPreset* preset_ = nullptr;  // one reference of ours while connected
    std::unique_ptr<PresetBook> book_;
};

dshow::CUnknown* CreatePresetPage(::IUnknown* outer, HRESULT* hr);

}  // namespace vandrel::pages
