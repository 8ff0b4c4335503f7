// Writing images into a camera's flash: blocks and addresses of both camera
// kinds, verification and its retries, erasing, the bounded waits and the
// progress the routines report.
#include <gtest/gtest.h>

#include "settings/firmware/flash_image.h"
#include "support/update_files.h"
#include "tests/settings/firmware/firmware_fixtures.h"

namespace vandrel {
namespace {

using test::FakePort;
using test::PortCall;

// Drives the flash writing and erasing routines against FakePort, which stands in for the camera,
// logs each call and keeps what was written. A test builds a FlashJob, runs a routine and then
// compares the call log, the flash contents and the result. Two more records are filled on the
// way: Record appends each reported percentage to percents, and test::RecordPause logs the waits
// asked for in test::Pauses(). That pause list is shared by all tests, so SetUp empties it. The
// tests of single blocks call WriteFlashBlockVerify directly, and the last test replaces the port
// by a command function.
class FlashImage : public ::testing::Test {
  protected:
    void SetUp() override { test::Pauses().clear(); }

    // Static, because the progress callback is a plain function pointer without an object; the
    // context pointer brings the vector back in.
    static void Record(unsigned percent, void* context) {
        static_cast<std::vector<unsigned>*>(context)->push_back(percent);
    }
    // The job has to go on using the fixture's progress: ProgressOfAWholeImage calls StartImage on
    // it after building the job and expects the image length to count. Nothing here empties
    // percents, so several jobs in one test add to the same list.
    FlashJob Job(FakePort& port, bool network) {
        progress.callback = &Record;
        progress.context = &percents;
        return FlashJob{port, network, &test::RecordPause, progress};
    }

    UpdateProgress progress;
    std::vector<unsigned> percents;
};

TEST_F(FlashImage, BlocksAndAddressesOfAUsbCamera) {
    FakePort port;
    const std::vector<uint8_t> image = test::PatternBytes(5000, 1);
    // 5000 bytes are one full block of 4096 and a rest of 904, so the second block carries 3192
    // bytes of padding.
    ASSERT_EQ(WriteFlashImage(Job(port, false), image.data(), 5000), S_OK);
    // Two blocks of 4096 bytes at addresses 0 and 16 (256-byte units), the
    // second padded; each written once and read back once, then both again.
    EXPECT_EQ(port.Calls("write"),
              (std::vector<PortCall>{{"write", 0, 4096}, {"write", 16, 4096}}));
    EXPECT_EQ(port.Calls("read"),
              (std::vector<PortCall>{
                  {"read", 0, 4096}, {"read", 16, 4096}, {"read", 0, 4096}, {"read", 16, 4096}}));
    // The second block starts at address 16, which is byte 16 * 256 = 4096, and is 4096 bytes
    // long, so the flash ends at 8192.
    ASSERT_EQ(port.firmwareFlash.size(), 16u * 256 + 4096);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), port.firmwareFlash.begin()));
    // The count equals the length of the range searched, 3192, so every byte behind the image must
    // be 0xFF.
    EXPECT_EQ(std::count(port.firmwareFlash.begin() + 5000, port.firmwareFlash.end(), 0xFF),
              8192 - 5000)
        << "the short block is padded with 0xFF";
}

TEST_F(FlashImage, PagesAndAddressesOfANetworkCamera) {
    // The network kind is set twice, in the port and in the job, and both must agree. Its
    // addresses are plain byte offsets in steps of 1024, not 256-byte units, and the last page is
    // written at full length although only 904 bytes of the image are left for it.
    FakePort port(true);
    const std::vector<uint8_t> image = test::PatternBytes(5000, 2);
    ASSERT_EQ(WriteFlashImage(Job(port, true), image.data(), 5000), S_OK);
    EXPECT_EQ(port.Calls("write"), (std::vector<PortCall>{{"write", 0, 1024},
                                                          {"write", 1024, 1024},
                                                          {"write", 2048, 1024},
                                                          {"write", 3072, 1024},
                                                          {"write", 4096, 1024}}));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), port.firmwareFlash.begin()));
}

TEST_F(FlashImage, BlockVerificationRetriesFiveTimes) {
    const std::vector<uint8_t> block = test::PatternBytes(700, 3);
    const struct {
        // Number of read-backs the port spoils. Each bad one costs a new write as well as a new
        // read: with 4 the fifth attempt succeeds, with 5 no attempt is left and the CRC error is
        // returned.
        int corrupt;
        HRESULT expected;
        size_t writes;
    } kCases[] = {{0, S_OK, 1}, {4, S_OK, 5}, {5, VANDRELCAM_E_CRC, 5}};
    for (const auto& c : kCases) {
        FakePort port;
        port.corruptReads = c.corrupt;
        EXPECT_EQ(WriteFlashBlockVerify(port, block.data(), 700, 32, 4096, &test::RecordPause),
                  c.expected)
            << c.corrupt << " bad read-backs";
        EXPECT_EQ(port.Calls("write").size(), c.writes);
    }
}

