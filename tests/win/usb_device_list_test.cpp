// The Windows device list: cameras of the camera driver by their DOS names,
// then WinUSB cameras of the camera interface class, and of the generic USB
// class only when no camera is on the driver; vendor, model, class text,
// length and duplicates checked per path.
#include <gtest/gtest.h>

#include "sim/win/fake_services.h"
#include "tests/win/log_capture.h"
#include "win/usb_device_list.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

// Fills a fake inventory with DOS names and interface paths, lists the cameras and compares the
// identifiers, names and order that come out. Driver names are looked up from the model table,
// while interface paths are taken as found and then checked against it. Whether a driver camera
// was found decides if the generic class is searched at all, and the reported system version
// decides if interface classes are used.
const OrvixcamModelInfo kFirst{"FirstCam", 0, 0, 0, 0, 0, 0, 0, 0, {}};
const OrvixcamModelInfo kSecond{"SecondCam", 0, 0, 0, 0, 0, 0, 0, 0, {}};
// A product number of 0 is an empty place and does not end the row: 0x1235 stands after one and is
// still found.
const std::vector<ListedModel> kModels = {
    {"FirstCam", &kFirst, {0x1234, 0, 0x1235}},
    {"SecondCam", &kSecond, {0x0c41, 0, 0}},
};

WideString W(const std::string& text) {
    return WidenUtf8(text);
}

// The class text at the end is checked but is not part of the identifier, so the tests expect the
// part before it.
WideString CameraPath(const std::string& id) {
    return W(id + "#{05476310-0000-0000-0000-000000000000}");
}
WideString GenericPath(const std::string& id) {
    return W(id + "#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
}

class DeviceListTest : public ::testing::Test {
  protected:
    // Identifier and name are joined so that one comparison covers both, as well as order and
    // count. The list is new at each call.
    std::vector<std::string> Ids() {
        DeviceList list;
        ListUsbCameras(fakes_.inventory, fakes_.system, kModels, list);
        std::vector<std::string> ids;
        for (const DeviceRecord& r : list) ids.push_back(std::string(r.id) + " " + r.displayname);
        return ids;
    }
    void Camera(const std::string& id) {
        fakes_.inventory.AddInterface(kCameraInterfaceClass.id, CameraPath(id));
    }
    void Generic(const std::string& id) {
        fakes_.inventory.AddInterface(kUsbDeviceInterfaceClass.id, GenericPath(id));
    }

    winsim::FakeWinServices fakes_;
};

// The names are added out of order on purpose. The model table leads the search, so 2-1235 comes
// before 19-0c41, and instances run from 0 to 19.
TEST_F(DeviceListTest, DriverCamerasInModelThenProductThenInstanceOrder) {
    fakes_.inventory.AddDosName(W("orvixcam-19-0c41"));
    fakes_.inventory.AddDosName(W("orvixcam-2-1235"));
    fakes_.inventory.AddDosName(W("orvixcam-0-1234"));
    fakes_.inventory.AddDosName(W("orvixcam-20-1234"));  // beyond the 20 instances
    fakes_.inventory.AddDosName(W("orvixcam-1-0547"));   // no model lists it
    DeviceList list;
    EnumDriverDevices(fakes_.inventory, kModels, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].id, "0-1234");
    EXPECT_STREQ(list[1].id, "2-1235");
    EXPECT_STREQ(list[2].id, "19-0c41");
    EXPECT_STREQ(list[2].displayname, "SecondCam");
    EXPECT_EQ(list[2].model, &kSecond);
}

TEST_F(DeviceListTest, TheGenericClassIsSearchedOnlyWithoutADriverCamera) {
    const std::string onlyGeneric = R"(\\?\usb#vid_0547&pid_1234#6&aa&0&1)";
    Generic(onlyGeneric);
    EXPECT_EQ(Ids(), std::vector<std::string>{onlyGeneric + " FirstCam"});

    fakes_.inventory.AddDosName(W("orvixcam-0-0c41"));
    EXPECT_EQ(Ids(), std::vector<std::string>{"0-0c41 SecondCam"})
        << "with a camera on the driver, a camera known only to the generic class is not listed";
    // The count covers both listings. The one search belongs to the first, so the second did not
    // ask for the class at all and did not merely drop its results.
    EXPECT_EQ(fakes_.journal.Count("inventory.interfaces {A5DCBF10"), 1u);
}

// Seven paths go in and two cameras come out. Letter case does not matter for the match, but the
// identifier keeps the spelling of the path.
TEST_F(DeviceListTest, EachPathIsCheckedAndListedOnce) {
    const std::string camera = R"(\\?\usb#vid_0547&pid_1234#6&aa&0&1)";
    Camera(camera);
    Generic(camera);                                        // the same device in both classes
    Camera(R"(\\?\usb#vid_1234&pid_1234#6&bb&0&1)");        // another vendor
    Camera(R"(\\?\usb#vid_0547&pid_7777#6&cc&0&1)");        // no model lists it
    Camera(R"(\\?\usb#vid_0547&pid_1234&mi_00#7&dd&0&0)");  // an interface of a composite
    fakes_.inventory.AddInterface(
        kCameraInterfaceClass.id,  // a path of another class
        W(R"(\\?\usb#vid_0547&pid_1235#6&ee&0&1#{00000000-0000-0000-0000-000000000000})"));
    Camera(R"(\\?\USB#VID_0547&PID_0C41#6&FF&0&1)");
    EXPECT_EQ(Ids(), (std::vector<std::string>{camera + " FirstCam",
                                               R"(\\?\USB#VID_0547&PID_0C41#6&FF&0&1 SecondCam)"}));
}

TEST_F(DeviceListTest, APathTooLongForTheIdentifierIsLeftOutWithALogLine) {
    // The beginning is 26 characters long, so the filling brings the two identifiers to 63, the
    // longest accepted, and 64.
    const std::string fits = R"(\\?\usb#vid_0547&pid_1234#)" + std::string(63 - 26, 'a');
    const std::string longer = R"(\\?\usb#vid_0547&pid_1234#)" + std::string(64 - 26, 'b');
    ASSERT_EQ(fits.size(), 63u);
    Camera(fits);
    Camera(longer);
    test::LogCapture log;
    EXPECT_EQ(Ids(), std::vector<std::string>{fits + " FirstCam"});
    EXPECT_TRUE(log.Has("EnumInterfaceDevices: id too long, " + longer));
}

TEST_F(DeviceListTest, InterfaceClassesOnlyFromVersion61) {
    Camera(R"(\\?\usb#vid_0547&pid_1234#6&aa&0&1)");
    struct Row {
        DWORD major, minor;
        bool listed;
    } rows[] = {{6, 0, false}, {5, 1, false}, {6, 1, true}, {6, 2, true}, {10, 0, true}};
    // The major number is compared first: 10.0 is listed although its minor number is below 1, and
    // 5.1 is not although its minor number is 1.
    for (const Row& row : rows) {
        fakes_.system.SetReportedVersion(OsVersion{row.major, row.minor, 0});
        EXPECT_EQ(Ids().size(), row.listed ? 1u : 0u) << row.major << "." << row.minor;
    }
    fakes_.system.SetReportedVersion(std::nullopt);
    EXPECT_TRUE(Ids().empty()) << "no version, no interface classes";
}

}  // namespace
}  // namespace vandrel::win
