// Programming an FPGA through its SPI port against the simulated programmer:
// the command sequence, the checks before any programming opcode, the unlock
// keys, the device's refusals and faults, and the image access primitives.
#include <algorithm>
#include <memory>
#include <vector>

#include "settings/firmware/fpga_image.h"
#include "support/update_files.h"
#include "usb/fpga_program.h"
#include "usb/mpf_spi.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using test::FpgaImageSpec;

// Opcodes that change what the device holds (beyond queries and the release).
bool IsProgrammingOpcode(uint8_t op) {
    // Key checks (kKeyCheckA, kKeyCheckB) are not in this list, so a run that sent them would
    // still count as one without programming. kFinish is in it, so finishing a device that was not
    // enabled shows up too.
    return op == spiop::kSelectMode || op == spiop::kFrame || op == spiop::kKeyFirst ||
           op == spiop::kKeySecond || op == spiop::kEnable || op == spiop::kFinish;
}

// Fixture with one plugged camera that carries a simulated SPI FPGA. The FPGA's state lives in the
// camera core and outlasts a Program call, so tests that run several cases reset it themselves.
class FpgaProgram : public test::UsbTest {
  protected:
    // The FPGA is added before the device is opened, and the journal is cleared last, so a test
    // sees only the requests of its own run and none from opening.
    void SetUp() override {
        test::UsbTest::SetUp();
        cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
        cam.Access([](usbsim::CameraCore& core) { core.Update().AddSpiFpga(); });
        device = test::OpenDevice(test::Spec(1, 2, 0x1001));
        ASSERT_TRUE(device);
        cam.ClearJournal();
    }
    // Progress is appended to percents and not cleared here, so a second call in the same test
    // adds to the values of the first.
    HRESULT Program(uint8_t action, const std::vector<uint8_t>& image) {
        return ProgramFpgaImage(*device, action, image.data(), static_cast<uint32_t>(image.size()),
                                &Record, &percents);
    }
    // Returns a copy taken inside Access. It is a snapshot, so call it again after each further
    // run.
    usbsim::SpiFpga Spi() const {
        usbsim::SpiFpga copy;
        cam.Access([&](usbsim::CameraCore& core) { copy = core.Update().Spi(); });
        return copy;
    }
    // The parameter is a plain function pointer, so it takes lambdas without captures. The change
    // stays in the simulated FPGA until something overwrites it.
    void Arrange(void (*change)(usbsim::SpiFpga&)) {
        cam.Access([&](usbsim::CameraCore& core) { change(core.Update().Spi()); });
    }
    // Program modes the host selected, in order.
    std::vector<uint16_t> Modes() const {
        // Read from the journal, so the list starts at the last ClearJournal. A run that enters
        // the FPGA's mode and leaves it again gives {1, 0}.
        std::vector<uint16_t> modes;
        for (const auto& e : cam.Requests(proto::kReqProgramMode)) modes.push_back(e.index);
        return modes;
    }
    // Static so that it can be passed as a plain callback; the context pointer carries the address
    // of percents back in.
    static void Record(unsigned percent, void* context) {
        static_cast<std::vector<unsigned>*>(context)->push_back(percent);
    }

    // Members are destroyed in reverse order, so the device goes away before this handle to its
    // camera.
    usbsim::Device cam;
    std::unique_ptr<CUsb> device;
    std::vector<unsigned> percents;
};

TEST_F(FpgaProgram, TheWholeImageFrameByFrame) {
    FpgaImageSpec spec;
    // Two components, 150 + 2 = 152 frames. With more than 100 frames in the first, several frames
    // share one percent, which puts the rule of reporting changes only to the test.
    spec.frames = {150, 2};
    const test::FpgaImageFile image = test::BuildFpgaImage(spec);
    ASSERT_EQ(Program(4, image.bytes), S_OK);
    const usbsim::SpiFpga spi = Spi();
    EXPECT_EQ(spi.programmed, image.frames);
    EXPECT_EQ(spi.frames, 152u);
    EXPECT_EQ(spi.modeArgument, 1) << "action 4";
    EXPECT_TRUE(spi.enabled);
    EXPECT_TRUE(spi.finished);
    EXPECT_EQ(spi.releases, 2);
    EXPECT_EQ(Modes(), (std::vector<uint16_t>{1, 0}));
    const std::vector<uint8_t> ops = spi.Opcodes();
    EXPECT_EQ(std::vector<uint8_t>(ops.begin(), ops.begin() + 4),
              (std::vector<uint8_t>{spiop::kDeviceId, spiop::kEnter, spiop::kDeviceInfo,
                                    spiop::kEnable}));
    EXPECT_EQ(std::vector<uint8_t>(ops.end() - 3, ops.end()),
              (std::vector<uint8_t>{spiop::kFinish, spiop::kRelease, spiop::kRelease}));
    // Each component counts 0..99 of its own; a percent is reported when it changes.
    EXPECT_EQ(percents.front(), 1u) << "frame 1 of 150 is still 0 percent";
    // 99 comes once from each component. The neighbour check below then shows that no value is
    // reported twice in a row.
    EXPECT_EQ(std::count(percents.begin(), percents.end(), 99u), 2);
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
}

