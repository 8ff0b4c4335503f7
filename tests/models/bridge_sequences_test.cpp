// The start of every bridge model, on each of its links, resolutions and
// bin/skip settings: the camera's journal equals the bridge and sensor lists,
// the readout window, the speed and the exposure, and the camera, whose
// picture follows what was written, streams frames of exactly the length the
// driver reads. Also the tables' telling pairs, the still switch and stop.
#include "bridge_expected.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// Start at the highest speed (2) with a 10 ms exposure, written out from
// the sensors' programming.
struct StartCase {
    Model model;
    // The link changes the line length and with it the exposure lines: Model03 at resolution 0 has
    // 17296 on USB 3 and 18256 on USB 2. Model13, Model14, Model16 and Model24 have USB 2 rows
    // only.
    bool usb2;
    int res;
    bool skip;
    // First column and row, last column and row (both inclusive), then the output size. In the
    // rows with six numbers the span is 1, 2 or 4 times the output size at resolutions 0, 1 and 2:
    // Model03 at 1 has 3871 - 192 + 1 = 3680 = 2 x 1840. In the rows with nine numbers, bin and
    // skip differ in the seventh number alone, 0x48C3 against 0x40C3 at resolution 1.
    Window window;
    uint16_t lineLength;
    // For the models with six window numbers, the first value is the whole lines in 10 ms: 4200000
    // / lineLength on USB 3, 1680000 / lineLength on USB 2, so 1680000 / 9828 = 170. The second is
    // the output height plus 52, or the first value plus 22 where that is larger: Model03 at
    // resolution 2 has 694 + 52 = 746 on USB 2 but 1023 + 22 = 1045 on USB 3.
    Exposure exposure;
};

// Used both as test name and as printed parameter. googletest wants names that are unique and made
// of letters, digits and underscores, so whatever tells two rows apart has to appear here.
std::string Describe(const StartCase& c) {
    std::string name = modelids::Identity(c.model).designation;
    name += c.usb2 ? "_Usb2" : "_Usb3";
    name += "_Res" + std::to_string(c.res);
    // Without this suffix the bin and skip rows of Model07 at resolution 1 on the same link would
    // share one name.
    if (IsWordSensor(c.model) && c.res > 0) name += c.skip ? "_Skip" : "_Bin";
    return name;
}

