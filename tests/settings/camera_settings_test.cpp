/*
 * Checks how camera settings are written to a tree of text keys and how they come back on first
 * open. Saving picks keys by the model's features and names several of them by resolution, pixel
 * format or pipeline depth. Restoring has two halves that must run in order: RestoreBeforePipeline
 * fills CameraSettings, and RestoreAfterPipeline uses the resolution, format and depth held there
 * to find the remaining keys. A recording target takes the camera's place and logs its calls in
 * one stream, so the tests can compare order as well as values. Many tests plant text directly in
 * the tree to reach out-of-range and damaged values.
 */
#include "settings/camera_settings.h"

#include <gtest/gtest.h>

#include <sstream>

#include "settings/implcfg.h"
#include "settings/io_settings.h"
#include "settings/model_caps.h"
#include "settings_fixtures.h"

namespace vandrel {
namespace {

using test::FakeMemory;

// A model with every camera-level key.
CameraModel FullModel() {
    // The read tests clamp to the limits set here, so changing one changes their expected values:
    // maxSpeed 4 caps "FrameRate" at 4, previewCount 3 caps "PreviewSize" at index 2, and 12 bits
    // as the deepest format caps "BlackLevel" at 496.
    CameraModel m;
    m.flags = caps::kBinSkip | caps::kFan | caps::kTec | caps::kPreciseFrameRate | caps::kHeat |
              caps::kLightSource | caps::kBlackLevel | caps::kHighFullwell | caps::kTriggerSoft |
              caps::kDepth12;
    m.previewCount = 3;
    m.stillCount = 2;
    m.maxSpeed = 4;
    m.maxFanSpeed = 3;
    m.maxHeat = 10;
    m.maxLightSource = 5;
    m.ioLineCount = 2;
    m.lowPower = true;
    m.hwDenoise = true;
    m.hwSharpening = true;
    m.hwHdr = true;
    m.globalReset = true;
    m.maxOverclock = 4;
    // Bits 0, 2 and 18 are set, one for each supported pixel format, which leaves format 1 as an
    // unsupported value inside the range.
    m.supportedFormats = 0b101 | (1u << 18);
    return m;
}

// Records what first open hands to the camera, in order.
class RecordingTarget : public FirstOpenTarget, public IoLines {
  public:
    // The logged index shows which resolution had been restored by the time the range was asked
    // for. The values are the minimum, the maximum and the default time.
    ExposureRange ExposureRangeOf(uint32_t previewIndex) override {
        calls << "range(" << previewIndex << ") ";
        return {100, 1000000, 20000};
    }
    // The depth sets the limit for the black balance: 12 bits for format 2 allow values up to
    // 4095.
    uint32_t PixelFormatBits(uint8_t format) override {
        calls << "bits(" << int{format} << ") ";
        return format == 2 ? 12 : 8;
    }
    void ApplyBlackBalance(const std::array<uint16_t, 3>& o) override {
        calls << "bb(" << o[0] << "," << o[1] << "," << o[2] << ") ";
    }
    HRESULT PutRoi(uint32_t x, uint32_t y, uint32_t w, uint32_t h) override {
        calls << "roi(" << x << "," << y << "," << w << "," << h << ") ";
        return roiResult;
    }
    // The same object also plays the I/O controller, so line commands land in the same stream as
    // the other calls and their relative order can be checked. With hasIo false the camera has no
    // controller.
    IoLines* Io() override { return hasIo ? this : nullptr; }
    void SetTriggerSource(uint8_t source) override { calls << "source(" << int{source} << ") "; }
    HRESULT IoControl(uint32_t line, uint32_t command, uint32_t value) override {
        calls << "io(" << line << "," << command << "," << value << ") ";
        // The call is logged before either failure is returned, so a refused command still appears
        // in the stream. The two codes stay distinct because restoring goes on after E_NOTIMPL but
        // ends the line after E_INVALIDARG.
        if (command == missingCommand) return E_NOTIMPL;
        return (line == failLine && command == failCommand) ? E_INVALIDARG : S_OK;
    }