TEST_F(FpgaProgram, ModeArgumentsAndTheComponentRange) {
    const struct {
        uint8_t action;
        uint8_t argument;
    } kCases[] = {{4, 1}, {5, 2}, {6, 0}};
    const test::FpgaImageFile image = test::BuildFpgaImage();
    for (const auto& c : kCases) {
        // Back to a fresh FPGA for each action; otherwise the frames of the previous run would
        // still be in the state compared below.
        cam.Access([](usbsim::CameraCore& core) { core.Update().Spi() = usbsim::SpiFpga{}; });
        ASSERT_EQ(Program(c.action, image.bytes), S_OK) << int(c.action);
        EXPECT_EQ(Spi().modeArgument, c.argument) << int(c.action);
        EXPECT_EQ(Spi().programmed, image.frames) << int(c.action);
    }
    // Action 3: components first..last of the header, from block 9.
    FpgaImageSpec spec;
    // The range 2..3 takes the 2 and 4 frames of the later components, 6 in all, and leaves out
    // the first component's 3.
    spec.frames = {3, 2, 4};
    spec.first = 2;
    spec.last = 3;
    const test::FpgaImageFile ranged = test::BuildFpgaImage(spec);
    cam.Access([](usbsim::CameraCore& core) { core.Update().Spi() = usbsim::SpiFpga{}; });
    ASSERT_EQ(Program(3, ranged.bytes), S_OK);
    EXPECT_EQ(Spi().frames, 6u);
    // 6 frames of 16 bytes are 96 bytes, expected from the very start of the frame data. Leaving
    // out component 1 does not move the start forward by its 3 * 16 = 48 bytes.
    EXPECT_EQ(Spi().programmed,
              std::vector<uint8_t>(ranged.frames.begin(), ranged.frames.begin() + 6 * 16))
        << "the bit offset starts at the data block's beginning";
}

TEST_F(FpgaProgram, ChecksBeforeAnyProgrammingOpcode) {
    const test::FpgaImageFile good = test::BuildFpgaImage();
    std::vector<uint8_t> oneBit = good.bytes;
    // Flips a single bit inside the data block, leaving the structure intact, so the refusal has
    // to come from the check over the contents.
    oneBit[good.dataOffset + 5] ^= 0x10;  // the check value no longer holds
    FpgaImageSpec otherDevice;
    // Differs from the 0x0F8101CF that a default image carries in its last digit alone, so the
    // whole id has to be compared.
    otherDevice.expectedId = 0x0F8101CE;
    FpgaImageSpec otherKind;
    otherKind.kind = "Xilf";
    const struct {
        const char* name;
        uint8_t action;
        std::vector<uint8_t> image;
        // Changes the simulated FPGA for this case; null leaves it at its defaults.
        void (*device)(usbsim::SpiFpga&);
        // Whether the run gets far enough to send its two release commands. An unknown action or a
        // foreign device id ends it earlier, with none.
        bool released;
    } kCases[] = {
        {"action 1 checks only", 1, good.bytes, nullptr, true},
        {"action 2 checks only", 2, good.bytes, nullptr, true},
        {"one bit of the image differs", 4, oneBit, nullptr, true},
        {"image for another device", 4, test::BuildFpgaImage(otherDevice).bytes, nullptr, true},
        {"unknown image kind", 4, test::BuildFpgaImage(otherKind).bytes, nullptr, true},
        {"action 8", 8, good.bytes, nullptr, false},
        {"device of another family", 4, good.bytes,
         [](usbsim::SpiFpga& s) { s.deviceId = 0x0F8101D0; }, false},
        {"device id outside the family mask", 4, good.bytes,
         [](usbsim::SpiFpga& s) { s.deviceId = 0x0F8201CF; }, false},
    };
    for (const auto& c : kCases) {
        cam.Access([&](usbsim::CameraCore& core) {
            // Reset first, then apply the case's change, so that a foreign device id does not leak
            // into the next row.
            core.Update().Spi() = usbsim::SpiFpga{};
            if (c.device) c.device(core.Update().Spi());
        });
        cam.ClearJournal();
        // E_FAIL is expected in all rows, also for actions 1 and 2 with an intact image. The
        // return value therefore does not tell a completed check from a refusal; the opcodes and
        // the release count below do.
        EXPECT_EQ(Program(c.action, c.image), E_FAIL) << c.name;
        const std::vector<uint8_t> ops = Spi().Opcodes();
        // Even action 8 asks for the device id first, so the list is not empty here.
        EXPECT_EQ(ops.front(), spiop::kDeviceId) << c.name;
        EXPECT_TRUE(std::none_of(ops.begin(), ops.end(), IsProgrammingOpcode)) << c.name;
        EXPECT_EQ(Spi().releases, c.released ? 2 : 0) << c.name;
        EXPECT_EQ(Modes(), (std::vector<uint16_t>{1, 0})) << c.name << ": mode left again";
    }
}

