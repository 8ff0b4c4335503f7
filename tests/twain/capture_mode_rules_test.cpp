// The capture-mode panels' readings: the anti-flicker radio of get_HZ, gray
// output, bin or skip, and the flips, each with its default on failure.
#include <gtest/gtest.h>

#include "fakes/panel_camera.h"
#include "twain/panels/capture_mode_rules.h"

namespace vandrel::twain::testing {
namespace {

constexpr int k60Hz = 1044, k50Hz = 1043, kDirectCurrent = 1042;

// A failed read selects the direct-current radio whatever value came with it: 0 would be 60 Hz but
// does not count under E_FAIL. A value that no radio stands for, such as 7, gives 0, which is no
// control.
TEST(CaptureModeRules, HzValuesMapToTheirRadios) {
    struct Row {
        PanelCamera::Option hz;
        int radio;
    } rows[] = {
        {{0, S_OK}, k60Hz},
        {{1, S_OK}, k50Hz},
        {{2, S_OK}, kDirectCurrent},
        {{0, E_FAIL}, kDirectCurrent},
        {{7, S_OK}, 0},
    };
    for (const Row& row : rows) {
        PanelCamera camera;
        camera.hz = row.hz;
        EXPECT_EQ(HzRadioOf(camera), row.radio) << row.hz.value << " " << row.hz.read;
    }
    // Each radio sends the value that reads back as itself.
    for (const RadioValue& radio : kHzRadios) {
        PanelCamera camera;
        camera.hz = {radio.value, S_OK};
        EXPECT_EQ(HzRadioOf(camera), radio.control);
    }
    EXPECT_EQ(kHzRadios[0].control, k60Hz) << "the control list's order";
}

// The mono camera reports a readable 1 and still gives false, so being mono outweighs the option.
// On a colour camera a failed read also means no gray output.
TEST(CaptureModeRules, GrayOutputOnColourCamerasOnly) {
    PanelCamera mono;
    mono.mono = true;
    mono.chrome = {1, S_OK};
    EXPECT_FALSE(ReadGrayOutput(mono));

    struct Row {
        PanelCamera::Option chrome;
        bool gray;
    } rows[] = {{{1, S_OK}, true}, {{0, S_OK}, false}, {{1, E_FAIL}, false}};
    for (const Row& row : rows) {
        PanelCamera colour;
        colour.chrome = row.chrome;
        EXPECT_EQ(ReadGrayOutput(colour), row.gray);
    }
}

TEST(CaptureModeRules, SkipModeAndFlips) {
    PanelCamera camera;
    // A failed read gives no value at all, even with a 1 in it. That differs from the false
    // expected for a readable 0, which does select a radio.
    camera.skipMode = {1, E_NOTIMPL};
    EXPECT_FALSE(ReadSkipMode(camera)) << "both radios stay as they are";
    camera.skipMode = {0, S_OK};
    EXPECT_EQ(ReadSkipMode(camera), false);
    // 3 also counts as skipping, so the value is not compared with 1.
    camera.skipMode = {3, S_OK};
    EXPECT_EQ(ReadSkipMode(camera), true);

    camera.vflip = {1, S_OK};
    // Each flip is read by itself: the failed read turns off only the horizontal one, although its
    // value is 1.
    camera.hflip = {1, E_FAIL};
    const Flips flips = ReadFlips(camera);
    EXPECT_TRUE(flips.vertical);
    EXPECT_FALSE(flips.horizontal);
}

}  // namespace
}  // namespace vandrel::twain::testing
