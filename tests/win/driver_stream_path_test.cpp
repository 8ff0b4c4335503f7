// A stream engine's driver half on the scripted driver: the stream goes
// through the driver only when open, checks, pool and bind all pass, and the
// bind record points at this engine's own pool and event.
#include "win/driver_stream_path.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/win/fake_services.h"
#include "tests/win/log_capture.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

// Machine scripts the answers of a fake packet driver, and the tests take a DriverStreamPath
// through Prepare and then Bind. Prepare makes the pool whose address Bind later sends to the
// driver, so the order matters. Results are checked on both sides: the state the path reports, and
// the bytes the fake driver received. Pool and binding are judged apart, since a stream can have
// its pool without being bound.
const WideString kDriverPath = kPacketDriverPath;

// A payload of 0 gives a geometry from which no pool can be made.
DriverStreamDescription Stream(uint32_t payload = 1400) {
    DriverStreamDescription d;
    d.geometry = {640, 480, true, 0, payload, 1464};
    d.headerLength = 8;
    d.adapterMac = {0x02, 0, 0, 0, 0, 1};
    d.cameraMac = {0x02, 0, 0, 0, 0, 2};
    d.cameraIp = 0xC0A8010A;
    d.cameraPort = 0x1234;
    return d;
}

struct Machine {
    // The defaults describe a driver that accepts the stream; each argument spoils one answer.
    Machine(uint32_t major = 1, DWORD bindError = 0) {
        fakes.devices.AddDevice(kDriverPath);
        fakes.devices.AnswerControl(kDriverPath, kDriverSelectAdapter, {0, {}});
        // The major version goes into the first four of the eight bytes, and the rest stay zero.
        std::vector<BYTE> version(8);
        std::memcpy(version.data(), &major, 4);
        fakes.devices.AnswerControl(kDriverPath, kDriverVersion, {0, version});
        fakes.devices.AnswerControl(kDriverPath, kDriverBind, {bindError, {}});
    }
    // Returns the last bind record sent, or all zeros if there was none. The size is checked
    // before the copy, so input of another length is passed over rather than read beyond its end.
    BindRecord SentRecord() const {
        BindRecord record{};
        for (const auto& [code, input] : fakes.devices.Controls(kDriverPath))
            if (code == kDriverBind && input.size() == sizeof record)
                std::memcpy(&record, input.data(), sizeof record);
        return record;
    }

    winsim::FakeWinServices fakes;
    test::LogCapture log;
};

TEST(DriverStreamPath, ABoundStreamHandsTheDriverItsOwnPoolAndEvent) {
    Machine m;
    DriverStreamPath path(m.fakes.devices, m.fakes.events);
    ASSERT_TRUE(path.Prepare(Stream()));
    ASSERT_TRUE(path.Bind(0xC0A80102, 0xABCD));
    EXPECT_TRUE(path.Bound());
    EXPECT_EQ(path.shape().maxnum, 224u);  // 307200 / 1400 = 219, + 35 -> 224
    const BindRecord sent = m.SentRecord();
    EXPECT_EQ(sent.pool, reinterpret_cast<uintptr_t>(path.pool()));
    EXPECT_EQ(sent.event, reinterpret_cast<uintptr_t>(path.event()));
    EXPECT_EQ(sent.maxnum, 224u);
    // The port 0xABCD is stored high byte first.
    EXPECT_EQ(sent.hostPort[0], 0xAB);
    // The pool is raw bytes, so the stored pointer is copied out instead of being read through a
    // cast.
    uintptr_t payload = 0;
    std::memcpy(&payload, path.pool() + kPacketPayload, sizeof payload);
    // The payload address lies in this path's own pool, 44 bytes in plus the headerLength of 8
    // from Stream().
    EXPECT_EQ(payload, reinterpret_cast<uintptr_t>(path.pool()) + 44 + 8);
    EXPECT_TRUE(m.log.Has("GEng: gsize = 1528, maxnum = 224, mem = 1369088"));
}

TEST(DriverStreamPath, AnyFailedStepLeavesTheStreamOnSockets) {
    struct Case {
        const char* name;
        uint32_t major;
        DWORD bindError;
        uint32_t payload;
        // What Prepare should return. A wrong version or a refused bind does not cost the pool; a
        // missing payload does.
        bool pool;
    };
    const Case cases[] = {
        {"version 2", 2, 0, 1400, true},
        {"bind refused", 1, kErrorNotFound, 1400, true},
        {"no payload", 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        Machine m(c.major, c.bindError);
        DriverStreamPath path(m.fakes.devices, m.fakes.events);
        EXPECT_EQ(path.Prepare(Stream(c.payload)), c.pool) << c.name;
        EXPECT_EQ(path.pool() != nullptr, c.pool) << c.name;
        // Called even where Prepare failed, and it must then refuse as well.
        EXPECT_FALSE(path.Bind(0xC0A80102, 0xABCD)) << c.name;
        EXPECT_FALSE(path.Bound()) << c.name;
        EXPECT_FALSE(path.driver().IsOpen()) << c.name;
        // The path is still in scope, so the device was closed by the failure itself and not by
        // the destructor.
        EXPECT_EQ(m.fakes.devices.OpenDevices(), 0u) << c.name;
    }
}

TEST(DriverStreamPath, WithoutTheDriverThePoolIsStillMade) {
    winsim::FakeWinServices fakes;
    // No device was added to these fakes, so opening the driver fails, yet Prepare succeeds and
    // only Bind reports the lack.
    DriverStreamPath path(fakes.devices, fakes.events);
    EXPECT_TRUE(path.Prepare(Stream()));
    EXPECT_NE(path.pool(), nullptr);
    EXPECT_FALSE(path.Bind(0xC0A80102, 0xABCD));
}

}  // namespace
}  // namespace vandrel::win
