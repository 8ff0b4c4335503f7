// The command channel end to end: an engine on loopback and a simulated
// camera it opened.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "net/command_ids.h"
#include "tests/net/session_fixture.h"

namespace vandrel {
namespace {

using nettest::WaitUntil;
namespace np = netproto;

// A macro and not a function, because the return has to leave the test body itself. The last
// statement has no semicolon, so the user supplies it. It expands to several statements and cannot
// be the unbraced body of an if.
#define OPEN_SESSION_OR_RETURN() \
    OpenSession();               \
    if (HasFatalFailure() || IsSkipped()) return

// Adds nothing to the session fixture. It exists because TEST_F takes the suite name from the
// class.
class CommandChannel : public nettest::CameraSession {};

// Sends each kind of command and checks it on both sides: what the call returns and what the
// simulated camera then holds.
TEST_F(CommandChannel, PutsGetsAndBlocksRoundTrip) {
    OPEN_SESSION_OR_RETURN();
    // The last argument makes the call wait for the camera's answer, so the camera's value can be
    // read on the next line without polling.
    EXPECT_EQ(gcam->PutValue(0x0B, 5000, true), S_OK);
    EXPECT_EQ(camera->Param(0x0B), 5000u);
    uint32_t value = 0;
    EXPECT_EQ(gcam->GetValue(0x0B, 0, value, 90), S_OK);
    EXPECT_EQ(value, 5000u);
    EXPECT_EQ(gcam->PutRecord(47, Words(12000, 300), true), S_OK);
    // The record carries two words, and the camera files the first under the parameter itself.
    EXPECT_EQ(camera->Param(47), 12000u);

    // A length of -1 takes the text up to its terminator, here 10 bytes.
    EXPECT_EQ(gcam->PutBlock(cmdid::kName, 0, "left bench", -1, 190), S_OK);
    EXPECT_EQ(camera->Name(), "left bench");
    char name[64] = {};
    // The result is the number of bytes, without a terminator. The buffer was zeroed beforehand,
    // so the text compared below ends properly in any case.
    EXPECT_EQ(gcam->GetBlock(cmdid::kName, 0, name, sizeof name, 190), 10);
    EXPECT_STREQ(name, "left bench");
    EXPECT_EQ(gcam->PutBlock(cmdid::kName, 0, nullptr, 3), E_INVALIDARG);

    // An EEPROM chunk written and read back: {length, address} and the bytes.
    std::vector<uint8_t> bytes(452);
    // The values run 0, 3, 6 and wrap at index 86, where 258 becomes 2. They repeat only after 256
    // bytes, so a chunk shifted by a few bytes would not compare equal.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3);
    auto write = MakeRequest('P', cmdid::kEepromWrite, Words(452, 2048), 910);
    write->payload = bytes;
    EXPECT_EQ(gcam->PutEnqueue(write, true), S_OK);
    std::vector<uint8_t> back;
    EXPECT_EQ(gcam->Transact(cmdid::kEepromRead, Words(452, 2048), back, 346), S_OK);
    EXPECT_EQ(back, bytes);
    const std::vector<uint8_t> eeprom = camera->Eeprom();
    // Checks the camera's own memory at the address given. Reading back alone would also pass if
    // write and read shared the same wrong offset.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), eeprom.begin() + 2048));
    uint8_t small[16];
    // Only the length word is given, and the bytes are compared with the start of the memory. A
    // result larger than the buffer means the data was cut, so a caller must compare the two
    // before using it.
    EXPECT_EQ(gcam->GetBlock(cmdid::kEepromRead, 452, small, sizeof small, 346), 452)
        << "the result length, of which the buffer got 16";
    EXPECT_EQ(std::memcmp(small, eeprom.data(), 16), 0);
}

// Covers values and events the camera sends unasked. Each must be acknowledged, or the camera
// would send it again, but only certain ids are kept for GetCached.
TEST_F(CommandChannel, ReportedValuesAreCachedAndAcknowledged) {
    OPEN_SESSION_OR_RETURN();
    camera->Notify(0x1023, 215);
    camera->Notify(0x0B, 77);  // not a cached id: acknowledged, not kept
    // Waiting for both acknowledgements makes sure the reports have arrived before the cache is
    // read.
    ASSERT_TRUE(WaitUntil([&] { return camera->NotificationAcks() == 2; }, 1000));
    const size_t before = camera->Journal().size();
    uint32_t value = 0;
    EXPECT_EQ(gcam->GetCached(0x1023, value), S_OK);
    EXPECT_EQ(value, 215u);
    EXPECT_TRUE(Journal(0x1023, 'G').empty()) << "answered without a request";
    // An id that is not cached falls back to asking the camera, which shows as exactly one get
    // request in the journal.
    EXPECT_EQ(gcam->GetCached(0x0B, value), S_OK);
    EXPECT_EQ(Journal(0x0B, 'G').size(), 1u);
    EXPECT_GT(camera->Journal().size(), before);

    camera->PostEvent(0x4000, 7);
    ASSERT_TRUE(WaitUntil([&] { return events.Saw(0x4000); }, 1000));
    EXPECT_EQ(events.Events().front(), std::make_pair(0x4000u, 7u));
    ASSERT_TRUE(WaitUntil([&] { return camera->EventAcks() == 1; }, 1000));
    // Leaves time for a repeated event to arrive, so that the count of one below means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(events.Events().size(), 1u) << "acknowledged: the camera sends it once";
}

TEST_F(CommandChannel, ARequestIsSentThreeTimesAThirdOfItsTimeOutApart) {
    OPEN_SESSION_OR_RETURN();
    netsim::CommandFaults faults;
    // The first two transmissions are lost and the third gets through, the last chance before the
    // request is given up.
    faults.dropFirst = 2;
    camera->SetCommandFaults(faults);
    EXPECT_EQ(gcam->PutValue(0x08, 1, true), S_OK) << "the third transmission is answered";
    std::vector<netsim::Request> sent = Journal(0x08);
    ASSERT_EQ(sent.size(), 3u);
    // With the number unchanged, an answer fits the request no matter which transmission caused
    // it.
    EXPECT_EQ(sent[0].seq, sent[2].seq) << "retransmissions keep the number";

    // More losses than there are transmissions, so no attempt can succeed.
    faults.dropFirst = 10;
    camera->SetCommandFaults(faults);
    nettest::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(gcam->PutValue(0x09, 1, true), RPC_E_TIMEOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Only a lower bound: a busy machine may take longer, but giving up too early would show here.
    EXPECT_GE(waited, std::chrono::milliseconds(85));
    // Polled, because the log line may be written a moment after the waiting caller was released.
    ASSERT_TRUE(WaitUntil([&] { return log.Count("give up, para = 00000009") == 1; }, 500));
    EXPECT_EQ(Journal(0x09).size(), 3u) << "given up after the third";
    EXPECT_EQ(log.Count("retry = 1, para = 00000009"), 1u);
    EXPECT_EQ(log.Count("retry = 2, para = 00000009"), 1u);

    // Also clears the losses still outstanding, as only three of the ten were used up.
    camera->SetCommandFaults({});
    EXPECT_EQ(gcam->PutValue(0x0A, 2, true), S_OK) << "the next request goes on";
}

TEST_F(CommandChannel, AResultOfAnOlderRequestIsIgnored) {
    OPEN_SESSION_OR_RETURN();
    // Stored before the fault is switched on, so the camera certainly holds 321 when the disturbed
    // read begins.
    EXPECT_EQ(gcam->PutValue(0x0C, 321, true), S_OK);
    netsim::CommandFaults faults;
    faults.staleResult = true;  // each answer follows an "R" of the previous number
    camera->SetCommandFaults(faults);
    uint32_t value = 0;
    // The answer is matched by its request number. The older result comes first and must neither
    // end the wait nor fill `value`.
    EXPECT_EQ(gcam->GetValue(0x0C, 0, value, 90), S_OK);
    EXPECT_EQ(value, 321u) << "not the stale result's bytes";
}

// Goes through three situations in turn: unwaited puts merged in the queue, a waited put that must
// survive, and an unwaited put replaced after it was already sent. The journal counts build on
// each other, so the order of the parts matters.
TEST_F(CommandChannel, IdempotentPutsCollapseToTheNewest) {
    OPEN_SESSION_OR_RETURN();
    netsim::CommandFaults slow;
    // The slow answer keeps one request in flight, so that the puts made meanwhile stay in the
    // queue where they can be merged.
    slow.replyDelayMs = 60;
    camera->SetCommandFaults(slow);
    nettest::LogCapture log;
    // One request in flight, then three exposure puts nobody waits for.
    auto inFlight = std::async(std::launch::async, [&] { return gcam->put(0x08, 5, 300, true); });
    // The request must be on the wire before the exposure puts are made, or the first of them
    // could be sent at once.
    ASSERT_TRUE(WaitUntil([&] { return !Journal(0x08).empty(); }, 500));
    // Time-outs long enough for the slow answers: no retransmissions.
    for (uint32_t v : {100u, 200u, 300u}) EXPECT_EQ(gcam->put(0x0B, v, 300, false), S_OK);
    EXPECT_EQ(inFlight.get(), S_OK);
    // 100 is queued, 200 removes it and 300 removes 200. That makes two removals, and a single put
    // reaches the camera.
    EXPECT_EQ(log.Count("para = 0000000b, deq = 1, idempotent = 1"), 2u)
        << "the second and the third each removed one";
    ASSERT_TRUE(WaitUntil([&] { return camera->Param(0x0B) == 300; }, 500));
    const std::vector<netsim::Request> sent = Journal(0x0B);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 300u);

    // A waited put is never merged away.
    auto waited = std::async(std::launch::async, [&] { return gcam->put(0x08, 6, 300, true); });
    // The second put of this id is now in flight and blocks the queue again.
    ASSERT_TRUE(WaitUntil([&] { return Journal(0x08).size() == 2; }, 500));
    auto first = std::async(std::launch::async, [&] { return gcam->put(0x0B, 400, 300, true); });
    // The count is over the whole capture: the 100 from the first part was queued without removing
    // anything, and the 400 is the second such line. The wait ensures that 400 is queued before
    // 500 follows.
    ASSERT_TRUE(
        WaitUntil([&] { return log.Count("para = 0000000b, deq = 1, idempotent = 0") == 2; }, 500));
    EXPECT_EQ(gcam->put(0x0B, 500, 300, false), S_OK);
    EXPECT_EQ(waited.get(), S_OK);
    EXPECT_EQ(first.get(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return camera->Param(0x0B) == 500; }, 500));
    // The three are 300, 400 and 500. Had 500 removed the waited 400, its caller would have been
    // left without an answer of its own.
    EXPECT_EQ(Journal(0x0B).size(), 3u);