    std::ostringstream calls;
    HRESULT roiResult = S_OK;
    bool hasIo = false;
    // Beyond the lines any test restores, so no command fails until a test picks a line.
    uint32_t failLine = 99;
    uint32_t failCommand = 0;
    uint32_t missingCommand = 0;  // a command the controller does not have
};

// Restores from a fresh tree that holds at most one key and returns the resulting settings. A null
// text leaves the key absent, which is a different case from text that is not a number. The
// settings come in by value, so a caller's starting values show through wherever the key changes
// nothing.
CameraSettings RestoreKey(const CameraModel& model, const char* key, const char* text,
                          CameraSettings s = {}) {
    Implcfg cfg("M", "eeprom");
    if (text) cfg.putText(key, text);
    RecordingTarget target;
    RestoreBeforePipeline(cfg, nullptr, model, s, target);
    return s;
}

// The values 1 to 8 are kept, other values below 128 become 1, and those from 128 up become 0x81.
// So 132, which is 0x84, loses its low bits and comes back as 0x81. Absent and unreadable text
// also give 1.
TEST(CameraSettings, BinningReadRule) {
    struct Case {
        const char* text;
        uint8_t expected;
    } cases[] = {{"132", 0x81}, {"9", 1},      {nullptr, 1}, {"3", 3},
                 {"8", 8},      {"0", 1},      {"-5", 1},    {"127", 1},
                 {"128", 0x81}, {"200", 0x81}, {"abc", 1},   {"99999", 0x81}};
    for (const Case& c : cases) {
        CameraSettings start;
        // None of the cases expects 4, so a rule that merely kept the old value would be caught.
        start.binning = 4;
        EXPECT_EQ(RestoreKey(FullModel(), "Binning", c.text, start).binning, c.expected)
            << (c.text ? c.text : "-");
    }
}

// Two outcomes are told apart. A number that fits the field's type but not its range is moved to
// the nearest limit, as "TECTarget" -600 becomes -500. A number too large for the type leaves the
// setting alone, as "Heat" 40000 keeps 7. An absent "FrameRate" also keeps its old value.
TEST(CameraSettings, CameraLevelReadRules) {
    using Field = int64_t (*)(const CameraSettings&);
    struct Case {
        const char* key;
        const char* text;
        // A common wide result lets signed and unsigned fields share one table; lambdas without
        // captures convert to this pointer type.
        Field field;
        int64_t expected;
    } cases[] = {
        {"TECTarget", "-600", [](const CameraSettings& s) -> int64_t { return s.tecTarget; }, -500},
        {"TECTarget", "401", [](const CameraSettings& s) -> int64_t { return s.tecTarget; }, 400},
        {"TEC", "2", [](const CameraSettings& s) -> int64_t { return s.tec; }, 1},
        {"FrameRate", "9", [](const CameraSettings& s) -> int64_t { return s.speed; }, 4},
        {"FrameRate", nullptr, [](const CameraSettings& s) -> int64_t { return s.speed; }, 2},
        {"Skip", "5", [](const CameraSettings& s) -> int64_t { return s.skip; }, 1},
        {"Fan", "7", [](const CameraSettings& s) -> int64_t { return s.fanSpeed; }, 3},
        {"Heat", "-3", [](const CameraSettings& s) -> int64_t { return s.heat; }, 0},
        {"Heat", "40000", [](const CameraSettings& s) -> int64_t { return s.heat; },
         7},  // not an i16: unchanged
        {"Heat", "99", [](const CameraSettings& s) -> int64_t { return s.heat; }, 10},
        {"LightSource", "6", [](const CameraSettings& s) -> int64_t { return s.lightSource; }, 5},
        {"BlackLevel", "9999", [](const CameraSettings& s) -> int64_t { return s.blackLevel; },
         496},
        {"HighFullwell", "3", [](const CameraSettings& s) -> int64_t { return s.highFullwell; }, 1},
        {"LowPower", "1", [](const CameraSettings& s) -> int64_t { return s.lowPower; }, 1},
        {"Denoise", "101", [](const CameraSettings& s) -> int64_t { return s.denoise; }, 100},
        {"UsmStrength", "999", [](const CameraSettings& s) -> int64_t { return s.usmStrength; },
         500},
        {"UsmRadius", "0", [](const CameraSettings& s) -> int64_t { return s.usmRadius; }, 1},
        {"UsmRadius", "11", [](const CameraSettings& s) -> int64_t { return s.usmRadius; }, 10},
        {"HdrK", "0", [](const CameraSettings& s) -> int64_t { return s.hdrK; }, 1},
        {"HdrK", "70000", [](const CameraSettings& s) -> int64_t { return s.hdrK; }, 77},
        {"HdrThreshold", "5000", [](const CameraSettings& s) -> int64_t { return s.hdrThreshold; },
         4094},
        {"GlobalResetMode", "-4", [](const CameraSettings& s) -> int64_t { return s.globalReset; },
         1},
        {"Overclock", "9", [](const CameraSettings& s) -> int64_t { return s.overclock; }, 4},
        {"PixelFormat", "40", [](const CameraSettings& s) -> int64_t { return s.pixelFormat; }, 18},
        {"PixelFormat", "1", [](const CameraSettings& s) -> int64_t { return s.pixelFormat; },
         0},  // unsupported
        {"PixelFormat", "2", [](const CameraSettings& s) -> int64_t { return s.pixelFormat; }, 2},
        {"PreviewSize", "7", [](const CameraSettings& s) -> int64_t { return s.previewIndex; }, 2},
        {"StillSize", "7", [](const CameraSettings& s) -> int64_t { return s.stillIndex; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.text ? c.text : "(absent)"));
        // These starting values lie within range but differ from the limits, so "unchanged" cannot
        // be mistaken for "clamped".
        CameraSettings start;
        start.speed = 2;
        start.heat = 7;
        start.hdrK = 77;
        EXPECT_EQ(c.field(RestoreKey(FullModel(), c.key, c.text, start)), c.expected);
    }
}

// A key goes unused when its feature flag is off or when there is a single resolution to choose
// from. Reading has to follow the same rule as writing, because a tree may hold keys that this
// model would never have saved.
TEST(CameraSettings, KeysOfMissingFeaturesAreNeitherWrittenNorRead) {
    CameraModel model;
    model.previewCount = 1;
    model.stillCount = 1;
    model.maxSpeed = 9;
    CameraSettings s;
    s.previewIndex = 0;
    s.tecTarget = 33;
    Implcfg cfg("M", "eeprom");
    SaveCameraSettings(cfg, model, s, nullptr);
    for (const char* key :
         {"PreviewSize", "StillSize", "Skip", "PreciseB0", "Bandwidth", "Fan", "TEC", "TECTarget",
          "Heat", "LightSource", "BlackLevel", "HighFullwell", "LowPower"}) {
        EXPECT_FALSE(cfg.getText(key)) << key;
    }
    // Planted by hand, since saving has just left both keys out. If "TECTarget" were read, -600
    // would turn 33 into -500.
    cfg.putText("PreviewSize", "0");
    cfg.putText("TECTarget", "-600");
    s.previewIndex = 0;
    RecordingTarget target;
    model.previewCount = 1;
    RestoreBeforePipeline(cfg, nullptr, model, s, target);
    EXPECT_EQ(s.tecTarget, 33);

    // Two preview resolutions and one still resolution: no "StillSize".
    model.previewCount = 2;
    // A fresh tree, so that keys planted above cannot pass for saved ones. Each size key depends
    // on its own resolution count.
    Implcfg two("M", "eeprom");
    SaveCameraSettings(two, model, s, nullptr);
    EXPECT_TRUE(two.getText("PreviewSize"));
    EXPECT_FALSE(two.getText("StillSize"));
    two.putText("StillSize", "1");
    s.stillIndex = 0;
    RestoreBeforePipeline(two, nullptr, model, s, target);
    EXPECT_EQ(s.stillIndex, 0u);
}

// The order of lines in the written file shows the order of saving: camera keys first, then the
// pipeline's starting with "VideoDemosaic", and the black balance last.
TEST(CameraSettings, SaveWritesTheCameraKeysThenThePipelineAndBlackBalance) {
    CameraSettings s;
    s.previewIndex = 1;
    s.stillIndex = 1;
    s.binning = 0x81;
    s.precise = 123456;
    // Chooses the letter in "PreciseA1"; the digit is previewIndex.
    s.pipeline16 = true;
    s.tecTarget = -150;
    PipelineSnapshot pipeline;
    pipeline.frame.width = 100;
    pipeline.frame.height = 100;
    // The pixel format becomes the digit at the end of the black balance keys, here "BBR2", "BBG2"
    // and "BBB2".
    pipeline.frame.pixelFormat = 2;
    pipeline.blackBalance = {5, 6, 7};
    Implcfg cfg("M", "eeprom");
    test::LogCapture log;
    SaveCameraSettings(cfg, FullModel(), s, &pipeline);
    EXPECT_TRUE(log.Has("FlushCfg\n"));
    test::TempDir dir;
    ASSERT_EQ(cfg.writeFile(dir.File("s.ini").c_str()), S_OK);
    std::istringstream in(test::ReadWholeFile(dir.File("s.ini")));
    std::vector<std::string> keys;
    // Keeps the text before the equals sign, so the comparison covers key order and not values.
    for (std::string line; std::getline(in, line);) keys.push_back(line.substr(0, line.find('=')));
    const std::vector<std::string> head = {
        "PreviewSize", "StillSize",    "Binning",  "Skip",         "FrameRate", "PreciseA1",
        "Bandwidth",   "Fan",          "TEC",      "TECTarget",    "Heat",      "LightSource",
        "BlackLevel",  "HighFullwell", "LowPower", "VideoDemosaic"};
    // Guards the iterator arithmetic below, which would run outside the vector if fewer lines had
    // been written.
    ASSERT_GT(keys.size(), head.size() + 3);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + head.size()), head);
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
              (std::vector<std::string>{"BBR2", "BBG2", "BBB2"}));
    EXPECT_EQ(*cfg.getText("Binning"), "129");
    EXPECT_EQ(*cfg.getText("PreciseA1"), "123456");
    EXPECT_EQ(*cfg.getText("TECTarget"), "-150");
    // Passes by returning: without a tree the call must do nothing.
    Implcfg none("M", nullptr);
    SaveCameraSettings(none, FullModel(), s, &pipeline);  // no tree: nothing
}

