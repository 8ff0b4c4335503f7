// The update engine over a camera double: the transports, the camera checks,
// the second pass, the end of every road (LED off, handle closed) and the
// progress a host sees.
#include <gtest/gtest.h>

#include <numeric>

#include "settings/firmware/update_engine.h"
#include "support/temp_dir.h"
#include "support/update_files.h"
#include "tests/settings/firmware/firmware_fixtures.h"

namespace vandrel {
namespace {

using test::FakePort;
using test::FakeSession;
using test::FakeTarget;

// Runs update() from an update file on disk to the camera's reset, with FakeTarget handing out a
// session over a FakePort. File writes the update file under the key the UpdateKeyScope member
// holds, and Run fills the request and starts the update. What happened is read from four places:
// the port's call log, the target's log of handles, LED settings and network blocks, the
// percentages in percents and the shared pause list. A test that runs several updates has to clear
// percents or the pauses itself when it looks at them again.
class UpdateEngine : public ::testing::Test {
  protected:
    void SetUp() override { test::Pauses().clear(); }

    // Writes an update file of `header` whose images are `images`.
    std::string File(const std::string& header, const std::vector<uint8_t>& images) {
        // The name is the same on each call, so a second file in one test replaces the first, and
        // a path kept from an earlier call then leads to the new contents.
        const std::string path = dir.File("update.bin");
        test::WriteBytes(path, test::MakeUpdateFile(header, images));
        return path;
    }
    HRESULT Run(const std::string& path, FakeTarget& target) {
        UpdateRequest request;
        request.id = "zx-1-2-0-4660";
        request.path = path;
        // No test creates this file, so the key can only come from the UpdateKeyScope.
        request.keyFile = dir.File("no-key-file");
        request.callback = &Record;
        request.context = &percents;
        return update(request, target, &test::RecordPause);
    }
    static void Record(unsigned percent, void* context) {
        static_cast<std::vector<unsigned>*>(context)->push_back(percent);
    }
    bool Paused(uint32_t ms) const {
        const auto& p = test::Pauses();
        // Tells that such a pause was asked for, not when or how often. A pause left from an
        // earlier run in the same test would count too, which is why some tests clear the list in
        // between.
        return std::find(p.begin(), p.end(), ms) != p.end();
    }
    // Every road ends with the LED off and the handle closed.
    static void ExpectEnded(const FakeTarget& target) {
        // Suits only runs that got as far as setting the LED, since an empty LED log fails here
        // too. The tests of refused cameras therefore compare the opened and closed counts
        // themselves.
        EXPECT_EQ(target.log.closed, target.log.opened);
        ASSERT_FALSE(target.log.leds.empty());
        EXPECT_EQ(target.log.leds.back(), (std::pair<uint16_t, uint16_t>{0, 0}));
    }

    test::TempDir dir;
    test::UpdateKeyScope key;
    std::vector<unsigned> percents;
    // 70000 bytes need two 64 KiB sectors, the second only begun, so the erase has more than one
    // sector to get through.
    const std::vector<uint8_t> firmware = test::PatternBytes(70000, 11);
};

TEST_F(UpdateEngine, FirmwareIntoTheFlashThenTheCameraIsReset) {
    FakePort port;
    FakeTarget target(port);
    // A FIRMWARE line gives the version, then the offset among the images and the length, so this
    // image starts at the first image byte.
    ASSERT_EQ(Run(File("MODEL: AB12\nFIRMWARE: 1.0.0 0 70000\n", firmware), target), S_OK);
    EXPECT_EQ(target.openedIds, (std::vector<std::string>{"zx-1-2-0-4660"}));
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), port.firmwareFlash.begin()));
    // Mode 0 selects the firmware flash; the FPGA test below sees mode 1 first.
    EXPECT_EQ(port.Calls("mode").front().a, 0u);
    EXPECT_EQ(port.Calls("erase").size(), 3u) << "index 0, then sectors 0 and 1";
    EXPECT_EQ(port.Ops().back(), "reset");
    EXPECT_TRUE(Paused(kSettlePauseMs));
    // The blink value tells which image is being written: 500 here, 1500 for the FPGA.
    EXPECT_EQ(target.log.leds.front(), (std::pair<uint16_t, uint16_t>{kLedBlink, 500}));
    ExpectEnded(target);
    // The progress only rises, passes about 5 after the erase and ends at 100.
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100u);
    // The second report comes when both sectors are counted: 2 * 6553.6 * 99 / 147000, about 8.8.
    // The separate erase of index 0 adds nothing, so three erase calls count as two sectors.
    EXPECT_NEAR(percents[1], 2 * 6553.6 * 99 / (2.1 * 70000), 1.0);
}

