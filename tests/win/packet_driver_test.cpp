// The packet driver through the scripted device seam: the check sequence
// that decides between driver and sockets (with its log lines), the bind,
// the receive loop's handling of every report type (frame reports that fail
// the checks dropped, not followed), the flush sent only from the loop, and
// the statistics and controls beside it.
#include "win/packet_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/win/fake_services.h"
#include "tests/win/log_capture.h"
#include "win/driver_engine_link.h"
#include "win/driver_receive_loop.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

// Drives the driver client and its receive loop against a fake device that answers control codes
// with prepared results and records what was sent. Opening selects the adapter and asks the
// version, binding hands over the record, and the loop then fetches reports, passes frames to the
// stream callbacks and releases them. Answers must be set before the call that needs them. The
// loop runs on the test's own thread, so each loop test has to arrange its end, by a fatal report
// or by clearing `running` in a callback.
const WideString kDriverPath = WidenUtf8("\\\\.\\gigepdrv");
const MacAddress kMac{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// Packs the words in the machine's byte order, as the driver's structures hold them: {2, 7}
// becomes 02 00 00 00 07 00 00 00.
std::vector<BYTE> Words(std::initializer_list<uint32_t> words) {
    std::vector<BYTE> bytes(words.size() * 4);
    size_t at = 0;
    for (const uint32_t w : words) {
        std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

class PacketDriverTest : public ::testing::Test {
  protected:
    void InstallDriver() { fakes_.devices.AddDevice(kDriverPath); }
    // Sets the standing answer for a code, used whenever nothing is queued for it; a later call
    // replaces it. Error 0 means success.
    void Answer(DWORD code, DWORD error, std::vector<BYTE> output = {}) {
        fakes_.devices.AnswerControl(kDriverPath, code, {error, std::move(output)});
    }
    // Codes in the order they were sent, those of the opening included.
    std::vector<DWORD> Codes() const {
        std::vector<DWORD> codes;
        for (const auto& [code, input] : fakes_.devices.Controls(kDriverPath))
            codes.push_back(code);
        return codes;
    }

    winsim::FakeWinServices fakes_;
    test::LogCapture log_;
};

TEST(PacketDriver, ChecksDecideBetweenDriverAndSockets) {
    struct Case {
        const char* name;
        bool installed;
        std::optional<DWORD> selectError;  // empty: the request is not answered
        DWORD versionError;
        std::vector<BYTE> version;
        bool opens;
        const char* line;
        std::vector<DWORD> codes;
    };
    // Only the major version has to match: 1.3 opens, 2.7 does not. A refused version request
    // counts as 0.0 and so fails the same comparison. Of the select errors, kErrorNotFound stops
    // the opening, while an unanswered select goes on to the version check.
    const std::vector<Case> cases = {
        {"missing",
         false,
         0,
         0,
         {},
         false,
         "GEng: failed to open performance driver, errno = 2",
         {}},
        {"other adapter",
         true,
         kErrorNotFound,
         0,
         Words({1, 0}),
         false,
         "GEng: performance driver failed to find mac, maybe it is disabled for this NIC",
         {kDriverSelectAdapter}},
        {"version 2",
         true,
         0,
         0,
         Words({2, 7}),
         false,
         "GEng: performance driver version mismatch, driver = 2.7, dll = 1",
         {kDriverSelectAdapter, kDriverVersion}},
        {"version refused",
         true,
         0,
         kErrorGenFailure,
         {},
         false,
         "GEng: performance driver version mismatch, driver = 0.0, dll = 1",
         {kDriverSelectAdapter, kDriverVersion}},
        {"select refused otherwise",
         true,
         std::nullopt,
         0,
         Words({1, 3}),
         true,
         "GEng: performance driver ok",
         {kDriverSelectAdapter, kDriverVersion}},
        {"served",
         true,
         0,
         0,
         Words({1, 0}),
         true,
         "GEng: performance driver ok",
         {kDriverSelectAdapter, kDriverVersion}},
    };
    for (const Case& c : cases) {
        winsim::FakeWinServices fakes;
        // Made anew for each case, which empties the shared list of lines; otherwise "performance
        // driver ok" from one case could satisfy a later one.
        test::LogCapture log;
        if (c.installed) {
            fakes.devices.AddDevice(kDriverPath);
            if (c.selectError)
                fakes.devices.AnswerControl(kDriverPath, kDriverSelectAdapter,
                                            {*c.selectError, {}});
            fakes.devices.AnswerControl(kDriverPath, kDriverVersion, {c.versionError, c.version});
        }
        PacketDriver driver(fakes.devices);
        EXPECT_EQ(driver.OpenFor(kMac), c.opens) << c.name;
        EXPECT_EQ(driver.IsOpen(), c.opens) << c.name;
        // A failed check after the device was opened must also give the handle back.
        EXPECT_EQ(fakes.devices.OpenDevices(), c.opens ? 1u : 0u) << c.name;
        EXPECT_TRUE(log.Has(c.line)) << c.name;
        std::vector<DWORD> codes;
        for (const auto& [code, input] : fakes.devices.Controls(kDriverPath)) {
            codes.push_back(code);
            if (code == kDriverSelectAdapter) {
                // The select request carries the six address bytes alone, in their written order.
                EXPECT_EQ(input, std::vector<BYTE>(kMac.begin(), kMac.end())) << c.name;
            }
        }
        // A failed check ends the sequence: the "other adapter" case never asks for the version,
        // and the missing device receives no request.
        EXPECT_EQ(codes, c.codes) << c.name;
    }
}

TEST(PacketDriver, ARefusedBindClosesTheDriver) {
    struct Case {
        DWORD error;
        bool bound;
        const char* line;
    };
    // The hint about a disabled NIC belongs to kErrorGenFailure here, whereas in the opening
    // checks it belongs to kErrorNotFound. The other bind error is logged with its number.
    const Case cases[] = {
        {0, true, "binddrv: ok"},
        {kErrorNotFound, false, "binddrv: performance driver bind failed, errno = 1168"},
        {kErrorGenFailure, false,
         "binddrv: performance driver bind failed, maybe it is disabled for this NIC"},
    };
    for (const Case& c : cases) {
        winsim::FakeWinServices fakes;
        test::LogCapture log;
        fakes.devices.AddDevice(kDriverPath);
        fakes.devices.AnswerControl(kDriverPath, kDriverSelectAdapter, {0, {}});
        fakes.devices.AnswerControl(kDriverPath, kDriverVersion, {0, Words({1, 0})});
        fakes.devices.AnswerControl(kDriverPath, kDriverBind, {c.error, {}});
        PacketDriver driver(fakes.devices);
        ASSERT_TRUE(driver.OpenFor(kMac));
        BindInputs inputs;
        inputs.shape = {32, 128, 4 * 32 * 128};
        EXPECT_EQ(driver.Bind(MakeBindRecord(inputs)), c.bound) << c.error;
        EXPECT_EQ(driver.IsOpen(), c.bound) << c.error;
        EXPECT_TRUE(log.Has(c.line)) << c.error;
        // The bind is the last request even when it is refused, and its input is the whole
        // 120-byte record.
        EXPECT_EQ(fakes.devices.Controls(kDriverPath).back().second.size(), 120u);
    }
}

// A pool of 4 x 32 buffers of 128 bytes, and reports pointing into it.
class DriverLoopTest : public PacketDriverTest, public DriverStream {
  protected:
    // The answers come before OpenFor, which sends the select and version requests at once and
    // would fail without a version to compare.
    DriverLoopTest() : pool_(shape_.poolBytes) {
        InstallDriver();
        Answer(kDriverSelectAdapter, 0);
        Answer(kDriverVersion, 0, Words({1, 0}));
        Answer(kDriverBind, 0);
        Answer(kDriverReport, 0);  // nothing new, once the queue is done
        Answer(kDriverRelease, 0);
        Answer(kDriverControl, 0);
        EXPECT_TRUE(driver_.OpenFor(kMac));
    }

    // Writes the payload length into buffer `index` of the pool and returns that buffer's address.
    // Valid indexes are 0 to 127; a second call for the same index overwrites the length an
    // already queued report refers to.
    uint64_t Packet(size_t index, uint32_t payloadLength = 60) {
        uint8_t* buffer = pool_.data() + index * shape_.bufferSize;
        std::memcpy(buffer + kPacketPayloadLength, &payloadLength, 4);
        return reinterpret_cast<uintptr_t>(buffer);
    }
    // Builds one report, used for a single request: four words (type, 0, `word`, `count`), then
    // 8-byte addresses from offset 16. `count` is independent of the list, so a report can claim
    // more packets than it names; the copy is cut at the report's end.
    void QueueReport(uint32_t type, uint32_t word, uint32_t count,
                     std::vector<uint64_t> addresses = {}) {
        std::vector<BYTE> report(ReportBytes(shape_.maxnum));
        const uint32_t head[4] = {type, 0, word, count};
        std::memcpy(report.data(), head, sizeof head);
        if (!addresses.empty())
            std::memcpy(report.data() + 16, addresses.data(),
                        std::min(addresses.size() * 8, report.size() - 16));
        fakes_.devices.QueueControlAnswer(kDriverPath, kDriverReport, {0, std::move(report)});
    }
    // Type 0 with a nonzero third word is a fatal status; with zero there it means nothing new.
    void QueueFatal(uint32_t status = 0xC0000001) { QueueReport(0, status, 0); }
    // Returns only once the loop has ended. A test that queues neither a fatal report nor a stop
    // would keep receiving the standing empty answer.
    void Run() {
        EventHolder event(fakes_.events, false, false);
        RunDriverLoop(driver_, fakes_.events, event.get(), {pool_.data(), shape_, headerLength_},
                      state_, *this);
    }
    size_t Count(DWORD code) const {
        size_t n = 0;
        for (const DWORD c : Codes()) n += c == code;
        return n;
    }

    // Keeps the addresses by value, so the later comparison does not depend on the loop's array.
    void Frame(void* const* packets, uint32_t count) override {
        frames_.emplace_back();
        for (uint32_t i = 0; i < count; ++i)
            frames_.back().push_back(reinterpret_cast<uintptr_t>(packets[i]));
        if (stopAfterFrame_) state_.running = 0;
    }
    DWORD ResendStart() override {
        ++resends_;
        return resendError_;
    }
    // Clears `running`, so reports queued behind the fatal one stay unfetched.
    void Fatal() override {
        ++fatals_;
        state_.running = 0;
    }

    // Must stay above `pool_`: members are initialised in declaration order, and the pool takes
    // its size from here, 4 * 32 * 128 = 16384 bytes.
    const PoolShape shape_{32, 128, 4 * 32 * 128};
    uint32_t headerLength_ = 0;
    std::vector<uint8_t> pool_;
    PacketDriver driver_{fakes_.devices};
    DriverLoopState state_;
    std::vector<std::vector<uint64_t>> frames_;
    int resends_ = 0;
    int fatals_ = 0;
    DWORD resendError_ = 0;
    bool stopAfterFrame_ = false;
};

TEST_F(DriverLoopTest, FramesResendsAndBadTypesUntilAFatalStatus) {
    // The third packet tests both upper limits: 127 is the last buffer of the pool, and 44 bytes
    // before the payload plus 84 of payload fill its 128 bytes exactly.
    const std::vector<uint64_t> frame = {Packet(3), Packet(4), Packet(127, 128 - 44)};
    QueueReport(1, 41, 3, frame);
    QueueReport(2, 0, 0);
    // The failing resend is expected to be logged and nothing more; the loop goes on to the
    // reports behind it.
    resendError_ = 10054;
    QueueReport(7, 0, 0);
    QueueReport(0, 0, 0);
    QueueFatal(kDriverDisabledStatus);
    QueueReport(1, 42, 1, {Packet(0)});  // never fetched
    Run();
    ASSERT_EQ(frames_.size(), 1u);
    EXPECT_EQ(frames_[0], frame);
    EXPECT_EQ(resends_, 1);
    EXPECT_EQ(fatals_, 1);
    // Frame, resend, unknown type, empty and fatal make five; of these only the frame report hands
    // buffers over, hence the single release.
    EXPECT_EQ(Count(kDriverReport), 5u);
    EXPECT_EQ(Count(kDriverRelease), 1u);
    EXPECT_EQ(state_.droppedReports.load(), 0u);
    for (const char* line :
         {"loopdrv: <--", "socksend: errno = 10054, len = 30", "loopdrv: bad type = 7",
          "loopdrv: fatal, maybe performance driver is disabled for this NIC", "loopdrv: -->"})
        EXPECT_TRUE(log_.Has(line)) << line;
}

TEST_F(DriverLoopTest, AnyOtherFatalStatusIsLoggedWithItsCode) {
    QueueFatal(0xC000009A);
    Run();
    EXPECT_EQ(fatals_, 1);
    EXPECT_TRUE(log_.Has("loopdrv: fatal, status = 0xc000009a"));
}

TEST_F(DriverLoopTest, FrameReportsOutsideThePoolAreDroppedButReleased) {
    // One pool length past the start, so the address is on a buffer boundary and only the range
    // check can refuse it. The address before the pool is chosen the same way.
    const uint64_t end = reinterpret_cast<uintptr_t>(pool_.data()) + shape_.poolBytes;
    struct Case {
        const char* name;
        uint32_t count;
        std::vector<uint64_t> addresses;
    };
    // Each case breaks one rule. The long datagram misses by one byte: 44 + 85 = 129 in a buffer
    // of 128. The first case lists no addresses, since its count of 33 already exceeds the basket
    // of 32.
    const std::vector<Case> cases = {
        {"more packets than a basket", shape_.maxnum + 1, {}},
        {"off a buffer boundary", 2, {Packet(1), Packet(2) + 8}},
        {"before the pool", 1, {reinterpret_cast<uintptr_t>(pool_.data()) - shape_.bufferSize}},
        {"past the pool", 1, {end}},
        {"a datagram longer than its buffer", 1, {Packet(5, 128 - 43)}},
        {"a null address", 1, {0}},
    };
    for (const Case& c : cases) QueueReport(1, 9, c.count, c.addresses);
    QueueFatal();
    Run();
    EXPECT_TRUE(frames_.empty());
    EXPECT_EQ(state_.droppedReports.load(), cases.size());
    // Dropping a report does not excuse the loop from releasing it: there is one release for each
    // bad report and none for the fatal one.
    EXPECT_EQ(Count(kDriverRelease), cases.size());
}

TEST_F(DriverLoopTest, APayloadMustEndInsideItsBufferBehindTheStreamHeader) {
    // The stream header takes its share of the buffer: 128 - 44 - 18 leaves 66 bytes of payload,
    // so 66 passes and 67 is dropped.
    headerLength_ = 18;
    const uint64_t fits = Packet(6, 128 - 44 - 18);
    QueueReport(1, 1, 1, {fits});
    QueueReport(1, 2, 1, {Packet(7, 128 - 44 - 18 + 1)});
    QueueFatal();
    Run();
    ASSERT_EQ(frames_.size(), 1u);
    EXPECT_EQ(frames_[0], std::vector<uint64_t>{fits});
    EXPECT_EQ(state_.droppedReports.load(), 1u);
}

TEST_F(DriverLoopTest, AFlushReachesTheDriverFromTheLoopBeforeTheNextReport) {
    // Raised before the loop starts, so the flush has to go out ahead of the very first report
    // request.
    state_.flush = 1;
    QueueFatal();
    Run();
    const auto controls = fakes_.devices.Controls(kDriverPath);
    // After the open's two checks: the flush control, then the report.
    ASSERT_GE(controls.size(), 4u);
    EXPECT_EQ(controls[2].first, kDriverControl);
    EXPECT_EQ(controls[2].second, Words({kControlFlush, 0}));
    EXPECT_EQ(controls[3].first, kDriverReport);
    // The loop takes the flag down itself, so one request does not flush again on the next round.
    EXPECT_EQ(state_.flush.load(), 0);
}

TEST_F(DriverLoopTest, ClearingRunningEndsTheLoopAndFailedRequestsAreRetried) {
    // Queued answers serve once: the first report request fails, the next one brings the frame.
    // The failed release queued below must not count as fatal either.
    fakes_.devices.QueueControlAnswer(kDriverPath, kDriverReport, {kErrorGenFailure, {}});
    QueueReport(1, 5, 1, {Packet(2)});
    fakes_.devices.QueueControlAnswer(kDriverPath, kDriverRelease, {kErrorGenFailure, {}});
    stopAfterFrame_ = true;
    Run();
    EXPECT_EQ(frames_.size(), 1u);
    EXPECT_EQ(fatals_, 0);
    // The failed request and its repeat; the frame callback has cleared `running`, so no third one
    // follows.
    EXPECT_EQ(Count(kDriverReport), 2u);
    EXPECT_TRUE(log_.Has("loopdrv: errno = 31"));
    EXPECT_TRUE(log_.Has("loopdrv: -->"));
}

TEST_F(DriverLoopTest, StatisticsComeFromTheDriverWhileBoundElseFromTheSoftwareCounters) {
    const SoftwareCounters software{10, 2, 3, 4, 5};
    StatisticsRecord record{};
    // Without a driver the record is filled from the software counters.
    ReadStreamStatistics(nullptr, software, record);
    EXPECT_EQ(record.recv, 10u);
    EXPECT_EQ(record.ack, 5u);

    const StatisticsRecord fromDriver{1000, 7, 30, 1, 99, 0};
    std::vector<BYTE> bytes(sizeof fromDriver);
    std::memcpy(bytes.data(), &fromDriver, sizeof fromDriver);
    Answer(kDriverStatistics, 0, bytes);
    // The driver's numbers replace the software ones completely: 1000 received, not 10 and not the
    // sum.
    ReadStreamStatistics(&driver_, software, record);
    EXPECT_EQ(record.recv, 1000u);
    EXPECT_EQ(record.totalframe, 30u);
    EXPECT_EQ(record.ack, 99u);

    Answer(kDriverStatistics, kErrorGenFailure);
    ReadStreamStatistics(&driver_, software, record);
    // A failed request leaves the record as it was; it does not fall back to the software count of
    // 10.
    EXPECT_EQ(record.recv, 1000u);
    EXPECT_TRUE(log_.Has("statdrv: errno = 31"));
}

TEST_F(DriverLoopTest, ControlsButFlushAreForwardedFromTheCaller) {
    ForwardEngineControl(&driver_, kControlWaitPercent, 100);
    // Not sent from here: a flush reaches the driver through the loop's `flush` flag.
    ForwardEngineControl(&driver_, kControlFlush, 0);
    ForwardEngineControl(&driver_, kControlPause, 1);
    ForwardEngineControl(nullptr, kControlPause, 0);
    Answer(kDriverControl, kErrorGenFailure);
    // A refused control was still sent, so it appears in the list below; the refusal only leaves a
    // log line.
    ForwardEngineControl(&driver_, kControlPause, 0);
    std::vector<std::vector<BYTE>> sent;
    // Leaves out the select and version requests the fixture's opening has already recorded.
    for (const auto& [code, input] : fakes_.devices.Controls(kDriverPath))
        if (code == kDriverControl) sent.push_back(input);
    EXPECT_EQ(sent, (std::vector<std::vector<BYTE>>{Words({kControlWaitPercent, 100}),
                                                    Words({kControlPause, 1}),
                                                    Words({kControlPause, 0})}));
    EXPECT_TRUE(log_.Has("put: errno = 31"));
}

}  // namespace
}  // namespace vandrel::win