// The limit is 31 at 8 bits and doubles with each further bit: 31 * 4 = 124 at 10 bits, 31 * 16 =
// 496 at 12 and 31 * 256 = 7936 at 16. When several depths are set, the deepest decides. kGmcy12
// and kDepthBit53 count as 12 bits.
TEST(CameraSettings, LargestBlackLevelByDeepestFormat) {
    struct Case {
        uint64_t flags;
        uint16_t expected;
    } cases[] = {{0, 31},
                 {caps::kDepth10, 124},
                 {caps::kDepth10 | caps::kDepth16, 7936},
                 {caps::kDepth11, 248},
                 {caps::kDepth11 | caps::kDepth14, 1984},
                 {caps::kDepth10 | caps::kDepth12, 496},
                 {caps::kDepth12, 496},
                 {caps::kGmcy12, 496},
                 {caps::kDepthBit53, 496},
                 {caps::kDepth14, 1984},
                 {caps::kDepth16, 7936}};
    for (const Case& c : cases)
        EXPECT_EQ(LargestBlackLevel(c.flags), c.expected) << std::hex << c.flags;
}

// The same resolution keeps two separate values, "PreciseA3" for the 16-bit pipeline and
// "PreciseB3" for the other. With pipeline16 false the restore must pick 8 and not 7.
TEST(CameraSettings, PrecisePerPipelineDepthAndResolution) {
    Implcfg cfg("M", "eeprom");
    PutPrecise(cfg, 7, 3, true);
    PutPrecise(cfg, 8, 3, false);
    EXPECT_EQ(*cfg.getText("PreciseA3"), "7");
    EXPECT_EQ(*cfg.getText("PreciseB3"), "8");
    CameraSettings s;
    s.previewIndex = 3;
    s.pipeline16 = false;
    // Below the lowest bandwidth, so restoring raises it to 1.
    cfg.putText("Bandwidth", "0");
    RecordingTarget target;
    RestoreAfterPipeline(cfg, FullModel(), s, target);
    EXPECT_EQ(s.precise, 8u);
    EXPECT_EQ(s.bandwidth, 1);
}