TEST_F(FlashImage, BlockWaitsForTheFlashAndGivesUpAfterThreeSeconds) {
    FakePort port;
    port.busyAfterWrite = 3;
    const std::vector<uint8_t> block = test::PatternBytes(100, 4);
    ASSERT_EQ(WriteFlashBlockVerify(port, block.data(), 100, 0, 4096, &test::RecordPause), S_OK);
    // Three busy answers and the idle one that ends the wait.
    EXPECT_EQ(port.statusPolls, 4);

    FakePort stuck;
    stuck.busyForever = true;
    // The first block has already logged its pauses; without this they would be added to the sum
    // below.
    test::Pauses().clear();
    EXPECT_EQ(WriteFlashBlockVerify(stuck, block.data(), 100, 0, 4096, &test::RecordPause),
              RPC_E_TIMEOUT);
    uint32_t waited = 0;
    // The limit is checked on the sum of the pauses asked for, not on a clock. The 20 ms above
    // 3000 leave room for a last pause that steps over the limit.
    for (uint32_t ms : test::Pauses()) waited += ms;
    EXPECT_GE(waited, 3000u);
    EXPECT_LE(waited, 3020u);
    EXPECT_TRUE(stuck.Calls("read").empty()) << "a flash that never became idle is not read";
}

TEST_F(FlashImage, BlockArgumentsAndFailures) {
    FakePort port;
    const std::vector<uint8_t> data(5000, 1);
    EXPECT_EQ(WriteFlashBlockVerify(port, data.data(), 5000, 0, 4096, &test::RecordPause),
              E_INVALIDARG)
        << "more data than the block";
    // Data and block are both 0 long here, so a check for too much data alone would let this pass;
    // the block size needs its own check.
    EXPECT_EQ(WriteFlashBlockVerify(port, data.data(), 0, 0, 0, &test::RecordPause), E_INVALIDARG);
    EXPECT_EQ(WriteFlashBlockVerify(port, data.data(), 10, 0, 70000, &test::RecordPause),
              E_INVALIDARG);
    EXPECT_EQ(WriteFlashBlockVerify(port, nullptr, 10, 0, 4096, &test::RecordPause), E_POINTER);
    // All four calls above were refused before anything reached the port.
    EXPECT_TRUE(port.calls.empty());

    port.failure = E_ACCESSDENIED;
    // Fails the first write only. A second attempt would succeed, so getting E_ACCESSDENIED back
    // shows that a port error ends the block at once; only a read-back that differs is tried
    // again.
    port.FailAt("write", 1, 1);
    EXPECT_EQ(WriteFlashBlockVerify(port, data.data(), 10, 0, 4096, &test::RecordPause),
              E_ACCESSDENIED);
    port.FailAt("read", 1, 1);
    EXPECT_EQ(WriteFlashBlockVerify(port, data.data(), 10, 0, 4096, &test::RecordPause),
              E_ACCESSDENIED);

    FakePort later;
    // Reads 1 and 2 verify the two blocks of the 5000 bytes, so the third is the first one made
    // after all writes are done. Its failure must still fail the whole image.
    later.FailAt("read", 3);  // the whole-image read-back
    const std::vector<uint8_t> image = test::PatternBytes(5000, 5);
    EXPECT_EQ(WriteFlashImage(Job(later, false), image.data(), 5000), E_FAIL);
}