    // In flight: a newer put supersedes the unwaited one on the wire.
    slow.replyDelayMs = 0;
    // Without answers the 600 stays in flight, so the 700 meets it on the wire and not in the
    // queue.
    slow.silent = true;
    camera->SetCommandFaults(slow);
    EXPECT_EQ(gcam->PutValue(0x0B, 600, false), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return Journal(0x0B).size() == 4; }, 500));
    EXPECT_EQ(gcam->PutValue(0x0B, 700, false), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return log.Count("idempotent: discard last req") >= 1; }, 500));
    // The newest entry must carry 700, because a retransmission of 600 would also lengthen the
    // journal.
    ASSERT_TRUE(WaitUntil([&] { return Journal(0x0B).back().value == 700; }, 500));
    camera->SetCommandFaults({});
}

// Checks the periodic sign of life before, during and after a session, each time over a span
// longer than its half-second period.
TEST_F(CommandChannel, HeartbeatsEveryHalfSecondWhileOpen) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(Journal(np::kParaHeartbeat).empty()) << "none before the open";
    const std::vector<uint8_t> answer = Open();
    ASSERT_FALSE(answer.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1650));
    const std::vector<netsim::Request> beats = Journal(np::kParaHeartbeat);
    // 1650 ms hold three periods of 500 ms. One beat more or less is tolerated for the timing of
    // the open and a busy machine.
    ASSERT_GE(beats.size(), 2u);
    ASSERT_LE(beats.size(), 4u);
    for (const netsim::Request& b : beats) {
        // Heartbeats stay outside the numbering of requests: their number is always 0, and they
        // carry the session id instead.
        EXPECT_EQ(b.seq, 0u);
        EXPECT_EQ(b.sid, gcam->sid());
        EXPECT_TRUE(b.broadcast);
    }
    gcam->EndSession();
    // Counted after the session ended, so a beat sent just before the end is not mistaken for a
    // late one.
    const size_t seen = Journal(np::kParaHeartbeat).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(Journal(np::kParaHeartbeat).size(), seen) << "none after the close";
}

