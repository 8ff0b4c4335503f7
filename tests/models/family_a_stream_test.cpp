// Each family A direct model, on each link, resolution and bin/skip setting:
// the start writes the model's readout window (and line length), and the
// camera, whose frame geometry follows the window, streams frames of exactly
// the length the driver reads.
#include <vector>

#include "driver_harness.h"
#include "family_a_windows.h"
#include "usb/frame_read.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// Gives 46 cases, each with a different Describe name, as GoogleTest requires of test names.
std::vector<WindowCase> StreamCases() {
    std::vector<WindowCase> cases;
    // The variant comes before the links here, but WindowCase takes usb2 first.
    auto add = [&](Model m, bool variantB, std::initializer_list<bool> links, int resolutions,
                   bool binskip) {
        for (bool usb2 : links)
            for (int r = 0; r < resolutions; ++r) {
                cases.push_back({m, usb2, variantB, r, false});
                // Resolution 0 gets no skip case because its bin and skip entries are equal in the
                // tables, such as 0x241 and 0x241.
                if (binskip && r > 0) cases.push_back({m, usb2, variantB, r, true});
            }
    };
    add(Model::kModel01, false, {false, true}, 3, true);
    add(Model::kModel01, true, {false}, 3, false);
    // Added by hand because add() always begins at resolution 0 and would bring in more than this
    // single skip case.
    cases.push_back({Model::kModel01, true, true, 1, true});
    add(Model::kModel02, false, {false, true}, 3, true);
    add(Model::kModel04, false, {false, true}, 2, true);
    add(Model::kModel06, false, {false, true}, 3, true);
    add(Model::kModel08, false, {false, true}, 2, false);
    add(Model::kModel09, false, {true}, 2, false);
    return cases;
}

class FamilyAStream : public ModelTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FamilyAStream, StartWritesTheWindowAndStreamsFramesOfTheReadLength) {
    const WindowCase& c = GetParam();
    const ModelEntry& row = Row(c.model, c.usb2);
    const usbsim::PlugSpec spec = PlugModel(c.model, c.usb2, c.variantB);
    // Kept in a named string declared before the driver, so the pointer from c_str() stays valid
    // for as long as the driver lives.
    const std::string id = IdOf(spec);
    auto driver = MakeDriver(c.model, id.c_str(), &row.info, pipeline);
    pipeline.device = &driver->Device();
    pipeline.skip = c.skip;
    pipeline.speed = static_cast<uint16_t>(row.info.maxspeed);
    ASSERT_EQ(driver->Open(), S_OK);
    // Drops whatever opening wrote, leaving the writes of Start to search.
    cam.ClearJournal();

    ASSERT_EQ(driver->Start(c.resolution), S_OK);
    const Writes writes = WritesOf(cam);
    const long window = Find(writes, ExpectedWindow(c));
    ASSERT_GE(window, 0) << "the window list of " << Describe(c);
    const Writes lineLength = ExpectedLineLength(c);
    if (!lineLength.empty()) {
        // The search begins right behind the window and must succeed at once. With Model08's nine
        // window writes at position 20, the line length has to be at 29; a later match fails.
        const long after = window + static_cast<long>(ExpectedWindow(c).size());
        EXPECT_EQ(Find(writes, lineLength, static_cast<size_t>(after)), after)
            << "the line length right after the window";
    }

    const auto w = static_cast<int32_t>(row.info.res[c.resolution].width);
    const auto h = static_cast<int32_t>(row.info.res[c.resolution].height);
    const FrameReadShape shape = driver->Shape(w, h);
    // On USB 2 the Model04 window is taller than on USB 3: 2550 rows against 2548 at resolution 0,
    // and 1276 against 1272 at resolution 1.
    uint32_t extraRows = 0;
    if (c.model == Model::kModel04 && c.usb2) extraRows = c.resolution == 1 ? 4 : 2;
    // The camera's revision is above 2: the models with a trailer append one byte.
    const bool trailer = c.model != Model::kModel01 && c.model != Model::kModel09;
    // For Model04 on USB 2 at 1664 x 1272 this is 1664 x 1276 + 1 = 2123265 bytes.
    EXPECT_EQ(shape.frameBytes, static_cast<uint32_t>(w) * (h + extraRows) + (trailer ? 1 : 0));

    ASSERT_EQ(driver->Device().bStartStream(), S_OK);
    std::vector<uint8_t> frame(shape.frameBytes);
    RunFlag running{1};
    ASSERT_EQ(driver->Read(frame.data(), w, h, &running), kFrameComplete);
    std::shared_ptr<usbsim::FrameStream> stream;
    // The shared pointer is copied out so that the stream can still be used after the callback
    // returns.
    cam.Access([&](usbsim::CameraCore&) { stream = profile->CurrentStream(); });
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->FrameLength(), shape.frameBytes);
    // A matching length does not prove the content, so the bytes must also be recognised as one of
    // the stream's frames.
    EXPECT_GE(stream->Pattern().Identify(frame.data(), frame.size()), 0) << "an exact frame";

    driver->Stop();
    driver->Device().bStopStream();
}

INSTANTIATE_TEST_SUITE_P(Cases, FamilyAStream, ::testing::ValuesIn(StreamCases()),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return Describe(info.param);
                         });

}  // namespace
}  // namespace vandrel::test