TEST_F(UpdateEngine, FirmwareOverTheI2cLineAndAsOneNetworkBlock) {
    const std::vector<uint8_t> small = test::PatternBytes(1200, 12);
    {
        FakePort port;
        FakeTarget target(port);
        ASSERT_EQ(Run(File("MODEL: AB12\nIIC: 1\nFIRMWARE: 1.0.0 0 1200\n", small), target), S_OK);
        EXPECT_EQ(port.i2c, small);
        // The image goes out in one write and comes back in one read. No mode is chosen and
        // nothing is erased, unlike on the way through the flash.
        EXPECT_EQ(port.Ops(), (std::vector<std::string>{"fwwrite", "fwread", "reset"}));
        // The whole is 2.1 * 1200 = 2520. The write counts 1200, which gives 1200 * 99 / 2520 =
        // 47, and the read-back brings it to 94; 100 is reported only at the end.
        EXPECT_EQ(percents, (std::vector<unsigned>{47, 94, 100}));
        ExpectEnded(target);
    }
    // Both runs append to the same list, and the second compares it as a whole.
    percents.clear();
    {
        FakePort port;
        FakeTarget target(port);
        target.configure = [](FakeSession& s) { s.network = true; };
        ASSERT_EQ(Run(File("MODEL: AB12\nGIGE: 1\nFIRMWARE: 1.0.0 0 1200\n", small), target), S_OK);
        EXPECT_EQ(target.log.gigeWritten, small);
        EXPECT_EQ(target.log.gigeReads, 1);
        // The network block travels through the session and not through the port, so the reset is
        // all the port sees.
        EXPECT_EQ(port.Ops(), (std::vector<std::string>{"reset"}));
        EXPECT_EQ(percents, (std::vector<unsigned>{47, 94, 100}));
        ExpectEnded(target);
    }
}

TEST_F(UpdateEngine, ReadBackFaultsOfTheOneShotTransports) {
    const std::vector<uint8_t> small = test::PatternBytes(1200, 13);
    const std::string path = File("MODEL: AB12\nIIC: 1\nFIRMWARE: 1.0.0 0 1200\n", small);
    const struct {
        const char* name;
        void (*arrange)(FakePort&);
        HRESULT expected;
    } kCases[] = {
        {"read-back differs", [](FakePort& p) { p.corruptReads = 2; }, VANDRELCAM_E_CRC},
        {"read-back short", [](FakePort& p) { p.shortRead = true; }, E_FAIL},
        {"write refused", [](FakePort& p) { p.FailAt("fwwrite", 1); }, E_FAIL},
    };
    for (const auto& c : kCases) {
        FakePort port;
        c.arrange(port);
        FakeTarget target(port);
        // The retry pause is looked for in every case, and the one logged by the case before would
        // satisfy the check.
        test::Pauses().clear();
        EXPECT_EQ(Run(path, target), c.expected) << c.name;
        // One write in each pass: these transports do not repeat a write within a pass, as the
        // flash blocks do.
        EXPECT_EQ(port.Calls("fwwrite").size(), 2u) << c.name << ": two passes";
        EXPECT_TRUE(Paused(kRetryPauseMs)) << c.name;
        ExpectEnded(target);
    }
}

