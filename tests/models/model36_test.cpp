// The light-source accessory (Model36) opened by its identifier through the
// model table: the FPGA ready wait of its open, the version word, and a
// stream side that does nothing.
#include <chrono>

#include "api/camera/base_impl.h"
#include "api/camera/impl_usb.h"
#include "api/models/model_catalog.h"
#include "api/open/open_road.h"
#include "model_fixture.h"
#include "models/accessory/model36.h"
#include "sim/usb/profiles/light_source_profile.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {
namespace {

namespace proto = usbproto;
using Clock = std::chrono::steady_clock;

// Each test sets up the shared `light` profile first, then plugs and opens it, because the open
// itself already reads the readiness and version registers. `camera` stays null until an open
// succeeds in yielding an object, and TearDown relies on that.
class Model36Test : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The model table outlives a single test, so the rows are registered only while it is
        // empty.
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
        light = std::make_shared<usbsim::LightSourceProfile>();
    }
    void TearDown() override {
        // The close has to come before the base TearDown, which resets the simulator the camera
        // still talks to.
        if (camera) camera->Close();
        ModelTest::TearDown();
    }
    // Plugs the accessory and opens it; the time the open took.
    std::chrono::milliseconds Open(uint16_t revision = 0x0100) {
        usbsim::PlugSpec spec;
        spec.revision = revision;
        spec.bus = 1;
        spec.address = 12;
        spec.productId = modelids::Identity(modelids::kModel36).usb2[0];
        spec.profile = light;
        cam = usbsim::Plug(spec);
        // The clock starts after the plug, so the result covers the open alone, including its
        // ready wait.
        const auto start = Clock::now();
        camera = OpenCamera(IdOf(spec).c_str());
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }
    // Registers of the FPGA reads, in order.
    std::vector<uint16_t> FpgaReads() const {
        std::vector<uint16_t> regs;
        // For these requests the register number travels in the index field.
        for (const auto& e : cam.Requests(proto::kReqReadFpga)) regs.push_back(e.index);
        return regs;
    }
    // The cast is unchecked: call this only after an open gave a non-null camera of this model.
    CModel36& Device() const { return static_cast<ImplUsb<CModel36>*>(camera)->ModelDevice(); }

    std::shared_ptr<usbsim::LightSourceProfile> light;
    BaseImpl* camera = nullptr;
};

TEST_F(Model36Test, OpensAfterOneWaitWhenTheFpgaIsReady) {
    light->SetVersion(0x0305);
    const auto took = Open(0x0003);  // firmware of the legacy stream control
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Device()->OpenResult(), S_OK);
    // The lower bound proves that one wait took place, the upper one that the open did not go on
    // polling towards its two-second limit.
    EXPECT_GE(took.count(), 100);
    EXPECT_LT(took.count(), 1000);
    // 0xFFFF is the ready poll and 0xFEFF the version word, read once the poll succeeds.
    EXPECT_EQ(FpgaReads(), (std::vector<uint16_t>{0xFFFF, 0xFEFF}));
    // The legacy initialisation is part of the USB open.
    std::vector<uint16_t> modes;
    for (const auto& e : cam.Requests(proto::kReqLegacyStream)) modes.push_back(e.value);
    EXPECT_EQ(modes, (std::vector<uint16_t>{1, 0, 1}));

    cam.ClearJournal();
    uint16_t version = 0;
    ASSERT_EQ(Device().GetFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0305);
    EXPECT_TRUE(cam.Journal().empty()) << "the version word was read at open";
}