// Names match by exact case. The value and the error code come back through the same 32-bit
// result, so a caller has to know which names exist.
TEST(CameraSettings, QueryDefaultComparesNamesExactly) {
    ModelDefaults d;
    d.defres = 2;
    // This is 2^32 - 100, the unsigned form of -100, which is what the signed result gives back.
    d.deftectarget = 4294967196u;  // stored as u32; answered in the result's 32 bits
    d.defHdrK = 3000;
    EXPECT_EQ(query_Default(d, "defres"), 2);
    EXPECT_EQ(query_Default(d, "defHdrK"), 3000);
    EXPECT_EQ(query_Default(d, "deftectarget"), -100);
    EXPECT_EQ(query_Default(d, "defRes"), E_INVALIDARG);
    EXPECT_EQ(query_Default(d, "DEFRES"), E_INVALIDARG);
    EXPECT_EQ(query_Default(d, "defhdrk"), E_INVALIDARG);
    EXPECT_EQ(query_Default(d, ""), E_INVALIDARG);
    EXPECT_EQ(query_Default(d, nullptr), E_INVALIDARG);
}

// Outside god mode a time is accepted only inside the range, and otherwise the caller's variable
// is left alone. In god mode the answer is always found: stored times are clamped, so 50 becomes
// 100, and an absent one gets a default. That default is the range's 20000 for video but 5000000
// for trigger, which is not held to the range's maximum.
TEST(ModeExpoTime, StoredTimeTakenOnlyInRangeOutsideGodMode) {
    const ExposureRange range{100, 1000000, 20000};
    struct Case {
        const char* params;
        bool trigger;
        const char* text;
        bool found;
        uint32_t time;
    } cases[] = {
        {"eeprom", false, "5000", true, 5000},
        {"eeprom", false, "50", false, 1},
        {"eeprom", true, "2000000", false, 1},
        {"eeprom", true, nullptr, false, 1},
        {"eeprom;god=1", true, nullptr, true, 5000000},
        {"eeprom;god=1", false, nullptr, true, 20000},
        {"eeprom;god=1", false, "50", true, 100},
        {"eeprom;god=1", true, "2000000", true, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params) + (c.trigger ? " trigger " : " video ") +
                     (c.text ? c.text : "-"));
        Implcfg cfg("M", c.params);
        if (c.text) cfg.putText(c.trigger ? "TriggerModeTime" : "VideoModeTime", c.text);
        // Lies below the minimum of 100, so a result of 1 proves that the variable was not
        // written.
        uint32_t time = 1;
        EXPECT_EQ(GetModeExpoTime(cfg, c.trigger, range, time), c.found);
        EXPECT_EQ(time, c.time);
    }
    Implcfg cfg("M", "eeprom");
    SaveModeExpoTime(cfg, true, 7000);
    SaveModeExpoTime(cfg, false, 8000);
    EXPECT_EQ(*cfg.getText("TriggerModeTime"), "7000");
    EXPECT_EQ(*cfg.getText("VideoModeTime"), "8000");
}

