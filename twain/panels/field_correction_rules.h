#pragma once
// The flat-field, dark-field and fixed-pattern-noise panels: one set of rules,
// a table row per correction kind. Each captures correction frames inside the
// camera, switches the correction on and off and moves its data to and from a
// file.
#include <cstdint>

#include "twain/panels/panel_files.h"
#include "twain/panels/panel_rules.h"
#include "win/registry.h"

namespace vandrel::twain {

struct FieldCorrectionKind {
    uint32_t option;  // status word, switch and frame count
    HRESULT (*capture)(ICam&);
    HRESULT (*importFile)(ICam&, const win::WCHAR* path);
    HRESULT (*exportFile)(ICam&, const win::WCHAR* path);
    const win::WCHAR* countValue;  // the data source's registry value
    const wchar_t* filterDescription;
    const wchar_t* filterPattern;
    const wchar_t* extension;
    int completionCode;
};

extern const FieldCorrectionKind kFlatField;
extern const FieldCorrectionKind kDarkField;
extern const FieldCorrectionKind kFixedPatternNoise;

// What the status word's low byte says; other values leave the controls.
enum class CorrectionState { kNoData, kEnabled, kReadyDisabled, kOther };
struct CorrectionStatus {
    CorrectionState state;
    uint32_t captured;  // frames so far
    uint32_t wanted;    // frames to capture, 0 when no capture runs
};
CorrectionStatus DecodeCorrectionStatus(int32_t word);
// The typed quantity: 0 (or nothing) becomes 1, above 99 becomes 99.
uint32_t CaptureCount(const std::wstring& typed);
// The word that asks for `count` frames at the next capture.
constexpr int32_t CaptureRequest(uint32_t count) {
    return static_cast<int32_t>(0xff000000u | count);
}

class FieldCorrectionRules final : public PanelRules {
  public:
    enum : int {
        kCapture = 1092,
        kImport = 1101,
        kExport = 1131,
        kEnable = 1102,
        kQuantity = 1041,
        kQuantitySpin = 1447,
        kProgress = 1453,
    };
    FieldCorrectionRules(PanelDevice* device, ControlView& view, const FieldCorrectionKind& kind,
                         win::Registry& registry, PanelFileDialogs& files)
        : PanelRules(device, view), kind_(kind), registry_(registry), files_(files) {}
    void OnInit() override;
    void OnCommand(int id, int notification) override;
    void OnCode(int code) override;

  private:
    void Capture(ICam& cam);
    void Import(ICam& cam);
    void Export(ICam& cam);
    void ShowStatus(ICam& cam);
    PanelFileQuestion Question() const;

    const FieldCorrectionKind& kind_;
    win::Registry& registry_;
    PanelFileDialogs& files_;
};

}  // namespace vandrel::twain