TEST_F(UpdateEngine, FpgaIntoItsFlashThenTheRestart) {
    const std::vector<uint8_t> fpga = test::PatternBytes(9000, 14);
    FakePort port;
    FakeTarget target(port);
    ASSERT_EQ(Run(File("MODEL: AB12\nFPGA: 1.0 0 9000\n", fpga), target), S_OK);
    EXPECT_TRUE(std::equal(fpga.begin(), fpga.end(), port.fpgaFlash.begin()));
    // The FPGA image must go to its own flash and leave the firmware's untouched.
    EXPECT_TRUE(port.firmwareFlash.empty());
    const std::vector<std::string> ops = port.Ops();
    EXPECT_EQ(ops.front(), "mode");
    // Mode 1 selects the FPGA flash, and the change back to mode 0 must follow, or the camera
    // would be left with the FPGA flash selected.
    EXPECT_EQ(port.Calls("mode"), (std::vector<test::PortCall>{{"mode", 1, 0}, {"mode", 0, 0}}));
    EXPECT_EQ(ops.back(), "restart") << "no firmware written: no reset";
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "reset"), 0);
    EXPECT_EQ(target.log.leds.front(), (std::pair<uint16_t, uint16_t>{kLedBlink, 1500}));
    ExpectEnded(target);
}

TEST_F(UpdateEngine, BothImagesOfOneFile) {
    std::vector<uint8_t> images = firmware;
    const std::vector<uint8_t> fpga = test::PatternBytes(5000, 15);
    // The images lie one behind the other, so the FPGA line below gives offset 70000, the length
    // of the firmware. A wrong offset would put firmware bytes into the FPGA flash.
    images.insert(images.end(), fpga.begin(), fpga.end());
    FakePort port;
    FakeTarget target(port);
    ASSERT_EQ(
        Run(File("MODEL: AB12\nFIRMWARE: 1.0.0 0 70000\nFPGA: 1.0 70000 5000\n", images), target),
        S_OK);
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), port.firmwareFlash.begin()));
    EXPECT_TRUE(std::equal(fpga.begin(), fpga.end(), port.fpgaFlash.begin()));
    // Once firmware has been written, the update ends with the reset, also when an FPGA image
    // followed it.
    EXPECT_EQ(port.Ops().back(), "reset");
    // Each image's progress starts at 0 again.
    const auto restart = std::adjacent_find(percents.begin(), percents.end(),
                                            [](unsigned a, unsigned b) { return b < a; });
    // adjacent_find looks for the first place where the percentage drops. A single rising run
    // would find none, so progress shared between both images would fail here.
    EXPECT_NE(restart, percents.end());
    EXPECT_EQ(percents.back(), 100u);
}

TEST_F(UpdateEngine, ProgrammerRouteForTheFpga) {
    // This route needs an image whose structure holds. The pattern bytes that serve for the FPGA
    // flash would be refused before the camera is opened.
    const test::FpgaImageFile fpga = test::BuildFpgaImage();
    const auto length = std::to_string(fpga.bytes.size());
    FakePort port;
    FakeTarget target(port);
    ASSERT_EQ(Run(File("MODEL: AB12\nMPFSPI: 1\nFPGA: 1.0 0 " + length + "\n", fpga.bytes), target),
              S_OK);
    EXPECT_EQ(
        port.Calls("program"),
        (std::vector<test::PortCall>{{"program", 4, static_cast<uint32_t>(fpga.bytes.size())}}));
    // The programmer gets the bytes as they stand in the file, in one call and without padding.
    EXPECT_EQ(port.programmed, fpga.bytes);
    // Programming is a single call, so there are just two reports and no steps weighted by bytes.
    EXPECT_EQ(percents, (std::vector<unsigned>{50, 100}));
    ExpectEnded(target);

    // A programming failure ends the update at once: no second pass.
    FakePort failing;
    failing.FailAt("program", 1);
    FakeTarget again(failing);
    // Clears what the successful run logged, so that the missing retry pause below speaks for the
    // second run alone.
    test::Pauses().clear();
    EXPECT_EQ(Run(File("MODEL: AB12\nMPFSPI: 1\nFPGA: 1.0 0 " + length + "\n", fpga.bytes), again),
              E_FAIL);
    EXPECT_EQ(failing.Calls("program").size(), 1u);
    EXPECT_FALSE(Paused(kRetryPauseMs));
    ExpectEnded(again);
}

