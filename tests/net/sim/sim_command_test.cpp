// The simulated camera's command channel and discovery side, driven by hand.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/net/engine_fixture.h"
#include "tests/net/private_network.h"
#include "tests/net/sim/host_client.h"

namespace nettest {
namespace {

// Each test gets its own camera and host. SetUp stops short of opening the session because some
// tests need the camera without one; the others call OpenSession before Put or Get, whose packets
// carry kSid and would otherwise go unanswered.
class SimCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        camera = StartCamera(2, "CMDCAM");
        ASSERT_TRUE(camera);
        host = std::make_unique<HostClient>(*camera);
    }
    void OpenSession() {
        const Bytes ok = host->Open(kSid);
        ASSERT_GE(ok.size(), 4u);
        ASSERT_EQ(ok[3], 'O');
    }
    // Callers pass a new seq for each request: a datagram repeated with the same number counts as
    // a retransmission and is answered without being carried out again.
    Bytes Put(uint32_t seq, uint32_t para, uint32_t value) {
        return host->Ask(WithWords(Command(kSid, 'P', seq, para), value));
    }
    Bytes Get(uint32_t seq, uint32_t para, uint32_t first = 0, uint32_t second = 0) {
        return host->Ask(WithWords(Command(kSid, 'G', seq, para), first, second));
    }
    // The first result word follows the 12-byte header, so the reply must hold at least 16 bytes;
    // an empty reply must not be passed in.
    static uint32_t ValueOf(const Bytes& reply) { return np::GetU32(&reply[12]); }

    static constexpr uint8_t kSid = 5;
    std::unique_ptr<netsim::SimCamera> camera;
    std::unique_ptr<HostClient> host;
};

TEST_F(SimCommand, OpenTakesTheSessionAndOnlyItsBroadcastsCount) {
    OpenSession();
    EXPECT_EQ(camera->SessionSid(), kSid);
    // A broadcast of another session is not for this camera.
    host->SendBroadcast(WithWords(Command(kSid + 1, 'P', 1, 11), 777));
    // Silence can only be shown by waiting: 150 ms without a datagram counts as no answer.
    EXPECT_TRUE(host->Reply(150).empty());
    // 20000 is the value before any write, so the 777 meant for the other session was not stored.
    EXPECT_EQ(camera->Param(11), 20000u);

    const Bytes put = Put(2, 11, 30000);
    ASSERT_GE(put.size(), 12u);
    EXPECT_EQ(put[3], 'R');
    EXPECT_EQ(np::GetU32(&put[4]), 2u) << "the request's sequence number";
    EXPECT_EQ(np::GetU32(&put[8]), 11u);
    EXPECT_EQ(camera->Param(11), 30000u);
    const Bytes get = Get(3, 11);
    ASSERT_GE(get.size(), 16u);
    EXPECT_EQ(ValueOf(get), 30000u);
    EXPECT_EQ(ValueOf(Get(4, 12)), 100u) << "seeded from the parameter table";
    // The record of time and gain together (the automatic exposure's) sets both.
    const Bytes both = host->Ask(WithWords(Command(kSid, 'P', 5, 47), 4724, 150));
    ASSERT_GE(both.size(), 20u);
    EXPECT_EQ(np::GetU32(&both[16]), 0u) << "status";
    EXPECT_EQ(ValueOf(Get(6, 11)), 4724u);
    EXPECT_EQ(ValueOf(Get(7, 12)), 150u);

    // A heartbeat keeps the session and gets no answer.
    host->SendBroadcast(Command(kSid, 'P', 0, 62, 12));
    EXPECT_TRUE(host->Reply(150).empty());

    host->SendUnicast(Command(kSid, 'C', 0, 0, 4));
    const Bytes closed = host->Reply();
    ASSERT_GE(closed.size(), 4u);
    EXPECT_EQ(closed[3], 'C');
    // Session id 0 stands for no session.
    EXPECT_EQ(camera->SessionSid(), 0);
    host->SendBroadcast(WithWords(Command(kSid, 'P', 5, 11), 1));
    EXPECT_TRUE(host->Reply(150).empty()) << "no session, no answer";
}