std::vector<StartCase> StartCases() {
    // clang-format off
    return {
        {Model::kModel03, false, 0, false, {192, 144, 3863, 2899, 3672, 2756}, 17296, {242, 2808, 0}},
        {Model::kModel03, false, 1, false, {192, 144, 3871, 2907, 1840, 1382}, 5944, {706, 1434, 0}},
        {Model::kModel03, false, 2, false, {192, 144, 3871, 2919, 920, 694}, 4104, {1023, 1045, 0}},
        {Model::kModel03, true, 0, false, {192, 144, 3863, 2899, 3672, 2756}, 18256, {92, 2808, 0}},
        {Model::kModel03, true, 1, false, {192, 144, 3871, 2907, 1840, 1382}, 9828, {170, 1434, 0}},
        {Model::kModel03, true, 2, false, {192, 144, 3871, 2919, 920, 694}, 4324, {388, 746, 0}},
        {Model::kModel05, false, 0, false, {360, 244, 3695, 2799, 3336, 2556}, 15952, {263, 2608, 0}},
        {Model::kModel05, false, 1, false, {360, 244, 3703, 2803, 1672, 1280}, 5608, {748, 1332, 0}},
        {Model::kModel05, true, 0, false, {360, 244, 3695, 2799, 3336, 2556}, 16912, {99, 2608, 0}},
        {Model::kModel05, true, 1, false, {360, 244, 3703, 2803, 1672, 1280}, 9156, {183, 1332, 0}},
        {Model::kModel13, true, 0, false, {280, 210, 3775, 2833, 3496, 2624}, 17552, {96, 2676, 0}},
        {Model::kModel13, true, 1, false, {280, 210, 3783, 2841, 1752, 1316}, 9476, {177, 1368, 0}},
        {Model::kModel13, true, 2, false, {280, 210, 3799, 2857, 880, 662}, 4244, {396, 714, 0}},
        {Model::kModel14, true, 0, false, {392, 294, 3663, 2749, 3272, 2456}, 16656, {101, 2508, 0}},
        {Model::kModel14, true, 1, false, {424, 318, 3639, 2733, 1608, 1208}, 8900, {189, 1260, 0}},
        {Model::kModel14, true, 2, false, {424, 318, 3655, 2749, 808, 608}, 4100, {410, 660, 0}},
        {Model::kModel24, true, 0, false, {232, 144, 3823, 2899, 3592, 2756}, 17936, {94, 2808, 0}},
        {Model::kModel24, true, 1, false, {232, 144, 3831, 2907, 1800, 1382}, 9668, {174, 1434, 0}},
        {Model::kModel24, true, 2, false, {232, 144, 3847, 2911, 904, 692}, 4292, {391, 744, 0}},
        {Model::kModel07, false, 0, false, {4, 8, 2603, 1955, 2600, 1952, 0x4041, 2092, 4}, 5880, {325, 0, 0}},
        {Model::kModel07, false, 1, false, {4, 4, 2601, 1953, 1300, 976, 0x48C3, 1046, 2}, 3700, {517, 0, 0}},
        {Model::kModel07, false, 1, true, {4, 4, 2601, 1953, 1300, 976, 0x40C3, 1046, 2}, 3700, {517, 0, 0}},
        {Model::kModel07, false, 2, false, {4, 4, 2605, 1957, 652, 490, 0x49C7, 530, 2}, 3700, {517, 0, 0}},
        {Model::kModel07, false, 2, true, {4, 4, 2605, 1957, 652, 490, 0x41C7, 530, 2}, 3700, {517, 0, 0}},
        {Model::kModel07, true, 0, false, {4, 8, 2603, 1955, 2600, 1952, 0x4041, 2092, 4}, 12936, {147, 0, 0}},
        {Model::kModel07, true, 1, false, {4, 4, 2601, 1953, 1300, 976, 0x48C3, 1046, 2}, 6600, {289, 0, 0}},
        {Model::kModel07, true, 1, true, {4, 4, 2601, 1953, 1300, 976, 0x40C3, 1046, 2}, 6600, {289, 0, 0}},
        {Model::kModel07, true, 2, false, {4, 4, 2605, 1957, 652, 490, 0x49C7, 530, 2}, 3599, {531, 0, 0}},
        {Model::kModel07, true, 2, true, {4, 4, 2605, 1957, 652, 490, 0x41C7, 530, 2}, 3599, {531, 0, 0}},
        {Model::kModel16, true, 0, false, {4, 4, 2603, 1955, 2600, 1952, 0x4041, 2092, 4}, 12936, {147, 0, 0}},
        {Model::kModel16, true, 1, false, {4, 4, 2601, 1953, 1300, 976, 0x48C3, 1046, 2}, 6600, {289, 0, 0}},
        {Model::kModel16, true, 1, true, {4, 4, 2601, 1953, 1300, 976, 0x40C3, 1046, 2}, 6600, {289, 0, 0}},
        {Model::kModel16, true, 2, false, {4, 4, 2605, 1957, 652, 490, 0x49C7, 530, 2}, 3599, {531, 0, 0}},
        {Model::kModel16, true, 2, true, {4, 4, 2605, 1957, 652, 490, 0x41C7, 530, 2}, 3599, {531, 0, 0}},
    };
    // clang-format on
}

// googletest finds this by argument-dependent lookup, so it has to stay in StartCase's namespace;
// otherwise a failing case is printed as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << Describe(c);
}