TEST_F(FpgaProgram, DamagedStructureIsRefusedBeforeAnythingIsSent) {
    const test::FpgaImageFile good = test::BuildFpgaImage();
    FpgaImageSpec noData;
    noData.wholeData = false;
    FpgaImageSpec noCounts;
    noCounts.countsBlock = false;
    FpgaImageSpec tooMany;
    // The counts claim 3 + 3000 frames while the data holds 5, so the mismatch has to be found by
    // comparing counts with the image size.
    tooMany.frames = {3, 3000};
    tooMany.dataFrames = 5;
    std::vector<uint8_t> badTable = good.bytes;
    // Overwrites the byte just in front of the table; the row "table past the image" expects this
    // to be refused even for a check-only action.
    badTable[good.tableOffset - 1] = 200;
    const struct {
        const char* name;
        uint8_t action;
        std::vector<uint8_t> image;
    } kCases[] = {
        {"no data block", 4, test::BuildFpgaImage(noData).bytes},
        {"no count block", 4, test::BuildFpgaImage(noCounts).bytes},
        {"frames past the image", 4, test::BuildFpgaImage(tooMany).bytes},
        {"table past the image", 1, badTable},
        {"shorter than its header", 1,
         std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + 40)},
    };
    for (const auto& c : kCases) {
        cam.ClearJournal();
        EXPECT_EQ(Program(c.action, c.image), E_FAIL) << c.name;
        // This is the telling check, because action 1 returns E_FAIL for a good image as well. An
        // empty journal means that not even the mode request went out, so the structure is
        // examined before the device is touched.
        EXPECT_TRUE(cam.Journal().empty()) << c.name;
    }
}

TEST_F(FpgaProgram, UnlockKeysWhenTheDeviceAsksForThem) {
    // Two different 32-byte patterns, so that a swapped or wrong key cannot match by accident.
    const std::vector<uint8_t> keyA = test::PatternBytes(32, 91);
    const std::vector<uint8_t> keyB = test::PatternBytes(32, 92);
    FpgaImageSpec withKeys;
    withKeys.keyA = keyA;
    withKeys.keyB = keyB;
    const std::vector<uint8_t> keyed = test::BuildFpgaImage(withKeys).bytes;
    const struct {
        const char* name;
        // A value of 0x02 leads to one key check and 0x06 to two, so the bits 0x02 and 0x04 each
        // ask for one key.
        uint8_t wants;  // device information byte 7
        std::vector<uint8_t> image;
        // The key that the simulated device holds as its key A. The wrong-key row puts key B here
        // and leaves the image unchanged.
        std::vector<uint8_t> deviceKeyA;
        HRESULT expected;
        int keyChecks;
    } kCases[] = {
        {"no key wanted", 0, keyed, keyA, S_OK, 0},
        {"both keys right", 0x06, keyed, keyA, S_OK, 2},
        {"key A wrong", 0x02, keyed, keyB, E_FAIL, 1},
        {"key wanted, image has none: skipped", 0x06, test::BuildFpgaImage().bytes, keyA, S_OK, 0},
    };
    for (const auto& c : kCases) {
        cam.Access([&](usbsim::CameraCore& core) {
            usbsim::SpiFpga& spi = core.Update().Spi();
            spi = usbsim::SpiFpga{};
            spi.deviceInfo[7] = c.wants;
            spi.keyA = c.deviceKeyA;
            spi.keyB = keyB;
        });
        EXPECT_EQ(Program(4, c.image), c.expected) << c.name;
        const std::vector<uint8_t> ops = Spi().Opcodes();
        // Counts both check opcodes together. In the wrong-key row one check is sent and the run
        // ends there; where the image has no keys the count is 0 and programming still goes on.
        EXPECT_EQ(std::count(ops.begin(), ops.end(), spiop::kKeyCheckA) +
                      std::count(ops.begin(), ops.end(), spiop::kKeyCheckB),
                  c.keyChecks)
            << c.name;
        // A failing HRESULT is negative. The refused key stops the run before enable, so neither
        // frames nor a finish may follow.
        if (c.expected < 0) {
            EXPECT_EQ(Spi().frames, 0u) << c.name;
            EXPECT_FALSE(Spi().finished) << c.name << ": never enabled";
        }
    }
}

