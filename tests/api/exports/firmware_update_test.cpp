// The firmware update through the C interface (Vandrelcam_Update) against
// simulated cameras: every transport of the firmware and both roads of the
// FPGA image, a busy flash, corrupt read-backs, the camera checks, and a
// network camera through its flash access and its raw network block.
#include <algorithm>
#include <string>

#include "api/models/model_catalog.h"
#include "api/models/model_table.h"
#include "api/open/update_road.h"
#include "sim/usb/profiles/light_source_profile.h"
#include "support/temp_dir.h"
#include "support/update_files.h"
#include "tests/api/update_fixture.h"
#include "usb/model_ids.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

namespace proto = usbproto;

// Runs Vandrelcam_Update on a simulated camera of product 0x1234. Each test writes an update file
// into its own directory, and afterwards reads the camera's memories and its request journal. The
// update's pauses go to a recorder instead of the default.
class FirmwareUpdate : public test::CameraTest {
  protected:
    void SetUp() override {
        test::CameraTest::SetUp();
        // The update files call this model VandrelAB12, so the names are matched without the
        // spaces and the bracketed part.
        catalog.Add(
            test::MakeModel("Vandrel AB 12 (USB2.0)", test::kCameraFlags, 1, 1, {{640, 480}}),
            {0x1234});
        spec = Spec(1, 7, 0x1234);
        // The recorded pauses are shared by the tests in this process, so what an earlier test
        // left is dropped first.
        test::UpdatePauses().clear();
        SetUpdatePause(&test::RecordUpdatePause);
    }
    void TearDown() override {
        SetUpdatePause(nullptr);
        test::CameraTest::TearDown();
    }
    usbsim::Device Plug() {
        cam = usbsim::Plug(spec);
        return cam;
    }
    // Writes the file under the same name each time, so a later call replaces the earlier file. An
    // empty id stands for the camera of spec. The percents are cleared first and therefore belong
    // to the last run alone.
    HRESULT Update(const std::string& header, const std::vector<uint8_t>& images,
                   const std::string& id = {}) {
        const std::string path = dir.File("update.bin");
        test::WriteBytes(path, test::MakeUpdateFile(header, images));
        percents.clear();
        return Vandrelcam_Update((id.empty() ? IdOf(spec) : id).c_str(), path.c_str(),
                                 &test::RecordPercent, &percents);
    }
    std::vector<uint8_t> Flash(bool fpga, uint32_t length) const {
        std::vector<uint8_t> out;
        cam.Access([&](usbsim::CameraCore& core) {
            out =
                (fpga ? core.Update().FpgaFlash() : core.Update().FirmwareFlash()).Read(0, length);
        });
        return out;
    }
    // Gives the index of each journalled request with this code, in the order sent. Requests of
    // earlier runs count too unless ClearJournal was called in between.
    std::vector<uint16_t> Indices(uint8_t request) const {
        std::vector<uint16_t> out;
        for (const auto& e : cam.Requests(request)) out.push_back(e.index);
        return out;
    }
    std::pair<uint8_t, uint16_t> Led0() const {
        // Starts from a state other than off, so that a read that never took place can't pass for
        // the {0, 0} the tests expect.
        std::pair<uint8_t, uint16_t> led{0xFF, 0};
        cam.Access([&](usbsim::CameraCore& core) { led = core.Io().leds[0]; });
        return led;
    }

    test::TempDir dir;
    test::UpdateKeyScope key;
    usbsim::PlugSpec spec;
    usbsim::Device cam;
    std::vector<unsigned> percents;
    // Longer than 65536 bytes, so the last 4464 bytes lie at offsets that don't fit in 16 bits.
    const std::vector<uint8_t> firmware = test::PatternBytes(70000, 21);
    const std::vector<uint8_t> fpga = test::PatternBytes(9000, 22);
};

