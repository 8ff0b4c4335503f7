// The start, stop, still-switch and bin/skip sequences of the family A direct
// models, as the camera's journal records them.
#include "family_a_fixture.h"
#include "family_a_windows.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {
namespace {

using modelids::Model;
// Stands in the address place of the lists below, followed by a number such as 10, 30, 100 or 200
// instead of a register value. PairsOf takes its arguments two at a time, so the marker and its
// number must stay together: losing one would turn the later values into addresses.
constexpr uint16_t P = 0xFFFF;

// The sensor lists of the start sequences.
const Writes kM09Init1 = PairsOf({0x301A, 0x10D8, 0x3030, 0x0028, 0x302E, 0x0002, 0x302C, 0x0002,
                                  0x302A, 0x0005, P, 10, 0x301A, 0x10DE});
const Writes kM09Init2 =
    PairsOf({0x301A, 0x10D8, P,      200,    0x3082, 0x0029, 0x301E, 0x0000, 0x3044, 0x0000,
             0x30D4, 0xE007, 0x3012, 0x02A0, P,      200,    0x3064, 0x1802, 0x301A, 0x10DC});
// Model01 has two opening lists. The A variant takes this one on both links and the B variant
// takes kM01InitB; the write of 0x0C0C to 0x0112 is all they share.
const Writes kM01InitA = PairsOf({0x0112, 0x0C0C, 0x301A, 0x0010, 0x3064, 0x0805, 0x31AE, 0x0301});
const Writes kM01InitB = PairsOf({0x0100, 0x0000, 0x31C6, 0x8006, 0x0112, 0x0C0C, 0x31C0, 0x06DB,
                                  0x3140, 0x2214, 0x304A, 0x0010, P, 30});
const Writes kM01PllUsb3 =
    PairsOf({0x0300, 4, 0x0302, 1, 0x0308, 8, 0x030A, 1, 0x0304, 6, 0x0306, 0x73});
// Same six registers in the same order as on USB 3, with only 0x0308 keeping its value of 8. The
// start puts 0x0104 = 0x0100 before the list and 0x0104 = 0 after it, whereas kM02Pll carries
// those two writes itself.
const Writes kM01PllUsb2 =
    PairsOf({0x0300, 8, 0x0302, 2, 0x0308, 8, 0x030A, 4, 0x0304, 4, 0x0306, 0x80});
const Writes kM01PllB =
    PairsOf({0x0300, 4, 0x0302, 1, 0x0308, 12, 0x030A, 1, 0x0304, 8, 0x0306, 0x42});
// Closes the Model01 starts, after the speed and exposure, by taking 0x0100 to 0 and back to
// 0x0100.
const Writes kM01Restart = PairsOf({0x0100, 0x0000, P, 10, 0x0100, 0x0100, P, 10});
const Writes kM02Pll = PairsOf({0x0100, 0x0000, 0x0104, 0x0100, 0x0300, 4, 0x0302, 1, 0x0308, 8,
                                0x030A, 1, 0x0304, 4, 0x0306, 0x40, 0x0104, 0x0000});
const Writes kM02Init =
    PairsOf({0x316C, 0x0429, 0x3174, 0x8000, 0x3E40, 0xDC05, 0x3E42, 0x6E22, 0x3E44, 0xDC22, 0x3E46,
             0xFF00, 0x3ED4, 0xF998, 0x3ED6, 0x9789, 0x3EDE, 0xE424, 0x3EE0, 0xA43F, 0x3EE2, 0xA4B7,
             0x3EEC, 0x1C21, 0x31AE, 0x0301, 0x301A, 0x0010, 0x3064, 0x0805, 0x301E, 0x00A8});
const Writes kM06Reset = PairsOf({0x0D, 1, P, 30, 0x0D, 0, P, 30});
// Register 0x10 gets 0x51 first and 0x53 only after 0x11 and 0x12 are set. The speed step of the
// Model06 start repeats these four writes in the same order.
const Writes kM06PllStart = PairsOf({0x10, 0x51, 0x11, 0x4001, 0x12, 7, P, 30, 0x10, 0x53});
const Writes kM06Init = PairsOf({P, 10, 0x49, 0, 0x0A, 0x8000, 0x20, 0x4040});
const Writes kM08Init =
    PairsOf({0x301A, 0x00D8, P,      100,    0x3021, 0x0100, P,      30,     0x301A, 0x10D8,
             0x30B0, 0x0000, 0x3064, 0x1902, 0x31AC, 0x0C0C, 0x3082, 0x0009, 0x30BA, 0x06EC,
             0x3064, 0x1802, 0x31AE, 0x0301, 0x301A, 0x10D0, P,      100,    0x301E, 0x0000,
             0x302A, 0x0006, 0x302E, 0x000A, 0x3030, 0x0093, 0x302C, 0x0001, P,      100});

// The arguments are reordered for WindowCase, which holds usb2 and variantB side by side; swapped
// bools would still compile. Model09's window is the same on both links, so its calls can leave
// usb2 at the default.
Writes Window(Model m, int res, bool usb2 = false, bool skip = false, bool variantB = false) {
    return ExpectedWindow({m, usb2, variantB, res, skip});
}
// Line lengths do not depend on the variant, so a fixed false is passed for it.
Writes LineLength(Model m, int res, bool usb2 = false, bool skip = false) {
    return ExpectedLineLength({m, usb2, false, res, skip});
}

// Full start sequences at resolution 0, the highest speed and 10 ms exposure:
// the lists, the window, then the speed and exposure the pipeline re-applies.
struct StartCase {
    // Model01 appears three times, so the model's designation alone would give duplicate test
    // names, which GoogleTest rejects.
    const char* name;
    Model model;
    bool usb2;
    bool variantB;
    Writes expected;
};

// A longer line needs fewer lines for the same 10 ms: Model01A has 4500 x 212 = 954000 on USB 3
// and 11400 x 83 = 946200 on USB 2. At the highest speed the speed step may repeat a value already
// set, and the repeat still belongs in the list: Model02's 64 is the 0x40 of kM02Pll, Model08's
// 147 the 0x93 of kM08Init.
std::vector<StartCase> StartCases() {
    return {
        {"Model09", Model::kModel09, true, false,
         Concat({{{0x301A, 1}},
                 kM09Init1,
                 kM09Init2,
                 Window(Model::kModel09, 0),
                 {{0x0100, 0}, {0x300C, 1600}, {0x0100, 0x0100}},
                 {{0x3012, 300}}})},
        {"Model01A", Model::kModel01, false, false,
         Concat({{{0x0103, 0x0100}},
                 kM01InitA,
                 {{0x0100, 0}, {0x0104, 0x0100}},
                 kM01PllUsb3,
                 {{0x0104, 0}},
                 Window(Model::kModel01, 0),
                 {{0x301A, 0x10DE}},
                 {{0x300C, 4500}, {0x3012, 212}},
                 kM01Restart})},
        {"Model01AUsb2", Model::kModel01, true, false,
         Concat({{{0x0103, 0x0100}},
                 kM01InitA,
                 {{0x0100, 0}, {0x0104, 0x0100}},
                 kM01PllUsb2,
                 {{0x0104, 0}},
                 Window(Model::kModel01, 0, true),
                 {{0x301A, 0x10DE}},
                 {{0x300C, 11400}, {0x3012, 83}},
                 kM01Restart})},
        {"Model01B", Model::kModel01, false, true,
         Concat({{{0x0103, 0x0100}},
                 kM01InitB,
                 {{0x0100, 0}, {0x0104, 0x0100}},
                 kM01PllB,
                 {{0x0104, 0}},
                 Window(Model::kModel01, 0, false, false, true),
                 {{0x301A, 30}},
                 {{0x300C, 4500}, {0x3012, 219}},
                 kM01Restart})},
        {"Model02", Model::kModel02, false, false,
         Concat({{{0x0103, 0x0100}},
                 kM02Pll,
                 kM02Init,
                 Window(Model::kModel02, 0),
                 LineLength(Model::kModel02, 0),
                 {{0x301A, 0x50DC}},
                 {{0x0100, 0}, {0x0306, 64}, {0x0100, 0x0100}},
                 {{0x3012, 214}}})},
        {"Model04Usb2", Model::kModel04, true, false,
         Concat({{{0x0103, 0x0100}},
                 kM02Pll,
                 kM02Init,
                 Window(Model::kModel04, 0, true),
                 LineLength(Model::kModel04, 0, true),
                 {{0x301A, 0x50DC}},
                 {{0x0100, 0}, {0x0306, 64}, {0x0100, 0x0100}},
                 {{0x3012, 102}}})},
        {"Model06", Model::kModel06, false, false,
         Concat({kM06Reset,
                 kM06PllStart,
                 kM06Init,
                 Window(Model::kModel06, 0),
                 {{0x10, 0x51}, {0x11, 0x4001}, {0x12, 7}, {0x10, 0x53}},
                 {{0x08, 0}, {0x09, 277}}})},
        {"Model08", Model::kModel08, false, false,
         Concat({kM08Init,
                 Window(Model::kModel08, 0),
                 LineLength(Model::kModel08, 0),
                 {{0x301A, 0x10D8}, {0x3030, 147}, {0x301A, 0x10DC}},
                 {{0x3012, 426}}})},
    };
}

class StartSequence : public FamilyATest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartSequence, JournalEqualsTheListsWindowSpeedAndExposure) {
    const StartCase& c = GetParam();
    Driver& d = OpenModel(c.model, c.usb2, c.variantB);
    ASSERT_EQ(d.Start(0), S_OK);
    // Equality rather than a search, so one extra, missing or moved write fails. The journal is
    // not cleared here, so opening the model must leave no writes in it.
    EXPECT_EQ(WritesOf(cam), c.expected);
    ASSERT_FALSE(pipeline.calls.empty());
    EXPECT_EQ(pipeline.calls.front(), "InitPipeLineStep1");
    EXPECT_EQ(pipeline.calls[1], "SetSpeed");
    // The stream request is not a register write and cannot show up in the expected list, so it is
    // counted on its own. The count is asserted before element 0 is read. For the other models
    // this test says nothing about the request.
    if (c.model == Model::kModel01 && c.variantB) {
        ASSERT_EQ(cam.Requests(usbproto::kReqLegacyStream).size(), 1u);
        EXPECT_EQ(cam.Requests(usbproto::kReqLegacyStream)[0].value, usbproto::kLegacyRun)
            << "the B variant's camera is started first";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, StartSequence, ::testing::ValuesIn(StartCases()),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

// Stop: the legacy stop request where the model sends one, then the sensor standby.
TEST_F(FamilyATest, StopSequences) {
    struct Case {
        Model model;
        bool usb2;
        bool legacyStop;
        Writes expected;
    };
    // Model02 and Model04 stop with the same write that opens their start, and Model06 with the 1
    // and 0 on register 0x0D that kM06Reset uses. Model09 is the one model here that must send no
    // legacy request.
    const Case cases[] = {
        {Model::kModel09, true, false, {{0x301A, 1}}},
        {Model::kModel01, false, true, {{0x0100, 0}}},
        {Model::kModel02, false, true, {{0x0103, 0x0100}}},
        {Model::kModel04, false, true, {{0x0103, 0x0100}}},
        {Model::kModel06, false, true, {{0x0D, 1}, {0x0D, 0}}},
        {Model::kModel08, false, true, {{0x301A, 0x10C8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        Driver& d = OpenModel(c.model, c.usb2);
        // Start is not called first: a driver that has merely been opened must still send its
        // whole stop sequence.
        d.Stop();
        EXPECT_EQ(WritesOf(cam), c.expected);
        const auto legacy = cam.Requests(usbproto::kReqLegacyStream);
        ASSERT_EQ(legacy.size(), c.legacyStop ? 1u : 0u);
        if (c.legacyStop) {
            EXPECT_EQ(legacy[0].value, usbproto::kLegacyStop);
        }
        // The fixture is built once for the whole loop, so each pass clears up for the next: first
        // the driver, then the simulated USB side it was opened on.
        driver.reset();
        usbsim::Reset();
    }
}

// The still switch programmes the still resolution at speed 0 and back; the
// camera streams frames of each resolution in turn.
struct StillCase {
    Model model;
    bool usb2;
    // The resolution the switch leaves and returns to. It must not be 0, or the windows of the two
    // directions would be the same and the test could not tell them apart.
    int video;
};

class StillSwitch : public FamilyATest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(StillSwitch, SwitchesToTheStillResolutionAndBack) {
    const StillCase& c = GetParam();
    Driver& d = OpenModel(c.model, c.usb2);
    ASSERT_EQ(d.Start(c.video), S_OK);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    ASSERT_TRUE(ReadsExactFrame(c.video));

    cam.ClearJournal();
    // The second argument is 1 on the way to the still and 0 on the way back.
    d.Still(0, 1);
    EXPECT_EQ(pipeline.resolution, 0);
    EXPECT_EQ(pipeline.speed, row->info.maxspeed) << "the video speed stays the pipeline's";
    const Writes still = WritesOf(cam);
    // Find gives a position, negative when the list is absent. The writes around the window differ
    // between models, so its place is left open here; the two tests that follow fix the full order
    // for Model01 and Model09.
    EXPECT_GE(Find(still, Window(c.model, 0, c.usb2)), 0);
    ASSERT_TRUE(ReadsExactFrame(0)) << "a still frame of the full resolution";

    // Start has already written the video window, so without this clearing the search after the
    // return would succeed even if the switch wrote nothing.
    cam.ClearJournal();
    d.Still(c.video, 0);
    EXPECT_EQ(pipeline.resolution, c.video);
    EXPECT_GE(Find(WritesOf(cam), Window(c.model, c.video, c.usb2)), 0);
    EXPECT_EQ(pipeline.calls.back(), "CallExpoProcTime") << "the video speed and exposure again";
    ASSERT_TRUE(ReadsExactFrame(c.video));
    d.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Models, StillSwitch,
    ::testing::Values(StillCase{Model::kModel01, false, 2}, StillCase{Model::kModel02, false, 1},
                      StillCase{Model::kModel04, true, 1}, StillCase{Model::kModel06, false, 2},
                      StillCase{Model::kModel08, true, 1}, StillCase{Model::kModel09, true, 1}),
    [](const ::testing::TestParamInfo<StillCase>& info) {
        // Each model has a single case here, so the designation is unique; a second case for one
        // model would need more in its name.
        return std::string(modelids::Identity(info.param.model).designation);
    });

// Model01 from resolution 1 to the still at resolution 0 and back, in full:
// speed 0 and the exposure at it, the window and the restart; then the video
// speed (3) and exposure.
TEST_F(FamilyATest, Model01StillSwitchInFull) {
    // The exposure stays the same while the line length changes: 5700 x 167 = 951900 at the still
    // and 2400 x 398 = 955200 at the video resolution. Both come before the window, so the new
    // line timing is in place when the size changes.
    Driver& d = OpenModel(Model::kModel01, false);
    ASSERT_EQ(d.Start(1), S_OK);
    cam.ClearJournal();
    d.Still(0, 1);
    EXPECT_EQ(
        WritesOf(cam),
        Concat({{{0x300C, 5700}, {0x3012, 167}}, Window(Model::kModel01, 0), {{0x301A, 0x10DE}}}));
    cam.ClearJournal();
    d.Still(1, 0);
    EXPECT_EQ(
        WritesOf(cam),
        Concat({{{0x300C, 2400}, {0x3012, 398}}, Window(Model::kModel01, 1), {{0x301A, 0x10DE}}}));
}

// The speed change is enclosed by 0x0100 = 0 and 0x0100 = 0x0100. The exposure follows the line
// length: 2600 x 185 = 481000, against 1600 x 300 = 480000 in the start at full speed. The window
// already ends with 0x301A = 0x10DC, so that write is expected twice in a row.
TEST_F(FamilyATest, Model09StillSwitchInFull) {
    Driver& d = OpenModel(Model::kModel09, true);
    ASSERT_EQ(d.Start(1), S_OK);
    cam.ClearJournal();
    d.Still(0, 1);
    EXPECT_EQ(WritesOf(cam), Concat({{{0x0100, 0}, {0x300C, 2600}, {0x0100, 0x0100}, {0x3012, 185}},
                                     Window(Model::kModel09, 0),
                                     {{0x301A, 0x10DC}}}));
}

// Bin/skip at resolution 1 re-programmes the window (and line length) and
// re-applies the exposure.
struct BinSkipCase {
    const char* name;
    Model model;
    Writes expected;
};

// Some writes are expected twice because the sequence and the window both make them, such as
// 0x0100 = 0 for Model01 and 0x0104 for Model02 and Model04. Model01 also gets its exposure of 398
// twice, once with the line length and once after the restart. For Model02 and Model04 the line
// length drops from 3400 to 2040, giving 391 lines. Model06 has no stop or restart around its
// window.
std::vector<BinSkipCase> BinSkipCases() {
    const bool usb2 = false, skip = true;
    return {
        {"Model01", Model::kModel01,
         Concat({{{0x0100, 0}},
                 Window(Model::kModel01, 1, usb2, skip),
                 {{0x300C, 2400}, {0x3012, 398}, {0x0100, 0x0100}, {0x3012, 398}}})},
        {"Model02", Model::kModel02,
         Concat({{{0x0100, 0}, {0x0104, 0x0100}},
                 Window(Model::kModel02, 1, usb2, skip),
                 {{0x300C, 2040}, {0x0104, 0}, {0x0100, 0x0100}, {0x3012, 391}}})},
        {"Model04", Model::kModel04,
         Concat({{{0x0100, 0}, {0x0104, 0x0100}},
                 Window(Model::kModel04, 1, usb2, skip),
                 {{0x300C, 2040}, {0x0104, 0}, {0x0100, 0x0100}, {0x3012, 391}}})},
        {"Model06", Model::kModel06,
         Concat({Window(Model::kModel06, 1, usb2, skip), {{0x08, 0}, {0x09, 381}}})},
    };
}

class BinSkip : public FamilyATest, public ::testing::WithParamInterface<BinSkipCase> {};

TEST_P(BinSkip, SwitchRewritesTheWindowAndReappliesTheExposure) {
    const BinSkipCase& c = GetParam();
    Driver& d = OpenModel(c.model, false);
    ASSERT_EQ(d.Start(1), S_OK);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    ASSERT_TRUE(ReadsExactFrame(1));
    cam.ClearJournal();
    pipeline.calls.clear();
    // The pipeline's flag and the argument below must agree on skip. Both logs are emptied
    // beforehand, so what follows belongs to the switch alone.
    pipeline.skip = true;
    d.Device().SetBinSkipInternal(1);
    EXPECT_EQ(WritesOf(cam), c.expected);
    // Stops the test before front() and back(), which are undefined on an empty vector.
    ASSERT_FALSE(pipeline.calls.empty());
    EXPECT_EQ(pipeline.calls.front(), "ReloadDefectsForRes");
    EXPECT_EQ(pipeline.calls.back(), "CallExpoProcTime");
    // The window's output width and height do not depend on skip, as with 2048 x 1644 for Model01
    // at resolution 1.
    EXPECT_TRUE(ReadsExactFrame(1)) << "the same frame size in skip mode";
    d.Stop();
}

INSTANTIATE_TEST_SUITE_P(Models, BinSkip, ::testing::ValuesIn(BinSkipCases()),
                         [](const ::testing::TestParamInfo<BinSkipCase>& info) {
                             return std::string(info.param.name);
                         });

// The journal is read without being cleared, so neither opening the model nor the switch may write
// a register.
TEST_F(FamilyATest, ModelsWithoutBinSkipKeepTheEmptyOperation) {
    for (Model m : {Model::kModel08, Model::kModel09}) {
        Driver& d = OpenModel(m, true);
        EXPECT_FALSE(row->info.flag & MF_BINSKIP);
        d.Device().SetBinSkipInternal(1);
        EXPECT_TRUE(WritesOf(cam).empty());
        driver.reset();
        usbsim::Reset();
    }
}

}  // namespace
}  // namespace vandrel::test
