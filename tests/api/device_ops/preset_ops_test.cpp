// Presets: the list as the camera object hands it out, and loading one: the
// factory preset restores the camera-level state; a streaming camera
// restarts only when the frames change, and a factory reset at another
// resolution comes up again as a host's start brings it (pull mode gets its
// output buffers back).
#include <cstring>
#include <vector>

#include "tests/api/device_ops/device_ops_fixture.h"
#include "tests/api/stream_fixture.h"

namespace vandrel {
namespace {

using PresetList = test::DeviceOpsTest;

// Tests the preset interface in two halves. The first works on the list and checks that records,
// names and tables pass correctly between the caller and the fixture's pipeline object. The second
// loads presets: LoadPreset() calls the pipeline's applyPreset hook, and the camera then either
// leaves the stream alone, restarts its threads in place or goes down and starts again. Two
// counters tell these apart: formatInits rises for a restart in place, startCameraCalls for a full
// start. Index -1 is the factory preset, which also sends the factory event.
IPreset& Presets(BaseImpl& camera) {
    void* found = nullptr;
    EXPECT_EQ(camera.QueryInterface(kIidIPreset, &found), S_OK);
    return *static_cast<IPreset*>(found);
}

TEST_F(PresetList, RecordsAreCopiedOutAndABadIndexIsRefusedWithZeros) {
    Model();
    test::UsbOpsCamera& camera = BuildUsb();
    IPreset& presets = Presets(camera);
    EXPECT_EQ(presets.get_PresetCount(), 0);
    // Each record is filled with its own byte, so reading 0x22 at both ends proves that record 1
    // was copied whole.
    for (uint8_t fill : {0x11, 0x22, 0x33})
        camera.pipeline.presets.emplace_back(kPresetRecordBytes, fill);
    camera.pipeline.presetName = "night";
    EXPECT_EQ(presets.get_PresetCount(), 3);
    uint8_t record[kPresetRecordBytes];
    ASSERT_EQ(presets.get_Preset(1, record), S_OK);
    EXPECT_EQ(record[0], 0x22);
    EXPECT_EQ(record[kPresetRecordBytes - 1], 0x22);
    // The buffer is filled with 0xFF first, so the zeros found after the refused call must have
    // been written by it.
    std::memset(record, 0xFF, sizeof record);
    EXPECT_EQ(presets.get_Preset(5, record), E_INVALIDARG);
    EXPECT_EQ(std::vector<uint8_t>(record, record + kPresetRecordBytes),
              std::vector<uint8_t>(kPresetRecordBytes, 0));
    char name[128];
    ASSERT_EQ(presets.get_PresetName(name), S_OK);
    EXPECT_STREQ(name, "night");
    EXPECT_EQ(presets.get_Preset(0, nullptr), E_POINTER);
    EXPECT_EQ(presets.get_PresetName(nullptr), E_POINTER);
}

TEST_F(PresetList, ChangesOfTheListReachThePipelineObject) {
    Model();
    test::UsbOpsCamera& camera = BuildUsb();
    IPreset& presets = Presets(camera);
    EXPECT_EQ(presets.put_PresetTable(nullptr, 0), S_OK) << "an empty table";
    EXPECT_EQ(camera.pipeline.tableRecords, nullptr);
    EXPECT_EQ(camera.pipeline.tableCount, 0u);
    // A null table is an error only when the count promises records. The pipeline's count stays at
    // 0, so the refused call did not reach it.
    EXPECT_EQ(presets.put_PresetTable(nullptr, 2), E_POINTER);
    EXPECT_EQ(camera.pipeline.tableCount, 0u);
    EXPECT_EQ(presets.SavePreset("day"), S_OK);
    EXPECT_EQ(presets.SavePreset(nullptr), E_POINTER);
    EXPECT_EQ(presets.UpdatePreset(2), S_OK);
    // Only "day" arrived: the null name was refused in the camera object.
    EXPECT_EQ(camera.pipeline.saved, (std::vector<std::string>{"day"}));
    EXPECT_EQ(camera.pipeline.updated, (std::vector<uint32_t>{2}));
}

// ---- Loading, on the streaming Model06 (640 x 480; the default is 2560 x 1922) ----

class PresetLoad : public test::StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        Build();
        // Stands in for the pipeline's own loading. It notes the index, lets the test change the
        // camera through onApply as a real preset would, and returns applyResult. Both are looked
        // up at call time, so a test can set them after the stream has started.
        camera->pipeline.applyPreset = [this](int32_t index) {
            applied.push_back(index);
            if (onApply) onApply(index);
            return applyResult;
        };
    }
    // The camera restarted its stream threads in place or came up again.
    int FormatInits() const { return camera->pipeline.formatInits.load(); }

    std::vector<int32_t> applied;
    std::function<void(int32_t)> onApply;
    HRESULT applyResult = S_OK;
};

