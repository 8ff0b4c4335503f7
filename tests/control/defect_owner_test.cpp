// PlBase's defect-pixel table on a scripted camera: read once, the lists of
// each resolution prepared and used on raw, RGB, region and still frames,
// the production date, the shifted lists; the analogue-offset record in the
// camera's EEPROM; the size of the field-correction tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "control/analogue_offset.h"
#include "control/correction_size.h"
#include "control/defect_area_builder.h"
#include "control/defect_table.h"
#include "pipeline/pl_base_fixture.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_state.h"
#include "support/load_settings_scope.h"

namespace vandrel {
namespace {

using test::DefectArea;
using test::DefectPositions;
using test::DefectTableBytes;
using test::ProductionRecord;

// A camera whose defect memory, list offsets and EEPROM are plain members, so a test sets what the
// code under test will read and inspects what it wrote.
class DefectCam : public test::RecordingCam {
  public:
    std::vector<uint8_t> area;
    std::vector<uint16_t> offsets;
    // Filled with 0xCC rather than 0, so that a write past either end of a record shows, and so
    // does the zero padding inside it.
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(256, 0xCC);
    // A negative value is returned by both EEPROM calls before they touch the bytes; otherwise
    // they return the length, a positive success code.
    HRESULT eepromFailure = S_OK;
    // Counts device reads, which is how the tests tell a table kept in memory from one fetched
    // again.
    int reads = 0;

    uint32_t ReadDefect(uint8_t* buffer) override {
        ++reads;
        // The copy is capped at kDefectAreaMax, the most the caller's buffer is taken to hold.
        // Adding size_t{0} gives both arguments of std::min the same type. An empty area copies
        // nothing and returns 0.
        const size_t n = std::min(area.size(), kDefectAreaMax + size_t{0});
        if (n) std::memcpy(buffer, area.data(), n);
        return static_cast<uint32_t>(n);
    }
    std::vector<uint16_t> DefectOffsets() override { return offsets; }
    HRESULT ReadEEPROM(uint16_t address, void* buffer, uint32_t length) override {
        if (eepromFailure < 0) return eepromFailure;
        // Address plus length must stay within the 256 bytes; the record at address 72 ends at 92.
        std::memcpy(buffer, eeprom.data() + address, length);
        return static_cast<HRESULT>(length);
    }
    HRESULT WriteEEPROM(uint16_t address, const void* data, uint32_t length) override {
        if (eepromFailure < 0) return eepromFailure;
        std::memcpy(eeprom.data() + address, data, length);
        return static_cast<HRESULT>(length);
    }
};

constexpr int kW = 64, kH = 48;  // resolution 3 of the test models

// A PlBase at 64 x 48 on the scripted camera, its pipeline made for `format`.
struct DefectRig {
    // The declaration order matters: base is built from model and cfg and is given a pointer to
    // device, so all three have to exist before it.
    PlBaseModel model;
    std::unique_ptr<Implcfg> cfg;
    DefectCam device;
    std::unique_ptr<PlBase> base;

    // Both raw formats are added to whatever flags a test passes, so the same model serves the
    // 8-bit and the 16-bit cases.
    explicit DefectRig(uint64_t flags, uint8_t order = 1, uint8_t format = kFormatRaw12)
        : model(test::BaseModel(flags | test::kRaw8 | test::kRaw12)),
          cfg(std::make_unique<Implcfg>("TestCam", "eeprom")),
          base(std::make_unique<PlBase>(model, cfg.get(), order, 4, 640 * 480 * 3)) {
        base->SetDevice(&device);
        base->multiThread = 0;
        base->resIndex = 3;
        base->pixelFormat = format;
        base->formatSupported[format] = 1;
        // Comes last, once the device, resolution 3 and the format are in place, because the
        // pipeline is made for them.
        PlbNew(*base, nullptr);
    }
    // The base goes first, while the device and configuration it points to are still alive.
    ~DefectRig() { base.reset(); }