TEST_F(Model36Test, ReadyWaitEndsWhenTheValueComesOrTheSwitchIsSet) {
    const struct {
        const char* name;
        // Counts the not-ready answers given first: with 3, reads one to three fail and the fourth
        // ends the wait, hence 4 ready reads.
        int readyAfter;
        bool privateSwitch;
        size_t readyReads;
    } kCases[] = {
        {"ready at the fourth read", 3, false, 4},
        {"the private switch takes any answer", usbsim::LightSourceProfile::kNeverReady, true, 1},
    };
    for (const auto& c : kCases) {
        usbsim::Reset();
        light = std::make_shared<usbsim::LightSourceProfile>();
        light->SetReadyAfter(c.readyAfter);
        // A nonzero wrong answer: the first case must keep polling through it, while the private
        // switch accepts it at once.
        light->SetNotReadyValue(0x1234);
        if (c.privateSwitch) PutPrivateFlags(kFlagIgnoreStoredSettings, kFlagIgnoreStoredSettings);
        Open();
        ASSERT_NE(camera, nullptr) << c.name;
        EXPECT_EQ(camera->Device()->OpenResult(), S_OK) << c.name;
        const std::vector<uint16_t> reads = FpgaReads();
        EXPECT_EQ(static_cast<size_t>(std::count(reads.begin(), reads.end(), 0xFFFF)), c.readyReads)
            << c.name;
        EXPECT_EQ(reads.back(), 0xFEFF) << c.name;
        // Closed and nulled here because the next round resets the simulator and TearDown would
        // otherwise close it a second time.
        camera->Close();
        camera = nullptr;
        PutPrivateFlags(0, kFlagIgnoreStoredSettings);
    }
}

TEST_F(Model36Test, AnAccessoryThatNeverAnswersFailsAfterTwoSeconds) {
    light->SetReadyAfter(usbsim::LightSourceProfile::kNeverReady);
    const auto took = Open();
    ASSERT_NE(camera, nullptr) << "a failed open still yields a camera object";
    EXPECT_EQ(camera->Device()->OpenResult(), VANDRELCAM_E_GEN_FAILURE);
    EXPECT_GE(took.count(), 2000);
    EXPECT_LT(took.count(), 3000);
    const std::vector<uint16_t> reads = FpgaReads();
    // At roughly 100 ms per poll, two seconds give about 20 reads; the range leaves room for timer
    // jitter.
    EXPECT_GE(reads.size(), 19u);
    EXPECT_LE(reads.size(), 22u);
    // A failed wait ends the open before the version word is requested.
    EXPECT_EQ(std::count(reads.begin(), reads.end(), 0xFEFF), 0);
    EXPECT_EQ(camera->EnsureOpen(), VANDRELCAM_E_GEN_FAILURE) << "not retried";
}

TEST_F(Model36Test, AFailingVersionReadIsTheOpenResult) {
    light->SetVersion(0x0999);
    // Plugged by hand because Open() plugs and opens in one step, and the fault must be injected
    // in between.
    usbsim::PlugSpec spec;
    spec.bus = 1;
    spec.address = 12;
    spec.productId = modelids::Identity(modelids::kModel36).usb2[0];
    spec.profile = light;
    cam = usbsim::Plug(spec);
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqReadFpga, 1, 1});  // the second read
    camera = OpenCamera(IdOf(spec).c_str());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Device()->OpenResult(), E_FAIL);
    // The filler differs from 0, so the check below shows that the call really wrote the word.
    uint16_t version = 0xAAAA;
    ASSERT_EQ(Device().GetFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0) << "the word keeps its earlier value";
}

TEST_F(Model36Test, TheStreamSideDoesNothing) {
    Open();
    ASSERT_NE(camera, nullptr);
    auto* owner = dynamic_cast<PlBaseOwner*>(camera->Pipeline());
    ASSERT_NE(owner, nullptr);
    const PlBase& base = owner->Base();
    EXPECT_EQ(base.expoMin, 0u);
    EXPECT_EQ(base.expoMax, 0u);
    EXPECT_EQ(base.expoDefault, 0u);
    EXPECT_EQ(base.aeMaxTime, 0u);
    EXPECT_EQ(base.videoModeTime, 0u);

    // Drops the traffic of the open, so both journal checks below see only the stream calls.
    cam.ClearJournal();
    EXPECT_EQ(camera->StartCamera(0), S_OK);
    camera->StopCamera();
    camera->StillCapture(0, 1, 0);
    uint8_t frame[512];
    RunFlag running{1};
    EXPECT_EQ(Device().ReadRawFrame(frame, 0, 0, nullptr, &running), -1);
    StreamCallbacks callbacks;
    EXPECT_EQ(camera->start(callbacks), S_FALSE) << "an accessory has no stream";
    EXPECT_TRUE(cam.Journal().empty());
    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_TRUE(cam.Journal().empty());
}

}  // namespace
}  // namespace vandrel::test
