// The Misc panel's rules: its lists on colour and monochrome cameras, the
// picture of the panel read from a camera, and what its choices send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/panel_camera.h"
#include "twain/panels/misc_rules.h"
#include "vandrelcam.h"

namespace vandrel::twain::testing {
namespace {

// Builds the text that the fake camera logs for an option write, with option and value in decimal.
// Comparing whole call lists then checks the order and the absence of extra writes as well as the
// values.
std::string Put(uint32_t option, int32_t value) {
    return "put_Option " + std::to_string(option) + " " + std::to_string(value);
}

// Joins caption and value, so that one comparison covers the order of the entries, their texts and
// what each one stands for.
std::vector<std::string> Texts(const std::vector<MiscChoice>& choices) {
    std::vector<std::string> texts;
    for (const MiscChoice& choice : choices)
        texts.push_back(std::string(choice.text) + "=" + std::to_string(choice.value));
    return texts;
}

// A colour camera that has every option of the panel, all reading 0.
PanelCamera FullCamera() {
    PanelCamera camera;
    // An entry in the map is what makes the camera have an option; tests take one away by erasing
    // it, or make it fail through its read result.
    for (uint32_t option :
         {VANDRELCAM_OPTION_LOW_NOISE, VANDRELCAM_OPTION_LOW_POWERCONSUMPTION,
          VANDRELCAM_OPTION_ANTI_SHUTTER_EFFECT, VANDRELCAM_OPTION_DEMOSAIC,
          VANDRELCAM_OPTION_CURVE, VANDRELCAM_OPTION_GLOBAL_RESET, VANDRELCAM_OPTION_READOUT_MODE})
        camera.options[option] = {};
    return camera;
}

TEST(MiscPanelRules, ListEntriesFollowTheCamera) {
    using Texts_ = std::vector<std::string>;
    // An entry's place and its value differ: Edge Aware is entry 1 but value 4. A selection
    // therefore has to be translated in both directions and never sent as it is.
    EXPECT_EQ(Texts(DebayerChoices(true)),
              (Texts_{"Bilinear=0", "Edge Aware=4", "Variable Number of Gradients=1",
                      "Adaptive Homogeneity Directed=3"}));
    EXPECT_EQ(Texts(DebayerChoices(false)), (Texts_{"NA=0"}));
    EXPECT_EQ(Texts(ToneMappingChoices()), (Texts_{"Logarithmic=2", "Polynomial=1", "Disable=0"}));
    EXPECT_EQ(Texts(ReadoutChoices()), (Texts_{"IWR=0", "ITR=1"}));

    // The one must be 64 bits wide before the shift, since shifting a 32-bit integer by 36 is
    // undefined.
    const uint64_t flag36 = uint64_t{1} << 36;
    // An offered global reset settles the list whatever the flags say. Without it there is one
    // fixed entry, and bit 36 decides between global and rolling; the last row sets bit 35 to show
    // that a neighbouring bit does not count.
    struct Row {
        bool offered;
        uint64_t flags;
        Texts_ entries;
    } rows[] = {
        {true, 0, {"Rolling Shutter=0", "Global Reset=1"}},
        {true, flag36, {"Rolling Shutter=0", "Global Reset=1"}},
        {false, flag36, {"Global Shutter=0"}},
        {false, flag36 >> 1, {"Rolling Shutter=0"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Texts(ShutterChoices(row.offered, row.flags)), row.entries)
            << row.offered << " " << row.flags;
}

TEST(MiscPanelRules, AMonochromeCameraDisablesDebayerAndToneMapping) {
    PanelCamera camera = FullCamera();
    camera.mono = true;
    // On a colour camera these values would select entry 3 and entry 1, so the results of 0 and 2
    // below come from the monochrome case and not from the options.
    camera.options[VANDRELCAM_OPTION_DEMOSAIC].value = 3;
    camera.options[VANDRELCAM_OPTION_CURVE].value = 1;
    const MiscValues values = ReadMiscValues(camera);
    EXPECT_EQ(values.debayer.index, 0);
    EXPECT_FALSE(values.debayer.enabled);
    EXPECT_EQ(values.toneMapping.index, 2) << "Disable";
    EXPECT_FALSE(values.toneMapping.enabled);
    EXPECT_FALSE(IsColourCamera(camera));
}

TEST(MiscPanelRules, DebayerAndToneMappingSelectByValue) {
    // Unknown values fall to entry 0 in both lists, as with demosaic 9. For the curve, 0 and 1
    // have entries of their own and everything else, -1 included, shows as Logarithmic.
    struct Row {
        int32_t demosaic;
        int debayerIndex;
        int32_t curve;
        int toneIndex;
    } rows[] = {
        {0, 0, 0, 2}, {4, 1, 1, 1}, {1, 2, 2, 0}, {3, 3, 7, 0}, {9, 0, -1, 0},
    };
    for (const Row& row : rows) {
        PanelCamera camera = FullCamera();
        camera.options[VANDRELCAM_OPTION_DEMOSAIC].value = row.demosaic;
        camera.options[VANDRELCAM_OPTION_CURVE].value = row.curve;
        const MiscValues values = ReadMiscValues(camera);
        EXPECT_EQ(values.debayer.index, row.debayerIndex) << row.demosaic;
        EXPECT_TRUE(values.debayer.enabled);
        EXPECT_EQ(values.toneMapping.index, row.toneIndex) << row.curve;
        EXPECT_TRUE(values.toneMapping.enabled);
    }
    // A failing read disables the lists as a missing option does.
    PanelCamera camera = FullCamera();
    camera.options[VANDRELCAM_OPTION_DEMOSAIC].read = E_FAIL;
    camera.options.erase(VANDRELCAM_OPTION_CURVE);
    const MiscValues values = ReadMiscValues(camera);
    EXPECT_FALSE(values.debayer.enabled);
    EXPECT_FALSE(values.toneMapping.enabled);
    // A curve that cannot be read shows the same entry as value 0, Disable, although the list is
    // greyed out.
    EXPECT_EQ(values.toneMapping.index, 2);
}

TEST(MiscPanelRules, SwitchesAreUncheckedAndDisabledWithoutTheirOption) {
    PanelCamera camera;
    camera.options[VANDRELCAM_OPTION_LOW_NOISE] = {1, S_OK};
    camera.options[VANDRELCAM_OPTION_ANTI_SHUTTER_EFFECT] = {0, S_OK};
    // The failing read carries a 1, which must not reach the check box: a disabled switch is also
    // unchecked.
    camera.options[VANDRELCAM_OPTION_LOW_POWERCONSUMPTION] = {1, E_FAIL};
    // The negative image has its own getter instead of an option and yields only a checked state,
    // so a failing read simply counts as off.
    camera.negative = {1, S_OK};
    const MiscValues values = ReadMiscValues(camera);
    EXPECT_TRUE(values.lowNoise.enabled && values.lowNoise.checked);
    EXPECT_TRUE(values.antiShutter.enabled);
    EXPECT_FALSE(values.antiShutter.checked);
    EXPECT_FALSE(values.lowPower.enabled || values.lowPower.checked) << "a failing read";
    EXPECT_TRUE(values.negative);
    camera.negative = {1, E_NOTIMPL};
    EXPECT_FALSE(ReadMiscValues(camera).negative);
}

TEST(MiscPanelRules, ShutterAndReadoutEntries) {
    // The first row's values of 1 are never put in the camera, as both options are left out.
    // ReadoutOnOpen answers -1 there, while an offered readout with an unknown value, such as 7,
    // falls to entry 0.
    struct Row {
        const char* what;
        bool globalReset;
        int32_t shutterValue;
        bool readout;
        int32_t readoutValue;
        int shutter;
        int readoutEntry;
        int onOpen;
    } rows[] = {
        {"neither offered", false, 1, false, 1, 0, 0, -1},
        {"global reset on, ITR", true, 1, true, 1, 1, 1, 1},
        {"rolling, IWR", true, 0, true, 0, 0, 0, 0},
        {"an unknown value of each", true, 5, true, 7, 0, 0, 0},
    };
    for (const Row& row : rows) {
        PanelCamera camera;
        if (row.globalReset) camera.options[VANDRELCAM_OPTION_GLOBAL_RESET] = {row.shutterValue};
        if (row.readout) camera.options[VANDRELCAM_OPTION_READOUT_MODE] = {row.readoutValue};
        // Reading twice shows that a refresh does not depend on the one before and leaves the
        // camera's answers as they were.
        for (int refresh = 0; refresh < 2; ++refresh) {
            const MiscValues values = ReadMiscValues(camera);
            EXPECT_EQ(values.shutter, row.shutter) << row.what;
            EXPECT_EQ(values.readout, row.readoutEntry) << row.what;
        }
        EXPECT_EQ(ReadoutOnOpen(camera), row.onOpen) << row.what;
    }
}

// The option is written on every camera, for on and off alike. The return value only tells the
// caller whether the frame-rate limits have to be read again, and that hangs on flag 38 and not on
// the value sent.
TEST(MiscPanelRules, LowNoiseAsksForFrameRateLimitsOnlyWithFlag38) {
    PanelCamera plain;
    EXPECT_FALSE(TakeLowNoise(plain, true));
    EXPECT_EQ(plain.calls, (std::vector<std::string>{Put(VANDRELCAM_OPTION_LOW_NOISE, 1)}));

    PanelCamera precise;
    precise.SetFlag(38);
    EXPECT_TRUE(TakeLowNoise(precise, false));
    EXPECT_EQ(precise.calls, (std::vector<std::string>{Put(VANDRELCAM_OPTION_LOW_NOISE, 0)}));
}

TEST(MiscPanelRules, ShutterAndReadoutChoicesAreSentOnlyWhenOffered) {
    PanelCamera without;
    // With this flag and no global reset the shutter list has just its Global Shutter entry, which
    // has no option behind it to write.
    without.SetFlag(36);
    TakeShutterMode(without, 0);
    TakeReadoutMode(without, 1);
    EXPECT_TRUE(without.calls.empty()) << "the one fixed shutter entry sends nothing";

    PanelCamera with = FullCamera();
    TakeShutterMode(with, 1);
    TakeReadoutMode(with, 0);
    // An index of -1 is a list without a selection and sends nothing, so the log below ends with
    // the readout write before it.
    TakeReadoutMode(with, -1);
    EXPECT_EQ(with.calls, (std::vector<std::string>{Put(VANDRELCAM_OPTION_GLOBAL_RESET, 1),
                                                    Put(VANDRELCAM_OPTION_READOUT_MODE, 0)}));
}

TEST(MiscPanelRules, ToneMappingEntriesAndValuesRoundTrip) {
    // The values run against the entries, 2, 1, 0 for entries 0, 1, 2, so a slip in either
    // direction breaks the round trip.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(ToneMappingIndex(ToneMappingValue(index)), index);
    EXPECT_EQ(ToneMappingValue(0), 2);
    EXPECT_EQ(ToneMappingValue(2), 0);
    // No selection means Disable; counting on in the same pattern would give 3, which is no
    // entry's value.
    EXPECT_EQ(ToneMappingValue(-1), 0);
}

}  // namespace
}  // namespace vandrel::twain::testing
