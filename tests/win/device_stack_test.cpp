// DllDumpStack's lines: one per node above the camera up to the first ACPI
// node, each "name[provider;version;date;manufacturer;hardware id]", and
// their copy into the caller's buffers within the documented limits.
#include "win/device_stack.h"

#include "tests/win/device_nodes_fixture.h"

namespace vandrel::win {
namespace {

using test::W;

// 2023-05-17 00:00 UTC as a file time.
constexpr uint64_t kMay17 = 133287552000000000ull;

// Builds chains of nodes from the top down, since a parent must exist before its child, and reads
// the resulting lines as UTF-8 so that they compare with plain literals.
class DeviceStackTest : public test::DeviceNodesTest {
  protected:
    // The second hardware id, "other", must not turn up in a line: the first one of the list is
    // used. An empty name leaves the friendly name unset, which lets a test try the description
    // instead.
    DevInst Node(const std::string& hardwareId, const std::string& name, DevInst parent) {
        const DevInst node = cm().AddNode(W("NODE\\" + std::to_string(++nodes_)), parent);
        cm().SetStringList(node, kDeviceHardwareIds, {W(hardwareId), W("other")});
        if (!name.empty()) cm().SetString(node, kDeviceFriendlyName, W(name));
        return node;
    }
    std::vector<std::string> Lines(const std::string& id) {
        std::vector<std::string> lines;
        for (const WideString& line : DeviceStackLines(Manager(), W(id)))
            lines.push_back(NarrowUtf8(line));
        return lines;
    }