// A refused open still produces an answer, and its first byte tells the reason. The caller
// therefore has to look into the answer and not only check that there is one.
TEST_F(CommandChannel, TheOpenAnswerReachesTheOpener) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    netsim::CommandFaults busy;
    busy.busy = true;
    camera->SetCommandFaults(busy);
    const std::vector<uint8_t> answer = Open();
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], 'B') << "held by another host";
    EXPECT_FALSE(gcam->ClaimSession(3)) << "this process holds the session id";
}

// The order on the wire is arranged step by step: the close in flight, the marker queued behind
// it, then two puts behind the marker. Only the puts may disappear; both waiting callers get S_OK.
TEST_F(CommandChannel, TheCloseMarkerEmptiesTheQueueBehindIt) {
    OPEN_SESSION_OR_RETURN();
    netsim::CommandFaults slow;
    // The delay holds the close in flight long enough to queue the rest behind it.
    slow.replyDelayMs = 80;
    camera->SetCommandFaults(slow);
    auto close = std::async(std::launch::async, [&] {
        // Runs on a thread of its own because the put blocks until the camera answers.
        const HRESULT hr = gcam->put(np::kParaClose, 0, 300, true);
        return hr;
    });
    const auto closeSent = [&] {
        for (const netsim::Request& r : camera->Journal())
            if (r.type == 'C') return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(closeSent, 500));
    auto marker =
        std::async(std::launch::async, [&] { return gcam->put(cmdid::kEmptyQueue, 0, 300, true); });
    // Gives the other thread time to queue the marker. The puts have to come after it, as the
    // marker drops what is behind it.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (uint32_t v : {1u, 2u}) gcam->PutValue(0x08, v, false);
    EXPECT_EQ(close.get(), S_OK);
    EXPECT_EQ(marker.get(), S_OK);
    // Time for a put that survived to reach the camera, so that the empty journal below is
    // meaningful.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Journal(0x08).empty()) << "the puts queued behind the marker were dropped";
}