TEST_F(FpgaProgram, RefusalsAndFaultsOfTheDevice) {
    const test::FpgaImageFile image = test::BuildFpgaImage();
    const struct {
        const char* name;
        void (*device)(usbsim::SpiFpga&);
        // Frames the device received, the bad one included. failFrame counts from 0: with 2, the
        // frames 0, 1 and 2 are sent, and the failure is noticed at the status read after them,
        // which gives 3.
        uint32_t frames;
        // Once enable has been sent the run ends with a finish, even when enable is refused. The
        // status failure after three commands comes before enable, so that row expects none.
        bool finished;
    } kCases[] = {
        {"enable refused", [](usbsim::SpiFpga& s) { s.refuseEnable = true; }, 0, true},
        {"status 0x99 after the first commands",
         [](usbsim::SpiFpga& s) { s.failStatusAfterCommands = 3; }, 0, false},
        {"a bad frame ends programming", [](usbsim::SpiFpga& s) { s.failFrame = 2; }, 3, true},
    };
    for (const auto& c : kCases) {
        cam.Access([&](usbsim::CameraCore& core) {
            core.Update().Spi() = usbsim::SpiFpga{};
            c.device(core.Update().Spi());
        });
        cam.ClearJournal();
        EXPECT_EQ(Program(4, image.bytes), E_FAIL) << c.name;
        EXPECT_EQ(Spi().frames, c.frames) << c.name;
        EXPECT_EQ(Spi().finished, c.finished) << c.name << ": enabled devices finish";
        EXPECT_EQ(Modes(), (std::vector<uint16_t>{1, 0})) << c.name;
    }
    // A refused programming-mode request is answered as it is; nothing else is sent.
    cam.ClearJournal();
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqProgramMode, 0, 1});
    EXPECT_LT(Program(4, image.bytes), 0);
    // Not even the request that leaves the mode is sent, unlike in the rows above, where the mode
    // was entered and had to be left.
    EXPECT_EQ(cam.RequestCodes(), (std::vector<uint8_t>{proto::kReqProgramMode}));
}

TEST_F(FpgaProgram, DigestStateOfAction7) {
    const test::FpgaImageFile image = test::BuildFpgaImage();
    // A fresh simulated FPGA reports no digest failure, so action 7 succeeds, and it sends no
    // frames of the image.
    EXPECT_EQ(Program(7, image.bytes), S_OK);
    EXPECT_EQ(Spi().frames, 0u);
    Arrange([](usbsim::SpiFpga& s) { s.digestFailed = true; });
    EXPECT_EQ(Program(7, image.bytes), E_FAIL);
    // Arrange changes the state in place, so the failure flag is taken back first; otherwise the
    // next E_FAIL would not prove that the busy status alone is enough.
    Arrange([](usbsim::SpiFpga& s) {
        s.digestFailed = false;
        s.replyStatus = 0x04;  // the device is busy with its digest
    });
    EXPECT_EQ(Program(7, image.bytes), E_FAIL);
}