    // Lists for the four resolutions (or seven on bin/skip models), the
    // given positions in the list of resolution 3.
    void Table(const DefectPositions& atResolution3, uint32_t lists = 4, uint32_t index = 3,
               const std::vector<uint8_t>& record = ProductionRecord()) {
        // The other lists are present but empty, since the table is refused when its list count
        // does not match the model. Call this before the table is read; a later call only changes
        // the camera's memory until the table is loaded again.
        std::vector<DefectPositions> all(lists);
        all[index] = atResolution3;
        device.area = DefectArea(DefectTableBytes(all), record);
    }

    // `frame` (w x h samples) as a raw frame of the grab thread.
    template <typename T>
    void Correct(std::vector<T>& frame, uint8_t format, const PlRect* roi = nullptr,
                 const PlRect* transfer = nullptr) {
        // The buffer points straight into the caller's vector, so repairs appear there. Without
        // `roi` and `transfer` the presence flags keep their defaults and the frame counts as a
        // full one.
        FrontBuffer f;
        f.pixelFormat = format;
        f.data = reinterpret_cast<uint8_t*>(frame.data());
        if (roi) {
            f.roiPresent = 1;
            f.roi = *roi;
        }
        if (transfer) {
            f.sensorRoiPresent = 1;
            f.sensorRoi = *transfer;
        }
        base->CorrectFrameDefects(f);
    }
};

// Samples 10 y + x: a repaired interior pixel returns to its ramp value.
template <typename T>
std::vector<T> Ramp(int w, int h, int channels = 1) {
    // In bytes the ramp wraps: (63, 30) is 363, stored as 107. Expected values have to be cast to
    // the sample type in the same way.
    std::vector<T> f(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                f[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<T>(10 * y + x);
    return f;
}

TEST(DefectOwner, TheTableIsReadOnceWithItsProductionDate) {
    DefectRig rig(0);
    rig.Table({{10, 10}});
    char date[10] = {};
    // The date comes from the record behind the table, so it is unknown until the first read and
    // again after FreeDefects.
    EXPECT_EQ(rig.base->GetProductionDate(date), E_NOTIMPL) << "nothing read yet";
    EXPECT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    // S_FALSE means that nothing was done: the second call leaves the device alone, and `reads`
    // stays at 1.
    EXPECT_EQ(rig.base->ReadDefectsOnce(), S_FALSE);
    EXPECT_EQ(rig.device.reads, 1);
    ASSERT_EQ(rig.base->GetProductionDate(date), S_OK);
    EXPECT_STREQ(date, "20240317");
    // The result matches the four lists of the table, the three empty ones included.
    EXPECT_EQ(rig.base->FreeDefects(), 4u);
    EXPECT_EQ(rig.base->GetProductionDate(date), E_NOTIMPL);

    DefectRig selfCorrecting(0);
    // With this set before the first call, the read is skipped altogether, even though a usable
    // table lies in the camera.
    selfCorrecting.device.hwDefect = true;
    selfCorrecting.Table({{10, 10}});
    EXPECT_EQ(selfCorrecting.base->ReadDefectsOnce(), S_FALSE);
    EXPECT_EQ(selfCorrecting.device.reads, 0) << "the camera corrects defects itself";
}

// Lists and production date are judged separately: a wrong list count still yields the date, and a
// bad date does not cost the lists.
TEST(DefectOwner, AnUnusableTableLeavesTheFramesAlone) {
    struct Case {
        const char* name;
        std::vector<uint8_t> area;
        bool listsRead;
        bool dated;
    };
    const std::vector<uint8_t> good = DefectArea(DefectTableBytes({{}, {}, {}, {{10, 10}}}));
    // Three lists fail because this model needs one for each of its four resolutions. In the last
    // case the digits 241301 put 13 in the month's place, so only the date is refused.
    const Case cases[] = {
        {"an empty defect area", {}, false, false},
        {"three lists for four resolutions",
         DefectArea(DefectTableBytes({{}, {}, {{10, 10}}}), ProductionRecord()), false, true},
        {"month 13 in the record",
         DefectArea(DefectTableBytes({{}, {}, {}, {{10, 10}}}), ProductionRecord("241301000000")),
         true, false},
    };
    for (const Case& c : cases) {
        DefectRig rig(0);
        rig.device.area = c.area;
        EXPECT_EQ(rig.base->ReadDefectsOnce(), c.listsRead ? S_OK : E_FAIL) << c.name;
        char date[10];
        EXPECT_EQ(rig.base->GetProductionDate(date), c.dated ? S_OK : E_NOTIMPL) << c.name;
        // Called after failed reads too, where it must leave the frames unrepaired rather than
        // find a list.
        rig.base->ReloadDefects();
        std::vector<uint16_t> frame = Ramp<uint16_t>(kW, kH);
        frame[10 * kW + 10] = 4000;
        rig.Correct(frame, kFormatRaw12);
        // The marker 4000 becomes (108 + 112 + 90 + 130) / 4 = 110 when the lists were read, and
        // stays when they were not.
        EXPECT_EQ(frame[10 * kW + 10], c.listsRead ? 110 : 4000) << c.name;
    }
}

// Colour sensors take neighbours of the same colour (2 away), monochrome
// ones the adjacent pixels; an entry on the last column is repaired from its
// left, and the first column is left alone.
TEST(DefectOwner, RawFramesAtBothDistancesAndTheLastColumn) {
    struct Case {
        const char* name;
        uint8_t order;
        uint8_t format;
        int32_t d;
    };
    const Case cases[] = {
        {"colour, 16-bit", 1, kFormatRaw12, 2},
        {"colour, 8-bit", 1, kFormatRaw8, 2},
        {"monochrome, 16-bit", kOrderMono, kFormatRaw12, 1},
    };
    for (const Case& c : cases) {
        DefectRig rig(0, c.order, c.format);
        rig.Table({{20, 20}, {kW - 1, 30}});
        ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
        // The argument only carries the sample type, which the lambda recovers with decltype; its
        // value is not used.
        auto check = [&](auto sample) {
            using T = decltype(sample);
            std::vector<T> frame = Ramp<T>(kW, kH);
            // 250 fits a byte and differs from both repaired values, so one marker serves both
            // sample widths.
            frame[20 * kW + 20] = 250;
            frame[30 * kW + kW - 1] = 250;
            rig.Correct(frame, c.format);
            // The mean is 220 at either distance, (218 + 222 + 200 + 240) / 4 or (219 + 221 + 210
            // + 230) / 4, so this line cannot tell them apart; the last column can.
            EXPECT_EQ(frame[20 * kW + 20], 220) << c.name << ": interior";
            // Two away gives 361, which is 105 as a byte; one away gives 362.
            EXPECT_EQ(frame[30 * kW + kW - 1], static_cast<T>(300 + kW - 1 - c.d))
                << c.name << ": last column";
            // Guards against an entry at x = 63 being taken as x = 0.
            EXPECT_EQ(frame[30 * kW], static_cast<T>(300))
                << c.name << ": the first column is no defect";
        };
        if (c.format == kFormatRaw8)
            check(uint8_t{});
        else
            check(uint16_t{});
    }
}

TEST(DefectOwner, TheDefectSwitchTurnsTheRepairOff) {
    DefectRig rig(0);
    rig.Table({{20, 20}});
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    // Cleared after the table was read, so the switch has to be consulted when a frame is
    // corrected, not just when the lists are prepared.
    rig.base->Live()->settings.pipeFlags &= ~kPlStaticDefect;
    std::vector<uint16_t> frame = Ramp<uint16_t>(kW, kH);
    frame[20 * kW + 20] = 999;
    rig.Correct(frame, kFormatRaw12);
    EXPECT_EQ(frame[20 * kW + 20], 999);
}

TEST(DefectOwner, TheRepairNeedsTheCorrectionAllowedAtLoad) {
    test::LoadSettingsScope scope;
    // Set before the rig exists, so that it is in force for the construction, the read and the
    // correction alike.
    g_loadSettings.defectCorrectionAllowed = false;
    DefectRig rig(0);
    rig.Table({{20, 20}});
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    // The pipeline's own switch must still be on; otherwise the untouched pixel below would not
    // show that the load setting alone stops the repair.
    ASSERT_NE(rig.base->Live()->settings.pipeFlags & kPlStaticDefect, 0u);
    std::vector<uint16_t> frame = Ramp<uint16_t>(kW, kH);
    frame[20 * kW + 20] = 999;
    rig.Correct(frame, kFormatRaw12);
    EXPECT_EQ(frame[20 * kW + 20], 999);
}

// RGB samples are repaired from the pixels directly beside them, even on a colour sensor, since
// each pixel already holds all its colours.
TEST(DefectOwner, RgbFramesPerColour) {
    DefectRig rig(0, 1, kFormatRgb888);
    rig.Table({{20, 20}, {kW - 1, 5}});
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    std::vector<uint8_t> frame = Ramp<uint8_t>(kW, kH, 3);
    for (int c = 0; c < 3; ++c)
        frame[(20 * kW + 20) * 3 + c] = frame[(5 * kW + kW - 1) * 3 + c] = 0;
    rig.Correct(frame, kFormatRgb888);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(frame[(20 * kW + 20) * 3 + c], 220) << c;
        // The left neighbour at x = 62 holds 50 + 62 = 112; a distance of two would give 111.
        EXPECT_EQ(frame[(5 * kW + kW - 1) * 3 + c], 50 + kW - 2) << c;
    }
}

// The region (8, 4) to (40, 30), its samples alone in the frame.
TEST(DefectOwner, RegionFramesLeaveTheRightEdgeColumn) {
    // The three entries lie inside the region, on its exclusive right bound and on its last
    // column, in sensor coordinates.
    DefectRig rig(0);
    rig.Table({{20, 10}, {40, 10}, {39, 10}});
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    const PlRect region{8, 4, 40, 30};
    const int w = 32, h = 26;
    std::vector<uint16_t> frame = Ramp<uint16_t>(w, h);  // 10 by + bx
    // Turns sensor coordinates into buffer ones: (20, 10) is column 12 of row 6 in the 32-sample
    // rows.
    auto at = [&](int x, int y) -> uint16_t& { return frame[(y - 4) * w + (x - 8)]; };
    at(20, 10) = at(39, 10) = 3000;
    // The same rectangle is passed as region and as transferred area, so the buffer starts at the
    // region's corner and not at the sensor's.
    rig.Correct(frame, kFormatRaw12, &region, &region);
    EXPECT_EQ(at(20, 10), 10 * 6 + 12) << "inside: the mean";
    // Column 39 is buffer column 31, and the sample two to the left holds 60 + 29 = 89.
    EXPECT_EQ(at(39, 10), 10 * 6 + 29) << "region's last column: its left neighbour";
    // (40, 10) lies outside the region and its frame: nothing reaches there.
}

// A camera that shifts its lists per resolution: the shifted list for raw
// output, the factory list otherwise.
TEST(DefectOwner, RawOutputUsesTheShiftedLists) {
    DefectRig rig(MF_ISP);
    // A single pair applies to every list, so (20, 20) moves to (26, 20).
    rig.device.offsets = {6, 0};
    rig.Table({{20, 20}});
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    for (bool raw : {false, true}) {
        // Switched on the same rig without another read, so both lists must be at hand and the
        // choice made for each frame.
        rig.cfg->rawMode = raw;
        std::vector<uint16_t> frame = Ramp<uint16_t>(kW, kH);
        // Both places are marked; they are six apart, so neither is a neighbour in the other's
        // mean, and exactly one may be repaired per pass.
        frame[20 * kW + 20] = frame[20 * kW + 26] = 3000;
        rig.Correct(frame, kFormatRaw12);
        EXPECT_EQ(frame[20 * kW + 20], raw ? 3000 : 220) << raw;
        EXPECT_EQ(frame[20 * kW + 26], raw ? 226 : 3000) << raw;
    }
}

// Resolution 0 has one list and the later ones two each, hence seven for four resolutions.
// Resolution 3 uses 2 * 3 - 1 = 5 in mode 0 and 6 in mode 1.
TEST(DefectOwner, BinAndSkipModesHaveTheirOwnLists) {
    DefectRig rig(MF_BINSKIP);
    std::vector<DefectPositions> lists(7);
    lists[5] = {{10, 10}};  // resolution 3, skip mode
    lists[6] = {{30, 30}};  // resolution 3, bin mode
    rig.device.area = DefectArea(DefectTableBytes(lists));
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    for (uint32_t mode : {0u, 1u}) {
        // Changed between frames with no new read, so the list index has to follow the current
        // mode.
        rig.base->binSkipMode = mode;
        std::vector<uint16_t> frame = Ramp<uint16_t>(kW, kH);
        frame[10 * kW + 10] = frame[30 * kW + 30] = 3000;
        rig.Correct(frame, kFormatRaw12);
        EXPECT_EQ(frame[10 * kW + 10], mode == 0 ? 110 : 3000) << "mode " << mode;
        EXPECT_EQ(frame[30 * kW + 30], mode == 0 ? 3000 : 330) << "mode " << mode;
    }
}

TEST(DefectOwner, StillsUseTheListOfTheirResolution) {
    // The live pipeline stays at 64 x 48 on resolution 3, whose list is empty here. A repair can
    // therefore only come from the list the request names.
    DefectRig rig(0);
    std::vector<DefectPositions> lists(4);
    lists[1] = {{100, 100}};
    rig.device.area = DefectArea(DefectTableBytes(lists));
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    std::vector<uint16_t> still = Ramp<uint16_t>(320, 240);
    still[100 * 320 + 100] = 7;
    PlStillDefects request;
    // The list index and the resolution are separate fields because they differ on bin/skip
    // models; here both are 1.
    request.listIndex = 1;
    request.resolution = 1;
    request.width = 320;
    request.height = 240;
    request.raw = still.data();
    rig.base->CorrectStillDefects(*rig.base->Live(), request);
    // The mean is (1098 + 1102 + 1080 + 1120) / 4 = 1100.
    EXPECT_EQ(still[100 * 320 + 100], static_cast<uint16_t>(1100));
}

TEST(DefectOwner, ReloadingReadsTheTableAgain) {
    DefectRig rig(0);
    rig.Table({{10, 10}});
    ASSERT_EQ(rig.base->ReadDefectsOnce(), S_OK);
    rig.Table({{20, 20}});
    // Gets past the read-once rule: the device is asked a second time and the new lists replace
    // the old ones, so (10, 10) is no longer repaired.
    EXPECT_EQ(rig.base->ReloadDefectTable(), S_OK);
    EXPECT_EQ(rig.device.reads, 2);
    std::vector<uint16_t> frame = Ramp<uint16_t>(kW, kH);
    frame[10 * kW + 10] = frame[20 * kW + 20] = 3000;
    rig.Correct(frame, kFormatRaw12);
    EXPECT_EQ(frame[10 * kW + 10], 3000);
    EXPECT_EQ(frame[20 * kW + 20], 220);
}

TEST(AnalogueOffset, TheRecordGoesToAddress72AndComesBack) {
    DefectCam cam;
    const uint8_t data[5] = {9, 8, 7, 6, 5};
    ASSERT_EQ(GWrAdOffset(cam, data, 5), S_OK);
    // The record is always 20 bytes: a three-byte head, the data, a three-byte tail right behind
    // it, then zeros. That leaves room for at most 20 - 6 = 14 data bytes.
    const std::vector<uint8_t> expected = {'$', '1', 'A', 9, 8, 7, 6, 5, '#', '2',
                                           'D', 0,   0,   0, 0, 0, 0, 0, 0,   0};
    EXPECT_EQ(std::vector<uint8_t>(cam.eeprom.begin() + 72, cam.eeprom.begin() + 92), expected);
    // Addresses 71 and 92 border the record and must keep their fill.
    EXPECT_EQ(cam.eeprom[71], 0xCC);
    EXPECT_EQ(cam.eeprom[92], 0xCC);
    uint8_t back[14] = {};
    ASSERT_EQ(GRdAdOffset(cam, back, 5), S_OK);
    EXPECT_EQ(std::memcmp(back, data, 5), 0);

    struct Case {
        const char* name;
        HRESULT expected;
        std::function<HRESULT()> call;
    };
    const uint8_t fifteen[15] = {};
    // The calls are stored and run in the loop below, in this order. The failing device comes last
    // because its lambda leaves the failure set. Reading 15 bytes must be refused before any copy,
    // as `back` holds 14. With a length of 4, the byte where the tail should begin is the data
    // byte 5.
    const Case cases[] = {
        {"writing 15 bytes", E_INVALIDARG, [&] { return GWrAdOffset(cam, fifteen, 15); }},
        {"reading 15 bytes", E_INVALIDARG, [&] { return GRdAdOffset(cam, back, 15); }},
        {"reading another length", VANDRELCAM_E_CRC, [&] { return GRdAdOffset(cam, back, 4); }},
        {"writing without data", E_POINTER, [&] { return GWrAdOffset(cam, nullptr, 3); }},
        {"a failing device", VANDRELCAM_E_GEN_FAILURE,
         [&] {
             cam.eepromFailure = VANDRELCAM_E_GEN_FAILURE;
             return GRdAdOffset(cam, back, 5);
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
    cam.eepromFailure = S_OK;
    // A null pointer is accepted only together with length 0; with length 3 it gave E_POINTER
    // above.
    EXPECT_EQ(GWrAdOffset(cam, nullptr, 0), S_OK) << "an empty record";
    EXPECT_EQ(GRdAdOffset(cam, nullptr, 0), S_OK);
}

TEST(CorrectionSize, RegionAndBinning) {
    struct Case {
        const char* name;
        DeviceRect region;
        uint8_t binning;
        uint32_t w, h;
    };
    // An empty region stands for the whole 64 x 48 resolution. The region's last two numbers are
    // its right and bottom bounds, so it measures 40 x 30. Binning divides afterwards and odd
    // results are rounded down to even: 64 / 3 = 21 becomes 20, and 40 / 3 = 13 becomes 12. The
    // high bits of 0x82 and 0x42 select a mode and leave the factor at 2.
    const Case cases[] = {
        {"the resolution", {}, 1, 64, 48},
        {"a region", {10, 10, 50, 40}, 1, 40, 30},
        {"bin 2", {}, 2, 32, 24},
        {"bin 3, made even", {}, 3, 20, 16},
        {"region and bin 3", {10, 10, 50, 40}, 3, 12, 10},
        {"averaging mode", {}, 0x82, 32, 24},
        {"summing mode", {}, 0x42, 32, 24},
    };
    for (const Case& c : cases) {
        DefectRig rig(0);
        rig.device.SetRegionRect(c.region);
        rig.device.SetBinning(c.binning);
        const CorrectionSize s = GetCorrectionSize(*rig.base);
        EXPECT_EQ(s.width, c.w) << c.name;
        EXPECT_EQ(s.height, c.h) << c.name;
    }
}

}  // namespace
}  // namespace vandrel