TEST_F(SimCommand, ResultLengthsOfTheDecodedParameters) {
    OpenSession();
    struct Case {
        uint32_t para;
        size_t resultLength;
    };
    // The second number counts the bytes after the 12-byte header: parameter 2 gives a datagram of
    // 12 + 1288 = 1300 bytes, while parameter 11 gives 12 + 16 = 28, which goes out as 30.
    const Case cases[] = {{2, 1288},      {58, 1288},     {59, 1288},      {4, 1028},
                          {0x4009, 1288}, {0x4010, 1288}, {0x14004, 1032}, {0x24004, 1032},
                          {11, 16},       {0x1234, 16}};
    uint32_t seq = 10;
    // For 0x4010 the first word is the number of bytes to read, so it gets 16; the other
    // parameters are asked with 0.
    for (const Case& c : cases) {
        const Bytes reply = Get(seq, c.para, c.para == 0x4010 ? 16 : 0);
        // Shorter datagrams go out padded to 30 bytes.
        ASSERT_EQ(reply.size(), std::max<size_t>(12 + c.resultLength, 30)) << std::hex << c.para;
        // The number advances only here, after the reply has been matched against the one just
        // sent.
        EXPECT_EQ(np::GetU32(&reply[4]), seq++);
    }
    camera->SetName("bench");
    const Bytes name = Get(seq++, 2);
    EXPECT_EQ(name[12 + 8], 5) << "the length at byte 8";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&name[12 + 9]), 5), "bench");
}

TEST_F(SimCommand, RetransmissionsAreAnsweredNotRedone) {
    OpenSession();
    const Bytes request = WithWords(Command(kSid, 'P', 40, 0x2029), 3);
    const Bytes first = host->Ask(request);
    // The same bytes are sent twice, sequence number included, which is what marks the second as a
    // repeat. Parameter 0x2029 triggers frames, so carrying it out again would have a visible
    // effect.
    const Bytes again = host->Ask(request);
    EXPECT_EQ(first, again);
    const std::vector<netsim::Request> journal = camera->Journal();
    ASSERT_GE(journal.size(), 3u);
    // Counting from the end picks out the two sends whatever the journal recorded before them.
    EXPECT_FALSE(journal[journal.size() - 2].repeated);
    EXPECT_TRUE(journal.back().repeated);
}

// One session serves all the faults in turn, each set from a fresh struct with a single field
// changed. Every late or extra reply has to be read before the next step, or that step would take
// it for its own.
TEST_F(SimCommand, FaultKnobs) {
    OpenSession();
    netsim::CommandFaults drop;
    // Three transmissions of one request: the first two get no reply, the third gets the 28-byte
    // result padded to 30.
    drop.dropFirst = 2;
    camera->SetCommandFaults(drop);
    const Bytes request = WithWords(Command(kSid, 'P', 50, 11), 1234);
    EXPECT_TRUE(host->Ask(request).size() == 0) << "first transmission dropped";
    host->SendBroadcast(request);
    EXPECT_TRUE(host->Reply(100).empty()) << "second transmission dropped";
    EXPECT_EQ(host->Ask(request).size(), 30u) << "the third is answered";

    netsim::CommandFaults stale;
    stale.staleResult = true;
    camera->SetCommandFaults(stale);
    host->SendBroadcast(WithWords(Command(kSid, 'G', 60, 11), 0));
    // One request brings two replies here: first a result numbered 59, one below the request, then
    // the true one numbered 60. A host has to match on the number, not on arrival.
    const Bytes old = host->Reply();
    const Bytes right = host->Reply();
    ASSERT_FALSE(old.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(np::GetU32(&old[4]), 59u);
    EXPECT_EQ(np::GetU32(&right[4]), 60u);
    EXPECT_EQ(ValueOf(right), 1234u);

    netsim::CommandFaults late;
    late.replyDelayMs = 150;
    camera->SetCommandFaults(late);
    // The clock starts before the send, so the measured time includes the full 150 ms delay; the
    // first wait of 100 ms must end empty, and the bound of 140 leaves 10 ms for timer slack.
    const auto start = std::chrono::steady_clock::now();
    host->SendBroadcast(WithWords(Command(kSid, 'G', 61, 11), 0));
    EXPECT_TRUE(host->Reply(100).empty());
    EXPECT_FALSE(host->Reply(500).empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));

    netsim::CommandFaults silent;
    silent.silent = true;
    camera->SetCommandFaults(silent);
    EXPECT_TRUE(Get(62, 11).empty());
}