// The key "roi" with the resolution's number holds that number while a region is set and -1 once
// it is cleared. The marker alone tells whether the offset and size keys count, because clearing
// leaves them in place.
TEST(RegionOfInterest, SavedPerResolutionAndRestoredOnlyThere) {
    Implcfg cfg("M", "eeprom");
    SaveRoi(cfg, 0, 16, 8, 320, 240, 1920, 1080);
    EXPECT_EQ(*cfg.getText("roi0"), "0");
    EXPECT_EQ(*cfg.getText("xOffset0"), "16");
    EXPECT_EQ(*cfg.getText("yOffset0"), "8");
    EXPECT_EQ(*cfg.getText("xWidth0"), "320");
    EXPECT_EQ(*cfg.getText("yHeight0"), "240");
    // Stores a region first, so that the next call has something to clear.
    SaveRoi(cfg, 1, 4, 4, 100, 100, 1280, 720);
    SaveRoi(cfg, 1, 0, 0, 1280, 720, 1280, 720);  // cleared: the full frame
    EXPECT_EQ(*cfg.getText("roi1"), "-1");
    EXPECT_EQ(*cfg.getText("xWidth1"), "100");  // the size keys stay
    // A zero size clears too. As nothing was stored for this resolution before, its size keys do
    // not appear.
    SaveRoi(cfg, 2, 0, 0, 0, 0, 640, 480);
    EXPECT_EQ(*cfg.getText("roi2"), "-1");
    EXPECT_FALSE(cfg.getText("xWidth2"));

    struct Case {
        const char* params;
        uint32_t resolution;
        const char* expected;
    } cases[] = {
        {"eeprom", 0, "roi(16,8,320,240) "},
        {"eeprom", 1, ""},        // cleared
        {"eeprom", 2, ""},        // cleared
        {"eeprom", 3, ""},        // nothing stored
        {"eeprom;god=1", 0, ""},  // god mode restores no region
    };
    for (const Case& c : cases) {
        // Each case builds its own tree, because god mode is part of the parameters given at
        // construction.
        Implcfg restore("M", c.params);
        SaveRoi(restore, 0, 16, 8, 320, 240, 1920, 1080);
        SaveRoi(restore, 1, 4, 4, 100, 100, 1280, 720);
        SaveRoi(restore, 1, 0, 0, 0, 0, 1280, 720);
        SaveRoi(restore, 2, 0, 0, 0, 0, 640, 480);
        RecordingTarget target;
        LoadRoi(restore, c.resolution, target);
        EXPECT_EQ(target.calls.str(), c.expected) << c.params << " " << c.resolution;
    }
    // The marker says a region is set, but the offset is negative and the other keys are absent.
    // The camera must then get no region at all instead of a partly filled one.
    Implcfg damaged("M", "eeprom");
    damaged.putText("roi0", "0");
    damaged.putText("xOffset0", "-4");
    RecordingTarget target;
    LoadRoi(damaged, 0, target);
    EXPECT_EQ(target.calls.str(), "");
}