TEST_F(FirmwareUpdate, FirmwareAndFpgaIntoTheCamerasFlashes) {
    Plug();
    std::vector<uint8_t> images = firmware;
    // The FPGA image follows the firmware in the file, which is why its header line gives offset
    // 70000 and length 9000.
    images.insert(images.end(), fpga.begin(), fpga.end());
    ASSERT_EQ(Update("MODEL: VandrelAB12\nFIRMWARE: 2.0.1 0 70000\nFPGA: 1.4 70000 9000\n", images),
              S_OK);
    EXPECT_EQ(Flash(false, 70000), firmware);
    EXPECT_EQ(Flash(true, 9000), fpga);
    // Compared as a whole list, so a missing, additional or reordered mode request fails the test.
    // An update with an FPGA image alone sends just 1, 0.
    EXPECT_EQ(Indices(proto::kReqProgramMode), (std::vector<uint16_t>{0, 1, 0}));
    EXPECT_EQ(cam.Requests(proto::kReqRestart).size(), 1u);
    // The reset ends the update; only the LED's switch-off and the handle's close follow.
    const std::vector<uint8_t> codes = cam.RequestCodes();
    // The search runs backwards and so finds the last reset. The range from rbegin up to it then
    // holds exactly the requests sent after that reset.
    const auto reset = std::find(codes.rbegin(), codes.rend(), proto::kReqReset);
    ASSERT_NE(reset, codes.rend());
    EXPECT_TRUE(std::all_of(codes.rbegin(), reset, [](uint8_t code) {
        return code == proto::kReqNewClose || code == proto::kReqLed;
    }));
    EXPECT_EQ(Led0(), (std::pair<uint8_t, uint16_t>{0, 0})) << "the LED is off again";
    EXPECT_EQ(percents.back(), 100u);
    EXPECT_EQ(test::TestCamera::Live(), 0) << "the update's handle is closed";
    // The camera was opened as the update's own: ";updatefw=" is passed over.
    EXPECT_EQ(test::LastFactoryCall().id, IdOf(spec));
}

TEST_F(FirmwareUpdate, FirmwareOverTheI2cLine) {
    Plug();
    const std::vector<uint8_t> small = test::PatternBytes(5000, 23);
    ASSERT_EQ(Update("MODEL: VandrelAB12\nIIC: 1\nFIRMWARE: 1.0.0 0 5000\n", small), S_OK);
    cam.Access([&](usbsim::CameraCore& core) {
        EXPECT_EQ(std::vector<uint8_t>(core.Update().I2cMemory().begin(),
                                       core.Update().I2cMemory().begin() + 5000),
                  small);
    });
    // As many read-backs as writes. The count fits blocks of 64 bytes: 78 of them make 4992 bytes,
    // and a 79th carries the remaining 8.
    EXPECT_EQ(cam.Requests(proto::kReqFwWrite).size(), 79u);
    EXPECT_EQ(cam.Requests(proto::kReqFwRead).size(), 79u);
    EXPECT_TRUE(cam.Requests(proto::kReqSpiCommand).empty()) << "no flash written";
    EXPECT_EQ(percents, (std::vector<unsigned>{47, 94, 100}));
}

TEST_F(FirmwareUpdate, FpgaThroughItsProgrammer) {
    Plug();
    // The programmer has to be there before the update starts; with MPFSPI: 1 in the header the
    // image goes to it.
    cam.Access([](usbsim::CameraCore& core) { core.Update().AddSpiFpga(); });
    test::FpgaImageSpec layout;
    layout.frames = {40, 10};
    const test::FpgaImageFile image = test::BuildFpgaImage(layout);
    // The length in the header is taken from the built image, so the layout can change without the
    // header going stale.
    ASSERT_EQ(Update("MODEL: VandrelAB12\nMPFSPI: 1\nFPGA: 3.0 0 " +
                         std::to_string(image.bytes.size()) + "\n",
                     image.bytes),
              S_OK);
    cam.Access([&](usbsim::CameraCore& core) {
        // What arrives is compared with the frames, not with the bytes of the whole image file.
        EXPECT_EQ(core.Update().Spi().programmed, image.frames);
        EXPECT_EQ(core.Update().Spi().modeArgument, 1);
    });
    EXPECT_EQ(Indices(proto::kReqProgramMode), (std::vector<uint16_t>{1, 0}));
    EXPECT_TRUE(cam.Requests(proto::kReqReset).empty()) << "no firmware: no reset";
    EXPECT_EQ(percents.back(), 100u);
    EXPECT_EQ(std::count(percents.begin(), percents.end(), 99u), 2) << "two components";

    // A device that refuses programming ends the update at once.
    cam.Access([](usbsim::CameraCore& core) { core.Update().Spi().refuseEnable = true; });
    // Without this the 1, 0 of the successful update would still be in the journal, and the list
    // below would read 1, 0, 1, 0.
    cam.ClearJournal();
    test::UpdatePauses().clear();
    EXPECT_EQ(Update("MODEL: VandrelAB12\nMPFSPI: 1\nFPGA: 3.0 0 " +
                         std::to_string(image.bytes.size()) + "\n",
                     image.bytes),
              E_FAIL);
    // The closing 0 is sent although programming was refused. A second pass would have added
    // another 1, 0.
    EXPECT_EQ(Indices(proto::kReqProgramMode), (std::vector<uint16_t>{1, 0})) << "one pass";
    EXPECT_EQ(Led0(), (std::pair<uint8_t, uint16_t>{0, 0}));
}