class BridgeStart : public BridgeTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(BridgeStart, JournalEqualsTheListsAndTheCameraStreamsTheReadLength) {
    const StartCase& c = GetParam();
    BridgeDriver& d = OpenBridge(c.model, c.usb2);
    // Has to be set before Start, which programmes the window. The expectation below is not told
    // about skip: the setting shows only through c.window.
    pipeline.skip = c.skip;
    ASSERT_EQ(d.Start(c.res), S_OK);
    const auto w = static_cast<uint16_t>(row->info.res[c.res].width);
    const auto h = static_cast<uint16_t>(row->info.res[c.res].height);
    // Compared before the stream is started, so the list holds what Start wrote. The final false
    // marks a start; the region test passes true for a region write.
    EXPECT_EQ(BridgeJournal(cam),
              ExpectedProgramme({c.model, c.usb2, c.res, w, h, c.window, c.lineLength, c.exposure},
                                false));
    // front() on an empty vector is undefined, hence the ASSERT.
    ASSERT_FALSE(pipeline.calls.empty());
    EXPECT_EQ(pipeline.calls.front(), "InitPipeLineStep1");

    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    // One byte per pixel. The cast keeps the product unsigned, like frameBytes; two uint16_t would
    // be multiplied as int.
    EXPECT_EQ(d.Shape(w, h, nullptr).frameBytes, uint32_t{w} * h);
    EXPECT_EQ(d.Shape(w, h, nullptr).transferBytes, 0x80000u);
    EXPECT_TRUE(ReadsExactFrame(c.res)) << "a frame of " << w << " x " << h;
}

INSTANTIATE_TEST_SUITE_P(Models, BridgeStart, ::testing::ValuesIn(StartCases()),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return Describe(info.param);
                         });

TEST(BridgeTables, LengthsAndTellingPairs) {
    using namespace bridge;
    // StepsOf pairs up a flat list: a is the register, b its value, and the letter tells bridge
    // steps from sensor steps. Ten numbers thus make the five steps compared below.
    const BridgeSteps table = StepsOf('B', kBridgeTable);
    // An ASSERT, because the iterator arithmetic below needs at least five steps.
    ASSERT_EQ(table.size(), 70u);
    EXPECT_EQ(BridgeSteps(table.begin(), table.begin() + 5),
              StepsOf('B', {0x2708, 0xF1, 0x2709, 0xFF, 0x270A, 0x02, 0x2705, 0x00, 0x2706, 0x03}));
    EXPECT_EQ(BridgeSteps(table.end() - 4, table.end()),
              StepsOf('B', {0x276C, 1, 0x276C, 0, 0x376C, 1, 0x376C, 0}));
    for (const BridgeStep& s : table) {
        // The ranges also catch a table that has slipped by one number: a value such as 0xF1 read
        // as a register is below 0x2000.
        EXPECT_GE(s.a, 0x2000);
        EXPECT_LE(s.a, 0x37FF);
        EXPECT_LE(s.b, 0xFF);
    }
    // The pairs in which the kinds' bridges differ.
    auto valueOf = [&](uint16_t reg) {
        // The earliest write of a register counts, which matters for one written repeatedly, as
        // 0x276C is at the table's end. An absent register gives -1, which no expected byte
        // equals.
        for (const BridgeStep& s : table)
            if (s.a == reg) return static_cast<int>(s.b);
        return -1;
    };
    EXPECT_EQ(valueOf(0x27D0), 0xA3);
    EXPECT_EQ(valueOf(0x27F5), 0x00);
    EXPECT_EQ(valueOf(0x275A), 0x09);

    const BridgeSteps bytes = StepsOf('S', kSensorTableByteSensor);
    ASSERT_EQ(bytes.size(), 204u);
    EXPECT_EQ(BridgeSteps(bytes.begin(), bytes.begin() + 4),
              StepsOf('S', {0x3C7E, 0x02, 0x3C7F, 0x02, 0x38A8, 0x1F, 0x38A9, 0xFF}));
    EXPECT_EQ(BridgeSteps(bytes.end() - 4, bytes.end()),
              StepsOf('S', {0x3E35, 0x01, 0x3F4A, 0x03, 0x3F4B, 0xBF, 0x3F26, 0x00}));
    for (const BridgeStep& s : bytes) {
        EXPECT_LE(s.b, 0xFF) << "8-bit values";
        // 0xFFFF in the register place would stand for a pause; its absence means that every step
        // is a register write.
        EXPECT_NE(s.a, 0xFFFF) << "no pauses";
    }

    const BridgeSteps words = StepsOf('S', kSensorTableWordSensor);
    ASSERT_EQ(words.size(), 292u);
    EXPECT_EQ(BridgeSteps(words.begin(), words.begin() + 4),
              StepsOf('S', {0x301A, 0x0210, 0x3042, 0, 0x3044, 0x4580, 0x30EE, 0x1136}));
    EXPECT_EQ(BridgeSteps(words.end() - 4, words.end()),
              StepsOf('S', {0x301A, 0x0210, 0x301E, 0x001A, 0x301A, 0x0218, 0x3120, 0x0005}));
    // No 8-bit bound here: values such as 0x4580 use the whole word.
    for (const BridgeStep& s : words) EXPECT_NE(s.a, 0xFFFF) << "no pauses";
}

