// The start of every directly attached family B model and of Model25 and
// Model26, on each resolution and bin/skip setting (and Model26's two
// variants): the camera's journal equals the sensor lists, the readout
// window, the speed and the exposure, and the camera, whose frame geometry
// follows what was written, streams frames of exactly the length the driver
// reads.
#include "direct_sensor_expected.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// One row of the parameter table: the model, the settings applied to it, and the full list of
// sensor steps its start must leave in the journal.
struct StartCase {
    Model model;
    bool second;  // Model26's second variant
    int res;
    bool skip;
    SensorSteps expected;
};

// Builds the test's name, for example the designation followed by "_Res1_Skip" for a skip row at
// resolution 1. GoogleTest rejects duplicate parameter names, so each part separates rows that
// would otherwise collide: "II" for Model26's second variant, the resolution number, and the bin
// or skip suffix.
std::string Describe(const StartCase& c) {
    std::string name = modelids::Identity(c.model).designation;
    name += c.second ? "II" : "";
    name += "_Res" + std::to_string(c.res);
    // The models that have both a bin and a skip row for one resolution. A model given such a pair
    // in StartCases must be added here too, or its two rows get the same name.
    const bool binSkip = c.model == Model::kModel10 || c.model == Model::kModel11 ||
                         c.model == Model::kModel12 || c.model == Model::kModel15 ||
                         c.model == Model::kModel26;
    // Resolution 0 has a single row per model and variant, so it needs no suffix.
    if (binSkip && c.res > 0) name += c.skip ? "_Skip" : "_Bin";
    return name;
}

// GoogleTest finds this function by argument lookup and uses it to print a failing parameter;
// without it the struct would be dumped as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << Describe(c);
}

// Two rows that differ in the skip flag may differ in little else. For Model10 at resolution 1 the
// window numbers and the 4000 agree, while 0x04C3 and 0x0222 become 0x00C3 and 0x0121 and the last
// number goes from 120 to 240. For Model26's second variant the braced values are identical and
// the last two numbers change, 4800 and 75 against 2400 and 150.
std::vector<StartCase> StartCases() {
    const Model m10 = Model::kModel10, m11 = Model::kModel11, m12 = Model::kModel12;
    const Model m15 = Model::kModel15, m17 = Model::kModel17, m18 = Model::kModel18;
    const Model m19 = Model::kModel19, m20 = Model::kModel20, m25 = Model::kModel25;
    const Model m26 = Model::kModel26;
    // Names for the bool column. `bin` simply means that skip is off, so rows of models without
    // such a choice carry it as well.
    const bool bin = false, skip = true;
    // clang-format off
    return {
        {m10, false, 0, bin, GroupLStart(3264, 2448, {232, 3495, 158, 2605, 0x0041, 0x0121, 2591}, 8500, 113)},
        {m10, false, 1, bin, GroupLStart(1600, 1200, {156, 3353, 104, 2501, 0x04C3, 0x0222, 1426}, 4000, 120)},
        {m10, false, 1, skip, GroupLStart(1600, 1200, {156, 3353, 104, 2501, 0x00C3, 0x0121, 1426}, 4000, 240)},
        {m10, false, 2, bin, GroupLStart(800, 600, {96, 3289, 54, 2447, 0x05C7, 0x0222, 816}, 2300, 209)},
        {m10, false, 2, skip, GroupLStart(800, 600, {96, 3289, 54, 2447, 0x01C7, 0x0121, 816}, 2300, 417)},
        {m11, false, 0, bin, GroupLStart(3488, 2616, {120, 3607, 74, 2689, 0x0041, 0x0121, 2759}, 9000, 107)},
        {m11, false, 1, bin, GroupLStart(1744, 1308, {84, 3569, 48, 2661, 0x04C3, 0x0222, 1534}, 4300, 112)},
        {m11, false, 1, skip, GroupLStart(1744, 1308, {84, 3569, 48, 2661, 0x00C3, 0x0121, 1534}, 4300, 223)},
        {m11, false, 2, bin, GroupLStart(872, 654, {60, 3541, 28, 2637, 0x05C7, 0x0222, 870}, 2500, 192)},
        {m11, false, 2, skip, GroupLStart(872, 654, {60, 3541, 28, 2637, 0x01C7, 0x0121, 870}, 2500, 384)},
        {m12, false, 0, bin, GroupLStart(3584, 2748, {72, 3655, 8, 2755, 0x0041, 0x0121, 2891}, 9000, 107)},
        {m12, false, 1, bin, GroupLStart(1792, 1374, {80, 3661, 16, 2761, 0x04C3, 0x0222, 1600}, 4500, 107)},
        {m12, false, 1, skip, GroupLStart(1792, 1374, {80, 3661, 16, 2761, 0x00C3, 0x0121, 1600}, 4500, 213)},
        {m12, false, 2, bin, GroupLStart(896, 684, {80, 3657, 12, 2741, 0x05C7, 0x0222, 900}, 3000, 160)},
        {m12, false, 2, skip, GroupLStart(896, 684, {80, 3657, 12, 2741, 0x01C7, 0x0121, 900}, 3000, 320)},
        {m15, false, 0, bin, Model15Start({54, 16, 1943, 2591, 0}, 468, 136)},
        {m15, false, 1, bin, Model15Start({66, 32, 1919, 2559, 0x11}, 1860, 96)},
        {m15, false, 1, skip, Model15Start({66, 32, 1919, 2559, 0x01}, 640, 188)},
        {m15, false, 2, bin, Model15Start({66, 32, 1919, 2559, 0x33}, 1680, 120)},
        {m15, false, 2, skip, Model15Start({66, 32, 1919, 2559, 0x03}, 500, 293)},
        {m17, false, 0, bin, Model17Start({20, 32, 1535, 2047, 0}, 0x8000, 153, 100, 187)},
        {m17, false, 1, bin, Model17Start({20, 32, 1535, 2047, 0x11}, 0x8000, 81, 50, 267)},
        {m17, false, 2, bin, Model17Start({22, 36, 1529, 2039, 0x22}, 0x8000, 257, 40, 246)},
        {m18, false, 0, bin, Model18Start(0, 81, 234)},
        {m18, false, 1, bin, Model18Start(0x11, 105, 300)},
        {m19, false, 0, bin, Model19Start(0, 388)},
        {m19, false, 1, bin, Model19Start(12, 1028)},
        {m19, false, 2, bin, Model19Start(48, 1348)},
        {m20, false, 0, bin, Model20Start(1280, 960)},
        {m20, false, 1, bin, Model20Start(1280, 720)},
        {m25, false, 0, bin, Model25Start()},
        {m26, false, 0, bin, Model26Start(false, 0, {288, 4383, 32, 3319, 0x0041, 0x0111, 4096, 3288, 3434}, 10500, 91)},
        {m26, false, 1, bin, Model26Start(false, 1, {288, 4381, 32, 3317, 0x0CC3, 0x0212, 2048, 1644, 1800}, 5300, 181)},
        {m26, false, 1, skip, Model26Start(false, 1, {288, 4381, 32, 3317, 0x00C3, 0x0111, 2048, 1644, 1800}, 5300, 181)},
        {m26, false, 2, bin, Model26Start(false, 2, {288, 4377, 32, 3313, 0x0DC7, 0x0212, 1024, 822, 980}, 2800, 342)},
        {m26, false, 2, skip, Model26Start(false, 2, {288, 4377, 32, 3313, 0x01C7, 0x0111, 1024, 822, 980}, 2800, 342)},
        {m26, true, 0, bin, Model26Start(true, 0, {286, 4385, 32, 3319, 0x0241, 0, 4100, 3288, 3434}, 4500, 80)},
        {m26, true, 1, bin, Model26Start(true, 1, {286, 4383, 32, 3317, 0x02C3, 0, 2052, 1644, 1800}, 4800, 75)},
        {m26, true, 1, skip, Model26Start(true, 1, {286, 4383, 32, 3317, 0x02C3, 0, 2052, 1644, 1800}, 2400, 150)},
        {m26, true, 2, bin, Model26Start(true, 2, {286, 4379, 32, 3313, 0x03C7, 0, 1028, 822, 980}, 3000, 120)},
        {m26, true, 2, skip, Model26Start(true, 2, {286, 4379, 32, 3313, 0x03C7, 0, 1028, 822, 980}, 1500, 240)},
    };
    // clang-format on
}

