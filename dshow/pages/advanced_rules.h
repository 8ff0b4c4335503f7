#pragma once
// What the advanced page reads from and writes to the camera, apart from its
// windows: the conversion-gain radios by model, their greying under the HDR
// pixel formats, the sharpening strength and the packed defect correction.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "api/camera/camera_interfaces.h"

namespace vandrel::pages {

// The three conversion-gain radios, in dialog order.
enum CgRadio : int { kCgFirst = 0, kCgSecond = 1, kCgThird = 2 };
constexpr int kCgRadios = 3;

enum class CgForm {
    kNone,        // no conversion gain: all radios disabled
    kHighMidLow,  // "HCG", "MCG", "LCG"
    kHighLowHdr,  // "HCG", "LCG", "HDR"
    kHighLow,     // "HCG", "LCG"; the third disabled
};

CgForm CgFormOf(uint64_t modelFlags);
// The English captions of the radios in that form (the dialog's own for
// the forms that keep them).
std::array<const wchar_t*, kCgRadios> CgCaptions(CgForm form);
// The CG value a radio writes, none when it writes nothing.
std::optional<int32_t> CgValueOf(CgForm form, int radio);
// The radio that shows `value`, none when no radio does.
std::optional<int> CgRadioOf(CgForm form, int32_t value);
// Whether the pixel format greys the radios at all in this form.
bool CgGreysForHdr(CgForm form);
// Which radios are enabled while the camera has `pixelFormat`.
std::array<bool, kCgRadios> CgRadiosEnabled(CgForm form, int32_t pixelFormat);

// Dynamic defect correction: threshold T in bits 16-31, value Z in bits 0-15.
constexpr int32_t kDefectDisabled = 0xA0000;  // T 10, Z 0
constexpr int32_t kDefectDefaults = 0xD0064;  // T 13, Z 100
constexpr int kThresholdLowest = 10, kThresholdHighest = 100;
constexpr int kValueHighest = 100;
constexpr int DefectThreshold(int32_t word) {
    return static_cast<int>(static_cast<uint32_t>(word) >> 16);
}
constexpr int DefectValue(int32_t word) {
    return static_cast<int>(word & 0xFFFF);
}
constexpr int32_t DefectWord(int threshold, int value) {
    return static_cast<int32_t>(static_cast<uint32_t>(threshold) << 16 |
                                (static_cast<uint32_t>(value) & 0xFFFF));
}
std::wstring ThresholdLabel(int threshold);  // "%.1f" of T x 0.1
std::wstring ValueLabel(int value);          // "%.2f" of Z x 0.01

// The slider moved: the camera's word with T or Z replaced, written.
int32_t MoveDefectThreshold(ICam& camera, int threshold);
int32_t MoveDefectValue(ICam& camera, int value);

constexpr int kSharpnessHighest = 500, kDenoiseHighest = 100;
// The strength is the low 16 bits of SHARPENING; radius and threshold live
// above them and are kept when the slider moves.
constexpr int SharpeningStrength(int32_t word) {
    return static_cast<int>(word & 0xFFFF);
}
void MoveSharpness(ICam& camera, int strength);

// The camera's conversion gain and pixel format as the radios show them.
struct CgView {
    std::optional<int> checked;
    std::array<bool, kCgRadios> enabled{};
};
CgView ReadCg(ICam& camera, CgForm form);
// The radios' enabling alone (after a pixel-format change), none when the
// form does not grey.
std::optional<std::array<bool, kCgRadios>> ReadCgEnabling(ICam& camera, CgForm form);
// A radio clicked: its value written, if it has one.
void ClickCg(ICam& camera, CgForm form, int radio);

}  // namespace vandrel::pages
