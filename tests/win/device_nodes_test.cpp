// The device nodes of a camera identifier through the configuration manager:
// the WinUSB camera by its instance id (the named one of two identical
// cameras), the driver's cameras by hardware id (every match), the result
// mapping, and the binding that fails cleanly.
#include "win/device_nodes.h"

#include "tests/win/device_nodes_fixture.h"
#include "tests/win/log_capture.h"

namespace vandrel::win {
namespace {

using test::W;

// Each GetDevInst test plants camera nodes in the fake configuration manager, passes an identifier
// text to GetDevInst and compares the result code and the node handles that come back. Manager()
// binds the entries on its first call and keeps the binding, so a test that needs a fresh binding
// calls BindConfigManager itself. ConfigResults checks the table that turns a manager result into
// an HRESULT and needs no tree.
class DevInstTest : public test::DeviceNodesTest {};

TEST_F(DevInstTest, AWinUsbIdentifierFindsTheNodeOfItsOwnInstance) {
    AddCamera("USB\\VID_0547&PID_1234\\6&AA&0&1", "USB\\VID_0547&PID_1234&REV_0100");
    // The twin wanted is added second, so a search that stops at the first matching product id
    // returns the wrong node.
    const DevInst second =
        AddCamera("USB\\VID_0547&PID_1234\\6&BB&0&2", "USB\\VID_0547&PID_1234&REV_0100");
    AddCamera("USB\\VID_0547&PID_9999\\6&CC&0&3", "USB\\VID_0547&PID_9999");
    std::vector<DevInst> nodes;
    EXPECT_EQ(GetDevInst(Manager(), W(R"(\\?\usb#vid_0547&pid_1234#6&bb&0&2)"), nodes), kSOk);
    EXPECT_EQ(nodes, std::vector<DevInst>{second}) << "the instance named, not the first alike";
    // Vendor and product match two nodes here, but no node has this instance, and the call must
    // not fall back to either of them.
    EXPECT_EQ(GetDevInst(Manager(), W(R"(\\?\usb#vid_0547&pid_1234#6&dd&0&9)"), nodes),
              kEInvalidArg);
    // The vector still held the second camera from the call before, so a failing call has to empty
    // it.
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(GetDevInst(Manager(), W(R"(\\?\usb#vid_0547&pid_1234)"), nodes), kSOk)
        << "without an instance text: the first of those ids";
    EXPECT_EQ(nodes.size(), 1u);
}

TEST_F(DevInstTest, ADriverIdentifierFindsEveryNodeOfItsProductId) {
    const DevInst a = AddCamera("USB\\VID_0547&PID_0C41\\1", "USB\\VID_0547&PID_0C41&REV_0001");
    // Lower case and without a revision, unlike the first camera: the match ignores case and does
    // not need the REV part.
    const DevInst b = AddCamera("USB\\VID_0547&PID_0C41\\2", "usb\\vid_0547&pid_0c41");
    AddCamera("USB\\VID_1234&PID_0C41\\3", "USB\\VID_1234&PID_0C41");  // another vendor
    cm().AddNode(W("USB\\VID_0547&PID_0C41\\4"), 0, false);            // not present
    std::vector<DevInst> nodes;
    EXPECT_EQ(GetDevInst(Manager(), W("7-0c41"), nodes), kSOk);
    EXPECT_EQ(nodes, (std::vector<DevInst>{a, b})) << "the instance number plays no part";
}

TEST_F(DevInstTest, FailuresOfEachKind) {
    AddCamera("USB\\VID_0547&PID_1234\\1", "USB\\VID_0547&PID_1234");
    std::vector<DevInst> nodes;
    // 1351 and 4660 equal 0x0547 and 0x1234, the ids of the camera above, yet that form is
    // refused; the others lack a product id, are empty, or name a product with no node.
    for (const char* id : {"zx-1-2-1351-4660", "3-", "", R"(\\?\usb#vid_0547&pid_0000#1)"})
        EXPECT_EQ(GetDevInst(Manager(), W(id), nodes), kEInvalidArg) << id;
    cm().FailIdList(2);
    EXPECT_EQ(GetDevInst(Manager(), W("0-1234"), nodes), static_cast<HRESULT>(0x8007000E))
        << "the list's result, mapped";

    test::LogCapture log;
    EXPECT_EQ(GetDevInst(nullptr, W("0-1234"), nodes), kENotImpl);
    EXPECT_TRUE(log.Has("GetDevInst: InitCfgmgr32 failed"));
}

TEST_F(DevInstTest, TheConfigurationManagerBindsWholeOrNotAtAll) {
    EXPECT_NE(BindConfigManager(fakes_.modules), nullptr);
    for (const char* entry : kConfigManagerEntryNames) {
        // One entry is missing per round. Without the restore at the end, later rounds would fail
        // because of an earlier entry and prove nothing about their own.
        cm().RemoveEntry(entry);
        EXPECT_EQ(BindConfigManager(fakes_.modules), nullptr) << entry << " missing";
        cm().RestoreEntries();
    }
}

TEST(ConfigResults, MapToTheirHresults) {
    struct Row {
        ConfigResult result;
        uint32_t hr;
    } rows[] = {{0, 0},
                {2, 0x8007000E},
                {3, 0x80004003},
                {13, 0x80070057},
                {30, 0x80070057},
                {36, 0x80070057},
                {39, 0x80070005},
                {51, 0x80070005},
                {54, 0x800700AA},
                {1, 0x80004005},
                {26, 0x80004005},
                {37, 0x80004005},
                {0xFFFFFFFF, 0x80004005}};
    // Compared unsigned, because HRESULT is signed and these failure codes are negative in it.
    // Results 1, 26, 37 and 0xFFFFFFFF share the general failure 0x80004005; 37 lies between two
    // mapped values, so the mapping goes by single values, not ranges.
    for (const Row& row : rows)
        EXPECT_EQ(static_cast<uint32_t>(ConfigResultToHresult(row.result)), row.hr) << row.result;
}

}  // namespace
}  // namespace vandrel::win
