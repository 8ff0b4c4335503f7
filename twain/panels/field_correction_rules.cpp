/*
 * Runs one panel logic for three corrections: flat field, dark field and fixed pattern noise. A
 * FieldCorrectionKind supplies what differs, such as the camera option, the camera calls, the
 * registry value and the file filter. The same option takes the capture count, switches the
 * correction on or off and reports its status, so each write or read goes through kind_.option. A
 * finished capture comes back as the kind's completion code, on which ShowStatus reads the option
 * again.
 */
#include "twain/panels/field_correction_rules.h"

#include <cwchar>
#include <string>

#include "twain/panels/panel_messages.h"
#include "twain/source/settings_store.h"
#include "win/utf16.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kDefaultCount = 5, kMostFrames = 99;

// The camera takes its paths in the platform's own text.
#if defined(_WIN32)
const VandrelcamPathChar* CameraPath(const win::WCHAR* path, std::wstring&) {
    return path;
}
#else
// The caller supplies the string because the returned pointer refers to its buffer and must
// outlive this function.
const VandrelcamPathChar* CameraPath(const win::WCHAR* path, std::string& narrow) {
    narrow = win::NarrowUtf8(win::WideView(path));
    return narrow.c_str();
}
#endif

// Makes a plain function out of a camera method, so that the tables below can hold it. The
// converted path lives in the local text until the camera call has returned.
template <HRESULT (ICam::*Operation)(const VandrelcamPathChar*)>
HRESULT WithPath(ICam& cam, const win::WCHAR* path) {
#if defined(_WIN32)
    std::wstring text;
#else
    std::string text;
#endif
    return (cam.*Operation)(CameraPath(path, text));
}

}  // namespace

// The three tables must differ in option, registry value and completion code; a shared one would
// mix up the corrections' settings or refreshes.
const FieldCorrectionKind kFlatField{
    0x1b,
    [](ICam& cam) { return cam.FfcOnce(); },
    &WithPath<&ICam::FfcImport>,
    &WithPath<&ICam::FfcExport>,
    VWTEXT("FfcNum"),
    L"FFC Files (*.ffc)",
    L"*.ffc",
    L"ffc",
    kCodeFlatFieldEvent,
};
const FieldCorrectionKind kDarkField{
    0x1d,
    [](ICam& cam) { return cam.DfcOnce(); },
    &WithPath<&ICam::DfcImport>,
    &WithPath<&ICam::DfcExport>,
    VWTEXT("DfcNum"),
    L"DFC Files (*.dfc)",
    L"*.dfc",
    L"dfc",
    kCodeDarkFieldEvent,
};
const FieldCorrectionKind kFixedPatternNoise{
    0x67,
    [](ICam& cam) { return cam.FpncOnce(); },
    &WithPath<&ICam::FpncImport>,
    &WithPath<&ICam::FpncExport>,
    VWTEXT("FpncNum"),
    L"FPNC Files (*.fpnc)",
    L"*.fpnc",
    L"fpnc",
    kCodeFixedPatternEvent,
};

// The low byte is the state and the next two bytes are counts: 0x0A0301 gives kEnabled with 3 and
// 10.
CorrectionStatus DecodeCorrectionStatus(int32_t word) {
    // Made unsigned so that the shifts do not carry a sign bit down.
    const auto bits = static_cast<uint32_t>(word);
    CorrectionState state = CorrectionState::kOther;
    switch (bits & 0xff) {
        case 0:
            state = CorrectionState::kNoData;
            break;
        case 1:
            state = CorrectionState::kEnabled;
            break;
        case 2:
            state = CorrectionState::kReadyDisabled;
            break;
        default:
            break;
    }
    return {state, bits >> 8 & 0xff, bits >> 16 & 0xff};
}

// Yields 1 to 99 for any text: "12x" gives 12, "250" gives 99, and an empty text or "abc" gives 1.
uint32_t CaptureCount(const std::wstring& typed) {
    // Read unsigned: digits up to the first other character.
    uint32_t count = 0;
    for (wchar_t c : typed) {
        if (c < L'0' || c > L'9') break;
        count = count * 10 + static_cast<uint32_t>(c - L'0');
        // Stopping here also keeps a long row of digits from overflowing the count.
        if (count > kMostFrames) return kMostFrames;
    }
    return count == 0 ? 1 : count;
}