TEST_F(FpgaProgram, ImageAccessAndFramesAtTheImageEnd) {
    FpgaImageSpec spec;
    spec.frames = {2};
    spec.componentData = false;
    test::FpgaImageFile file = test::BuildFpgaImage(spec);
    // The image refers to the bytes of file and does not copy them, as the pointer difference
    // below relies on. The vector must stay alive and unchanged in size while image is used.
    const auto image = FpgaImage::Open(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    ASSERT_TRUE(image);
    MpfSpiContext ctx(*device, *image);

    EXPECT_EQ(MpfSpiImageBits(ctx, 9, 0), nullptr) << "no block 9";
    EXPECT_EQ(ctx.available, 0u);
    // Offsets are in bits: 128 bits are 16 bytes, one frame into block 8. The available count runs
    // to the end of the image, not to the end of the block.
    const uint8_t* p = MpfSpiImageBits(ctx, 8, 128);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p - file.bytes.data(), file.dataOffset + 16);
    EXPECT_EQ(ctx.available, file.bytes.size() - file.dataOffset - 16);
    EXPECT_EQ(MpfSpiImageWord(ctx, 0, fpgaimage::kDeviceIdOffset, 4), 0x0F8101CFu);
    EXPECT_EQ(ImageByteValue(ctx, fpgaimage::kComponentCountOffset, 2), 1u);

    // The frame after block 8 reaches 14 bytes past the image: 0xFF in their place.
    cam.ClearJournal();
    // The page operation sends the opcode it finds in the context, so it has to be set before the
    // call.
    ctx.opcode = spiop::kFrame;
    // 256 bits are 32 bytes, past the block's two frames. Just 2 bytes of the image remain there,
    // so the 17 bytes sent are the opcode, those 2 bytes and 14 of filling.
    ASSERT_EQ(SpiFlashPageOp(ctx, 8, 256), S_OK);
    const auto sent = cam.Requests(proto::kReqSpiCommand);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].data.size(), 17u);
    EXPECT_EQ(sent[0].data[0], spiop::kFrame);
    EXPECT_TRUE(std::equal(file.bytes.end() - 2, file.bytes.end(), sent[0].data.begin() + 1));
    EXPECT_TRUE(std::all_of(sent[0].data.begin() + 3, sent[0].data.end(),
                            [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(cam.RequestCodes(),
              (std::vector<uint8_t>{proto::kReqSpiStatus, proto::kReqSpiCommand}));

    // A frame of a missing block sends nothing and ends the run with error 10.
    cam.ClearJournal();
    EXPECT_EQ(SpiFlashPageOp(ctx, 9, 0), E_FAIL);
    EXPECT_EQ(ctx.error, kSpiProgramming);
    EXPECT_TRUE(cam.Journal().empty());
}

TEST_F(FpgaProgram, StatusAndErrorCodesOfThePrimitives) {
    const test::FpgaImageFile file = test::BuildFpgaImage();
    const auto image = FpgaImage::Open(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    // ProgramFpgaImage selects this mode itself; a test that calls the primitives directly has to
    // do it first.
    ASSERT_EQ(device->SetProgramMode(proto::kProgramModeFpga), S_OK);  // the programmer's port
    // A failed device status keeps the first error; a failed frame is refined to 2.
    {
        MpfSpiContext ctx(*device, *image);
        // With 0 commands allowed, the status is bad from the first query on.
        Arrange([](usbsim::SpiFpga& s) { s.failStatusAfterCommands = 0; });
        MpfSpiStatus(ctx, 1);
        EXPECT_EQ(ctx.error, kSpiDeviceStatus);
        ctx.Fail(kSpiKeyRefused);
        EXPECT_EQ(ctx.error, kSpiDeviceStatus);
    }
    {
        Arrange([](usbsim::SpiFpga& s) {
            // Resets the whole state, since the status failure set above would otherwise hit
            // before the first frame.
            s = usbsim::SpiFpga{};
            s.failFrame = 1;
        });
        MpfSpiContext ctx(*device, *image);
        ctx.component = 1;
        ctx.componentCount = 2;
        MpfSpiProgramBlocks(ctx, fpgaimage::kDataBlock);
        EXPECT_EQ(ctx.error, kSpiFrameStatus);
        EXPECT_EQ(ctx.block, 2u) << "the failure shows at the next frame's status";
        // The outer step replaces the frame error with kSpiProgramming, so Fail's rule of keeping
        // the first error does not carry across this call.
        MpfSpiProgramImage(ctx);
        EXPECT_EQ(ctx.error, kSpiProgramming);
    }
    // A request the camera refuses counts as a device failure.
    {
        MpfSpiContext ctx(*device, *image);
        cam.Inject({usbsim::ControlFault::kStall, proto::kReqSpiCommand, 0, 1});
        EXPECT_LT(MpfSpiSend(ctx, spiop::kEnter, 0, nullptr), 0);
        EXPECT_EQ(ctx.error, kSpiDeviceStatus);
    }
}

}  // namespace
}  // namespace vandrel