TEST(IoLineSettings, SetCommandsOfRestoredRowsAreWritten) {
    Implcfg cfg("M", "eeprom");
    SaveIoSetting(cfg, 3, 10, 2);      // line-independent: under line 0
    SaveIoSetting(cfg, 2, 12, 20000);  // line-dependent
    SaveIoSetting(cfg, 1, 11, 5);      // a get command
    SaveIoSetting(cfg, 1, 42, 1);      // a row that is not restored
    SaveIoSetting(cfg, 1, 14, 3);      // trigger source is not a table row
    // Values are stored as signed text, so the largest 32-bit value becomes "-1". Restoring turns
    // it back into 4294967295.
    SaveIoSetting(cfg, 0, 40, 4294967295u);
    EXPECT_EQ(*cfg.getText("Io0x10"), "2");
    EXPECT_FALSE(cfg.getText("Io3x10"));
    EXPECT_EQ(*cfg.getText("Io2x12"), "20000");
    EXPECT_FALSE(cfg.getText("Io1x11"));
    EXPECT_FALSE(cfg.getText("Io1x42"));
    EXPECT_FALSE(cfg.getText("Io1x14"));
    EXPECT_EQ(*cfg.getText("Io0x40"), "-1");
}

// The trigger source goes out once, before any line, and then each line follows the table's order,
// which is not numeric: 56 comes between 22 and 30, and 54 before 50.
TEST(IoLineSettings, RestoreOrderRangesAndFailures) {
    Implcfg cfg("M", "eeprom");
    // Above the highest trigger source, so it is handed over as 5.
    cfg.putText("Io0x14", "9");
    cfg.putText("Io0x12", "30000");  // above the maximum
    cfg.putText("Io1x18", "0");      // below the minimum of 1
    cfg.putText("Io0x40", "-1");     // written as i32, read as u32
    cfg.putText("Io1x4", "1");
    RecordingTarget target;
    target.failLine = 1;
    target.failCommand = 16;
    RestoreIoLines(cfg, 2, target);
    // Rows without a key are still sent with their default, which is 0 except for commands 18 and
    // 22, where it is 1.
    const std::string line0 =
        "io(0,4,0) io(0,6,0) io(0,8,0) io(0,10,0) io(0,12,20000) io(0,16,0) io(0,18,1) io(0,20,0) "
        "io(0,22,1) "
        "io(0,56,0) io(0,30,0) io(0,32,0) io(0,34,0) io(0,36,0) io(0,38,0) io(0,40,4294967295) "
        "io(0,48,0) "
        "io(0,54,0) io(0,50,0) io(0,52,0) ";
    // Line 1 skips the line-independent rows and ends at its failed command.
    const std::string line1 = "io(1,4,1) io(1,6,0) io(1,8,0) io(1,12,0) io(1,16,0) ";
    EXPECT_EQ(target.calls.str(), "source(5) " + line0 + line1);
}

// A controller without one of the commands (Model23's has no command 6)
// still gets the rows after it.
TEST(IoLineSettings, ACommandTheControllerLacksDoesNotEndTheLine) {
    Implcfg cfg("M", "eeprom");
    cfg.putText("Io0x16", "100");
    RecordingTarget target;
    target.missingCommand = 6;
    RestoreIoLines(cfg, 1, target);
    // Command 6 is still tried; what matters is that 8 follows it directly.
    EXPECT_NE(target.calls.str().find("io(0,6,0) io(0,8,0)"), std::string::npos);
    EXPECT_NE(target.calls.str().find("io(0,16,100)"), std::string::npos);
    EXPECT_NE(target.calls.str().find("io(0,52,0) "), std::string::npos) << "to the last row";
}