TEST_F(FirmwareUpdate, BusyFlashAndCorruptReadBacks) {
    const std::vector<uint8_t> image = test::PatternBytes(9000, 24);
    const std::string header = "MODEL: VandrelAB12\nFIRMWARE: 1.0.0 0 9000\n";
    const struct {
        const char* name;
        // How many status polls answer busy after a write; -1 keeps the flash busy for good.
        int busyPolls;
        // How many read-backs come back wrong. 3 are overcome by retries, while 100000 is meant to
        // outlast them all.
        int corruptReads;
        HRESULT expected;
    } kCases[] = {
        {"busy for a few polls after each write", 4, 0, S_OK},
        {"three bad read-backs are retried", 0, 3, S_OK},
        {"a block that never reads back right", 0, 100000, VANDRELCAM_E_CRC},
        {"a flash that stays busy", -1, 0, RPC_E_TIMEOUT},
    };
    for (const auto& c : kCases) {
        // Each case starts with a newly plugged camera, so no flash content, journal or leftover
        // count from the case before can affect it.
        usbsim::Reset();
        Plug();
        cam.Access([&](usbsim::CameraCore& core) {
            core.Update().busyPolls = c.busyPolls;
            core.Update().corruptReads = c.corruptReads;
        });
        EXPECT_EQ(Update(header, image), c.expected) << c.name;
        // Failure codes of an HRESULT are negative. Only after a success does the flash have to
        // hold the image.
        if (c.expected >= 0) {
            EXPECT_EQ(Flash(false, 9000), image) << c.name;
        } else {
            const auto& pauses = test::UpdatePauses();
            EXPECT_NE(std::find(pauses.begin(), pauses.end(), 5000u), pauses.end())
                << c.name << ": a second pass after the first failed";
            EXPECT_TRUE(cam.Requests(proto::kReqReset).empty()) << c.name;
        }
        // The ceiling is 2 * 301 * 5 + 20 = 3030 status requests. It matters most for the flash
        // that stays busy, where the update has to give up with a timeout instead of polling on.
        EXPECT_LE(cam.Requests(proto::kReqSpiStatus).size(), 2u * 301 * 5 + 20) << c.name;
        // The LED has to be off after a failed update as well as after a good one.
        EXPECT_EQ(Led0(), (std::pair<uint8_t, uint16_t>{0, 0})) << c.name;
    }
}