TEST_F(SimCommand, BusyCameraRefusesTheOpen) {
    netsim::CommandFaults busy;
    busy.busy = true;
    camera->SetCommandFaults(busy);
    // OpenSession would not do here, since it checks only for the 'O' at byte 3, which a refusal
    // carries too. The 'B' at byte 4 tells the two apart.
    const Bytes answer = host->Open(kSid);
    ASSERT_GE(answer.size(), 5u);
    EXPECT_EQ(answer[3], 'O');
    EXPECT_EQ(answer[4], 'B') << "held by another host";
    EXPECT_EQ(camera->SessionSid(), 0);
}

TEST_F(SimCommand, NotificationsAndEventsWaitForTheirAcks) {
    OpenSession();
    camera->Notify(0x1023, 251);
    const Bytes n = host->Reply();
    ASSERT_GE(n.size(), 28u);
    EXPECT_EQ(n[3], 'N');
    EXPECT_EQ(np::GetU32(&n[8]), 0x1023u);
    EXPECT_EQ(np::GetU32(&n[12]), 251u);
    // The ack is the notification's own first 12 bytes with the letter changed, so its session,
    // number and code go back as they came.
    Bytes ack(n.begin(), n.begin() + 12);
    ack[3] = 'A';
    host->SendUnicast(ack);
    ASSERT_TRUE(WaitUntil([&] { return camera->NotificationAcks() == 1; }, 500));

    camera->PostEvent(0x81, 7);
    const Bytes e = host->Reply();
    ASSERT_GE(e.size(), 16u);
    EXPECT_EQ(e[3], 'E');
    EXPECT_EQ(np::GetU32(&e[8]), 0x81u);
    EXPECT_EQ(np::GetU32(&e[12]), 7u);
    // With no ack sent, the same event has to arrive again within 600 ms, byte for byte, including
    // its sequence number.
    const Bytes resent = host->Reply(600);
    EXPECT_EQ(resent, e) << "sent again while unacknowledged";
    // An event's ack is 16 bytes, four more than a notification's, so it also returns the value
    // word.
    Bytes eventAck(e.begin(), e.begin() + 16);
    eventAck[3] = 'A';
    host->SendUnicast(eventAck);
    ASSERT_TRUE(WaitUntil([&] { return camera->EventAcks() == 1; }, 500));
    EXPECT_TRUE(host->Reply(450).empty()) << "no resend after the ack";
}

