/*
 * Supplies the choice lists of the miscellaneous camera settings, reads the current values as list
 * positions and writes some selections back. Debayer and tone-mapping positions differ from the
 * camera's option values and have to be translated, while shutter and readout positions are the
 * option values themselves. Unreadable settings turn into a first entry, a disabled control or an
 * off state, so one failing option does not stop the rest from being read.
 */
#include "twain/panels/misc_rules.h"

#include <vector>

#include "twain/panels/camera_result.h"
#include "vandrelcam.h"

namespace vandrel::twain {
namespace {

constexpr int kFlagGlobalShutter = 36;
constexpr int kFlagPreciseFrameRate = 38;

// The order is the display order; the second member is the option value, so position 1 stands for
// 4.
const std::vector<MiscChoice> kColourDebayer{
    {"Bilinear", 0},
    {"Edge Aware", 4},
    {"Variable Number of Gradients", 1},
    {"Adaptive Homogeneity Directed", 3},
};
const std::vector<MiscChoice> kMonoDebayer{{"NA", 0}};
const std::vector<MiscChoice> kToneMapping{
    {"Logarithmic", 2},
    {"Polynomial", 1},
    {"Disable", 0},
};
// The position of "Disable" in the list above, not an option value; it has to follow any
// reordering.
constexpr int kToneMappingDisabled = 2;
// Values have to equal positions here, because TakeShutterMode writes the selected position
// unchanged.
const std::vector<MiscChoice> kShutterModes{{"Rolling Shutter", 0}, {"Global Reset", 1}};
const std::vector<MiscChoice> kGlobalShutter{{"Global Shutter", 0}};
const std::vector<MiscChoice> kRollingShutter{{"Rolling Shutter", 0}};
// Positions are written and read back as option values, so a new mode has to go at the position
// equal to its value.
const std::vector<MiscChoice> kReadoutModes{{"IWR", 0}, {"ITR", 1}};

bool Bit(uint64_t flags, int n) {
    return (flags >> n) & 1;
}

// The switch of an on/off option: disabled and unchecked when unreadable.
MiscSwitch ReadSwitch(ICam& camera, uint32_t option) {
    int32_t value = 0;
    if (Failed(camera.get_Option(option, &value))) return {false, false};
    return {true, value != 0};
}

MiscSelection ReadDebayer(ICam& camera, bool colour) {
    int32_t value = 0;
    if (!colour || Failed(camera.get_Option(VANDRELCAM_OPTION_DEMOSAIC, &value))) return {0, false};
    const auto choices = DebayerChoices(true);
    // Option value 1 is found at position 2. A value the list lacks, such as 2, shows position 0
    // with the control still enabled.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return {static_cast<int>(i), true};
    return {0, true};
}

MiscSelection ReadToneMapping(ICam& camera, bool colour) {
    int32_t value = 0;
    if (!colour || Failed(camera.get_Option(VANDRELCAM_OPTION_CURVE, &value)))
        return {kToneMappingDisabled, false};
    return {ToneMappingIndex(value), true};
}

int ReadShutter(ICam& camera) {
    int32_t value = 0;
    // Position 0 is also valid in the one-entry lists used when global reset is not offered.
    if (!OffersOption(camera, VANDRELCAM_OPTION_GLOBAL_RESET)) return 0;
    if (Failed(camera.get_Option(VANDRELCAM_OPTION_GLOBAL_RESET, &value))) return 0;
    return value == 1 ? 1 : 0;
}

// An entry of the readout list; a value the list does not hold shows the
// first entry rather than none.
int ReadoutEntry(int32_t value) {
    return value >= 0 && value < static_cast<int32_t>(kReadoutModes.size()) ? value : 0;
}

int ReadReadout(ICam& camera) {
    int32_t value = 0;
    if (Failed(camera.get_Option(VANDRELCAM_OPTION_READOUT_MODE, &value))) return 0;
    return ReadoutEntry(value);
}

}  // namespace

const std::vector<MiscChoice>& DebayerChoices(bool colour) {
    if (colour) return kColourDebayer;
    return kMonoDebayer;
}

const std::vector<MiscChoice>& ToneMappingChoices() {
    return kToneMapping;
}

// An offered global reset wins over the model flag; the flag only picks which single entry is
// shown.
const std::vector<MiscChoice>& ShutterChoices(bool globalResetOffered, uint64_t modelFlags) {
    if (globalResetOffered) return kShutterModes;
    if (Bit(modelFlags, kFlagGlobalShutter)) return kGlobalShutter;
    return kRollingShutter;
}

const std::vector<MiscChoice>& ReadoutChoices() {
    return kReadoutModes;
}

bool IsColourCamera(ICam& camera) {
    // Any result other than 0 counts as colour, a failure code included.
    return camera.get_MonoMode() != 0;
}

bool OffersOption(ICam& camera, uint32_t option) {
    // The null pointer asks about support without fetching a value. Only E_NOTIMPL means no; other
    // failures still count as offered.
    return camera.get_Option(option, nullptr) != E_NOTIMPL;
}

uint64_t ModelFlagsOf(ICam& camera) {
    const OrvixcamModelInfo* model = camera.query_Model();
    // Without a model no flag is set, so tests of the flags answer false.
    return model ? model->flag : 0;
}

MiscValues ReadMiscValues(ICam& camera) {
    // Read once and shared, so debayer and tone mapping agree on whether they are enabled.
    const bool colour = IsColourCamera(camera);
    MiscValues values;
    values.lowNoise = ReadSwitch(camera, VANDRELCAM_OPTION_LOW_NOISE);
    values.lowPower = ReadSwitch(camera, VANDRELCAM_OPTION_LOW_POWERCONSUMPTION);
    values.antiShutter = ReadSwitch(camera, VANDRELCAM_OPTION_ANTI_SHUTTER_EFFECT);
    int32_t negative = 0;
    values.negative = Succeeded(camera.get_Negative(&negative)) && negative != 0;
    values.debayer = ReadDebayer(camera, colour);
    values.toneMapping = ReadToneMapping(camera, colour);
    values.shutter = ReadShutter(camera);
    values.readout = ReadReadout(camera);
    return values;
}

// Tells a missing option (-1) from one that exists but cannot be read (0), which ReadReadout does
// not.
int ReadoutOnOpen(ICam& camera) {
    int32_t value = 0;
    const HRESULT result = camera.get_Option(VANDRELCAM_OPTION_READOUT_MODE, &value);
    if (result == E_NOTIMPL) return -1;
    return Succeeded(result) ? ReadoutEntry(value) : 0;
}

// Curve 0 gives position 2, curve 1 position 1, and other values position 0, "Logarithmic".
int ToneMappingIndex(int32_t curve) {
    if (curve == 0) return kToneMappingDisabled;
    return curve == 1 ? 1 : 0;
}

int32_t ToneMappingValue(int index) {
    // A position outside the list, such as -1 for no selection, gives 0, the value of "Disable".
    if (index < 0 || index >= static_cast<int>(kToneMapping.size())) return 0;
    return kToneMapping[static_cast<size_t>(index)].value;
}

bool TakeLowNoise(ICam& camera, bool on) {
    camera.put_Option(VANDRELCAM_OPTION_LOW_NOISE, on ? 1 : 0);
    // The result reports the model's flag and does not depend on whether the write succeeded.
    return Bit(ModelFlagsOf(camera), kFlagPreciseFrameRate);
}

void TakeShutterMode(ICam& camera, int index) {
    // A negative index, as from a list without a selection, leaves the camera untouched.
    if (index < 0 || !OffersOption(camera, VANDRELCAM_OPTION_GLOBAL_RESET)) return;
    camera.put_Option(VANDRELCAM_OPTION_GLOBAL_RESET, index);
}

void TakeReadoutMode(ICam& camera, int index) {
    if (index < 0 || !OffersOption(camera, VANDRELCAM_OPTION_READOUT_MODE)) return;
    camera.put_Option(VANDRELCAM_OPTION_READOUT_MODE, index);
}

}  // namespace vandrel::twain
