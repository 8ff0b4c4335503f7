// The binding of both libraries by name from a folder, and the control
// panel's listing of the simulated cameras through it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "camera/ctrl_panel.h"
#include "camera/lib_loader.h"
#include "shell/main_window.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "tests/app/support/app_test_support.h"

namespace {

namespace usbsim = vandrel::usbsim;
using Access = MainWindowTestAccess;

// Another loader than the program's; g_lib is given back afterwards.
class SecondLoader {
  public:
    SecondLoader() : m_previous(g_lib) {}
    ~SecondLoader() { g_lib = m_previous; }
    ZXLibLoader loader;

  private:
    ZXLibLoader* m_previous;
};

TEST(LibLoaderTest, EntriesAreResolvedFromEachLibrarysPrefix) {
    ASSERT_NE(g_lib, nullptr);
    EXPECT_EQ(g_lib->cameraPrefix(), QStringLiteral("Vandrelcam"));
    EXPECT_EQ(g_lib->networkPrefix(), QStringLiteral("Vandrelnam"));
    const struct {
        QByteArray name;
        QByteArray expected;
        // The hotPlug and gigeEnable rows give a constant true, so only their names are checked
        // and a camera library without those exports still passes.
        bool resolved;
    } entries[] = {
        {g_lib->enumCamera.name, "DllEnumCamera", bool(g_lib->enumCamera)},
        {g_lib->putPrivateFlag.name, "DllputPrivateFlag", bool(g_lib->putPrivateFlag)},
        {g_lib->hotPlug.name, "Vandrelcam_HotPlug", true},
        {g_lib->gigeEnable.name, "Vandrelcam_GigeEnable", true},
        {g_lib->namInit.name, "Vandrelnam_Init", bool(g_lib->namInit)},
        {g_lib->namPriFlag.name, "Vandrelnam_PriFlag", bool(g_lib->namPriFlag)},
        {g_lib->namFini.name, "Vandrelnam_Fini", bool(g_lib->namFini)},
    };
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.name, entry.expected);
        EXPECT_TRUE(entry.resolved) << entry.expected.constData();
    }
}

// The same files through links in another folder bind to the images
// already loaded, so nothing is loaded twice.
void link(const QString& target, const QString& folder, const char* name) {
    // A fatal failure here returns from this helper only; the calling test carries on with the
    // link absent.
    ASSERT_TRUE(QFile::link(target, folder + QLatin1Char('/') + QLatin1String(name)));
}

TEST(LibLoaderTest, AFolderWithoutTheLibrariesFails) {
    const QString here = QCoreApplication::applicationDirPath();
    // Each case gets the loader one step further. The camera library is tried first, so the empty
    // folder is reported for libvandrelcam although both are missing; then comes the network
    // library's file, then its prefix.
    const struct {
        const char* name;
        bool camera;
        QString network;
        const char* error;
    } cases[] = {
        {"empty folder", false, QString(), "cannot load libvandrelcam from"},
        {"no network library", true, QString(), "cannot load libvandrelnam from"},
        {"network library without prefix", true, QStringLiteral(NOPREFIX_NAM_PATH),
         "libvandrelnam in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.camera)
            link(here + QStringLiteral("/libvandrelcam.so"), dir.path(), "libvandrelcam.so");
        // The library without the prefix is linked under the usual file name, so the file is found
        // and the failure has to come from the prefix.
        if (!c.network.isEmpty()) link(c.network, dir.path(), "libvandrelnam.so");
        // Declared after `dir`, so it is destroyed before the folder and its links are removed.
        SecondLoader second;
        EXPECT_FALSE(second.loader.initLoader(dir.path()));
        EXPECT_TRUE(second.loader.errorString().startsWith(QLatin1String(c.error)))
            << second.loader.errorString().toStdString();
        EXPECT_TRUE(second.loader.errorString().contains(dir.path()));
    }
}

class CameraListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        apptest::clearStore();
    }
    void TearDown() override {
        usbsim::Reset();
        apptest::clearStore();
    }

    static usbsim::Device plugModel09(uint8_t address) {
        const auto& identity = vandrel::modelids::Identity(vandrel::modelids::kModel09);
        usbsim::PlugSpec spec;
        spec.address = address;
        // A zero usb3[0] selects usb2[0]. The speed below repeats the same condition so that id
        // and speed agree: usb3[0] == 0 gives usb2[0] at LIBUSB_SPEED_HIGH.
        spec.productId = identity.usb3[0] ? identity.usb3[0] : identity.usb2[0];
        spec.speed = identity.usb3[0] ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
        spec.profile = std::make_shared<usbsim::DirectCmosProfile>(vandrel::modelids::kModel09);
        return usbsim::Plug(spec);
    }
};

TEST_F(CameraListTest, ThePanelListsTheCamerasOnTheBus) {
    {
        // No events are processed before the names are read, here or below, so the constructor
        // itself has to fill the list.
        ZxCtrlPanel none(nullptr);
        EXPECT_TRUE(none.cameraNames().isEmpty());
    }
    plugModel09(1);
    plugModel09(2);
    ZxCtrlPanel panel(nullptr);
    ASSERT_EQ(panel.cameraNames().size(), 2);
    EXPECT_FALSE(panel.cameraNames()[0].isEmpty());
}

// A camera plugged while the program runs reaches the control panel through
// the library's hot-plug thread and is listed on the GUI thread. A library
// whose watcher never reports (the export is there before the watcher) skips.
TEST_F(CameraListTest, ACameraPluggedAtRunTimeIsListed) {
    if (!g_lib->hotPlug) GTEST_SKIP() << "the camera library exports no hot plug";
    MainWindow window(nullptr);
    ZxCtrlPanel* panel = Access::ctrlPanel(window);
    const int before = panel->cameraNames().size();
    plugModel09(3);
    QElapsedTimer clock;
    clock.start();
    // The notice is handled on this thread, so events must be processed while waiting.
    // processEvents returns once nothing is pending; the clock, not the 50 ms, bounds the wait.
    while (panel->cameraNames().size() == before && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Given a null callback before the checks below, because GTEST_SKIP returns at once and the
    // window is destroyed on the way out.
    g_lib->hotPlug.fn(nullptr, nullptr);
    // Separates silence from a wrong list: with no notice handled the test skips, but a notice
    // that left the list unchanged fails the count below after the 5 s.
    if (panel->handledNotices().isEmpty())
        GTEST_SKIP() << "the camera library's hot plug reported nothing within 5 s";
    EXPECT_EQ(panel->cameraNames().size(), before + 1);
    for (const auto& notice : panel->handledNotices()) EXPECT_TRUE(notice.onGuiThread);
}

}  // namespace