TEST_F(CommandChannel, RefusedPutsAreReportedToTheirWaiter) {
    OPEN_SESSION_OR_RETURN();
    netsim::CommandFaults faults;
    // This word has its top bit set, which makes it a failure HRESULT, so it is passed on as it
    // is. The 7 below has not, and would read as success, so it is replaced by E_FAIL.
    faults.refusals[0x2028] = 0x80070005;
    faults.refusals[0x2029] = 7;
    camera->SetCommandFaults(faults);
    nettest::LogCapture log;
    EXPECT_EQ(gcam->PutValue(0x2028, 1, true), E_ACCESSDENIED);
    EXPECT_EQ(gcam->PutValue(0x2029, 1, true), E_FAIL) << "a word that is no failure code";
    EXPECT_EQ(gcam->PutValue(0x2028, 1, false), S_OK) << "nobody waits: queued is all it says";
    // One line although the same id was refused twice: the waited put handed its refusal to the
    // caller, and only the unwaited one has to be logged.
    ASSERT_TRUE(WaitUntil([&] { return log.Count("refused, para = 00002028") == 1; }, 500));

    // An EEPROM write past the camera's memory is refused by the camera.
    auto write = MakeRequest('P', cmdid::kEepromWrite, Words(16, 8190), 910);
    write->payload.assign(16, 0xAB);
    EXPECT_EQ(gcam->PutEnqueue(write, true), E_INVALIDARG);
    EXPECT_EQ(camera->Eeprom()[8190], 0xFF) << "nothing written";
}