TEST_F(FlashImage, ErasingUsbSectorsAndANetworkFlash) {
    const struct {
        uint32_t length;
        // Sector numbers in the order of the erase calls. Index 0 is erased once on its own, then
        // each 64 KiB sector the image touches, rounded up: 65537 bytes touch sectors 0 and 1,
        // which gives 0, 0, 1.
        std::vector<uint32_t> sectors;
    } kCases[] = {
        {1, {0, 0}}, {65536, {0, 0}}, {65537, {0, 0, 1}}, {3 * 65536 + 1, {0, 0, 1, 2, 3}}};
    for (const auto& c : kCases) {
        FakePort port;
        ASSERT_EQ(EraseFlashImage(Job(port, false), c.length), S_OK);
        std::vector<uint32_t> sectors;
        for (const PortCall& call : port.Calls("erase")) sectors.push_back(call.a);
        EXPECT_EQ(sectors, c.sectors) << c.length << " bytes";
    }
    FakePort big;
    // 257 sectors would need the numbers 0 to 256, and 256 cut to eight bits is 0 again, the start
    // of the image.
    EXPECT_EQ(EraseFlashImage(Job(big, false), 257 * 65536), E_INVALIDARG)
        << "sector numbers would wrap";
    EXPECT_TRUE(big.calls.empty());

    FakePort network(true);
    ASSERT_EQ(EraseFlashImage(Job(network, true), 300000), S_OK);
    // One command erases the whole flash, whatever the length.
    EXPECT_EQ(network.Calls("erase").size(), 1u);

    FakePort failing;
    // The first erase succeeds and the second is refused. 65537 bytes would take three erases, so
    // the count of two below shows that the routine stops at the failure.
    failing.FailAt("erase", 2);
    EXPECT_EQ(EraseFlashImage(Job(failing, false), 65537), E_FAIL) << "a failed erase is reported";
    EXPECT_EQ(failing.Calls("erase").size(), 2u);
}

TEST_F(FlashImage, ProgressOfAWholeImage) {
    FakePort port;
    const uint32_t length = 200000;
    const std::vector<uint8_t> image = test::PatternBytes(length, 6);
    const FlashJob job = Job(port, false);
    // Sets the length the percentages are measured against, so it has to come before the erase,
    // which already reports progress.
    progress.StartImage(length);
    ASSERT_EQ(EraseFlashImage(job, length), S_OK);
    const unsigned afterErase = percents.back();
    ASSERT_EQ(WriteFlashImage(job, image.data(), length), S_OK);
    // 200000 bytes take 4 sectors, each counted as 6553.6, a tenth of its size. The whole is 2.1
    // times the length, 420000, so the erase ends near 26214 * 99 / 420000, about 6 percent.
    EXPECT_NEAR(afterErase, 4.0 * 6553.6 * 99 / (2.1 * length), 1.0);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GE(percents.back(), 98u);
    // Sectors are rounded up, so the erase counts 26214 where a tenth of the image is 20000. The
    // sum can therefore run past the whole, and the report must still stop at 100.
    EXPECT_LE(percents.back(), 100u);
}

TEST(EraseNetworkFlash, WaitsUntilIdleOrTheTimeoutPersists) {
    // Answers of the busy test, in order; the time-out value is 3000 ms.
    const struct {
        const char* name;
        // Answers past the end of the list are S_OK, so 30 time-outs are followed by idle in round
        // 31. The lists of 40 and 2000 are longer than the routine's patience, so that it gives up
        // by itself and not because the list ran out.
        std::vector<HRESULT> status;
        HRESULT expected;
        size_t rounds;
    } kCases[] = {
        {"idle at once", {S_OK}, S_OK, 1},
        {"busy, then idle", {E_PENDING, E_PENDING, S_OK}, S_OK, 3},
        {"time-outs within the limit, then idle", std::vector<HRESULT>(30, RPC_E_TIMEOUT), S_OK,
         31},
        {"time-outs beyond the limit", std::vector<HRESULT>(40, RPC_E_TIMEOUT), RPC_E_TIMEOUT, 32},
        {"busy for ever ends", std::vector<HRESULT>(2000, E_PENDING), RPC_E_TIMEOUT, 1201},
    };
    for (const auto& c : kCases) {
        size_t round = 0, erases = 0;
        const FlashCommand command = [&](uint32_t cmd) -> HRESULT {
            if (cmd == kNetFlashErase) return ++erases, S_OK;
            // The time-out comes back through the same return value as the result codes; being
            // positive, it does not read as a failure.
            if (cmd == kNetFlashTimeout) return 3000;
            // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
            // function that returns HRESULT.
            EXPECT_EQ(cmd, kNetFlashBusyTest);
            const HRESULT s = round < c.status.size() ? c.status[round] : S_OK;
            ++round;
            return s;
        };
        EXPECT_EQ(EraseNetworkFlash(command, &test::RecordPause), c.expected) << c.name;
        EXPECT_EQ(round, c.rounds) << c.name;
        // However long the wait, the erase command is sent once and only the busy test is
        // repeated.
        EXPECT_EQ(erases, 1u);
    }
    // A refusal is neither busy nor a time-out, so it is returned as it is and not waited out.
    const FlashCommand refused = [](uint32_t) -> HRESULT { return E_ACCESSDENIED; };
    EXPECT_EQ(EraseNetworkFlash(refused, &test::RecordPause), E_ACCESSDENIED);
}

}  // namespace
}  // namespace vandrel