TEST_F(FirmwareUpdate, ArgumentsAndCamerasTheFileIsNotFor) {
    Plug();
    const std::string path = dir.File("update.bin");
    // The file itself suits the camera, so the refusals that follow come from the arguments alone.
    test::WriteBytes(path, test::MakeUpdateFile("MODEL: VandrelAB12\nFIRMWARE: 1.0.0 0 100\n",
                                                std::vector<uint8_t>(100, 1)));
    // A null argument gives E_POINTER, while an empty one gives E_INVALIDARG. Host programs can
    // tell the two apart, so the codes must not be merged.
    EXPECT_EQ(Vandrelcam_Update(nullptr, path.c_str(), nullptr, nullptr), E_POINTER);
    EXPECT_EQ(Vandrelcam_Update(IdOf(spec).c_str(), nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(Vandrelcam_Update("", path.c_str(), nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Update(IdOf(spec).c_str(), "", nullptr, nullptr), E_INVALIDARG);
    // A marker and open parameters of the identifier are dropped.
    EXPECT_EQ(
        Vandrelcam_Update(("@" + IdOf(spec) + ";wb=rgb").c_str(), path.c_str(), nullptr, nullptr),
        S_OK);
    EXPECT_TRUE(test::LastFactoryCall().temptint) << "opened without the marker's parameters";

    // The update accepted just before did write to the flash. Its requests are dropped so that the
    // check for "nothing written" sees only the refused ones.
    cam.ClearJournal();
    const std::vector<uint8_t> image(100, 2);
    EXPECT_EQ(Update("MODEL: OtherModel\nFIRMWARE: 1.0.0 0 100\n", image), E_INVALIDARG);
    EXPECT_EQ(Update("MODEL: VandrelAB12\nHARDWARE: 1.0 2.0\nFIRMWARE: 1.0.0 0 100\n", image),
              E_INVALIDARG)
        << "the simulated camera's hardware text is not a version";
    // Version 1.3 lies outside the range 1.0 to 1.2 and inside 1.0 to 2.0, so the same camera is
    // refused by the next file and accepted by the one after it.
    cam.Access([](usbsim::CameraCore& core) { core.Config().hardwareText = "1.3"; });
    EXPECT_EQ(Update("MODEL: VandrelAB12\nHARDWARE: 1.0 1.2\nFIRMWARE: 1.0.0 0 100\n", image),
              E_INVALIDARG);
    // Has to stay ahead of the next update, which is accepted and writes to the flash.
    EXPECT_TRUE(cam.Requests(proto::kReqSpiCommand).empty()) << "nothing written";
    EXPECT_EQ(Update("MODEL: VandrelAB12\nHARDWARE: 1.0 2.0\nFIRMWARE: 1.0.0 0 100\n", image),
              S_OK);
    EXPECT_EQ(Update("MODEL: VandrelAB12\nFIRMWARE: 1.0.0 0 100\n", image, "zx-1-99-0-9999"),
              E_INVALIDARG)
        << "no model of that product: no handle";
    // The last number of the identifier is the product: 4660 is 0x1234, the model added in SetUp.
    // The model is therefore found and the update gets as far as opening a camera, which 9999
    // above does not.
    const HRESULT absent =
        Update("MODEL: VandrelAB12\nFIRMWARE: 1.0.0 0 100\n", image, "zx-1-99-0-4660");
    EXPECT_LT(absent, 0) << "a model's camera that is not there: its open result";
    EXPECT_EQ(test::TestCamera::Live(), 0);
}

TEST_F(FirmwareUpdate, ACameraWhoseOpenFailed) {
    Plug();
    // The cause of the failed open has to reach the caller: libusb's access error comes out as
    // E_ACCESSDENIED, not as a general failure.
    cam.FailOpen(LIBUSB_ERROR_ACCESS);
    EXPECT_EQ(Update("MODEL: VandrelAB12\nFIRMWARE: 1.0.0 0 100\n", std::vector<uint8_t>(100)),
              E_ACCESSDENIED);
    EXPECT_EQ(test::TestCamera::Live(), 0);
}

TEST_F(FirmwareUpdate, ANetworkCamera) {
    test::FlashNetEngine engine;
    test::FakeNetCamera& net = engine.Add("n7", "192.168.1.7", 0x0000200000000000ULL);
    net.model.name = "Vandrel NX 4";
    SetRunningNetworkEngine(&engine);
    const std::vector<uint8_t> block = test::PatternBytes(1280, 25);
    // With GIGE: 1 the bytes land in the engine's block. The second update has no such line and
    // goes through the flash commands. The identifiers differ too: "~" is followed by the camera's
    // id, "#" by its address.
    ASSERT_EQ(Update("MODEL: VandrelNX4\nGIGE: 1\nFIRMWARE: 1.0.0 0 1280\n", block, "~n7"), S_OK);
    EXPECT_EQ(engine.state->block, block);
    EXPECT_EQ(engine.state->resets, 1);
    ASSERT_FALSE(engine.state->leds.empty());
    // Only the first and last LED states are fixed: 2 at the start and 0 at the end. Other states
    // may come between them.
    EXPECT_EQ(engine.state->leds.front().state, 2);
    EXPECT_EQ(engine.state->leds.back().state, 0);

    const std::vector<uint8_t> image = test::PatternBytes(5000, 26);
    // The flash answers busy a few times, and the update has to wait this out and still succeed.
    engine.state->busyAnswers = 3;
    ASSERT_EQ(Update("MODEL: VandrelNX4\nFIRMWARE: 1.0.0 0 5000\n", image, "#192.168.1.7"), S_OK);
    // std::equal takes no end for its second range and would read 5000 bytes from the flash
    // whatever its size, so the size is asserted first.
    ASSERT_GE(engine.state->flash.size(), 5000u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), engine.state->flash.begin()));
    EXPECT_EQ(engine.state->erases, 1);
    // Five writes fit pages of 1024 bytes: four hold 4096, and the fifth takes the remaining 904.
    EXPECT_EQ(std::count(engine.state->commands.begin(), engine.state->commands.end(),
                         kNetFlashWritePage),
              5);
    EXPECT_EQ(engine.closes, 2) << "each update closed its handle";
}

TEST_F(FirmwareUpdate, TheLightSourceReportsItsFpgaVersion) {
    // The model table outlives a single test, so the rows are registered only when it is still
    // empty.
    if (Models().Count() == 0) RegisterModelRows(Models());
    InstallModelCatalog(nullptr);
    auto light = std::make_shared<usbsim::LightSourceProfile>();
    // The high byte is the major number and the low byte the minor one, so 0x0305 reads "3.5",
    // without a padding zero.
    light->SetVersion(0x0305);
    usbsim::PlugSpec lightSpec = Spec(1, 9, modelids::Identity(modelids::kModel36).usb2[0]);
    lightSpec.profile = light;
    usbsim::Device device = usbsim::Plug(lightSpec);
    HVandrelcam h = Vandrelcam_Open(IdOf(lightSpec).c_str());
    ASSERT_NE(h, nullptr);
    char text[16] = {};
    EXPECT_EQ(Vandrelcam_get_FpgaVersion(h, text), S_OK);
    EXPECT_STREQ(text, "3.5");
    // A null handle gives E_INVALIDARG here, unlike the null identifier of Vandrelcam_Update,
    // which gives E_POINTER.
    EXPECT_EQ(Vandrelcam_get_FpgaVersion(nullptr, text), E_INVALIDARG);
    Vandrelcam_Close(h);
}

}  // namespace
}  // namespace vandrel