// Takes the settings through a memory image into a second tree, then runs both halves of the
// restore. Later keys depend on earlier ones: "PreviewSize" 1 selects "PreciseB1" and the "roi1"
// group, and "PixelFormat" 2 selects the "BBR2" group.
TEST(FirstOpen, RestoresFromTheImageInOrder) {
    FakeMemory memory;
    {
        // The writer lives in its own block, so the values can reach the second tree only through
        // the memory.
        Implcfg writer("M", "eeprom=64");
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, const char*>>{{"PreviewSize", "1"},
                                                              {"TriggerModeTime", "300000"},
                                                              {"VideoModeTime", "40000"},
                                                              {"FrameRate", "3"},
                                                              {"PixelFormat", "2"},
                                                              {"PreciseB1", "999"},
                                                              {"BBR2", "5000"},
                                                              {"BBG2", "20"},
                                                              {"BBB2", "30"},
                                                              {"roi1", "1"},
                                                              {"xOffset1", "2"},
                                                              {"yOffset1", "4"},
                                                              {"xWidth1", "64"},
                                                              {"yHeight1", "32"},
                                                              {"Io0x14", "2"}}) {
            writer.putText(key, value);
        }
        ASSERT_GT(writer.dump_to_eeprom(&memory, -1), 0);
    }
    Implcfg cfg("M", "eeprom=64");
    CameraModel model = FullModel();
    // One line is enough here, as the check stops at the first line command.
    model.ioLineCount = 1;
    CameraSettings s;
    RecordingTarget target;
    target.hasIo = true;
    test::LogCapture log;
    RestoreBeforePipeline(cfg, &memory, model, s, target);
    // Marks the point where the real caller would have a pipeline, so the comparison shows which
    // calls fall on each side of it.
    target.calls << "[pipeline] ";
    RestoreAfterPipeline(cfg, model, s, target);
    EXPECT_TRUE(log.Has("init: ok\n"));
    EXPECT_TRUE(log.Has("First: 1\n"));
    EXPECT_EQ(s.previewIndex, 1u);
    EXPECT_EQ(s.triggerModeTime, 300000u);
    EXPECT_EQ(s.videoModeTime, 40000u);
    EXPECT_EQ(s.speed, 3);
    EXPECT_EQ(s.pixelFormat, 2);
    EXPECT_EQ(s.precise, 999u);
    const std::string calls = target.calls.str();
    // Cuts the stream at the first line command. The red offset of 5000 comes out as 4095, the
    // most that 12 bits hold, so the depth has to be asked for before the black balance is
    // applied.
    EXPECT_EQ(calls.substr(0, calls.find("io(")),
              "range(1) [pipeline] bits(2) bb(4095,20,30) roi(2,4,64,32) source(2) ");
}

// Both halves must leave settings, memory and camera alone, whether the model is an accessory or
// the configuration has no tree.
TEST(FirstOpen, AccessoryModelsAndMissingTreeRestoreNothing) {
    FakeMemory memory;
    CameraModel accessory = FullModel();
    accessory.flags |= caps::Bit(49);
    Implcfg cfg("M", "eeprom");
    CameraSettings s;
    // A restore that ran without a "Binning" key would set this to 1, so a 4 that survives shows
    // that nothing was read.
    s.binning = 4;
    RecordingTarget target;
    target.hasIo = true;
    RestoreBeforePipeline(cfg, &memory, accessory, s, target);
    RestoreAfterPipeline(cfg, accessory, s, target);
    // An accessory is turned away before the memory is touched, not after an image has been
    // loaded.
    EXPECT_EQ(memory.reads, 0);
    EXPECT_EQ(s.binning, 4);
    EXPECT_EQ(target.calls.str(), "");

    // The model is a full one this time, so the missing tree is the reason that nothing happens.
    Implcfg none("M", "ini=");
    RestoreBeforePipeline(none, &memory, FullModel(), s, target);
    RestoreAfterPipeline(none, FullModel(), s, target);
    EXPECT_EQ(s.binning, 4);
    EXPECT_EQ(target.calls.str(), "");
}

}  // namespace
}  // namespace vandrel