// DirectSensorTest is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class DirectSensorStart : public DirectSensorTest,
                          public ::testing::WithParamInterface<StartCase> {};

TEST_P(DirectSensorStart, JournalEqualsTheListsAndTheCameraStreamsTheReadLength) {
    const StartCase& c = GetParam();
    SensorDriver& d = OpenSensor(c.model, c.second);
    // Has to be set before the start, because the bin and skip rows of one resolution expect
    // different steps.
    pipeline.skip = c.skip;
    ASSERT_EQ(d.Start(c.res), S_OK);
    // Compared before bStartStream is called, so nothing the stream start does can enter the list.
    EXPECT_EQ(SensorJournal(cam), c.expected);
    // A fatal check, since front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(pipeline.calls.empty());
    EXPECT_EQ(pipeline.calls.front(), "InitPipeLineStep1");
    EXPECT_FALSE(d.Device().PendingRegion()) << "the start wrote the window";

    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    const uint32_t w = row->info.res[c.res].width, h = row->info.res[c.res].height;
    // One byte per pixel and no trailer byte: a 1600 x 1200 frame must come to exactly 1920000
    // bytes.
    EXPECT_EQ(d.Shape(static_cast<int32_t>(w), static_cast<int32_t>(h), nullptr).frameBytes, w * h);
    // Needs the stream started above. It reads one frame of the size Shape reports and matches it
    // against the simulated camera's pattern, so a window that disagrees with the driver's frame
    // length fails here even when the journal matched.
    EXPECT_TRUE(ReadsExactFrame(c.res)) << "a frame of " << w << " x " << h;
    d.Stop();
}

// The rows become tests named Models/DirectSensorStart, then the test's name, then the text from
// Describe.
INSTANTIATE_TEST_SUITE_P(Models, DirectSensorStart, ::testing::ValuesIn(StartCases()),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return Describe(info.param);
                         });

}  // namespace
}  // namespace vandrel::test