TEST_F(SimCommand, MemoryReadsAndWrites) {
    OpenSession();
    // EEPROM: a chunk {length 300, address 100} in the fixed 1300-byte form.
    Bytes write = WithWords(Command(kSid, 'P', 70, 0x4011, 1300), 300, 100);
    // The values wrap at 256, so byte 299 holds 897 - 768 = 129. Data starts at byte 20, after the
    // header and the two words.
    for (int i = 0; i < 300; ++i) write[20 + i] = static_cast<uint8_t>(i * 3);
    ASSERT_FALSE(host->Ask(write).empty());
    const Bytes read = Get(71, 0x4010, 300, 100);
    // The reply has its full fixed size although only 300 bytes were asked for.
    ASSERT_EQ(read.size(), 12u + 1288);
    EXPECT_EQ(np::GetU32(&read[12]), 300u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(read[12 + 8 + i], static_cast<uint8_t>(i * 3)) << i;
    EXPECT_EQ(camera->Eeprom()[100 + 299], static_cast<uint8_t>(299 * 3));

    // Flash area 1: page write at 1024, read back, erase one block.
    Bytes page = WithWords(Command(kSid, 'P', 72, 0x14005, 1044), 1024);
    for (int i = 0; i < 1024; ++i) page[20 + i] = static_cast<uint8_t>(i ^ 0x5A);
    ASSERT_FALSE(host->Ask(page).empty());
    const Bytes back = Get(73, 0x14004, 1024);
    ASSERT_EQ(back.size(), 12u + 1032);
    EXPECT_EQ(back[12 + 8 + 7], 7 ^ 0x5A);
    // The erase is given 0 and 4096, which takes in the page written at 1024; erased bytes read
    // 0xFF.
    ASSERT_FALSE(host->Ask(WithWords(Command(kSid, 'P', 74, 0x14006), 0, 4096)).empty());
    EXPECT_EQ(camera->FlashArea(1)[1024 + 7], 0xFF);

    // A defect table seeded into area 1: its length in the first word.
    camera->WriteFlash(1, 0, {12, 0, 0, 0, 0xAB});
    // Number 84 lies past the 83 used at the end of this test, so no sequence number occurs twice.
    const Bytes table = Get(84, 0x14004, 0);
    EXPECT_EQ(np::GetU32(&table[12 + 8]), 12u);
    EXPECT_EQ(table[12 + 8 + 4], 0xAB);

    // Firmware flash: page 5 / read 4, erase 6.
    Bytes firmware = WithWords(Command(kSid, 'P', 75, 5, 1040), 2048);
    firmware[16] = 0x42;
    ASSERT_FALSE(host->Ask(firmware).empty());
    // Data follows a single word here, at 12 + 4, unlike the area reads above, where it starts at
    // 12 + 8.
    EXPECT_EQ(Get(76, 4, 2048)[12 + 4], 0x42);
    ASSERT_FALSE(Put(77, 6, 0).empty());
    EXPECT_EQ(camera->FlashArea(0xFF)[2048], 0xFF);

    // Firmware blocks and their read-back.
    Bytes block = WithWords(Command(kSid, 'P', 78, 0x4008, 1300), 0, 1280);
    block[20] = 0x11;
    block[20 + 1279] = 0x22;
    ASSERT_FALSE(host->Ask(block).empty());
    const Bytes blockBack = Get(79, 0x4009, 0);
    EXPECT_EQ(blockBack[12 + 8], 0x11);
    EXPECT_EQ(blockBack[12 + 8 + 1279], 0x22);

    // Busy polls.
    netsim::CommandFaults busy;
    // Both status parameters draw on one count: the polls of 0x4007 and 7 use up the two busy
    // answers, and the third poll reads 0.
    busy.flashBusyPolls = 2;
    camera->SetCommandFaults(busy);
    EXPECT_EQ(ValueOf(Get(80, 0x4007)), 1u);
    EXPECT_EQ(ValueOf(Get(81, 7)), 1u);
    EXPECT_EQ(ValueOf(Get(82, 0x4007)), 0u);

    // The name write: length at byte 20, then its bytes.
    Bytes name = WithWords(Command(kSid, 'P', 83, 2, 1300), 0, 0);
    name[20] = 4;
    std::memcpy(&name[21], "left", 4);
    ASSERT_FALSE(host->Ask(name).empty());
    EXPECT_EQ(camera->Name(), "left");
}

// No session is opened: the packet carries session id 0, leaves by the adapter's discovery socket
// and is answered on its reply socket.
TEST_F(SimCommand, IdentityWritesNeedTheCurrentMac) {
    vandrel::AdapterInfo info = LoopbackAdapter();
    vandrel::GAdapter adapter(info);
    ASSERT_TRUE(vandrel::sockpair(adapter));
    const std::array<uint8_t, 6> before = camera->Mac();
    const std::array<uint8_t, 6> fresh = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};

    // The 24 bytes are the 12-byte header, the new MAC and the MAC the camera is expected to have
    // now.
    auto write = [&](uint32_t seq, const std::array<uint8_t, 6>& current) {
        Bytes p = Command(0, 'P', seq, 0, 24);
        std::memcpy(&p[12], fresh.data(), 6);
        std::memcpy(&p[18], current.data(), 6);
        vandrel::socksendto(adapter.discovery.fd(), p.data(), p.size(), adapter.broadcastTarget);
        return Receive(adapter.reply.fd(), 300);
    };
    // Giving the new address as the current one makes the check fail, so there is no answer and
    // the MAC stays.
    EXPECT_TRUE(write(1, fresh).empty()) << "another camera's MAC";
    EXPECT_EQ(camera->Mac(), before);
    const Bytes result = write(2, before);
    ASSERT_GE(result.size(), 12u);
    EXPECT_EQ(result[3], 'R');
    EXPECT_EQ(np::GetU32(&result[4]), 2u);
    EXPECT_EQ(camera->Mac(), fresh);
}