void FieldCorrectionRules::OnInit() {
    // The edit is limited to 2 characters by its window; the spin gives 1..99.
    view().SetRange(kQuantitySpin, 1, static_cast<int>(kMostFrames));
    // Shown as stored; CaptureCount brings it into range when a capture starts.
    const uint32_t stored = ReadRegInt(registry_, kind_.countValue, kDefaultCount);
    view().SetText(kQuantity, FormatText(L"%u", stored));
    view().SetText(kProgress, {});
}

void FieldCorrectionRules::OnCommand(int id, int notification) {
    ICam* cam = camera();
    if (!cam || notification != kClicked) return;
    switch (id) {
        case kCapture:
            return Capture(*cam);
        case kEnable:
            cam->put_Option(kind_.option, view().IsChecked(kEnable) ? 1 : 0);
            return;
        case kImport:
            return Import(*cam);
        case kExport:
            return Export(*cam);
        default:
            return;
    }
}

void FieldCorrectionRules::OnCode(int code) {
    ICam* cam = camera();
    // Only this kind's own completion code counts, so another correction's capture does not
    // refresh this panel.
    if (cam && (code == kCodeReread || code == kCodeFormatChanged || code == kind_.completionCode))
        ShowStatus(*cam);
}

void FieldCorrectionRules::Capture(ICam& cam) {
    const uint32_t count = CaptureCount(view().Text(kQuantity));
    // Stored before the camera is asked, so the count is remembered even when the camera refuses
    // it.
    WriteRegInt(registry_, kind_.countValue, count);
    // A refused count starts nothing.
    if (cam.put_Option(kind_.option, CaptureRequest(count)) >= 0) kind_.capture(cam);
}

// Import and export ask with the same filters and extension.
PanelFileQuestion FieldCorrectionRules::Question() const {
    return {{},
            {{kind_.filterDescription, kind_.filterPattern}, {L"All Files (*.*)", L"*.*"}},
            kind_.extension};
}

void FieldCorrectionRules::Import(ICam& cam) {
    const auto path = files_.AskOpen(Question());
    // No path means no file was chosen, so nothing is imported and no message appears.
    if (!path) return;
    const HRESULT result = kind_.importFile(cam, path->c_str());
    if (result >= 0) return;
    // E_INVALIDARG is told apart because it is reported as a file that does not match; other
    // failures get the general text.
    view().ShowMessage(view().Translate(result == E_INVALIDARG ? L"Failed to import, mismatch."
                                                               : L"Failed to import."),
                       MessageIcon::kWarning);
}

void FieldCorrectionRules::Export(ICam& cam) {
    const auto path = files_.AskSave(Question());
    if (!path) return;
    if (kind_.exportFile(cam, path->c_str()) < 0)
        view().ShowMessage(view().Translate(L"Failed to export."), MessageIcon::kError);
}

// An unreadable word counts as no correction data.
void FieldCorrectionRules::ShowStatus(ICam& cam) {
    int32_t word = 0;
    if (cam.get_Option(kind_.option, &word) < 0) word = 0;
    const CorrectionStatus status = DecodeCorrectionStatus(word);
    // An unknown state leaves the check box and the export button as they are, but the progress
    // line is still updated.
    if (status.state != CorrectionState::kOther) {
        view().Check(kEnable, status.state == CorrectionState::kEnabled);
        view().Enable(kEnable, status.state != CorrectionState::kNoData);
        view().Enable(kExport, status.state != CorrectionState::kNoData);
    }
    // A wanted count of 0 clears the line; otherwise 3 captured of 10 shows "3 / 10".
    view().SetText(kProgress, status.wanted ? FormatText(L"%u / %u", status.captured, status.wanted)
                                            : std::wstring());
}

}  // namespace vandrel::twain