TEST_F(UpdateEngine, AFailureAfterTheFirmwareWasWrittenEndsWithTheReset) {
    std::vector<uint8_t> images = firmware;
    const test::FpgaImageFile fpga = test::BuildFpgaImage();
    images.insert(images.end(), fpga.bytes.begin(), fpga.bytes.end());
    FakePort port;
    // The firmware comes first and is written in full before the programmer is refused. The update
    // then returns the failure and still resets the camera.
    port.FailAt("program", 1);
    FakeTarget target(port);
    EXPECT_EQ(Run(File("MODEL: AB12\nMPFSPI: 1\nFIRMWARE: 1.0.0 0 70000\nFPGA: 1.0 70000 " +
                           std::to_string(fpga.bytes.size()) + "\n",
                       images),
                  target),
              E_FAIL);
    EXPECT_EQ(port.Ops().back(), "reset") << "not left half updated in update mode";
    ExpectEnded(target);
}

TEST_F(UpdateEngine, FirstPassFailureWaitsAndTriesOnceMore) {
    const std::string path = File("MODEL: AB12\nFIRMWARE: 1.0.0 0 70000\n", firmware);
    {
        FakePort port;
        // The third argument limits how many calls fail. Without it every erase from the first on
        // would be refused and the second pass could not succeed.
        port.FailAt("erase", 1, 1);  // the first pass's first erase only
        FakeTarget target(port);
        // The error of the first pass is dropped once the second succeeds.
        ASSERT_EQ(Run(path, target), S_OK);
        EXPECT_EQ(test::Pauses().front(), kStepPauseMs);
        EXPECT_TRUE(Paused(kRetryPauseMs));
        EXPECT_EQ(port.Calls("erase").size(), 4u) << "1 refused, then 3 of the second pass";
        EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), port.firmwareFlash.begin()));
    }
    {
        FakePort port;
        // A code other than the port's usual E_FAIL, so the check shows that the port's own error
        // is passed on and not replaced by a general one.
        port.failure = E_ACCESSDENIED;
        port.FailAt("erase", 1);
        FakeTarget target(port);
        EXPECT_EQ(Run(path, target), E_ACCESSDENIED) << "the second pass's failure is the answer";
        // Each pass stops at its first refused erase, so two passes make two calls.
        EXPECT_EQ(port.Calls("erase").size(), 2u);
        const std::vector<std::string> ops = port.Ops();
        // No firmware was written, so there is nothing to restart into and no reset is sent.
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "reset"), 0);
        ExpectEnded(target);
    }
}

