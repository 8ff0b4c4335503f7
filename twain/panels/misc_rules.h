#pragma once
// What the Misc panel shows of a camera and sends to it: the entries of its
// lists with the option value each stands for, the switches read as one
// picture of the panel, and the translation of a choice into the option.
#include <cstdint>
#include <vector>

#include "api/camera/camera_interfaces.h"

namespace vandrel::twain {

// A list entry: its English text (translated when shown) and its value.
struct MiscChoice {
    const char* text;
    int32_t value;
};

// The demosaicing entries, whose values are the entries' item data: four
// methods on a colour camera, "NA" on a monochrome one.
const std::vector<MiscChoice>& DebayerChoices(bool colour);
// "Logarithmic", "Polynomial", "Disable", in that order.
const std::vector<MiscChoice>& ToneMappingChoices();
// Both modes when the camera offers the global reset; else its one fixed
// mode, named by the model's flag 36.
const std::vector<MiscChoice>& ShutterChoices(bool globalResetOffered, uint64_t modelFlags);
// "IWR", "ITR".
const std::vector<MiscChoice>& ReadoutChoices();

// Colour camera: get_MonoMode answers non-zero.
bool IsColourCamera(ICam& camera);
// The option is there: a probe without a value pointer is not E_NOTIMPL.
bool OffersOption(ICam& camera, uint32_t option);
// The model's capability word; 0 when the camera names no model.
uint64_t ModelFlagsOf(ICam& camera);

// A check box: usable and checked.
struct MiscSwitch {
    bool enabled = false;
    bool checked = false;
};
// A list: the entry selected and whether the list is usable.
struct MiscSelection {
    int index = 0;
    bool enabled = false;
};

// Everything the panel shows after a camera's values are read (code 7). An
// option the camera lacks disables its control rather than raising a message.
struct MiscValues {
    MiscSwitch lowNoise;
    MiscSwitch lowPower;
    MiscSwitch antiShutter;
    bool negative = false;
    MiscSelection debayer;
    MiscSelection toneMapping;
    int shutter = 0;
    int readout = 0;
};
MiscValues ReadMiscValues(ICam& camera);

// The readout mode at a camera's opening: its entry, or -1 when the camera
// has no readout modes (the list is then disabled).
int ReadoutOnOpen(ICam& camera);

// The tone-mapping entry for an option value and the value for an entry.
int ToneMappingIndex(int32_t curve);
int32_t ToneMappingValue(int index);

// "Low Noise" taken: true when the model's frame-rate limits depend on it
// (flag 38), so the frame-rate panels must read them again.
bool TakeLowNoise(ICam& camera, bool on);
// A shutter or readout entry chosen: sent only when the camera offers it.
void TakeShutterMode(ICam& camera, int index);
void TakeReadoutMode(ICam& camera, int index);

}  // namespace vandrel::twain