TEST_F(PresetLoad, TheFactoryPresetOfAnIdleCameraRestoresItsStateAndSaysSo) {
    // Starting hands the camera its callbacks and stopping leaves it idle, so the factory event
    // can be counted with no stream running.
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_EQ(camera->stop(), S_OK);
    // This is the change the factory preset has to undo; without it the check for binning 1 would
    // prove nothing.
    camera->model.SetBinning(2);
    ASSERT_EQ(Presets(*camera).LoadPreset(-1), S_OK);
    EXPECT_EQ(applied, (std::vector<int32_t>{-1}));
    EXPECT_EQ(camera->ResolutionIndex(), 0u) << "the model's default resolution";
    EXPECT_EQ(camera->model.Binning(), 1);
    EXPECT_EQ(camera->pipeline.correctionResets.load(), 1);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_FACTORY), 1u);
    EXPECT_FALSE(camera->Started());
}

TEST_F(PresetLoad, APresetThePipelineObjectRefusesChangesNothing) {
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(2));
    applyResult = E_INVALIDARG;
    // The count is taken after the stream is up, so any later difference comes from the preset
    // alone.
    const int starts = camera->startCameraCalls.load();
    EXPECT_EQ(Presets(*camera).LoadPreset(-1), E_INVALIDARG);
    // The default would be index 0, so keeping the streaming resolution shows that the restore did
    // not begin before the pipeline's answer was known.
    EXPECT_EQ(camera->ResolutionIndex(), test::StreamCamera::kResolution);
    EXPECT_EQ(camera->startCameraCalls.load(), starts);
    EXPECT_EQ(FormatInits(), 0);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_FACTORY), 0u);
}

TEST_F(PresetLoad, APresetThatKeepsTheFramesDoesNotRestart) {
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(2));
    const int starts = camera->startCameraCalls.load();
    // onApply is not set, so size and binning are the same before and after the preset, and
    // neither counter may move.
    EXPECT_EQ(Presets(*camera).LoadPreset(0), S_OK);
    EXPECT_EQ(applied, (std::vector<int32_t>{0}));
    EXPECT_EQ(FormatInits(), 0);
    EXPECT_EQ(camera->startCameraCalls.load(), starts);
    EXPECT_TRUE(camera->StreamThreadRuns(StreamThread::kGrab));
}

TEST_F(PresetLoad, APresetThatChangesTheBinningRestartsTheThreadsInPlace) {
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(2));
    // The binning changes inside the hook, while LoadPreset() is running, so the camera has to
    // notice the difference between before and after by itself.
    onApply = [this](int32_t) { camera->model.SetBinning(2); };
    const int starts = camera->startCameraCalls.load();
    EXPECT_EQ(Presets(*camera).LoadPreset(1), S_OK);
    EXPECT_EQ(FormatInits(), 1);
    EXPECT_EQ(camera->startCameraCalls.load(), starts) << "the camera kept running";
    EXPECT_TRUE(camera->Started());
    EXPECT_TRUE(WaitFor([&] { return camera->Counters().grabOk.load() >= 2; }));
}

TEST_F(PresetLoad, TheFactoryPresetAtTheDefaultResolutionRestartsInPlace) {
    // Camera and pipeline are both put on resolution 0 before the start, so the factory preset
    // finds the resolution already right. It still restarts the threads once, unlike the ordinary
    // preset that changes nothing.
    camera->SetResolution(0);
    camera->pipeline.resolution = 0;
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(1));
    const int starts = camera->startCameraCalls.load();
    EXPECT_EQ(Presets(*camera).LoadPreset(-1), S_OK);
    EXPECT_EQ(FormatInits(), 1);
    EXPECT_EQ(camera->startCameraCalls.load(), starts);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_FACTORY), 1u);
}

// The stream goes down and comes up at the default resolution the way a
// start brings it: in pull mode with output buffers of the new size, so
// frames are pulled again.
TEST_F(PresetLoad, TheFactoryPresetAtAnotherResolutionComesUpAsAStartDoes) {
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_IMAGE) > 0; }));
    const int starts = camera->startCameraCalls.load();
    ASSERT_EQ(Presets(*camera).LoadPreset(-1), S_OK);
    // Exactly one more start is expected, in contrast to the restarts in place, where this count
    // stays the same.
    EXPECT_EQ(camera->startCameraCalls.load(), starts + 1);
    EXPECT_EQ(camera->ResolutionIndex(), 0u);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_FACTORY), 1u);
    const OrvixcamResolution full = info.res[0];
    // Pulled at 24 bits, a pixel takes 3 bytes: 2560 x 1922 x 3 = 14,760,960. The first factor is
    // widened to size_t so that the product is computed in that type.
    std::vector<uint8_t> image(size_t{full.width} * full.height * 3);
    OrvixcamFrameInfoV2 frame{};
    // Lives outside the lambda so that the failure message can show the last code returned.
    HRESULT pulled = E_PENDING;
    ASSERT_TRUE(WaitFor(
        [&] {
            pulled = camera->PullImage(image.data(), 24, 0, &frame);
            // Success alone is not enough: the width has to match too, so a 640-wide frame from
            // before the preset would not end the wait.
            return pulled == S_OK && frame.width == full.width;
        },
        5000))
        << "pulled 0x" << std::hex << pulled << ", " << std::dec << frame.width;
    EXPECT_EQ(frame.height, full.height);
}

}  // namespace
}  // namespace vandrel