TEST_F(UpdateEngine, CamerasTheFileIsNotFor) {
    const std::vector<uint8_t> image(100, 1);
    const struct {
        const char* name;
        std::string header;
        // Changes the session before it is used. Rows with nullptr keep its defaults, a camera
        // that matches AB12 and whose hardware lies between 1.2 and 1.5. Both bounds belong to the
        // range, and a version that cannot be read or parsed refuses the camera, unless the range
        // 0.0 to 0.0 turns the check off.
        void (*arrange)(FakeSession&);
        HRESULT expected;
    } kCases[] = {
        {"named model", "MODEL: AB12\nFIRMWARE: 1.0.0 0 100\n", nullptr, S_OK},
        {"other model", "MODEL: CD34\nFIRMWARE: 1.0.0 0 100\n", nullptr, E_INVALIDARG},
        {"every model", "MODEL: *\nFIRMWARE: 1.0.0 0 100\n", nullptr, S_OK},
        {"a star among names", "MODEL: CD34 *\nFIRMWARE: 1.0.0 0 100\n", nullptr, E_INVALIDARG},
        {"hardware 1.4 in 1.2..1.5", "MODEL: AB12\nHARDWARE: 1.2 1.5\nFIRMWARE: 1.0.0 0 100\n",
         nullptr, S_OK},
        {"hardware 1.2 at the minimum", "MODEL: AB12\nHARDWARE: 1.2 1.5\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.hardware = "1.2"; }, S_OK},
        {"hardware 1.5 at the maximum", "MODEL: AB12\nHARDWARE: 1.2 1.5\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.hardware = "1.5"; }, S_OK},
        {"hardware 1.1", "MODEL: AB12\nHARDWARE: 1.2 1.5\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.hardware = "1.1"; }, E_INVALIDARG},
        {"hardware 1.6", "MODEL: AB12\nHARDWARE: 1.2 1.5\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.hardware = "1.6"; }, E_INVALIDARG},
        {"hardware text not two numbers", "MODEL: AB12\nHARDWARE: 1.2 1.5\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.hardware = "rev c"; }, E_INVALIDARG},
        {"hardware unreadable", "MODEL: AB12\nHARDWARE: 1.2 1.5\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.hardwareResult = E_FAIL; }, E_INVALIDARG},
        {"no hardware check with 0.0 to 0.0",
         "MODEL: AB12\nHARDWARE: 0.0 0.0\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.hardware = "junk"; }, S_OK},
        {"device open failed", "MODEL: AB12\nFIRMWARE: 1.0.0 0 100\n",
         [](FakeSession& s) { s.openResult = VANDRELCAM_E_GEN_FAILURE; }, VANDRELCAM_E_GEN_FAILURE},
    };
    for (const auto& c : kCases) {
        FakePort port;
        FakeTarget target(port);
        target.configure = c.arrange;
        EXPECT_EQ(Run(File(c.header, image), target), c.expected) << c.name;
        // The model and hardware are asked of the open camera, so a refusal comes after the
        // opening, and the handle has to be closed on that way out too.
        EXPECT_EQ(target.log.opened, 1) << c.name;
        EXPECT_EQ(target.log.closed, 1) << c.name;
        // Failing HRESULT values are negative. A refused camera must not have had a single block
        // written.
        if (c.expected < 0) {
            EXPECT_TRUE(port.Calls("write").empty()) << c.name;
        }
    }
}

TEST_F(UpdateEngine, RefusalsBeforeTheCameraIsOpened) {
    const struct {
        const char* name;
        std::string header;
        // The sizes go one past a limit: 1281 over a network block of 1280, and 65537 over the
        // 65536 bytes that 16-bit offsets can reach.
        size_t imageBytes;
    } kCases[] = {
        {"firmware longer than one network block", "MODEL: A\nGIGE: 1\nFIRMWARE: 1.0.0 0 1281\n",
         1281},
        {"firmware beyond the I2C offsets", "MODEL: A\nIIC: 1\nFIRMWARE: 1.0.0 0 65537\n", 65537},
        {"programming image that does not hold", "MODEL: A\nMPFSPI: 1\nFPGA: 1.0 0 500\n", 500},
        {"malformed header", "MODEL: A\nFIRMWARE: 1.0.0 0 100x\n", 100},
    };
    for (const auto& c : kCases) {
        FakePort port;
        FakeTarget target(port);
        EXPECT_EQ(Run(File(c.header, std::vector<uint8_t>(c.imageBytes, 3)), target), E_INVALIDARG)
            << c.name;
        // This is what proves the early refusal. A camera of another model gives E_INVALIDARG as
        // well, and these files name a model other than the double's, so the result alone would
        // not tell the two apart.
        EXPECT_TRUE(target.openedIds.empty()) << c.name;
    }
    // Exactly one network block is still taken.
    FakePort port;
    FakeTarget target(port);
    target.configure = [](FakeSession& s) { s.network = true; };
    EXPECT_EQ(
        Run(File("MODEL: AB12\nGIGE: 1\nFIRMWARE: 1.0.0 0 1280\n", std::vector<uint8_t>(1280, 4)),
            target),
        S_OK);

    FakePort none;
    FakeTarget closed(none);
    closed.noHandle = true;
    EXPECT_EQ(Run(File("MODEL: AB12\nFIRMWARE: 1.0.0 0 100\n", std::vector<uint8_t>(100)), closed),
              E_INVALIDARG)
        << "no handle";
}

TEST_F(UpdateEngine, TheFileNeedsItsKeyAndItsDigest) {
    FakePort port;
    FakeTarget target(port);
    std::vector<uint8_t> bytes =
        test::MakeUpdateFile("MODEL: AB12\nFIRMWARE: 1.0.0 0 100\n", std::vector<uint8_t>(100, 9));
    // The digest takes the first 16 bytes and covers the rest, so one changed bit at byte 500
    // makes it fail.
    bytes[500] ^= 1;  // a body byte
    // A name of its own, because File writes update.bin below.
    const std::string path = dir.File("damaged.bin");
    test::WriteBytes(path, bytes);
    EXPECT_EQ(Run(path, target), E_INVALIDARG);

    // Written while the fixture's key is in force. Made after the change of key, the file would
    // match the new key and the case would test nothing.
    const std::string good =
        File("MODEL: AB12\nFIRMWARE: 1.0.0 0 100\n", std::vector<uint8_t>(100));
    {
        test::UpdateKeyScope other("000000000000");
        EXPECT_EQ(Run(good, target), E_INVALIDARG) << "another key: the header is unreadable";
    }
    test::UpdateKeyScope none("");
    EXPECT_EQ(Run(good, target), E_FAIL) << "no key set up";
    // One target serves all three runs, so this covers each of them: neither a bad digest nor a
    // wrong or missing key gets as far as the camera.
    EXPECT_TRUE(target.openedIds.empty());
}

TEST_F(UpdateEngine, ANetworkCameraHasOneFlash) {
    FakePort port(true);
    // The port refuses to change modes. The firmware must go through all the same, since this
    // camera has one flash and nothing to choose.
    port.noProgramModes = true;
    FakeTarget target(port);
    target.configure = [](FakeSession& s) { s.network = true; };
    const std::vector<uint8_t> image = test::PatternBytes(3000, 16);
    ASSERT_EQ(Run(File("MODEL: AB12\nFIRMWARE: 1.0.0 0 3000\n", image), target), S_OK);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), port.firmwareFlash.begin()));
    // 3000 bytes fill two pages of 1024 and part of a third.
    EXPECT_EQ(port.Calls("write").size(), 3u) << "1024-byte pages";
    EXPECT_EQ(port.Calls("erase").size(), 1u);

    // Without an FPGA flash the FPGA image is refused, not written over the firmware.
    FakePort fpgaPort(true);
    fpgaPort.noProgramModes = true;
    FakeTarget fpgaTarget(fpgaPort);
    fpgaTarget.configure = [](FakeSession& s) { s.network = true; };
    // Ignoring the refused mode change would put the FPGA image where the firmware lives. The
    // error has to come back before the first write.
    EXPECT_EQ(Run(File("MODEL: AB12\nFPGA: 1.0 0 3000\n", image), fpgaTarget), E_NOTIMPL);
    EXPECT_TRUE(fpgaPort.Calls("write").empty());
}

}  // namespace
}  // namespace vandrel
