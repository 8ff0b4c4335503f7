/*
 * Checks how pipeline settings travel between a PipelineSettings struct and the key/value text of
 * an Implcfg. The model's flags and the frame decide which keys exist, how some are named and what
 * they are clamped to; saving writes text, and loading parses it back with a default, clamp or
 * fallback per key. Small helpers supply a full model, a frame and settings away from the
 * defaults, so a test can change one input and watch one key. Level range, exposure maximum and
 * black balance have their own save and load functions, tested after the main table.
 */
#include "settings/pipeline_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "settings/implcfg.h"
#include "settings/model_caps.h"
#include "settings/pipeline_keys.h"
#include "settings_fixtures.h"

namespace vandrel {
namespace {

// A colour model with every optional pipeline key.
PipelineModel FullColourModel() {
    PipelineModel m;
    // These flags, the gain range and the anti-shutter support below bring in LowNoise, CG,
    // ExposureAGain and AntiShutterEffect. A test that replaces the flags changes which of those
    // keys are saved.
    m.flags = caps::kLowNoise | caps::kConversionGain;
    m.gainMin = 100;
    m.gainMax = 5000;
    m.gainDefault = 100;
    m.antiShutterEffect = true;
    m.defAntiShutterEffect = 1;
    m.defLowNoise = 1;
    m.defCg = 1;
    return m;
}

PipelineFrame Frame() {
    PipelineFrame f;
    // The index becomes a key suffix when a model keeps exposure per resolution, giving
    // "ExposureTime1".
    f.resolutionIndex = 1;
    // Round sizes keep the rectangle arithmetic easy to follow: with 10000000 units across each
    // side, one pixel is 5000 units horizontally and 10000 vertically.
    f.width = 2000;
    f.height = 1000;
    f.exposureMin = 100;
    f.exposureMax = 2000000;
    // The pixel format is the suffix of the black balance keys ("BBG2"), and the bit depth below
    // sets their upper limit: 4095 for 12 bits.
    f.pixelFormat = 2;
    f.bitDepth = 12;
    return f;
}

// The values differ from the load defaults, for example a target of 150 against 120 and a gamma of
// 140 against 100, so a key that is dropped on the way shows up as a changed value.
PipelineSettings NonDefaultSettings() {
    PipelineSettings s;
    s.videoDemosaic = 3;
    s.stillDemosaic = 2;
    s.aeTarget = 150;
    s.aeEnable = false;
    s.aePercent = 10;
    s.antiShutterEffect = 0;
    s.exposureTime = 33000;
    s.gain = 300;
    s.temperature = 4500;
    s.tint = 900;
    // White balance gains are stored as an offset from 128, so these three become 72, 0 and -68 in
    // the tree.
    s.wbGain = {200, 128, 60};
    s.hue = -20;
    s.saturation = 200;
    s.brightness = -64;
    s.contrast = 30;
    s.gamma = 140;
    s.monochrome = true;
    s.mirror = 2;
    s.aePolicy = 3;
    s.aeThreshold = 9;
    s.expoTimeDamp = 400;
    s.expoGainDamp = 600;
    s.aeRect = {100, 50, 300, 150};
    s.awbRect = {0, 0, 2000, 1000};
    s.abbRect = {1, 1, 1999, 999};
    s.hz50 = 1;
    s.negative = true;
    s.lowNoise = false;
    s.rotate = 270;
    s.toneMapping = 1;
    s.cg = 0;
    s.usm = 250;
    s.dynamicDefectT1 = 50;
    s.dynamicDefectT2 = 70;
    s.pseudoStart = 0x00FF0000;
    s.pseudoEnd = 0x000000FF;
    // 255 is stored as the text "-1" and must come back as 255.
    s.pseudoEnable = 255;
    return s;
}

// The keys of the tree in order, read back through the INI export.
std::vector<std::string> KeysOf(Implcfg& cfg) {
    // The directory belongs to this call, so the exported file only has to last until it has been
    // read back.
    test::TempDir dir;
    const std::string file = dir.File("keys.ini");
    EXPECT_EQ(cfg.writeFile(file.c_str()), S_OK);
    std::istringstream in(test::ReadWholeFile(file));
    std::vector<std::string> keys;
    // Only the part before the first equals sign is kept, which relies on the export writing one
    // key per line.
    for (std::string line; std::getline(in, line);) keys.push_back(line.substr(0, line.find('=')));
    return keys;
}

std::string IniOf(Implcfg& cfg) {
    test::TempDir dir;
    const std::string file = dir.File("tree.ini");
    EXPECT_EQ(cfg.writeFile(file.c_str()), S_OK);
    return test::ReadWholeFile(file);
}

// The order is compared as well as the set of keys, so a new key must be added here at the
// position where saving writes it. Black balance keys are not in the list: loading the pipeline
// settings reads them, but SaveBlackBalanceKeys writes them.
TEST(PipelineSettings, EveryKeyOfTheTableInItsOrder) {
    Implcfg cfg("M", "eeprom");
    SavePipelineSettings(cfg, FullColourModel(), Frame(), NonDefaultSettings());
    const std::vector<std::string> expected = {"VideoDemosaic",
                                               "StillDemosaic",
                                               "AutoExposureTarget",
                                               "AutoExposureEnable",
                                               "AePercent",
                                               "AntiShutterEffect",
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
                                               "LowNoise",
                                               "Rotate",
                                               "ToneMapping",
                                               "CG",
                                               "USM",
                                               "DynamicDefectT1",
                                               "DynamicDefectT2",
                                               "PseudoStart",
                                               "PseudoEnd",
                                               "PseudoEnable"};
    EXPECT_EQ(KeysOf(cfg), expected);
    EXPECT_EQ(*cfg.getText("PseudoEnable"), "-1");
    // Rectangle edges are stored relative to the frame: 2000 of 2000 pixels gives 10000000, and
    // the left edge of 100 gives 100 * 10000000 / 2000 = 500000.
    EXPECT_EQ(*cfg.getText("AWBRectRight"), "10000000");
    EXPECT_EQ(*cfg.getText("AERectLeft"), "500000");
}

TEST(PipelineSettings, RoundTripsInEachModelForm) {
    struct Case {
        const char* name;
        const char* params;
        uint64_t flags;
        bool perResolutionExposure;
    } cases[] = {
        {"colour, temperature/tint", "eeprom", caps::kLowNoise | caps::kConversionGain, false},
        {"colour, RGB gains", "eeprom;wb=rgb", caps::kConversionGain | caps::kHdr, false},
        {"monochrome", "eeprom", caps::kMono, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineModel model = FullColourModel();
        model.flags = c.flags;
        model.exposurePerResolution = c.perResolutionExposure;
        Implcfg cfg("M", c.params);
        PipelineSettings saved = NonDefaultSettings();
        // A monochrome model stores no colour keys, and loading fills these fields with fixed
        // neutral values. The expected settings are set to the same values, otherwise the
        // temperature comparison below would fail for a reason unrelated to the round trip.
        if (caps::Has(c.flags, caps::kMono)) {
            saved.temperature = 6503;
            saved.tint = 1000;
            saved.hue = 0;
            saved.saturation = 128;
            saved.brightness = 0;
        }
        SavePipelineSettings(cfg, model, Frame(), saved);
        PipelineSettings loaded;
        LoadPipelineSettings(cfg, model, Frame(), loaded);
        // Saving the loaded settings into a second, empty store and comparing the two exports
        // covers all the stored keys at once, without a comparison for each field. The field
        // checks below catch an error that saving and loading would make in the same way.
        Implcfg again("M", c.params);
        SavePipelineSettings(again, model, Frame(), loaded);
        EXPECT_EQ(IniOf(again), IniOf(cfg));
        // The edge survives the change of units: 100 pixels become 500000, which is 100 pixels
        // again.
        EXPECT_EQ(loaded.aeRect.left, 100);
        EXPECT_EQ(loaded.abbRect.right, 1999);
        EXPECT_EQ(loaded.exposureTime, 33000u);
        EXPECT_EQ(loaded.pseudoEnable, 255);
        EXPECT_EQ(loaded.monochrome, true);
        // The parameter "wb=rgb" clears temptint, and the store then carries gains in place of
        // temperature and tint, so only one of the two forms can be compared.
        if (cfg.temptint) {
            EXPECT_EQ(loaded.temperature, saved.temperature);
        } else {
            EXPECT_EQ(loaded.wbGain, saved.wbGain);
            EXPECT_EQ(*cfg.getText("WBGainR"), "72");
        }
        if (c.perResolutionExposure) {
            EXPECT_EQ(*cfg.getText("ExposureTime1"), "33000");
            // The suffixed key replaces the plain one; a model of this kind does not write both.
            EXPECT_FALSE(cfg.getText("ExposureTime"));
        }
    }
}

TEST(PipelineSettings, MonochromeModelKeepsNoColourKeys) {
    PipelineModel model;
    model.flags = caps::kMono;
    Implcfg cfg("M", "eeprom");
    SavePipelineSettings(cfg, model, Frame(), NonDefaultSettings());
    for (const char* key :
         {"VideoDemosaic", "WhiteBalanceTemp", "Hue", "Saturation", "Brightness",
          "MonochromeEnable", "ExposureAGain", "AePolicy", "LowNoise", "CG", "AntiShutterEffect"}) {
        EXPECT_FALSE(cfg.getText(key)) << key;
    }
    // A colour key is planted by hand to show that loading ignores it for a monochrome model,
    // where hue is fixed at 0.
    cfg.putText("Hue", "50");
    // Only the green key is planted. Loading clamps 5000 to the 12-bit limit 4095 and spreads it
    // over all three channels.
    cfg.putText("BBG2", "5000");
    // Starting from non-default settings separates the fields that loading resets, such as hue
    // from -20 to 0, from those it leaves alone, such as videoDemosaic, which stays 3.
    PipelineSettings loaded = NonDefaultSettings();
    LoadPipelineSettings(cfg, model, Frame(), loaded);
    EXPECT_EQ(loaded.hue, 0);
    EXPECT_EQ(loaded.saturation, 128);
    EXPECT_EQ(loaded.temperature, 6503);
    EXPECT_EQ(loaded.tint, 1000);
    EXPECT_TRUE(loaded.monochrome);
    EXPECT_EQ(loaded.videoDemosaic, 3);  // not a monochrome key: unchanged
    EXPECT_EQ(loaded.blackBalance, (std::array<uint16_t, 3>{4095, 4095, 4095}));
}

// An out-of-range number is handled per key. Some clamp: Gamma 5 becomes 20 and AeThreshold 99
// becomes 15. Others fall back to a fixed value: AePercent 100 and Rotate 45 give 0, and
// ToneMapping 7 gives 2. Check which rule a key follows before changing its limits, because moving
// it from one rule to the other changes what existing files mean.
TEST(PipelineSettings, ReadRules) {
    using Field = std::function<int64_t(const PipelineSettings&)>;
    const Field aePercent = [](const PipelineSettings& s) { return s.aePercent; };
    const Field gamma = [](const PipelineSettings& s) { return s.gamma; };
    const Field rotate = [](const PipelineSettings& s) { return s.rotate; };
    const Field tone = [](const PipelineSettings& s) { return s.toneMapping; };
    const Field pseudoStart = [](const PipelineSettings& s) { return s.pseudoStart; };
    const Field pseudoEnable = [](const PipelineSettings& s) { return s.pseudoEnable; };
    const Field redGain = [](const PipelineSettings& s) { return s.wbGain[0]; };
    const Field target = [](const PipelineSettings& s) { return s.aeTarget; };
    const Field aeEnable = [](const PipelineSettings& s) { return s.aeEnable; };
    const Field mirror = [](const PipelineSettings& s) { return s.mirror; };
    const Field demosaic = [](const PipelineSettings& s) { return s.videoDemosaic; };
    const Field threshold = [](const PipelineSettings& s) { return s.aeThreshold; };
    const Field hz50 = [](const PipelineSettings& s) { return s.hz50; };
    const Field usm = [](const PipelineSettings& s) { return s.usm; };
    const Field t1 = [](const PipelineSettings& s) { return s.dynamicDefectT1; };
    const Field t2 = [](const PipelineSettings& s) { return s.dynamicDefectT2; };
    const Field time = [](const PipelineSettings& s) { return s.exposureTime; };
    const Field gain = [](const PipelineSettings& s) { return s.gain; };
    const Field cg = [](const PipelineSettings& s) { return s.cg; };
    const Field temperature = [](const PipelineSettings& s) { return s.temperature; };
    const Field lowNoise = [](const PipelineSettings& s) { return s.lowNoise; };
    const Field antiShutter = [](const PipelineSettings& s) { return s.antiShutterEffect; };
    const Field negative = [](const PipelineSettings& s) { return s.negative; };
    const Field damp = [](const PipelineSettings& s) { return s.expoTimeDamp; };
    // Edges are clamped to the frame after conversion: 5000000 units on a width of 2000 is pixel
    // 1000, -3 gives 0, and a bottom of 99999999 stops at the height of 1000.
    const Field awbLeft = [](const PipelineSettings& s) { return s.awbRect.left; };
    const Field abbBottom = [](const PipelineSettings& s) { return s.abbRect.bottom; };
    struct Case {
        const char* key;
        const char* text;  // nullptr: absent
        // The accessors return int64_t, so bool, signed and unsigned 32-bit fields share one
        // table; the PseudoStart value 2148676694 would not fit in an int32_t.
        Field field;
        int64_t expected;
        // Rows that leave out the last two members get these defaults, a plain tree and a model
        // with low noise and conversion gain.
        const char* params = "eeprom";
        uint64_t flags = caps::kLowNoise | caps::kConversionGain;
    } cases[] = {
        {"AePercent", "100", aePercent, 0},
        {"AePercent", "99", aePercent, 99},
        {"Gamma", "5", gamma, 20},
        {"Gamma", nullptr, gamma, 100},
        {"Rotate", "45", rotate, 0},
        {"Rotate", "270", rotate, 270},
        {"ToneMapping", nullptr, tone, 2},
        {"ToneMapping", "0", tone, 0},
        {"ToneMapping", "7", tone, 2},
        {"PseudoStart", "16777216", pseudoStart, 0},             // bit 24
        {"PseudoStart", "2148676694", pseudoStart, 2148676694},  // bit 31 and a colour
        {"PseudoEnable", "-1", pseudoEnable, 255},
        {"PseudoEnable", "30", pseudoEnable, 23},
        {"PseudoEnable", nullptr, pseudoEnable, 0},
        {"WBGainR", "72", redGain, 200, "eeprom;wb=rgb"},
        {"WBGainR", "127", redGain, 255, "eeprom;wb=rgb"},
        {"WBGainR", "-500", redGain, 1, "eeprom;wb=rgb"},
        {"WBGainR", nullptr, redGain, 128, "eeprom;wb=rgb"},
        {"AutoExposureTarget", "5", target, 16},
        {"AutoExposureTarget", nullptr, target, 120},
        {"AutoExposureEnable", nullptr, aeEnable, 0, "eeprom;ae=false"},
        {"AutoExposureEnable", "3", aeEnable, 1, "eeprom;ae=false"},
        {"AutoExposureEnable", "-1", aeEnable, 0},
        {"MirrorDirection", "7", mirror, 3},
        {"VideoDemosaic", "5", demosaic, 0},
        {"VideoDemosaic", "4", demosaic, 4},
        {"AeThreshold", "1", threshold, 2},
        {"AeThreshold", "99", threshold, 15},
        {"AeThreshold", nullptr, threshold, 5},
        {"HZ50", "9", hz50, 2},
        {"USM", "511", usm, 500},
        {"DynamicDefectT1", "0", t1, 10},
        {"DynamicDefectT2", "200", t2, 100},
        {"ExposureTime", "5", time, 100},
        {"ExposureTime", nullptr, time, 777},
        {"ExposureTime", "9000000", time, 2000000},
        {"ExposureAGain", nullptr, gain, 100},
        {"ExposureAGain", "20", gain, 100},
        {"CG", "2", cg, 1},
        {"CG", "2", cg, 2, "eeprom", caps::kConversionGain | caps::kConversionGain3},
        {"CG", "2", cg, 2, "eeprom", caps::kHdr},  // read, though only bit 26 writes it
        {"CG", nullptr, cg, 1},
        {"WhiteBalanceTemp", "500", temperature, 1000},
        {"WhiteBalanceTemp", "-5", temperature, 25000},  // read unsigned
        {"LowNoise", nullptr, lowNoise, 1},
        {"LowNoise", "0", lowNoise, 0},
        {"AntiShutterEffect", nullptr, antiShutter, 1},
        {"AntiShutterEffect", "9", antiShutter, 1},
        {"Negative", "5", negative, 1},
        {"ExpoTimeDamp", "1001", damp, 1000},
        {"AWBRectLeft", "-3", awbLeft, 0},
        {"AWBRectLeft", "5000000", awbLeft, 1000},
        {"ABBRectBottom", nullptr, abbBottom, 600},
        {"ABBRectBottom", "99999999", abbBottom, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.text ? c.text : "(absent)") + " " + c.params);
        PipelineModel model = FullColourModel();
        // The flags decide how far CG may go: a stored 2 is read as 1 with kConversionGain alone,
        // but stays 2 once kConversionGain3 is added or when kHdr is set.
        model.flags = c.flags;
        Implcfg cfg("M", c.params);
        // An absent key is left out altogether, since an empty text would be a stored value that
        // does not parse.
        if (c.text) cfg.putText(c.key, c.text);
        PipelineSettings s;
        // 777 is no default, so the row with no ExposureTime proves that an absent key leaves the
        // field as it was. The frame's limits of 100 and 2000000 apply to stored values.
        s.exposureTime = 777;
        LoadPipelineSettings(cfg, model, Frame(), s);
        EXPECT_EQ(c.field(s), c.expected);
    }
}

TEST(PipelineSettings, NoTreeGivesTheDefaults) {
    Implcfg cfg("M", "wb=rgb;ae=false");
    // Starting from non-default values shows which fields are overwritten without a tree: the
    // target goes from 150 to 120, while the exposure time stays.
    PipelineSettings s = NonDefaultSettings();
    LoadPipelineSettings(cfg, FullColourModel(), Frame(), s);
    EXPECT_EQ(s.aeTarget, 120);
    // The default for this key is not fixed: it follows the store's aeEnable, which "ae=false" has
    // cleared.
    EXPECT_FALSE(s.aeEnable);
    EXPECT_EQ(s.gamma, 100);
    EXPECT_EQ(s.wbGain, (std::array<uint8_t, 3>{128, 128, 128}));
    EXPECT_EQ(s.toneMapping, 2u);
    // The default rectangle is a share of the frame: the left edge lies at 40% of 2000, which is
    // 800, and the bottom at 60% of 1000, which is 600.
    EXPECT_EQ(s.aeRect.left, 800);
    EXPECT_EQ(s.aeRect.bottom, 600);
    EXPECT_EQ(s.exposureTime, 33000u);  // "unchanged" keys keep the pipeline's value
    // A fresh struct gave 5 for an absent threshold in the table above; here the field already
    // held 9 and keeps it.
    EXPECT_EQ(s.aeThreshold, 9);
    SavePipelineSettings(cfg, FullColourModel(), Frame(), s);  // no tree: nothing, no crash
    EXPECT_FALSE(cfg.getText("Gamma"));
}

TEST(PipelineSettings, NormalisedCoordinates) {
    EXPECT_EQ(NormalisedCoordinate(0, 2000), 0);
    EXPECT_EQ(NormalisedCoordinate(2000, 2000), 10000000);
    // One third of 10000000 is 3333333.33 and rounds down, while two thirds below is 6666666.67
    // and rounds up.
    EXPECT_EQ(NormalisedCoordinate(1, 3), 3333333);
    EXPECT_EQ(NormalisedCoordinate(2, 3), 6666667);  // half up
    // A size of zero gives 0 and must not reach the division.
    EXPECT_EQ(NormalisedCoordinate(5, 0), 0);
    // The product 2147483647 * 10000000 fits in 64 bits, but the result does not fit in 32, so 0
    // is returned and not a truncated number.
    EXPECT_EQ(NormalisedCoordinate(2147483647, 1), 0);  // beyond 32 bits
    for (uint32_t size : {1u, 3u, 641u, 4096u, 9999u}) {
        // The step grows with the size, so small sizes are tested at each pixel and large ones at
        // about 17 points: 9999 gives a step of 589. Even at 9999 a pixel spans about 1000 units,
        // so rounding to a whole unit cannot move it to a neighbour.
        for (uint32_t p = 0; p <= size; p += 1 + size / 17) {
            EXPECT_EQ(PixelCoordinate(NormalisedCoordinate(static_cast<int32_t>(p), size), size),
                      static_cast<int32_t>(p));
        }
    }
}

TEST(LevelRangeKeys, PackedBytesAndMode) {
    Implcfg cfg("M", "eeprom");
    const uint8_t low[4] = {1, 2, 3, 200};
    const uint8_t high[4] = {255, 255, 255, 255};
    SaveLevelRangeSetting(cfg, 2, low, high);
    EXPECT_EQ(*cfg.getText("LevelRange"), "2");
    // The first byte goes lowest: 1, 2, 3 and 200 pack to 0xC8030201. The last byte sets the top
    // bit, so the stored text is a negative number; four bytes of 255 give -1 in the same way.
    EXPECT_EQ(*cfg.getText("LevelRangeLow"), std::to_string(static_cast<int32_t>(0xC8030201u)));
    EXPECT_EQ(*cfg.getText("LevelRangeHigh"), "-1");
    // The capture starts after the save, so the line it holds comes from loading.
    test::LogCapture log;
    const LevelRangeSetting read = LoadLevelRange(cfg);
    EXPECT_EQ(read.mode, 2);
    EXPECT_EQ(read.low, (std::array<uint8_t, 4>{1, 2, 3, 200}));
    EXPECT_EQ(read.high, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_TRUE(log.Has(
        "InitPipeLineStep2: levelrange = 2, low = (1, 2, 3, 200), high = (255, 255, 255, 255)\n"));

    // Only some modes survive loading. 2 and 65534 are kept, and "-2" is the same 16-bit value as
    // 65534. Stored values of 1 and 3 read as 0, and so does 70000, which does not fit in 16 bits.
    struct Case {
        const char* text;
        uint16_t mode;
    } modes[] = {{"1", 0}, {"2", 2}, {"65534", 65534}, {"-2", 65534}, {"3", 0}, {"70000", 0}};
    for (const Case& c : modes) {
        cfg.putText("LevelRange", c.text);
        EXPECT_EQ(LoadLevelRange(cfg).mode, c.mode) << c.text;
    }
    Implcfg empty("M", "eeprom");
    // With none of the three keys present, the result must leave the image levels unchanged.
    EXPECT_TRUE(LoadLevelRange(empty).IsIdentity());
}

TEST(LevelRangeKeys, OneShotResultIsSavedOnce) {
    Implcfg cfg("M", "eeprom");
    cfg.putText("LevelRange", "1");
    // The counter is passed to the save function, which writes only while it is 0 and leaves it
    // non-zero. The caller therefore owns the counter and must keep it between calls.
    uint32_t calls = 0;
    const uint8_t low[4] = {10, 10, 10, 10};
    const uint8_t high[4] = {240, 240, 240, 240};
    const uint8_t later[4] = {0, 0, 0, 0};
    EXPECT_TRUE(SaveLevelRange(cfg, calls, low, high));
    EXPECT_FALSE(SaveLevelRange(cfg, calls, later, later));
    // Saving also turns the stored mode from 1 into 0, so the finished request is not seen again
    // at the next load.
    EXPECT_EQ(*cfg.getText("LevelRange"), "0");
    // The low value is still 10 from the first call, which shows that the refused second call did
    // not touch the keys.
    EXPECT_EQ(LoadLevelRange(cfg).low[0], 10);
    // Resetting the counter is what allows another result to be saved.
    calls = 0;  // the next one-shot
    EXPECT_TRUE(SaveLevelRange(cfg, calls, later, high));
    EXPECT_EQ(LoadLevelRange(cfg).low[0], 0);
}

// Values outside the limits are dropped, not clamped: 5000001 and 9999 give no time, while 5000000
// and 10000 are accepted. The limits for gain are 100 and 5000, both included.
TEST(AeMaximumKeys, TakenOnlyInsideTheirRanges) {
    struct Case {
        const char* time;
        const char* gain;
        // When this is false, a stored gain is ignored even if it is valid, as the row with gain
        // 100 shows.
        bool gainRange;
        // An empty optional tells the caller to keep its own maximum, which a 0 could not do
        // without looking like a value.
        std::optional<uint32_t> expectedTime;
        std::optional<uint16_t> expectedGain;
    } cases[] = {
        {"5000001", "5001", true, std::nullopt, std::nullopt},
        {"5000000", "5000", true, 5000000u, uint16_t{5000}},
        {"9999", "99", true, std::nullopt, std::nullopt},
        {"10000", "100", false, 10000u, std::nullopt},
        {nullptr, nullptr, true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Implcfg cfg("M", "eeprom");
        if (c.time) cfg.putText("AeMaxTime", c.time);
        if (c.gain) cfg.putText("AeMaxGain", c.gain);
        const AeMaximum m = LoadAeMaximum(cfg, c.gainRange);
        EXPECT_EQ(m.time, c.expectedTime) << (c.time ? c.time : "-");
        EXPECT_EQ(m.gain, c.expectedGain) << (c.gain ? c.gain : "-");
    }
    Implcfg cfg("M", "eeprom");
    SaveAeMaximum(cfg, 300000, 800);
    EXPECT_EQ(LoadAeMaximum(cfg, true).time, 300000u);
    EXPECT_EQ(LoadAeMaximum(cfg, true).gain, 800);
}

TEST(BlackBalanceKeys, PerPixelFormatClampedToItsDepth) {
    Implcfg cfg("M", "eeprom");
    // The 5000 is stored as given and limited only on reading: the same keys give 4095 at 12 bits,
    // 255 at 8 bits and 5000 at 16 bits.
    SaveBlackBalanceKeys(cfg, false, {5000, 20, 30}, 2);
    EXPECT_EQ(LoadBlackBalance(cfg, false, 2, 12), (std::array<uint16_t, 3>{4095, 20, 30}));
    EXPECT_EQ(LoadBlackBalance(cfg, false, 2, 8), (std::array<uint16_t, 3>{255, 20, 30}));
    EXPECT_EQ(LoadBlackBalance(cfg, false, 2, 16), (std::array<uint16_t, 3>{5000, 20, 30}));
    // Format 3 has no keys of its own, so it reads zeros and does not borrow the values saved for
    // format 2.
    EXPECT_EQ(LoadBlackBalance(cfg, false, 3, 12), (std::array<uint16_t, 3>{0, 0, 0}));
    Implcfg mono("M", "eeprom");
    // A monochrome save keeps only the middle value, 40, under the green key. Loading copies it to
    // all three channels, so the 1 and the 3 are lost by design of the format.
    SaveBlackBalanceKeys(mono, true, {1, 40, 3}, 0);
    EXPECT_FALSE(mono.getText("BBR0"));
    EXPECT_FALSE(mono.getText("BBB0"));
    EXPECT_EQ(LoadBlackBalance(mono, true, 0, 8), (std::array<uint16_t, 3>{40, 40, 40}));
}

}  // namespace
}  // namespace vandrel
