// IoControl: the checks before the I/O controller, the line-independent
// types, the trigger-source rule, and the types kept in the settings.
#include <string>

#include "settings/implcfg.h"
#include "support/temp_dir.h"
#include "tests/api/device_ops/device_ops_fixture.h"

namespace vandrel {
namespace {

using test::DeviceOpsTest;
using test::RecordingIo;

constexpr uint32_t kLines = 4;

class IoControlTest : public DeviceOpsTest {
  protected:
    test::ScriptedOpsCamera& Build() {
        Model(MF_NETWORK | MF_TRIGGER_SOFT | MF_TRIGGER_EXT, kLines);
        const std::string params = "ini=" + dir_.File("io.ini");
        test::ScriptedOpsCamera& camera = BuildScripted(params.c_str());
        camera.SetIo(&io);
        return camera;
    }
    int32_t Stored(uint32_t line, uint32_t type) {
        char key[32];
        std::snprintf(key, sizeof key, "Io%ux%u", line, type);
        return scripted->Settings()->getIntOr(key, -99999);
    }

    RecordingIo io;
    test::TempDir dir_;
};

struct IoCase {
    uint32_t line, type;
    int32_t value;
    uint8_t triggerMode;
    HRESULT result;     // the camera object's answer (S_OK: the controller's)
    uint32_t sentLine;  // the line the controller is given
    int32_t stored;     // the value kept under "Io<line>x<type>", or -99999
};

TEST_F(IoControlTest, WritesAreCheckedAgainstTheTypeTableAndKeptWhenTheTableSaysSo) {
    const IoCase cases[] = {
        {0, 12, 20001, 0, E_INVALIDARG, 0, -99999},
        {0, 12, 20000, 0, S_OK, 0, 20000},
        {kLines, 4, 1, 0, E_INVALIDARG, 0, -99999},
        {kLines - 1, 4, 1, 0, S_OK, kLines - 1, 1},
        {1, 4, 2, 0, E_INVALIDARG, 0, -99999},
        {2, 18, 0, 0, E_INVALIDARG, 0, -99999},  // 1 to 65535
        {2, 18, 300, 0, S_OK, 0, 300},           // line-independent: line 0
        {3, 10, 3, 0, S_OK, 0, 3},
        {1, 40, -1, 0, S_OK, 0, -1},            // the whole unsigned range
        {1, 16, 2000000, 0, S_OK, 1, 2000000},  // up to the longest exposure
        {1, 16, 2000001, 0, E_INVALIDARG, 0, -99999},
        {0, 36, 2000001, 0, E_INVALIDARG, 0, -99999},
        {0, 14, 5, 0, E_INVALIDARG, 0, -99999},  // the trigger source needs a trigger mode
        {0, 14, 3, 1, E_INVALIDARG, 0, -99999},  // software trigger: source 5 only
        {0, 14, 5, 1, S_OK, 0, -99999},          // not a kept type
        {0, 14, 2, 2, S_OK, 0, -99999},
        {0, 26, 12345, 0, S_OK, 0, -99999},  // no table row: not range-checked, not kept
    };
    test::ScriptedOpsCamera& camera = Build();
    for (const IoCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << " " << c.type << " " << c.value);
        io.calls.clear();
        camera.device.SetTriggerMode(c.triggerMode);
        const int32_t before = Stored(c.result >= 0 ? c.sentLine : c.line, c.type);
        EXPECT_EQ(camera.IoControl(c.line, c.type, c.value, nullptr), c.result);
        if (c.result < 0) {
            EXPECT_TRUE(io.calls.empty());
            EXPECT_EQ(Stored(c.line, c.type), before);
            continue;
        }
        ASSERT_EQ(io.calls.size(), 1u);
        EXPECT_EQ(io.calls[0].line, c.sentLine);
        EXPECT_EQ(io.calls[0].type, c.type);
        EXPECT_EQ(io.calls[0].value, c.value);
        EXPECT_EQ(Stored(c.sentLine, c.type), c.stored);
    }
}

TEST_F(IoControlTest, AFailedWriteIsNotKept) {
    test::ScriptedOpsCamera& camera = Build();
    io.result = E_FAIL;
    EXPECT_EQ(camera.IoControl(0, 12, 100, nullptr), E_FAIL);
    EXPECT_EQ(Stored(0, 12), -99999);
}

TEST_F(IoControlTest, ReadsNeedAnOutputAndReachTheController) {
    test::ScriptedOpsCamera& camera = Build();
    int32_t out = 0;
    EXPECT_EQ(camera.IoControl(1, 13, 0, nullptr), E_POINTER);
    EXPECT_TRUE(io.calls.empty());
    EXPECT_EQ(camera.IoControl(1, 13, 0, &out), S_OK);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(camera.IoControl(3, 9, 0, &out), S_OK);
    ASSERT_EQ(io.calls.size(), 2u);
    EXPECT_EQ(io.calls[1].line, 0u) << "type 9 does not depend on the line";
    EXPECT_EQ(camera.IoControl(kLines, 13, 0, &out), E_INVALIDARG);
}

// The sequencer's types need a device with the sequencer, types 47 to 54
// the controller's own capability; either missing is "not supported",
// whatever the line.
TEST_F(IoControlTest, CapabilityTypesNeedTheirCapability) {
    test::ScriptedOpsCamera& camera = Build();
    int32_t out = 0;
    for (uint32_t type : {41u, 42u, 46u}) {
        EXPECT_EQ(camera.IoControl(kLines + 5, type, 0, &out), E_NOTIMPL) << type;
        camera.device.sequencer = true;
        EXPECT_EQ(camera.IoControl(0, type, 1, &out), S_OK) << type;
        camera.device.sequencer = false;
    }
    for (uint32_t type : {47u, 54u}) {
        EXPECT_EQ(camera.IoControl(0, type, 1, &out), E_NOTIMPL) << type;
        io.capability = true;
        EXPECT_EQ(camera.IoControl(0, type, 1, &out), S_OK) << type;
        io.capability = false;
    }
    camera.device.sequencer = true;
    EXPECT_EQ(camera.IoControl(0, 42, 1, nullptr), S_OK);
    EXPECT_EQ(Stored(0, 42), -99999) << "the table keeps type 42 out of the settings";
}

TEST_F(IoControlTest, ACameraWithoutLinesOrControllerHasNoIoControl) {
    Model(MF_NETWORK, 0);
    test::ScriptedOpsCamera& camera = BuildScripted();
    camera.SetIo(&io);
    int32_t out = 0;
    EXPECT_EQ(camera.IoControl(0, 13, 0, &out), E_NOTIMPL);
    scripted.release()->Close();
    Model(MF_NETWORK, kLines);
    test::ScriptedOpsCamera& bare = BuildScripted();
    EXPECT_EQ(bare.IoControl(0, 13, 0, &out), E_NOTIMPL);
    EXPECT_TRUE(io.calls.empty());
}

}  // namespace
}  // namespace vandrel
