// The files the library writes, read back by Python's configparser and json
// modules: readers that share nothing with the library's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "settings/camera_settings.h"
#include "settings/implcfg.h"
#include "settings/pipeline_settings.h"
#include "support/temp_dir.h"

namespace vandrel {
namespace {

#if defined(VANDREL_PYTHON3) && defined(VANDREL_SETTINGS_READER)

// Returns what the command printed, or an empty string if it could not be started. The exit status
// is dropped, so a failing command shows only through its text.
std::string RunCommand(const std::string& command) {
    // A stream from popen has to be closed with pclose, which also waits for the child. unique_ptr
    // does not call it for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return out;
}

// One tree is written in both formats, an outside script prints the pairs it read from the two
// files, and that output is compared as one string. A lost, added, reordered or altered pair in
// either file therefore fails the test.
TEST(SettingsFilesPython, IndependentReadersSeeEveryKeyAndValue) {
    test::TempDir dir;
    Implcfg cfg("M", "eeprom");
    PipelineModel model;
    model.gainMin = 100;
    model.gainMax = 300;
    PipelineFrame frame;
    frame.width = 640;
    frame.height = 480;
    PipelineSettings settings;
    settings.pseudoEnable = 255;
    SavePipelineSettings(cfg, model, frame, settings);
    // These last puts have to follow SavePipelineSettings, because their keys close the expected
    // list and the list is in tree order.
    PutPrecise(cfg, 4000000000u, 2, false);
    cfg.putInt<int32_t>("Io0x40", -1);
    cfg.putText("pgt", "x01ab00");

    const std::string ini = dir.File("s.ini");
    const std::string json = dir.File("s.json");
    ASSERT_EQ(cfg.writeFile(ini.c_str()), S_OK);
    ASSERT_EQ(cfg.writeFile(json.c_str()), S_OK);

    // The expected list, in tree order, built from the tree itself.
    std::string pairs;
    // The names are fixed here but the values come from the tree, so the test covers writing and
    // reading back, not which values the pipeline chose. Mixed case matters: configparser lowers
    // option names by default, and a reader that did so would not match.
    for (const char* key : {"VideoDemosaic",
                            "StillDemosaic",
                            "AutoExposureTarget",
                            "AutoExposureEnable",
                            "AePercent",
                            "ExposureTime",
                            "ExposureAGain",
                            "WhiteBalanceTemp",
                            "WhiteBalanceTint",
                            "Hue",
                            "Saturation",
                            "Brightness",
                            "Contrast",
                            "Gamma",
                            "MonochromeEnable",
                            "MirrorDirection",
                            "AePolicy",
                            "AeThreshold",
                            "ExpoTimeDamp",
                            "ExpoGainDamp",
                            "AERectLeft",
                            "AERectTop",
                            "AERectRight",
                            "AERectBottom",
                            "AWBRectLeft",
                            "AWBRectTop",
                            "AWBRectRight",
                            "AWBRectBottom",
                            "ABBRectLeft",
                            "ABBRectTop",
                            "ABBRectRight",
                            "ABBRectBottom",
                            "HZ50",
                            "Negative",
                            "Rotate",
                            "ToneMapping",
                            "USM",
                            "DynamicDefectT1",
                            "DynamicDefectT2",
                            "PseudoStart",
                            "PseudoEnd",
                            "PseudoEnable",
                            "PreciseB2",
                            "Io0x40",
                            "pgt"}) {
        const auto value = cfg.getText(key);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(value) << key;
        // Builds pieces such as ["Io0x40", "-1"], with a comma before all but the first. Nothing
        // is escaped, so keys and values here must not hold quotes or backslashes.
        pairs += (pairs.empty() ? "" : ", ") + std::string("[\"") + key + "\", \"" + *value + "\"]";
    }
    const std::string expected = "{\"ini\": [" + pairs + "], \"json\": [" + pairs + "]}\n";
    const std::string output =
        RunCommand(std::string(VANDREL_PYTHON3) + " " + VANDREL_SETTINGS_READER + " " + ini + " " +
                   json + " 2>&1");
    EXPECT_EQ(output, expected);
}

#else

// The name matches the real test's, so a build without Python reports it as skipped instead of
// leaving it out.
TEST(SettingsFilesPython, IndependentReadersSeeEveryKeyAndValue) {
    GTEST_SKIP() << "no Python 3 interpreter";
}

#endif

}  // namespace
}  // namespace vandrel