TEST_F(SimCommand, DiscoveryReplyFitsOneDatagram) {
    vandrel::GAdapter adapter(LoopbackAdapter());
    ASSERT_TRUE(vandrel::sockpair(adapter));
    uint8_t request[30] = {'X', 'W', 0, 'B'};
    vandrel::socksendto(adapter.discovery.fd(), request, sizeof request, adapter.broadcastTarget);
    const Bytes reply = Receive(adapter.reply.fd());
    ASSERT_GE(reply.size(), 4u);
    EXPECT_LE(reply.size(), np::kMaxDatagram);
    EXPECT_EQ(reply[3], 'B');
    vandrel::GDesc d;
    // The description starts right after the 4-byte header; the address is passed in separately.
    ASSERT_TRUE(vandrel::gige_unpack(reply.data() + 4, reply.size() - 4, "127.0.0.2", d));
    EXPECT_EQ(d.key, "CMDCAM");
    EXPECT_EQ(camera->DiscoveryRequests(), 1u);
}

}  // namespace
}  // namespace nettest

namespace nettest {
namespace {

TEST(SimSession, EndsWithoutHeartbeatsUnlessTheLongModeIsOn) {
    REQUIRE_PRIVATE_NETWORK();
    netsim::SimConfig config;
    config.ip = "127.0.0.4";
    config.desc = netsim::MinimalDescription();
    config.desc.port = 43000;
    config.desc.streamPort = 43001;
    // A short timeout keeps the test quick, and the waits below are chosen around it.
    config.sessionTimeoutMs = 300;
    netsim::SimCamera camera(config);
    ASSERT_TRUE(camera.Start());
    HostClient host(camera);
    ASSERT_FALSE(host.Open(3).empty());
    // Heartbeats keep it.
    for (int i = 0; i < 6; ++i) {
        host.SendBroadcast(Command(3, 'P', 0, 62, 12));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(camera.SessionSid(), 3);
    // Silence ends it.
    EXPECT_TRUE(WaitUntil([&] { return camera.SessionSid() == 0; }, 1000));

    // In the long mode the same silence does not.
    ASSERT_FALSE(host.Open(4).empty());
    // Parameter 60 set to 1 turns the long mode on; the 500 ms of silence after it would otherwise
    // end the session at 300.
    ASSERT_FALSE(host.Ask(WithWords(Command(4, 'P', 1, 60), 1)).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(camera.SessionSid(), 4);
    const std::vector<netsim::Request> journal = camera.Journal();
    // Heartbeats get no answer but are journaled. The six are those of the loop, as nothing was
    // sent with parameter 62 in the second session.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const netsim::Request& r) { return r.para == 62 && r.seq == 0; }),
              6);
}

}  // namespace
}  // namespace nettest
