// Replug through the configuration manager: the order of its pauses and
// calls for both kinds of camera, the refusal that returns at once, the
// retried enable, the reopen's own failure, and the node count of the export.
#include "win/device_replug.h"

#include "tests/win/device_nodes_fixture.h"
#include "tests/win/log_capture.h"

namespace vandrel::win {
namespace {

using test::W;

// Pauses go into the machine's journal, so that their order shows.
class JournalClock final : public Clock {
  public:
    explicit JournalClock(winsim::FakeJournal& journal) : journal_(journal) {}
    // Time stands still on this clock, so the code under test can show its waiting only through
    // Sleep.
    DWORD TickCount() override { return 0; }
    uint64_t TickCount64() override { return 0; }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1; }
    // Returns at once: the test reads the length of a pause from the journal instead of waiting
    // for it.
    void Sleep(DWORD ms) override { journal_.Add("sleep " + std::to_string(ms)); }

  private:
    winsim::FakeJournal& journal_;
};

// Stands in for the camera that is reopened after the replug. It writes to the same journal as the
// clock and the configuration manager, so one list shows the order across all three.
class RecordingCamera final : public ReplugCamera {
  public:
    explicit RecordingCamera(winsim::FakeJournal& journal) : journal_(journal) {}
    // The entry is added before the result is returned, so a failed open is counted in the journal
    // as well.
    HRESULT Open(const std::string& id) override {
        journal_.Add("camera.open " + id);
        return openResult;
    }
    HRESULT Reset() override {
        journal_.Add("camera.reset");
        return kSOk;
    }
    void Close() override { journal_.Add("camera.close"); }

    // Set by a test before the replug. Reset has no such switch and succeeds, so a camera failure
    // in these tests comes from Open.
    HRESULT openResult = kSOk;

  private:
    winsim::FakeJournal& journal_;
};

class ReplugTest : public test::DeviceNodesTest {
  protected:
    // Keeps the pauses, the manager's calls and the camera's calls in journal order, and drops
    // whatever else the fakes record, so that the expected lists hold nothing but the replug.
    std::vector<std::string> Steps() {
        std::vector<std::string> steps;
        for (const std::string& entry : fakes_.journal.Entries())
            if (entry.rfind("sleep", 0) == 0 || entry.rfind("cm.", 0) == 0 ||
                entry.rfind("camera.", 0) == 0)
                steps.push_back(entry);
        return steps;
    }
    HRESULT Replug(const std::string& id) {
        return win::ReplugById(Manager(), clock_, W(id), camera_);
    }

    // Both members hold a reference to the journal in the base class, which is built before them
    // and destroyed after them.
    JournalClock clock_{fakes_.journal};
    RecordingCamera camera_{fakes_.journal};
};

const char* kWinUsbId = R"(\\?\usb#vid_0547&pid_1234#6&aa&0&1)";

TEST_F(ReplugTest, AWinUsbCameraIsDisabledEnabledAndResetOnce) {
    const DevInst node = AddCamera("USB\\VID_0547&PID_1234\\6&AA&0&1", "USB\\VID_0547&PID_1234");
    // The leading $ and the ;registry option are not part of the device's name. The reopen below
    // gets the bare identifier with ;updatefw in their place.
    EXPECT_EQ(Replug(std::string("$") + kWinUsbId + ";registry"), kSOk);
    const std::string n = std::to_string(node);
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"cm.disable " + n + " flags 4", "sleep 1200",
                                        "cm.enable " + n + " flags 0", "sleep 1800",
                                        std::string("camera.open ") + kWinUsbId + ";updatefw",
                                        "camera.reset", "camera.close"}));
    // The fake tracks the state of the node, so this shows that the enable reached the same node
    // as the disable.
    EXPECT_FALSE(cm().Disabled(node));
}

TEST_F(ReplugTest, ACameraOnTheDriverWaitsBeforeAndLongerAfter) {
    AddCamera("USB\\VID_0547&PID_0C41\\1", "USB\\VID_0547&PID_0C41&REV_0001");
    EXPECT_EQ(Replug("3-0c41"), kSOk);
    const std::vector<std::string> steps = Steps();
    // Asserted, because the indexes below would run past a shorter list. The eight steps are the
    // seven of the WinUSB case plus the pause in front, which moves the second long pause to index
    // 4 and the reopen to index 5.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0], "sleep 200");
    EXPECT_EQ(steps[4], "sleep 2000");
    EXPECT_EQ(steps[5], "camera.open 3-0c41;updatefw");
}

