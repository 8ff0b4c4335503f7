/*
 * Binds dialog resources to rule objects for three panels. The defect panel names its rules type
 * in its base, while the other two share a template whose strength option is a compile-time
 * argument, so each differs only in option and dialog id.
 */
#pragma once
// The dynamic defect-pixel, denoise and sharpness panels.
#if defined(_WIN32)
#include "twain/panels/tuning_rules.h"
#include "twain/win32/panels/sensor_pages.h"

namespace vandrel::twain {

class CDynamicDefectPage final : public CSimpleRulePage<CDynamicDefectPage, DynamicDefectRules> {
  public:
    enum { IDD = 135 };
    using CSimpleRulePage::CSimpleRulePage;
};

template <class T, const StrengthOption& Option>
class CStrengthPage : public CRulePage<T> {
  public:
    // The rules are set in the body because they take view(), which comes from the base and needs
    // it constructed first.
    CStrengthPage(const uint32_t* controls, PanelDevice* device) : CRulePage<T>(controls, device) {
        this->SetRules(std::make_unique<StrengthRules>(device, this->view(), Option));
    }
};

class CNrPage final : public CStrengthPage<CNrPage, kDenoise> {
  public:
    enum { IDD = 1546 };
    using CStrengthPage::CStrengthPage;
};

class CUsmPage final : public CStrengthPage<CUsmPage, kSharpening> {
  public:
    enum { IDD = 1579 };
    using CStrengthPage::CStrengthPage;
};

}  // namespace vandrel::twain
#endif
