// The UVC device list on the simulated V4L2 device: one entry per camera
// however many nodes the kernel made for it, its id and name from sysfs,
// nodes that are no video camera's left out, and arrivals and departures
// reaching the factory's list on the GUI thread.
#include <linux/videodev2.h>

#include <QSignalSpy>
#include <QThread>
#include <filesystem>
#include <fstream>

#include "camera/uvc/uvc_v4l2_device_source.h"
#include "camera/uvc/uvc_v4l2_nodes.h"
#include "common/build_constants.h"
#include "tests/app/camera/uvc/uvc_v4l2_support.h"

namespace v4l2test {
namespace {

namespace fs = std::filesystem;

v4l2sim::CameraSpec named(uint16_t vendor, uint16_t product, const char* name, bool metadata) {
    v4l2sim::CameraSpec spec;
    spec.vendorId = vendor;
    spec.productId = product;
    spec.product = name;
    spec.metadataNode = metadata;
    return spec;
}

QStringList listed(ZXSCMOSCAMERA& factory) {
    QStringList out;
    for (const tagZXSCMOSDev& d : factory.enumSCMOSDevice()) out << d.id + "|" + d.name;
    return out;
}

class UvcV4l2ListTest : public ::testing::Test {
  protected:
    void SetUp() override { v4l2sim::Reset(); }
    void TearDown() override { v4l2sim::Reset(); }
    PluggedV4l2 plugged;
};

TEST_F(UvcV4l2ListTest, ACameraWithTwoNodesIsListedOnce) {
    v4l2sim::Camera& scope = plugged.add(named(0x0AC8, 0x3420, "Scope", true));
    plugged.add(named(0x5001, 0x0547, "Product", false));
    plugged.add(named(0x1234, 0x5678, "Not ours", true));
    const std::vector<V4l2Camera> cameras = listV4l2Cameras();
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0].vendorId, 0x0AC8);
    EXPECT_EQ(cameras[0].productId, 0x3420);
    EXPECT_EQ(cameras[0].product, "Scope");
    EXPECT_EQ(cameras[0].nodes, scope.Nodes());
    EXPECT_EQ(cameras[1].nodes.size(), 1u);

    // The capture node is the one opened; the metadata node captures no video.
    const V4l2Node node = openCaptureNode(cameras[0]);
    ASSERT_TRUE(node);
    EXPECT_EQ(scope.Stream().openNodes, 1u);
    V4l2Camera metadataOnly = cameras[0];
    metadataOnly.nodes.erase(metadataOnly.nodes.begin());
    EXPECT_FALSE(openCaptureNode(metadataOnly));

    // The program's list: the accepted cameras, by id and display name.
    ZXSCMOSCAMERAMAC factory;
    EXPECT_EQ(listed(factory),
              QStringList({"0ac83420|Scope", QString("50010547|") + get__DEVNAME_0547()}));
}

TEST_F(UvcV4l2ListTest, NodesOfNoVideoCameraOrWithoutADeviceFileAreLeftOut) {
    v4l2sim::Camera& gone = plugged.add(named(0x0AC8, 0x3420, "Scope", false));
    plugged.add(named(0x0AC8, 0x3450, "Other", false));
    // Its device file went first, as the kernel takes it away.
    fs::remove(gone.Nodes()[0]);
    // A node of an interface of another class (a capture card, say).
    const fs::path root(v4l2sim::Root());
    const fs::path usb = root / "sys/devices/other/usb9/9-1";
    fs::create_directories(usb / "9-1:1.0/video4linux/video90");
    std::ofstream(usb / "idVendor") << "0547\n";
    std::ofstream(usb / "idProduct") << "ab01\n";
    std::ofstream(usb / "9-1:1.0/bInterfaceClass") << "ff\n";
    fs::create_directory_symlink("../../../9-1:1.0", usb / "9-1:1.0/video4linux/video90/device");
    fs::create_directory_symlink(usb / "9-1:1.0/video4linux/video90",
                                 root / "sys/class/video4linux/video90");
    std::ofstream(root / "dev/video90").flush();

    const std::vector<V4l2Camera> cameras = listV4l2Cameras();
    fs::remove(root / "dev/video90");
    fs::remove(root / "sys/class/video4linux/video90");
    fs::remove_all(root / "sys/devices/other");
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].productId, 0x3450);
}

TEST_F(UvcV4l2ListTest, ArrivalsAndDeparturesRebuildTheListOnTheGuiThread) {
    ZXSCMOSCAMERAMAC factory;
    EXPECT_TRUE(listed(factory).isEmpty());
    QSignalSpy spy(&factory, &ZXSCMOSCAMERA::scmosHotPlug);
    QThread* gui = QThread::currentThread();
    bool onGui = true;
    QObject::connect(&factory, &ZXSCMOSCAMERA::scmosHotPlug, &factory,
                     [&] { onGui = onGui && QThread::currentThread() == gui; });
    const auto changed = [&](int before) { return waitFor([&] { return spy.count() > before; }); };

    int before = spy.count();
    v4l2sim::Camera& first = plugged.add(named(0x0AC8, 0x3420, "Scope", true));
    ASSERT_TRUE(changed(before));
    EXPECT_TRUE(waitFor([&] { return listed(factory) == QStringList({"0ac83420|Scope"}); }));

    // Two equal cameras are two entries.
    before = spy.count();
    plugged.add(named(0x0AC8, 0x3420, "Scope", true));
    ASSERT_TRUE(changed(before));
    EXPECT_TRUE(waitFor([&] { return listed(factory).size() == 2; }));

    // A camera the program does not take still re-lists; the list stays.
    before = spy.count();
    v4l2sim::Camera& other = plugged.add(named(0x1234, 0x5678, "Not ours", true));
    ASSERT_TRUE(changed(before));
    before = spy.count();
    other.Unplug();
    ASSERT_TRUE(changed(before));
    EXPECT_EQ(listed(factory).size(), 2);

    before = spy.count();
    first.Unplug();
    ASSERT_TRUE(changed(before));
    EXPECT_TRUE(waitFor([&] { return listed(factory) == QStringList({"0ac83420|Scope"}); }));
    for (const QList<QVariant>& emission : spy) EXPECT_EQ(emission.at(0).toString(), QString());
    EXPECT_TRUE(onGui);
}

}  // namespace
}  // namespace v4l2test