// Checks the limits between a single put, a chunked write and a refusal, and which ids may be
// split at all.
TEST_F(CommandChannel, BlockWritesOfMoreThan1024BytesGoInChunks) {
    OPEN_SESSION_OR_RETURN();
    std::vector<uint8_t> data(256 * 1024, 0x5A);
    EXPECT_EQ(gcam->WriteGigeId(0x77, data.data(), 3000, false, 190), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return Journal(0x77).size() == 3; }, 1000));
    const std::vector<netsim::Request> chunks = Journal(0x77);
    // 3000 bytes split into 1024, 1024 and 952. A chunk has 14 bytes in front of its data where a
    // single put has 12; the difference makes room for the chunk's index and the count.
    const size_t lengths[] = {14 + 1024, 14 + 1024, 14 + 952};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[i].length, lengths[i]);
        // The index is the lowest byte and the count the one above it, so the second of three
        // chunks has 0x0301 in its low 16 bits.
        EXPECT_EQ(chunks[i].value & 0xFF, i) << "chunk index";
        EXPECT_EQ((chunks[i].value >> 8) & 0xFF, 3u) << "chunk count";
    }
    EXPECT_EQ(gcam->WriteGigeId(0x77, data.data(), 1024, true, 190), S_OK);
    EXPECT_EQ(Journal(0x77).back().length, 12u + 1024) << "1024 bytes: one put";
    std::vector<uint8_t> block(1280, 0x33);
    EXPECT_EQ(gcam->WriteGigeId(cmdid::kFirmwareBlockWrite, block.data(), 1280, true, 400), S_OK);
    // 1280 bytes and 20 bytes in front of them. This id goes out in one piece although it is
    // longer than 1024.
    EXPECT_EQ(Journal(cmdid::kFirmwareBlockWrite).back().length, 1300u) << "never chunked";
    EXPECT_EQ(gcam->WriteGigeId(cmdid::kEepromWrite, data.data(), 3000, true, 400), E_INVALIDARG)
        << "too long for its layout and not chunked";
    // 256 chunks of 1024 bytes would be needed, and a one-byte count ends at 255.
    EXPECT_EQ(gcam->WriteGigeId(0x77, data.data(), 256 * 1024, false, 190), E_INVALIDARG)
        << "more chunks than one byte can number";
    EXPECT_EQ(gcam->WriteGigeId(0x77, nullptr, 10, false, 190), E_INVALIDARG);
}

// Changing the MAC comes first here, because the second half depends on the camera no longer
// having the address it was discovered with.
TEST_F(CommandChannel, IdentityWritesAreBroadcastThroughTheAdapter) {
    OPEN_SESSION_OR_RETURN();
    const std::array<uint8_t, 6> newMac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(gcam->WriteGigeId(0, newMac.data(), 6, true, 190), S_OK);
    EXPECT_EQ(camera->Mac(), newMac);
    const std::vector<netsim::Request> writes = Journal(0);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(writes[0].broadcast);
    // The request would be only 24 bytes long, so it is filled up to 30.
    EXPECT_EQ(writes[0].length, 30u) << "12 + 12 bytes, padded";

    // The address record names the camera by the MAC its description has.
    uint8_t record[kAddressRecordBytes] = {};
    record[0] = 0x5C;
    const uint8_t third[4] = {4, 3, 168, 192};  // 192.168.3.4, last number first
    // The third address starts at byte 33 of the record, with its bytes reversed.
    std::memcpy(record + 33, third, 4);
    EXPECT_EQ(gcam->WriteGigeId(1, record, sizeof record, true, 190), RPC_E_TIMEOUT)
        << "the camera no longer answers to the MAC it was found with";
    // Both identity writes insist on their exact size: the record on kAddressRecordBytes, the MAC
    // on 6 bytes.
    EXPECT_EQ(gcam->WriteGigeId(1, record, 48, true, 190), E_INVALIDARG);
    EXPECT_EQ(gcam->WriteGigeId(0, newMac.data(), 5, true, 190), E_INVALIDARG);
}

