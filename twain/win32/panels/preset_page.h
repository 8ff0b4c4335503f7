#pragma once
// The preset panel, its name dialog and its management dialog.
#if defined(_WIN32)
#include <windows.h>

#include <array>
#include <optional>

#include "twain/panels/panel_files.h"
#include "twain/panels/preset_records.h"
#include "twain/panels/preset_working_copy.h"
#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

// Asks for a preset name: trimmed, at most 127 characters, OK only for a
// name that is not empty. Edits its own copy; the caller's name changes
// only on OK.
class CPresetNameDlg final : public ui::CDialogImpl<CPresetNameDlg> {
  public:
    enum { IDD = 144 };
    explicit CPresetNameDlg(std::wstring name) : name_(std::move(name)) {}
    const std::wstring& Name() const { return name_; }

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CPresetNameDlg>(WM_INITDIALOG, &CPresetNameDlg::OnInitDialog),
            ui::OnMessage<CPresetNameDlg>(WM_COMMAND, &CPresetNameDlg::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    std::wstring Typed() const;
    std::wstring name_;
};

// Renames, removes, reorders, exports and imports on a copy of the camera's
// presets; OK stores the copy in the camera.
class CPresetManagementDlg final : public ui::CDialogImpl<CPresetManagementDlg> {
  public:
    enum { IDD = 1116 };
    // `files` asks for the preset files' paths.
    CPresetManagementDlg(IPreset& presets, PanelFileDialogs& files);

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CPresetManagementDlg>(WM_INITDIALOG, &CPresetManagementDlg::OnInitDialog),
            ui::OnMessage<CPresetManagementDlg>(WM_COMMAND, &CPresetManagementDlg::OnCommand),
            ui::OnMessage<CPresetManagementDlg>(WM_NOTIFY, &CPresetManagementDlg::OnNotify),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM header, BOOL&);
    void FillPresetListView(int select);
    void UpdateManagementButtons();
    std::vector<int> Selected() const;
    // The one selected row, when exactly one is.
    std::optional<int> SingleSelection() const;
    void Rename(int row);
    void ExportFile();
    void ImportFile();
    void StoreAndClose();
    void ShowPresetError(int result);

    IPreset& presets_;
    PanelFileDialogs& files_;
    PresetWorkingCopy copy_;
};

class CPresetPage final : public CBasePage<CPresetPage> {
  public:
    enum { IDD = 1085 };
    using CBasePage::CBasePage;
    void Refresh(int code) override;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CPresetPage>(WM_COMMAND, &CPresetPage::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    IPreset* Presets() const;
    void FillPresetList(int select);
    void UpdateOverwrite();
    int Selection() const;
    void Save(IPreset& presets);
    void Load(IPreset& presets);
    void Overwrite(IPreset& presets);
    void Manage(IPreset& presets);
    PresetRecords records_;
};

// The message of a negative preset result under the caption "Error".
void ShowPresetError(HWND owner, int result);

}  // namespace vandrel::twain
#endif
