// The program's camera list with the shipped network-camera library: a
// simulated network camera behind a veth pair (the camera's side in a
// second namespace, documentation addresses that exist only there) is found
// by the camera library's network engine, which lists it among the library's
// own cameras, and by the network library on that engine. The main window's
// list shows it once, as the network camera, and a click on it opens it.
#include <gtest/gtest.h>
#include <net/if.h>

#include <QLabel>
#include <QTest>
#include <memory>

#include "camera/base/lib_loader.h"
#include "camera/base/record_text.h"
#include "camera/control/ctrl_cam_entry.h"
#include "panels/cam_list_label.h"
#include "panels/cam_list_panel.h"
#include "sim/net/description_codec.h"
#include "sim/net/sim_camera.h"
#include "tests/app/camera/control/ctrl_window_fixture.h"
#include "tests/app/support/screenshot_support.h"
#include "tests/net/net_namespaces.h"
#include "tests/net/private_network.h"

namespace ucamtest {
namespace {

constexpr const char* kCameraId = "~LISTCAM";

class NetworkCameraList : public CtrlWindowTest {
  protected:
    // The link and its camera come first: the window starts both libraries'
    // searches as it is made.
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        ASSERT_TRUE(cameraSide_->ok());
        ASSERT_TRUE(nettest::CreateVethPair("veth0", "veth1", cameraSide_->tid()));
        ASSERT_TRUE(nettest::AddAddress("veth0", "192.0.2.1", 24));
        ASSERT_TRUE(nettest::SetLinkUp("veth0"));
        bool ready = false;
        cameraSide_->Run([&] {
            ready = nettest::AddAddress("veth1", "192.0.2.2", 24) && nettest::SetLinkUp("veth1");
            netsim::SimConfig config;
            config.ip = "192.0.2.2";
            config.desc = netsim::MinimalDescription();
            config.desc.key = kCameraId + 1;
            config.framesPerSecond = 15;
            camera_ = std::make_unique<netsim::SimCamera>(config);
            ready = ready && camera_->Start();
        });
        ASSERT_TRUE(ready);
        CtrlWindowTest::SetUp();
    }
    void TearDown() override {
        if (window) CtrlWindowTest::TearDown();
        camera_.reset();
        cameraSide_.reset();
        apptest::waitFor([] { return if_nametoindex("veth0") == 0; }, 3000);
    }

    // The camera library's own answer, as any host of it gets it.
    static int libraryListings() {
        OrvixcamDeviceV2 records[VANDRELCAM_MAX] = {};
        const unsigned count = g_lib->DllEnumCamera(records);
        int found = 0;
        for (unsigned i = 0; i < count && i < VANDRELCAM_MAX; ++i)
            found += recordText(records[i].id) == QLatin1String(kCameraId);
        return found;
    }

    ZxCamListPanel* camList() const { return panel->findChild<ZxCamListPanel*>(); }

    std::unique_ptr<nettest::NamespaceThread> cameraSide_ =
        std::make_unique<nettest::NamespaceThread>();
    std::unique_ptr<netsim::SimCamera> camera_;
};

bool listsNetworkCamera(const ZxCtrlPanel& panel) {
    for (const ZxCtrlCamEntry& entry : panel.camEntries())
        if (entry.type == CamEntryNetwork) return true;
    return false;
}

TEST_F(NetworkCameraList, ANetworkCameraIsListedOnceAndOpensFromThatEntry) {
    ASSERT_TRUE(waitFor([&] { return listsNetworkCamera(*panel); }, 20000));
    // The library still lists it among its cameras: the double is its.
    EXPECT_EQ(libraryListings(), 1);
    // A hot-plug list made afterwards stays single too.
    hotPlug();
    spin(100);

    QString networkName;
    for (const ZxCtrlCamEntry& entry : panel->camEntries())
        if (entry.type == CamEntryNetwork) networkName = entry.name;
    ASSERT_FALSE(networkName.isEmpty());
    int sameName = 0;
    for (const ZXCamList& listed : camList()->getCamList()) sameName += listed.name == networkName;
    EXPECT_EQ(sameName, 1) << networkName.toStdString();
    QList<ZxLabel*> labels;
    for (ZxLabel* label : camList()->findChildren<ZxLabel*>())
        if (label->text() == networkName) labels << label;
    ASSERT_EQ(labels.size(), 1);
    APPTEST_SHOOT(*window, "network_camera_listed_once.png");

    QTest::mouseClick(labels[0], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return panel->camera() != nullptr; }, 10000));
    EXPECT_EQ(panel->camera()->camType(), 2);
}

}  // namespace
}  // namespace ucamtest