// The same record in a fresh session. The camera still has the MAC of its description, so it
// recognises itself and answers.
TEST_F(CommandChannel, TheAddressRecordReachesTheCameraByItsMac) {
    OPEN_SESSION_OR_RETURN();
    uint8_t record[kAddressRecordBytes] = {};
    record[0] = 0x5C;
    const uint8_t third[4] = {4, 3, 168, 192};  // 192.168.3.4, last number first
    std::memcpy(record + 33, third, 4);
    EXPECT_EQ(gcam->WriteGigeId(1, record, sizeof record, true, 190), S_OK);
    EXPECT_EQ(camera->Description().addr3, "192.168.3.4");
    // The first byte of the record becomes the camera's id byte.
    EXPECT_EQ(camera->Description().idByte, 0x5C);
    const std::vector<netsim::Request> writes = Journal(1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(writes[0].answered);
}

// These queries are answered from the host's own state. What they return depends on whether a
// stream runs, so the order of start, stop and query matters.
TEST_F(CommandChannel, LocalQueries) {
    OPEN_SESSION_OR_RETURN();
    uint8_t buffer[64];
    EXPECT_EQ(gcam->QueryLocal('S', buffer, sizeof buffer), E_UNEXPECTED) << "no stream yet";
    EXPECT_EQ(gcam->QueryLocal('H', buffer, 9), VANDRELCAM_E_MORE_DATA)
        << "127.0.0.1 without room for its end";
    // Nine characters and the terminator are exactly 10 bytes, and the result counts the
    // terminator as well.
    EXPECT_EQ(gcam->QueryLocal('H', buffer, 10), 10);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "127.0.0.1");
    EXPECT_EQ(gcam->QueryLocal('T', buffer, sizeof buffer), 32);
    EXPECT_EQ(gcam->QueryLocal('X', buffer, sizeof buffer), E_UNEXPECTED);
    EXPECT_EQ(gcam->QueryLocal('T', nullptr, 32), E_POINTER);
    StartStream();
    if (HasFatalFailure()) return;
    EXPECT_EQ(gcam->QueryLocal('S', buffer, sizeof buffer), 4);
    uint32_t payload;
    std::memcpy(&payload, buffer, 4);
    EXPECT_EQ(payload, 1408u);
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= 3; }, 2000));
    // Ends the stream engine before the statistics are read, so they must have been saved
    // somewhere that outlives it.
    gcam->deleng();
    StatsRecord stats;
    EXPECT_EQ(gcam->QueryLocal('T', &stats, sizeof stats), 32);
    EXPECT_GE(stats.totalframe, 3u) << "kept when the engine went";
    // A frame has 640 x 480 = 307200 bytes. At 1408 bytes a packet that is 218.2, so 219 packets
    // for each complete frame.
    EXPECT_GE(stats.recv, stats.totalframe * 219u);
}

// Image data alone does not count as a sign of life: the stream is reported lost although frames
// keep coming.
TEST_F(CommandChannel, AStreamWithoutControlPacketsIsReportedDisconnected) {
    OPEN_SESSION_OR_RETURN();
    netsim::StreamFaults faults;
    faults.noControl = true;
    camera->SetStreamFaults(faults);
    StartStream();
    if (HasFatalFailure()) return;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return events.Saw(0x81); }, 4000));
    // Guards against a report that comes too early and would cut off a camera after a short pause.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
    EXPECT_GT(frames.count(), 0u) << "frames came; only the camera's control packets were missing";
    // Longer than the silence needed for the first report, so a second one would have time to
    // appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    size_t reported = 0;
    for (const auto& e : events.Events()) reported += e.first == 0x81;
    EXPECT_EQ(reported, 1u) << "reported once per stream";
}

TEST_F(CommandChannel, AStreamWithControlPacketsStaysAlive) {
    OPEN_SESSION_OR_RETURN();
    StartStream();
    if (HasFatalFailure()) return;
    // Well beyond the 1400 ms after which a stream without control packets may be reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(events.Saw(0x81));
}

}  // namespace
}  // namespace vandrel

namespace vandrel {
namespace {

// Runs without an engine, so the test itself makes the calls that send and check time-outs.
TEST(CommandChannelSend, AFailedSendIsReportedToTheCameraObject) {
    // A camera whose address gave it no command socket: every send fails.
    GDesc desc = netsim::MinimalDescription();
    desc.ip = "127.0.0.2";
    desc.key = "NOSOCKET";
    GCam camera(nullptr, 16, 1408, desc);
    // The whole test rests on this: with a valid socket the sends could succeed and nothing would
    // be reported.
    ASSERT_LT(camera.commandSocket(), 0);
    nettest::EventRecorder events;
    camera.SetEventCallback(events.Callback());
    // S_OK means only that the request was queued. The send is attempted by triggerreq.
    EXPECT_EQ(camera.PutValue(0x08, 1, false), S_OK);
    camera.triggerreq(ClockGetTime());
    EXPECT_TRUE(events.Events().empty()) << "not open: nobody to tell";
    // A session id other than 0 marks the camera as open, and from here on a failed send is
    // reported.
    camera.SetSid(4);
    EXPECT_EQ(camera.PutValue(0x09, 1, false), S_OK);
    const uint32_t now = ClockGetTime();
    // The time is handed in and not waited for: eight passes 40 ms apart cover 280 ms at once,
    // enough for a request to be retried and given up.
    for (int pass = 0; pass < 8; ++pass) {
        camera.CheckTimeouts(now + 40 * pass);  // retries and give-ups
        camera.triggerreq(now + 40 * pass);
    }
    ASSERT_FALSE(events.Events().empty());
    EXPECT_EQ(events.Events().front(), std::make_pair(1u, 0u));
}

}  // namespace
}  // namespace vandrel
