// The preset engine of PlBase: the list saved, updated and replaced with its
// blob in the settings tree, a record's values made safe and applied in
// their order when it is loaded, and the factory preset from the model's
// defaults.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pipeline/pl_base_fixture.h"
#include "pipeline/pl_preset_record.h"
#include "settings/hex_blob.h"
#include "settings/settings_keys.h"
#include "settings/stored_presets.h"

namespace vandrel::test {
namespace {

// With just these two formats, 12 bits is the deepest raw depth, which fixes the scale of stored
// black levels, and a format index such as 5 is one the model does not deliver.
constexpr uint64_t kFormats = kRaw8 | kRaw12;

// A PlBase with its pipeline, the settings tree holding data.
struct PresetRig : BaseRig {
    explicit PresetRig(uint64_t flags = kFormats, const char* params = "eeprom")
        : BaseRig(flags, 12, params) {
        // Saving and loading both return -1 until a pipeline exists, so the rig creates it before
        // a test body runs.
        base->CreatePipeline();
    }
    PlPipeline& Live() { return *base->Live(); }
    // The list as the tree now holds it, read back by the stored-presets reader.
    std::vector<PresetRecord> Stored() const {
        // Reading through the tree rather than from base->presets means a list changed in memory
        // but not written out fails the comparison.
        std::vector<PresetRecord> out;
        LoadPresets(*cfg, base->modelKey, out);
        return out;
    }
    std::string StoredText() const {
        // The key follows the white-balance form in use. The fallback "(none)" tells a key that
        // was never written from an emptied list, whose text is "x".
        return cfg->getText(cfg->temptint ? kPresetKey : kPresetKeyRgb).value_or("(none)");
    }
};

// A record's fields, copied out of its bytes.
PresetFields Fields(const PresetRecord& r) {
    // Copying the bytes avoids reading a byte array through a pointer of another type, and the
    // result stays valid when the list later changes.
    PresetFields f;
    std::memcpy(&f, r.bytes, sizeof f);
    return f;
}

// A zeroed record with a name, for a host's table.
PresetFields Named(const char* name) {
    PresetFields f{};
    // snprintf cuts a long name and always ends it within the field. The zeroed record matters
    // too, since a test sets just the fields it cares about.
    std::snprintf(f.name, kPresetNameBytes, "%s", name);
    return f;
}

const uint8_t* Bytes(const PresetFields& f) {
    // The pointer refers to the caller's record, so that record must outlive the call, and as a
    // table it has a count of 1.
    return reinterpret_cast<const uint8_t*>(&f);
}

TEST(PlPresets, TheChecksumIsZlibsCrc32) {
    // A fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(7);
    // The lengths include the empty buffer, whose checksum is 0, and 4099, which is 4096 + 3 and
    // so leaves a tail after whole words.
    for (size_t length : {0u, 1u, 80u, 456u, 4099u}) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        EXPECT_EQ(PresetCrc32(bytes.data(), length),
                  crc32(0L, bytes.data(), static_cast<uInt>(length)))
            << length;
    }
}

TEST(PlPresets, SavingChecksTheNameAndStoresTheWholeList) {
    PresetRig rig;
    PlBase& b = *rig.base;
    EXPECT_EQ(b.PlbSavePreset("A", 0), 0);
    // Three refusals have two codes: -3 for a name already in the list, -2 for one that is empty,
    // null or too long. None of them adds a record, so the count further down is 2.
    EXPECT_EQ(b.PlbSavePreset("A", 0), -3) << "an existing name";
    EXPECT_EQ(b.PlbSavePreset("", 0), -2);
    EXPECT_EQ(b.PlbSavePreset(nullptr, 0), -2);
    EXPECT_EQ(b.PlbSavePreset(std::string(128, 'n').c_str(), 0), -2) << "no room for its end";
    // 127 characters and the closing zero fill the 128-byte field exactly, so this is the longest
    // name accepted.
    EXPECT_EQ(b.PlbSavePreset(std::string(127, 'n').c_str(), 0), 0);
    ASSERT_EQ(b.presets.size(), 2u);

    // The current layout: its signature, the table name, the records.
    EXPECT_EQ(rig.StoredText().substr(0, 33), "x62a088927b4c0743aec15056488aea8c");
    const std::vector<PresetRecord> stored = rig.Stored();
    ASSERT_EQ(stored.size(), 2u);
    // Whole records are compared, so bytes that no field check would look at must survive the trip
    // through the tree as well.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(stored[i].bytes, b.presets[i].bytes, kPresetRecordBytes), 0) << i;
    EXPECT_STREQ(Fields(stored[0]).name, "A");
}

TEST(PlPresets, WithoutAPipelineNothingIsSaved) {
    // BaseRig alone never calls CreatePipeline, which is the difference from PresetRig. Even the
    // factory preset, index -1, is refused here.
    BaseRig rig(kFormats);
    EXPECT_EQ(rig.base->PlbSavePreset("A", 0), -1);
    EXPECT_EQ(rig.base->PlbLoadPreset(-1), -1);
    EXPECT_TRUE(rig.base->presets.empty());
}

TEST(PlPresets, ARecordHoldsTheStateAndTheCameraValues) {
    PresetRig rig(kFormats | kCoolerGroup | pbflag::kBlackLevel);
    PlBase& b = *rig.base;
    rig.Live().settings.contrast = 33;
    b.pixelFormat = kFormatRaw12;
    b.speed = 2;
    // Saving brings camera values into range, not just loading: 9 is stored as 2.
    b.fanSpeed = 9;     // above the model's maximum of 2
    // The unit is a tenth of a degree: 900 would be 90 degrees and is stored as 400, which is 40.
    b.tecTarget = 900;  // above 40 degrees
    b.blackLevel = 40;
    b.aeMaxTime = 123456;
    b.usmStrength = 300;
    rig.device.SetBinning(0x82);
    // The second argument ends up in the record's highFullwell field, checked below as 1.
    ASSERT_EQ(b.PlbSavePreset("day", 1), 0);
    // Fields returns a copy; binding it to a const reference keeps that copy alive to the end of
    // the test.
    const PresetFields& f = Fields(b.presets[0]);
    EXPECT_EQ(f.state.contrast, 33);
    // The pixel format travels in a reserved byte of the state, and the marker in the next byte
    // tells a loader that this byte is meaningful.
    EXPECT_EQ(f.state.stateReserved[0], kFormatRaw12);
    EXPECT_EQ(f.state.stateReserved[1], kPresetFormatMarker);
    EXPECT_EQ(f.speed, 2);
    EXPECT_EQ(f.fanSpeed, 2);
    EXPECT_EQ(f.tecTarget, 400);
    EXPECT_EQ(f.blackLevel, 40);
    EXPECT_EQ(f.binning, 0x82);
    EXPECT_EQ(f.aeMaxTime, 123456u);
    EXPECT_EQ(f.usmStrength, 300);
    EXPECT_EQ(f.highFullwell, 1);
    EXPECT_EQ(f.lightFrequency, f.state.lightFrequency);
}

TEST(PlPresets, AnUpdateKeepsTheNameAndTakesThePresentValues) {
    PresetRig rig;
    PlBase& b = *rig.base;
    ASSERT_EQ(b.PlbSavePreset("A", 0), 0);
    // Just the live pipeline changes here. The record must still hold the old contrast until
    // PlbUpdatePreset copies the present state into it.
    rig.Live().settings.contrast = -20;
    EXPECT_EQ(b.PlbUpdatePreset(0, 0), 0);
    EXPECT_STREQ(Fields(b.presets[0]).name, "A");
    EXPECT_EQ(Fields(b.presets[0]).state.contrast, -20);
    EXPECT_EQ(Fields(rig.Stored()[0]).state.contrast, -20);
    // The list has one record, so index 1 is just past its end.
    EXPECT_EQ(b.PlbUpdatePreset(1, 0), -1);
}

TEST(PlPresets, AHostsTableReplacesTheListWithItsNamesEnded) {
    PresetRig rig;
    PlBase& b = *rig.base;
    ASSERT_EQ(b.PlbSavePreset("old", 0), 0);
    // Filling both records with 'N' leaves their names without a closing zero, as a careless host
    // might.
    std::vector<uint8_t> table(2 * kPresetRecordBytes, 'N');
    // The call replaces the list instead of adding to it: "old" is gone and the count is 2, not 3.
    // The last byte of each name becomes zero, which leaves 127 letters.
    EXPECT_EQ(b.PlbPutPresetTable(table.data(), 2), 0);
    ASSERT_EQ(b.presets.size(), 2u);
    EXPECT_EQ(std::string(Fields(b.presets[1]).name), std::string(127, 'N'));
    EXPECT_EQ(rig.Stored().size(), 2u);
    EXPECT_EQ(b.PlbSavePreset(std::string(127, 'N').c_str(), 0), -3)
        << "a name compares within its field";

    // A null table is accepted together with a count of 0 and empties the list.
    EXPECT_EQ(b.PlbPutPresetTable(nullptr, 0), 0);
    EXPECT_TRUE(b.presets.empty());
    // Emptying writes the bare "x" and keeps the key, so an emptied list differs from one never
    // stored.
    EXPECT_EQ(rig.StoredText(), "x");
}

// A list belongs to one white-balance form: the other form keeps its own key.
TEST(PlPresets, TheTwoWhiteBalanceFormsKeepSeparateLists) {
    PresetRig rig;
    ASSERT_EQ(rig.base->PlbSavePreset("A", 0), 0);
    // Destroying the first object before the form changes means that the two built below can get
    // their lists from the tree alone.
    rig.base.reset();
    // The constructor reads the list under the key chosen by this flag, so it has to be set before
    // each PlBase is built.
    rig.cfg->temptint = false;
    PlBase rgb(rig.model, rig.cfg.get(), 1, 4, 640 * 480 * 2);
    EXPECT_TRUE(rgb.presets.empty());
    rig.cfg->temptint = true;
    PlBase tempTint(rig.model, rig.cfg.get(), 1, 4, 640 * 480 * 2);
    EXPECT_EQ(tempTint.presets.size(), 1u);
}

TEST(PlPresets, LoadingRefusesWhatIsNotThere) {
    PresetRig rig;
    PlBase& b = *rig.base;
    EXPECT_EQ(b.PlbLoadPreset(0), -1);
    // Of the negative indices, -1 stands for the factory preset; -2 is refused like an index past
    // the end.
    EXPECT_EQ(b.PlbLoadPreset(-2), -1);
    // The table call accepts a record with an empty name; the refusal comes when it is loaded.
    const PresetFields unnamed{};
    ASSERT_EQ(b.PlbPutPresetTable(Bytes(unnamed), 1), 0);
    EXPECT_EQ(b.PlbLoadPreset(0), -1) << "a record without a name";
}

// Values a stored record may hold that the camera must not take.
TEST(PlPresets, LoadingMakesTheValuesSafe) {
    PresetRig rig(kFormats | kCoolerGroup);
    rig.device.sharpening = true;
    PlBase& b = *rig.base;
    PresetFields f = Named("odd");
    // Out of range does not always mean clamped: 2000 falls back to 0, not to the limit of 1000,
    // while the 1000 below is kept.
    f.state.expoTimeDamp = 2000;
    f.state.expoGainDamp = 1000;
    f.state.aeThreshold = 40;
    f.state.aeTarget = 5;
    f.state.dynDefectT1 = 3;
    f.state.pseudoStart = 0x01000000;
    // In tenths of a degree, -900 is raised to the lower limit of -500, which is -50 degrees.
    f.tecTarget = -900;
    // The high bit 0x80 is kept and the factor in the low bits is cut from 12 to 8, so 0x8C
    // reaches the device as 0x88.
    f.binning = 0x8C;  // averaging by 12
    f.bandwidth = 0;
    f.usmRadius = 0;
    // A zero maximum time is replaced by the default of 350000 instead of being raised to the
    // camera's shortest time.
    f.aeMaxTime = 0;
    f.hdrK = 0;
    ASSERT_EQ(b.PlbPutPresetTable(Bytes(f), 1), 0);
    ASSERT_EQ(b.PlbLoadPreset(0), 0);
    const PlState& s = rig.Live().settings;
    EXPECT_EQ(s.expoTimeDamp, 0) << "above 1000";
    EXPECT_EQ(s.expoGainDamp, 1000);
    EXPECT_EQ(s.aeThreshold, 5u);
    EXPECT_EQ(s.aeTarget, 16);
    EXPECT_EQ(s.dynDefectT1, 10);
    EXPECT_EQ(s.pseudoStart, 0);
    EXPECT_EQ(b.tecTarget, -500);
    EXPECT_EQ(rig.device.Binning(), 0x88);
    EXPECT_EQ(b.aeMaxTime, 350000u);
    EXPECT_EQ(b.usmRadius, 1);
}

// Without the marker in state byte 158 the format index is bits 16 to 19 of
// the flag word; an index the camera does not deliver gives its default.
TEST(PlPresets, ThePixelFormatComesFromTheMarkerOrTheFlagWord) {
    struct Case {
        const char* name;
        uint8_t marker, byte157;
        uint32_t flagIndex;
        uint8_t expected;
    } cases[] = {
        {"marked", kPresetFormatMarker, kFormatRaw12, 0, kFormatRaw12},
        {"unmarked: flag word", 0, kFormatRaw8, kFormatRaw12, kFormatRaw12},
        {"not delivered: the default", kPresetFormatMarker, 5, 0, kFormatRaw8},
        {"beyond the formats: the default", 0, 0, 15, kFormatRaw8},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps a format applied by one load from passing for the result
        // of the next.
        PresetRig rig;
        PresetFields f = Named("f");
        f.state.stateReserved[0] = c.byte157;
        f.state.stateReserved[1] = c.marker;
        // The index sits above the low 16 bits of the flag word; 15 is the largest value its four
        // bits can hold.
        f.state.pipeFlags = c.flagIndex << 16;
        ASSERT_EQ(rig.base->PlbPutPresetTable(Bytes(f), 1), 0);
        ASSERT_EQ(rig.base->PlbLoadPreset(0), 0) << c.name;
        EXPECT_EQ(rig.base->pixelFormat, c.expected) << c.name;
        // The chosen format is also written to the settings tree. The fallback 99 equals none of
        // the expected formats, so a missing entry fails the check.
        EXPECT_EQ(rig.cfg->getInt<uint8_t>(keys::kPixelFormat, 99, 0, 255), c.expected) << c.name;
    }
}

// The values reach a streaming device in their order.
TEST(PlPresets, LoadingAppliesTheCameraValuesInOrder) {
    PresetRig rig(kFormats | kCoolerGroup | pbflag::kBlackLevel | pbflag::kBinSkip | MF_SENSOR0);
    RecordingCam& d = rig.device;
    d.denoise = d.sharpening = d.hdr = d.globalReset = d.readout = d.lowPower = true;
    PlBase& b = *rig.base;
    b.started = 1;
    PresetFields f = Named("night");
    // Starting from the live state keeps the fields not set here at values the pipeline already
    // accepted, so the calls below come from the chosen values.
    f.state = rig.Live().settings;
    f.state.expoTime = 20000;
    f.state.expoGain = 100;
    f.state.lightFrequency = 2;  // no flicker rounding of the time
    f.speed = 1;
    f.skip = 1;
    f.fanSpeed = 1;
    f.tecOn = 1;
    f.tecTarget = -50;
    f.heat = 3;
    f.lightSource = 4;
    // Some values are deliberately too large and show their limits in the calls: 150 becomes 100
    // here, the strength 900 becomes 500 and the HDR threshold 5000 becomes 4094.
    f.denoise = 150;
    f.usmStrength = 900;
    f.usmRadius = 3;
    f.usmThreshold = 4;
    f.hdrK = 2;
    f.hdrB = 3;
    f.hdrThreshold = 5000;
    // The record's level is on the 12-bit scale of the deepest raw format. It reaches the device
    // as 1, which is 16 >> 4, the step from 12 to 8 bits.
    f.blackLevel = 16;
    f.lowPower = 1;
    f.readoutMode = 2;
    f.binning = 2;
    f.modeBits = kPresetGlobalReset;
    ASSERT_EQ(b.PlbPutPresetTable(Bytes(f), 1), 0);
    // Clearing the record here drops calls made during setup, so the exact comparison covers the
    // load alone.
    d.calls.clear();
    ASSERT_EQ(b.PlbLoadPreset(0), 0);
    // The speed sends the time again, as any speed change does.
    const std::vector<std::string> expected = {
        "ExpoTime(20000)",    "ExpoGain(100)", "Speed(1)",
        "ExpoTime(20000)",    "Fan(1)",        "Tec(1)",
        "TecTarget(-50)",     "Heat(3)",       "LightSource(4)",
        "Denoise(100)",       "Usm(500,3,4)",  "HdrKb(2,3)",
        "HdrThreshold(4094)", "BlackLevel(1)", "LowPower(1)",
        "ReadoutMode(2)",     "GlobalReset(1)"};
    EXPECT_EQ(d.calls, expected);
    // Binning does not appear among the recorded calls, so it is checked through the device's own
    // getter.
    EXPECT_EQ(d.Binning(), 2);
}

TEST(PlPresets, TheFactoryPresetIsTheModelsDefaults) {
    PresetRig rig(kFormats | kCoolerGroup | pbflag::kBlackLevel);
    PlBase& b = *rig.base;
    // Values are moved away from the defaults in the pipeline, in PlBase and in the device,
    // because the factory preset has to restore all three places.
    rig.Live().settings.contrast = 50;
    b.speed = 0;
    b.fanSpeed = 0;
    b.tecTarget = 200;
    b.aeMaxTime = 1000000;
    b.pixelFormat = kFormatRaw12;
    rig.device.SetBinning(4);
    ASSERT_EQ(b.PlbLoadPreset(-1), 0);
    EXPECT_EQ(rig.Live().settings.contrast, 0);
    EXPECT_EQ(rig.Live().settings.aeThreshold, 5u);
    EXPECT_EQ(b.speed, rig.model.defaultSpeed);
    EXPECT_EQ(b.fanSpeed, rig.model.defaultFanSpeed);
    EXPECT_EQ(b.tecTarget, rig.model.defaultTecTarget);
    EXPECT_EQ(b.aeMaxTime, 350000u);
    EXPECT_EQ(b.triggerExpoTime, 5000000u);
    EXPECT_EQ(b.videoExpoTime, 10000u) << "the resolution's default time";
    EXPECT_EQ(b.pixelFormat, b.GetDefaultPixelFormat());
    EXPECT_EQ(b.blackLevel, 16) << "1 scaled to the deepest raw format, 12 bits";
    EXPECT_EQ(rig.device.Binning(), 1);
    EXPECT_TRUE(b.presets.empty()) << "the factory preset is not a list entry";
}

}  // namespace
}  // namespace vandrel::test