  private:
    // Numbers the nodes, so that those with equal hardware ids still get different instance ids.
    int nodes_ = 0;
};

TEST_F(DeviceStackTest, EachNodeAboveTheCameraUpToTheAcpiNode) {
    // Sits above the ACPI node and is missing from the expected lines, which shows that the walk
    // stops there.
    const DevInst root = Node("HTREE\\ROOT\\0", "Root", 0);
    const DevInst acpi = Node("ACPI\\PNP0A08", "PCI Express Root Complex", root);
    // Has no friendly name, so its line must begin with the description set next.
    const DevInst controller = Node("PCI\\VEN_8086&DEV_A36D", "", acpi);
    cm().SetString(controller, kDeviceDesc, W("USB 3.1 eXtensible Host Controller"));
    // Brackets around the whole text are removed in the line; the hub's "Vendor (x)", where they
    // enclose just a part, stays as it is.
    cm().SetString(controller, kDeviceManufacturer, W("(Standard USB Host Controller)"));
    cm().SetString(controller, kDeviceDriverProvider, W("Microsoft"));
    cm().SetString(controller, kDeviceDriverVersion, W("10.0.19041.1"));
    cm().SetFileTime(controller, kDeviceDriverDate, kMay17);
    const DevInst hub = Node("USB\\ROOT_HUB30", "USB Root Hub (USB 3.0)", controller);
    cm().SetString(hub, kDeviceManufacturer, W("Vendor (x)"));
    AddCamera("USB\\VID_0547&PID_1234\\6&AA&0&1", "USB\\VID_0547&PID_1234", hub);

    // The @ in front and the ;registry option do not hinder the search. The camera itself gets no
    // line. A line does not always have five fields: the ACPI node, with just a name and a
    // hardware id, has one semicolon, while the hub, which also has a manufacturer, has three.
    // Code that splits lines cannot count on fixed positions.
    EXPECT_EQ(Lines(R"(@\\?\usb#vid_0547&pid_1234#6&aa&0&1;registry)"),
              (std::vector<std::string>{
                  "USB Root Hub (USB 3.0)[;;Vendor (x);USB\\ROOT_HUB30]",
                  "USB 3.1 eXtensible Host Controller[Microsoft;10.0.19041.1;20230517;"
                  "Standard USB Host Controller;PCI\\VEN_8086&DEV_A36D]",
                  "PCI Express Root Complex[;ACPI\\PNP0A08]",
              }));
}

TEST_F(DeviceStackTest, TheWalkEndsAtAFailingNodeAndNeedsACameraNode) {
    const DevInst acpi = Node("ACPI\\PNP0A03", "PCI Bus", 0);
    AddCamera("USB\\VID_0547&PID_1234\\1", "USB\\VID_0547&PID_1234", acpi);
    EXPECT_EQ(Lines("0-1234"), std::vector<std::string>{"PCI Bus[;ACPI\\PNP0A03]"})
        << "a camera straight below an ACPI node: exactly one line";

    // Each camera from here on has its own product id and parent, so the lookups do not mix. The
    // walk ends at the first node above the camera, which leaves no lines at all.
    const DevInst nameless = Node("PCI\\X", "", 0);  // neither a friendly name nor a description
    AddCamera("USB\\VID_0547&PID_2222\\1", "USB\\VID_0547&PID_2222", nameless);
    EXPECT_TRUE(Lines("0-2222").empty());
    const DevInst failing = Node("PCI\\Y", "Y", 0);
    cm().FailProperties(failing, 2);
    AddCamera("USB\\VID_0547&PID_3333\\1", "USB\\VID_0547&PID_3333", failing);
    EXPECT_TRUE(Lines("0-3333").empty());
    EXPECT_TRUE(Lines("0-4444").empty()) << "no such camera";
    EXPECT_TRUE(Lines("").empty());
    EXPECT_TRUE(DeviceStackLines(nullptr, W("0-1234")).empty());
}

TEST_F(DeviceStackTest, LinesStayWithinTheDocumentedLimits) {
    // A chain deeper than the limit, with lines longer than a line buffer
    // (each text fits its own 512-byte property buffer).
    DevInst parent = 0;
    // Each round hangs a node below the last, so the final one is the camera's parent. No node is
    // an ACPI node, so the line limit has to end the walk. The three texts alone make 750
    // characters.
    for (int i = 0; i < 20; ++i) {
        parent = Node("PCI\\DEEP", std::string(250, 'n'), parent);
        cm().SetString(parent, kDeviceDriverProvider, W(std::string(250, 'p')));
        cm().SetString(parent, kDeviceManufacturer, W(std::string(250, 'm')));
    }
    AddCamera("USB\\VID_0547&PID_1234\\1", "USB\\VID_0547&PID_1234", parent);
    const std::vector<WideString> lines = DeviceStackLines(Manager(), W("0-1234"));
    ASSERT_EQ(lines.size(), kStackLines);
    // Without a line longer than the buffer, the checks of the cut below would pass without
    // testing it.
    ASSERT_GT(lines[0].size(), kStackLineChars);

    // One character more than a line buffer holds, and filled with z, so that a write past the end
    // or into an unused buffer shows.
    std::vector<std::vector<WCHAR>> storage(kStackLines,
                                            std::vector<WCHAR>(kStackLineChars + 1, 'z'));
    std::vector<WCHAR*> buffers;
    for (auto& buffer : storage) buffers.push_back(buffer.data());
    buffers[3] = nullptr;  // the caller's array ends there
    CopyStackLines(lines, buffers.data());
    // One character less than the buffer, because the terminator takes the last place.
    EXPECT_EQ(WideString(storage[0].data()).size(), kStackLineChars - 1);
    EXPECT_EQ(storage[0][kStackLineChars], 'z') << "nothing past the buffer";
    // The last buffer before the null entry is still filled, and cut in the same way.
    EXPECT_EQ(WideString(storage[2].data()), lines[2].substr(0, kStackLineChars - 1));
    EXPECT_EQ(storage[4][0], 'z') << "nothing after the null entry";
    // Passes if it returns: a null array must be accepted.
    CopyStackLines(lines, nullptr);
}

// File times count 100-nanosecond steps from 1601-01-01, so 0 is that day. A day has 864000000000
// steps; one step less after midnight of 17 May is still 17 May. With the top bit set there is no
// date.
TEST(FileTimes, DatesOfTheirWholeRange) {
    struct Row {
        uint64_t fileTime;
        std::optional<uint32_t> date;  // yyyymmdd
    } rows[] = {
        {0, 16010101u},
        {kMay17, 20230517u},
        {kMay17 + 864000000000ull - 1, 20230517u},
        {125911584000000000ull, 20000101u},   // 2000-01-01
        {125962560000000000ull, 20000229u},   // a leap day
        {0x7FFFFFFFFFFFFFFFull, 308280914u},  // 30828-09-14, the last
        {0x8000000000000000ull, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<CalendarDate> date = DateOfFileTime(row.fileTime);
        // Asserted, so that row.date holds a value wherever it is read below.
        ASSERT_EQ(date.has_value(), row.date.has_value()) << row.fileTime;
        if (date) {
            // Packs the date into one number: 2023 * 10000 + 5 * 100 + 17 = 20230517. The largest,
            // 308280914, still fits 32 bits.
            EXPECT_EQ(date->year * 10000 + date->month * 100 + date->day, *row.date)
                << row.fileTime;
        }
    }
}

}  // namespace
}  // namespace vandrel::win
