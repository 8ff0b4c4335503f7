/*
 * Defines three correction panels that share one body and differ in their dialog id and in the
 * correction kind bound at compile time. The shared constructor builds the rules from the device,
 * the control view, the kind, the registry and the file dialogs, then hands them to the rule page.
 */
#pragma once
// The flat-field, dark-field and fixed-pattern-noise panels.
#if defined(_WIN32)
#include "twain/panels/field_correction_rules.h"
#include "twain/win32/panels/rule_page.h"
#include "twain/win32/panels/win32_panel_file_dialogs.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {

// Kind is a reference parameter, so its argument must be an object with static storage, not a
// local or a temporary.
template <class T, const FieldCorrectionKind& Kind>
class CFieldCorrectionPage : public CRulePage<T> {
  public:
    CFieldCorrectionPage(const uint32_t* controls, PanelDevice* device)
        : CRulePage<T>(controls, device), files_(this->m_hWnd) {
        // Done in the body, once files_ has been constructed, because the rules are given files_.
        this->SetRules(std::make_unique<FieldCorrectionRules>(device, this->view(), Kind,
                                                              win::Win32Registry(), files_));
    }

  private:
    // At most two digits can be typed.
    void OnWindowReady() override {
        ::SendDlgItemMessageW(this->m_hWnd, FieldCorrectionRules::kQuantity, EM_LIMITTEXT, 2, 0);
    }
    Win32PanelFileDialogs files_;
};

class CFfcPage final : public CFieldCorrectionPage<CFfcPage, kFlatField> {
  public:
    enum { IDD = 1565 };
    using CFieldCorrectionPage::CFieldCorrectionPage;
};

class CDfcPage final : public CFieldCorrectionPage<CDfcPage, kDarkField> {
  public:
    enum { IDD = 1348 };
    using CFieldCorrectionPage::CFieldCorrectionPage;
};

class CFpncPage final : public CFieldCorrectionPage<CFpncPage, kFixedPatternNoise> {
  public:
    enum { IDD = 146 };
    using CFieldCorrectionPage::CFieldCorrectionPage;
};

}  // namespace vandrel::twain
#endif
