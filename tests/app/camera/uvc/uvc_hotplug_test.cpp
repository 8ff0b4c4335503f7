// The UVC device list on the simulated bus, through the libusb device
// source: accepted cameras listed by id and name after libusb's hot plug
// reaches the GUI thread, removals and rejected devices re-listing, and the
// watcher torn down while devices come and go.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "camera/uvc/uvc_generator_backend.h"
#include "camera/uvc/uvc_libusb_device_source.h"
#include "camera/uvc/zx_scmos_factory.h"
#include "camera/uvc/zxscmos_mac.h"
#include "common/build_constants.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"

namespace {

using namespace uvctest;

// Runs the GUI thread's events until `spy` has `count` emissions or 5 s pass.
bool waitFor(QSignalSpy& spy, int count) {
    QElapsedTimer clock;
    clock.start();
    while (spy.count() < count && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return spy.count() >= count;
}

QStringList listed(ZXSCMOSCAMERA& factory) {
    QStringList out;
    for (const tagZXSCMOSDev& d : factory.enumSCMOSDevice()) out << d.id + "|" + d.name;
    return out;
}

SimUvc plug(uint16_t vendor, uint16_t product, const char* productName, uint8_t address) {
    usbsim::UvcLayout layout;
    layout.product = productName;
    return plugUvc(vendor, product, layout, address);
}

TEST(UvcDeviceIdTest, IdsAreZeroPaddedLowerCaseVendorFirst) {
    struct Case {
        uint16_t vendor, product;
        const char* id;
    } cases[] = {
        {0x0AC8, 0x3420, "0ac83420"}, {0x5001, 0x0547, "50010547"}, {0x0547, 0xABCD, "0547abcd"},
        {0x0001, 0x0002, "00010002"}, {0xFFFF, 0xFFFF, "ffffffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(uvcDeviceId(c.vendor, c.product), c.id) << c.id;
}

TEST(UvcDeviceIdTest, ThreeProductIdsGetFixedNamesWhateverTheVendor) {
    struct Case {
        uint16_t product;
        std::string registry;
        QString name;
    } cases[] = {
        {0x0547, "Anything", get__DEVNAME_0547()},
        {0xABCE, "", get__DEVNAME_ABCE()},
        {0xABCD, "Cam", get__DEVNAME_ABCD()},
        {0xAB01, "Scope 1", "Scope 1"},
        {0x3420, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(uvcDisplayName(c.product, c.registry), c.name);
}

class UvcHotplugTest : public ::testing::Test {
  protected:
    void SetUp() override { usbsim::Reset(); }
    void TearDown() override { usbsim::Reset(); }
    // A factory on the libusb road.
    std::unique_ptr<ZXSCMOSCAMERAMAC> makeFactory() {
        return std::make_unique<ZXSCMOSCAMERAMAC>(std::make_unique<UvcLibusbDeviceSource>(),
                                                  UvcPlatform{backend, makeUvcLibusbTransport});
    }
    UvcGeneratorBackend backend;
    PluggedCameras cameras;
};

TEST_F(UvcHotplugTest, TheFactoryListsAcceptedCamerasAtOnce) {
    cameras.add(plug(0x5001, 0x0547, "Product 1", 21));
    cameras.add(plug(0x0AC8, 0x3420, "Scope", 22));
    cameras.add(plug(0x1234, 0x5678, "Keyboard", 23));  // not accepted
    const auto made = makeFactory();
    ZXSCMOSCAMERAMAC& factory = *made;
    EXPECT_EQ(listed(factory),
              QStringList({QString("50010547|") + get__DEVNAME_0547(), "0ac83420|Scope"}));
}

TEST_F(UvcHotplugTest, ArrivalsAndRemovalsRebuildTheListOnTheGuiThread) {
    const auto made = makeFactory();
    ZXSCMOSCAMERAMAC& factory = *made;
    EXPECT_TRUE(listed(factory).isEmpty());
    QSignalSpy spy(&factory, &ZXSCMOSCAMERA::scmosHotPlug);
    QThread* guiThread = QThread::currentThread();
    bool onGui = true;
    QObject::connect(&factory, &ZXSCMOSCAMERA::scmosHotPlug, &factory,
                     [&] { onGui = onGui && QThread::currentThread() == guiThread; });

    SimUvc& first = cameras.add(plug(0x0AC8, 0x3420, "Scope", 21));
    ASSERT_TRUE(waitFor(spy, 1));
    EXPECT_EQ(listed(factory), QStringList({"0ac83420|Scope"}));

    // Two equal cameras are two entries, told apart by position only.
    cameras.add(plug(0x0AC8, 0x3420, "Scope", 22));
    ASSERT_TRUE(waitFor(spy, 2));
    EXPECT_EQ(listed(factory), QStringList({"0ac83420|Scope", "0ac83420|Scope"}));

    // A rejected device still re-lists, and the list stays as it was.
    SimUvc& keyboard = cameras.add(plug(0x1234, 0x5678, "Keyboard", 23));
    ASSERT_TRUE(waitFor(spy, 3));
    EXPECT_EQ(listed(factory).size(), 2);
    keyboard.device.Unplug();
    ASSERT_TRUE(waitFor(spy, 4));
    EXPECT_EQ(listed(factory).size(), 2);

    first.device.Unplug();
    ASSERT_TRUE(waitFor(spy, 5));
    EXPECT_EQ(listed(factory), QStringList({"0ac83420|Scope"}));
    for (const QList<QVariant>& emission : spy) EXPECT_EQ(emission.at(0).toString(), QString());
    EXPECT_TRUE(onGui);
}

TEST_F(UvcHotplugTest, WithNothingAcceptedTheWatcherStillReportsEmptyLists) {
    ZxHotplug watcher(nullptr, std::make_unique<UvcLibusbDeviceSource>());
    QSignalSpy spy(&watcher, &ZxHotplug::devicePlug);
    watcher.enumCam();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).value<QVector<QString>>().isEmpty());
    EXPECT_TRUE(spy.at(0).at(1).value<QVector<QString>>().isEmpty());
}

TEST_F(UvcHotplugTest, TheFactoryMakesADeviceObjectForAnyId) {
    SimUvc& sim = cameras.add(plug(0x0547, 0xABCE, "Five", 21));
    (void)sim;
    const auto made = makeFactory();
    ZXSCMOSCAMERAMAC& factory = *made;
    ASSERT_EQ(factory.enumSCMOSDevice().size(), 1);
    std::unique_ptr<ZXSCMOSMAC> device(factory.createSCMOSCamera("0547abce"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->kind(), 5);
    // One whose camera is gone is still made; starting it tells.
    std::unique_ptr<ZXSCMOSMAC> gone(factory.createSCMOSCamera("0ac83420"));
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->startSCMOSCamera());
}

TEST_F(UvcHotplugTest, ASourceGoesWhileDevicesComeAndGo) {
    // Destroyed with hot-plug events pending: the calls queued for the GUI
    // thread die with the source and nothing reaches freed memory (ASan).
    for (int round = 0; round < 3; ++round) {
        auto source = std::make_unique<UvcLibusbDeviceSource>();
        EXPECT_TRUE(source->followsHotplug());
        int changes = 0;
        source->setChangeListener([&] { ++changes; });
        SimUvc sim = plug(0x0AC8, 0x3420, "Scope", static_cast<uint8_t>(30 + round));
        sim.device.Unplug();
        source.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(changes, 0);
    }
}

}  // namespace