TEST_F(ReplugTest, RefusalsFailuresAndTheRetriedEnable) {
    struct Row {
        const char* what;
        // Results handed out one per call; once a list is used up, calls succeed. With enable
        // {13}, the first try fails and the retry works. With {13, 2}, the retry fails too, and
        // its 2 decides the result: 0x8007000E, not the 0x80070057 that 13 maps to.
        std::vector<ConfigResult> disable, enable;
        HRESULT openResult;
        uint32_t result;
        size_t enables;
        bool opened;  // opened and reset
        bool disabledAfter;
        // Null where the row makes no claim about the log.
        const char* logged;
    } rows[] = {
        {"access denied: nothing re-enabled",
         {51},
         {},
         kSOk,
         0x80070005,
         0,
         false,
         false,
         "replug: disable = 51"},
        {"another disable failure", {54}, {}, kSOk, 0x800700AA, 0, false, false, nullptr},
        {"a failed enable is retried once",
         {},
         {13},
         kSOk,
         0,
         2,
         true,
         false,
         "replug: enable failed, cr = 13, retry"},
        {"a second failure leaves the device disabled",
         {},
         {13, 2},
         kSOk,
         0x8007000E,
         2,
         false,
         true,
         "the device stays disabled"},
        {"the reopen's failure is the result",
         {},
         {},
         static_cast<HRESULT>(0x80004005),
         0x80004005,
         1,
         false,
         false,
         "replug: reopen failed, hr = 0x80004005"},
    };
    int instance = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The counts below are per row, so entries of earlier rows have to go first.
        fakes_.journal.Clear();
        // A camera of its own per row: the earlier ones are still present.
        const DevInst node = AddCamera("USB\\VID_0547&PID_1234\\R" + std::to_string(++instance),
                                       "USB\\VID_0547&PID_1234");
        cm().QueueDisableResults(row.disable);
        cm().QueueEnableResults(row.enable);
        camera_.openResult = row.openResult;
        test::LogCapture log;
        const std::string id = R"(\\?\usb#vid_0547&pid_1234#R)" + std::to_string(instance);
        EXPECT_EQ(static_cast<uint32_t>(Replug(id)), row.result);
        EXPECT_EQ(fakes_.journal.Count("cm.enable"), row.enables);
        // In the last row the open is tried and fails: opened is false, but one open is still
        // expected. The cast makes 0x80004005 negative, which is what the comparison with 0
        // detects.
        EXPECT_EQ(fakes_.journal.Count("camera.open"), row.opened || row.openResult < 0 ? 1u : 0u);
        EXPECT_EQ(fakes_.journal.Count("camera.reset"), row.opened ? 1u : 0u);
        // True only where both enables fail. After a refused disable the node was not switched off
        // at all, so there is nothing to enable again.
        EXPECT_EQ(cm().Disabled(node), row.disabledAfter);
        if (row.logged) {
            EXPECT_TRUE(log.Has(row.logged)) << row.logged;
        }
    }
}

TEST_F(ReplugTest, ExactlyOneNodeIsReplugged) {
    // The driver's form of identifier carries no instance, so both cameras match and the replug
    // cannot tell which one is meant.
    AddCamera("USB\\VID_0547&PID_0C41\\1", "USB\\VID_0547&PID_0C41");
    AddCamera("USB\\VID_0547&PID_0C41\\2", "USB\\VID_0547&PID_0C41");
    EXPECT_EQ(Replug("0-0c41"), kEInvalidArg) << "two identical cameras on the driver";
    EXPECT_EQ(Replug(""), kEInvalidArg);
    EXPECT_EQ(Replug("0-1111"), kEInvalidArg) << "no node";
    EXPECT_EQ(win::ReplugById(nullptr, clock_, W("0-0c41"), camera_), kENotImpl);
    // Covers all the calls above: each refusal has to come before the first disable, so that no
    // device is left switched off.
    EXPECT_EQ(fakes_.journal.Count("cm.disable"), 0u);
}

}  // namespace
}  // namespace vandrel::win
