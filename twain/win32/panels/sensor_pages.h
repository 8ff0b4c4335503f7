/*
 * Pairs dialog resources with the rules objects that carry the panels' behaviour. Two intermediate
 * templates build the rules in their constructors from the device and the page's control view, and
 * CRulePage then forwards window messages to them. The final classes add a dialog number, and the
 * cooling page also hooks its target edit for the Enter key.
 */
#pragma once
// The cooling, heating, status, conversion-gain and HDR panels.
#if defined(_WIN32)
#include "dshow/pages_shared/win32/enter_key_hook.h"
#include "twain/panels/conversion_gain_rules.h"
#include "twain/panels/cooling_rules.h"
#include "twain/panels/hdr_rules.h"
#include "twain/panels/heating_rules.h"
#include "twain/panels/status_rules.h"
#include "twain/win32/panels/rule_page.h"

namespace vandrel::twain {

// A panel whose rules take only the device and the view.
template <class T, class Rules>
class CSimpleRulePage : public CRulePage<T> {
  public:
    CSimpleRulePage(const uint32_t* controls, PanelDevice* device)
        : CRulePage<T>(controls, device) {
        // The view belongs to the CRulePage base, which is fully built before this body runs, so
        // it can be handed to the rules here.
        this->SetRules(std::make_unique<Rules>(device, this->view()));
    }
};

class CCoolPage final : public CSimpleRulePage<CCoolPage, CoolingRules> {
  public:
    enum { IDD = 128 };
    using CSimpleRulePage::CSimpleRulePage;
    // Runs before ~CRulePage destroys the window, so the edit is unhooked while both it and
    // enterHook_ still exist.
    ~CCoolPage() override;

  private:
    void OnWindowReady() override;
    pages::EnterKeyHook enterHook_;
};

class CHeatPage final : public CSimpleRulePage<CHeatPage, HeatingRules> {
  public:
    enum { IDD = 1547 };
    using CSimpleRulePage::CSimpleRulePage;
};

class CStatusPage final : public CSimpleRulePage<CStatusPage, StatusRules> {
  public:
    enum { IDD = 1553 };
    using CSimpleRulePage::CSimpleRulePage;
};

class CHdrPage final : public CSimpleRulePage<CHdrPage, HdrRules> {
  public:
    enum { IDD = 136 };
    using CSimpleRulePage::CSimpleRulePage;
};

// Form is bound at compile time to a constant object, so pages sharing ConversionGainRules differ
// by the form they name.
template <class T, const ConversionGainForm& Form>
class CConversionGainPage : public CRulePage<T> {
  public:
    CConversionGainPage(const uint32_t* controls, PanelDevice* device)
        : CRulePage<T>(controls, device) {
        this->SetRules(std::make_unique<ConversionGainRules>(device, this->view(), Form));
    }
};

class CCgPage final : public CConversionGainPage<CCgPage, kHighLowForm> {
  public:
    enum { IDD = 1104 };
    using CConversionGainPage::CConversionGainPage;
};

class CCghdrPage final : public CConversionGainPage<CCghdrPage, kHighLowHdrForm> {
  public:
    enum { IDD = 1550 };
    using CConversionGainPage::CConversionGainPage;
};

class CCghmlPage final : public CConversionGainPage<CCghmlPage, kHighMediumLowForm> {
  public:
    enum { IDD = 1582 };
    using CConversionGainPage::CConversionGainPage;
};

}  // namespace vandrel::twain
#endif