// Stop leaves the camera as it is; the still switch reprograms the whole
// chain for the given resolution in either direction, re-applies the gain
// and runs the bridge again.
struct StillCase {
    Model model;
    bool usb2;
    // The resolution streamed before the still and restored after it. It is nonzero in all cases,
    // so both passes of the loop really change the resolution.
    int video;
};

class BridgeStill : public BridgeTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(BridgeStill, SwitchesTheChainToTheStillResolutionAndBack) {
    const StillCase& c = GetParam();
    BridgeDriver& d = OpenBridge(c.model, c.usb2);
    ASSERT_EQ(d.Start(c.video), S_OK);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    ASSERT_TRUE(ReadsExactFrame(c.video));

    for (int res : {0, c.video}) {
        SCOPED_TRACE(res);
        // Cleared in each pass, so that steps[0] and calls.back() below belong to this switch and
        // not to the start or the previous pass.
        cam.ClearJournal();
        pipeline.calls.clear();
        // The second argument is true on the way to the still at resolution 0 and false on the way
        // back to video.
        EXPECT_EQ(d.Still(res, res == 0), S_OK);
        EXPECT_EQ(pipeline.resolution, res);
        EXPECT_EQ(pipeline.speed, row->info.maxspeed) << "the speed level stays";
        const BridgeSteps steps = BridgeJournal(cam);
        // Guards the indexing below, and makes sure that the last step is a different one from the
        // mode and format steps at the front.
        ASSERT_GE(steps.size(), 3u);
        const auto w = static_cast<uint16_t>(row->info.res[res].width);
        const auto h = static_cast<uint16_t>(row->info.res[res].height);
        // Mode 4 has to come before anything is reprogrammed and mode 3, the running state, after
        // everything; a step added outside this bracket fails the test.
        EXPECT_EQ(steps[0], (BridgeStep{BridgeStep::kMode, 4}));
        EXPECT_EQ(steps[1], (BridgeStep{BridgeStep::kFormat, w, h}));
        EXPECT_EQ(steps.back(), (BridgeStep{BridgeStep::kMode, 3}));
        EXPECT_EQ(pipeline.calls.back(), "CallExpoProcGain");
        // bStartStream was called once, before the loop: the frames of the new size have to arrive
        // without another start.
        EXPECT_TRUE(ReadsExactFrame(res));
    }
    cam.ClearJournal();
    EXPECT_EQ(d.Device().StopCamera(), S_OK);
    EXPECT_TRUE(BridgeJournal(cam).empty()) << "stop leaves the sensor to the stream end";
}

INSTANTIATE_TEST_SUITE_P(
    Models, BridgeStill,
    ::testing::Values(StillCase{Model::kModel03, false, 2}, StillCase{Model::kModel05, true, 1},
                      StillCase{Model::kModel07, false, 1}, StillCase{Model::kModel13, true, 2},
                      StillCase{Model::kModel14, true, 1}, StillCase{Model::kModel16, true, 2},
                      StillCase{Model::kModel24, true, 1}),
    [](const ::testing::TestParamInfo<StillCase>& info) {
        // The designation is enough for a unique name because each model appears in one case only;
        // a second case for a model would need its link or resolution in the name.
        return std::string(modelids::Identity(info.param.model).designation);
    });

}  // namespace
}  // namespace vandrel::test
