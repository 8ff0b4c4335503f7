// The binding of both libraries by name from a folder, and the control
// panel's listing of the simulated cameras through it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <set>
#include <vector>

#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "camera/uvc/zx_hotplug.h"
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
    // The destructor body runs before the members are destroyed, so g_lib is put back while loader
    // still exists.
    ~SecondLoader() { g_lib = m_previous; }
    ZXLibLoader loader;

  private:
    ZXLibLoader* m_previous;
};

TEST(LibLoaderTest, EveryMemberIsBoundFromItsLibrarysPrefix) {
    ASSERT_NE(g_lib, nullptr);
    EXPECT_EQ(g_lib->cameraPrefix(), QStringLiteral("Vandrelcam"));
    EXPECT_EQ(g_lib->networkPrefix(), QStringLiteral("Vandrelnam"));
    ASSERT_NE(g_lib->camLib, nullptr);
    ASSERT_NE(g_lib->namLib, nullptr);
    EXPECT_TRUE(g_lib->camLib->isLoaded());
    EXPECT_TRUE(g_lib->namLib->isLoaded());
    // The table sizes are pinned, so adding or dropping an entry means changing these numbers too.
    EXPECT_EQ(ZXLibLoader::cameraEntries().size(), 74u);
    EXPECT_EQ(ZXLibLoader::networkEntries().size(), 21u);
    const struct {
        const std::vector<ZxEntrySpec>& entries;
        QLibrary* library;
        QByteArray prefix;
    } libraries[] = {
        {ZXLibLoader::cameraEntries(), g_lib->camLib, "Vandrelcam"},
        {ZXLibLoader::networkEntries(), g_lib->namLib, "Vandrelnam"},
    };
    for (const auto& l : libraries) {
        for (const ZxEntrySpec& entry : l.entries) {
            const QByteArray name = ZXLibLoader::exportName(entry, l.prefix);
            SCOPED_TRACE(name.constData());
            EXPECT_NE(entry.read(*g_lib), nullptr);
            // A non-null pointer could still belong to another entry or to the other library.
            // Resolving the composed name afresh and comparing addresses rules that out.
            EXPECT_EQ(entry.read(*g_lib), l.library->resolve(name.constData()));
        }
    }
    // The members are the library's own entries, named as they are.
    EXPECT_EQ(reinterpret_cast<QFunctionPointer>(g_lib->DllEnumCamera),
              g_lib->camLib->resolve("DllEnumCamera"));
    // The loop above reads names and members through the same tables, so a row that pairs a name
    // with the wrong member could agree with itself. These checks name the member directly.
    EXPECT_EQ(reinterpret_cast<QFunctionPointer>(g_lib->Vandrelcam_Open),
              g_lib->camLib->resolve("Vandrelcam_Open"));
    EXPECT_EQ(reinterpret_cast<QFunctionPointer>(g_lib->nam_OpenVideo),
              g_lib->namLib->resolve("Vandrelnam_OpenVideo"));
    EXPECT_EQ(reinterpret_cast<QFunctionPointer>(g_lib->MJPGDecoderOpen),
              g_lib->namLib->resolve("MJPGDecoderOpen"));
}

// The entries that may be missing without failing the binding are those the
// program tests before calling, and those it never calls.
TEST(LibLoaderTest, OnlyTestedAndHeldEntriesMayBeMissing) {
    const char* expected[] = {
        "_PullImageV2", "_PullStillImageV2", "_put_Size",         "_get_MaxSpeed",     "_put_Roi",
        "_get_Roi",     "_GigeEnable",       "_HotPlug",          "DllputPrivateFlag", "_Stop",
        "_get_Device",  "MJPGDecoderOpen",   "MJPGDecoderDecode", "MJPGDecoderClose"};
    QStringList optional;
    for (const auto* entries : {&ZXLibLoader::cameraEntries(), &ZXLibLoader::networkEntries()})
        for (const ZxEntrySpec& entry : *entries)
            if (entry.use != ZxEntryUse::Called) optional << QString::fromLatin1(entry.name);
    QStringList want;
    for (const char* name : expected) want << QString::fromLatin1(name);
    optional.sort();
    want.sort();
    // Equality works both ways: an entry that turns optional fails the test, and so does one of
    // these that turns required. Both lists are sorted, so table order does not matter.
    EXPECT_EQ(optional, want);
}

TEST(LibLoaderTest, MatchPidVidAcceptsExactlyTheKnownPairs) {
    struct Group {
        uint16_t vendor;
        std::vector<uint16_t> products;
    };
    // The first two rows are completed by the loops below through known[0] and known[1], so they
    // must keep their places. 0xA547 starts with no products for that reason.
    std::vector<Group> known = {
        {0x0547, {0xABCD, 0xABCE, 0xDB01}},
        {0xA547, {}},
        {0xAA47,
         {0x092A, 0x092B, 0x092C, 0x12AA, 0x12AB, 0x12AC, 0x1301, 0x1311, 0x210A, 0x210B, 0x210C,
          0x210D, 0x2111, 0x2112, 0x310B, 0x310C, 0x3502, 0x3503, 0x5102, 0x5103, 0x510A, 0x510B,
          0x510C, 0x510D, 0x510E, 0x510F, 0x5111, 0x830A, 0x830B, 0x830C, 0x830D, 0x830E, 0x830F}},
        {0x0A47, {0x310A, 0x510A}},
        {0x0AC8, {0x3370, 0x3420, 0x3450, 0x3610, 0x8370, 0x8371, 0x8450, 0x8610}},
        {0x0BDA, {0x3027, 0x3036, 0x3038, 0x5035}},
        {0x1E4E, {0x0100, 0x0102, 0x0568}},
        {0x1B17, {0x3346, 0x6689, 0x8689}},
        {0x05E3, {0x0510, 0xF12C}},
        {0x0C45, {0x6366, 0x6367}},
        {0x058F, {0x3822, 0x5566}},
        {0x2CE3, {0x3894}},
        {0x0603, {0x3140}},
        {0x04FC, {0x2000}},
        {0x112F, {0x0002}},
        {0x1E5E, {0x0204}},
        {0x053A, {0x9230}},
        {0x0BC8, {0x5880}},
        {0x088F, {0x5132}},
        {0x5001, {0x0547}},
    };
    for (uint16_t p = 0xAB01; p <= 0xAB1F; ++p) known[0].products.push_back(p);
    for (uint16_t p = 0x0001; p <= 0x000F; ++p) known[1].products.push_back(p);
    std::set<std::pair<uint16_t, uint16_t>> pairs;
    for (const Group& g : known)
        for (uint16_t p : g.products) pairs.insert({g.vendor, p});
    // The set drops duplicates, so a pair typed twice above would leave the count short. The two
    // loops supply 31 and 15 of the 117.
    ASSERT_EQ(pairs.size(), 117u);
    // Every pair of a known vendor or product, and every pair swapped.
    std::set<uint16_t> values;
    // Vendors and products go into one pool, so the double loop also tries swapped pairs, a vendor
    // with another vendor's product, and a value with itself.
    for (const auto& [v, p] : pairs) values.insert({v, p});
    for (uint16_t a : values)
        for (uint16_t b : values)
            ASSERT_EQ(match_pid_vid(a, b), pairs.count({a, b}) == 1) << std::hex << a << " " << b;
    EXPECT_TRUE(match_pid_vid(0x0547, 0xABCD));
    EXPECT_FALSE(match_pid_vid(0xABCD, 0x0547));
    EXPECT_TRUE(match_pid_vid(0x5001, 0x0547));
    // 0x0547 is a vendor in its own right and also the product of 0x5001, but the two roles do not
    // combine into a pair.
    EXPECT_FALSE(match_pid_vid(0x0547, 0x0547));
    // 0xAB20 lies one past the end of its range and 0x0000, below, one before the start of the
    // other. Neither is in the pool, so the loops did not try them.
    EXPECT_FALSE(match_pid_vid(0x0547, 0xAB20));
    EXPECT_FALSE(match_pid_vid(0xA547, 0x0000));
}

// The same files through links in another folder bind to the images
// already loaded, so nothing is loaded twice.
void link(const QString& target, const QString& folder, const char* name) {
    // A failed assertion leaves this helper but not the calling test, which carries on without the
    // link.
    ASSERT_TRUE(QFile::link(target, folder + QLatin1Char('/') + QLatin1String(name)));
}

TEST(LibLoaderTest, AFolderWithoutTheLibrariesFails) {
    const QString here = QCoreApplication::applicationDirPath();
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
        {"network library without its called entries", true, QStringLiteral(PARTIAL_NAM_PATH),
         "libvandrelnam in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is declared ahead of the loader and so outlives it; it is removed after the
        // loader has been destroyed.
        QTemporaryDir dir;
        if (c.camera)
            link(here + QStringLiteral("/libvandrelcam.so"), dir.path(), "libvandrelcam.so");
        // The link takes the name the loader looks for, whatever the target file is called, which
        // lets a deficient library stand in for the real one.
        if (!c.network.isEmpty()) link(c.network, dir.path(), "libvandrelnam.so");
        SecondLoader second;
        EXPECT_FALSE(second.loader.initLoader(dir.path()));
        EXPECT_TRUE(second.loader.errorString().startsWith(QLatin1String(c.error)))
            << second.loader.errorString().toStdString();
        EXPECT_TRUE(second.loader.errorString().contains(dir.path()));
        // The case is picked by a word in its name, so renaming it would silently drop this check.
        // The message must name the first missing entry, not just the library.
        if (QByteArray(c.name).contains("called")) {
            EXPECT_TRUE(second.loader.errorString().endsWith("has no entry Vandrelnam_Enum"))
                << second.loader.errorString().toStdString();
        }
    }
}

class CameraListTest : public ::testing::Test {
  protected:
    // The simulated bus and the settings store outlive a single test, so they are cleared before
    // as well as after.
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
        // A zero USB 3 product id means the model has none, and the USB 2 id is used. The speed on
        // the next line must follow the same choice, or the device would pair an id with the wrong
        // bus speed.
        spec.productId = identity.usb3[0] ? identity.usb3[0] : identity.usb2[0];
        spec.speed = identity.usb3[0] ? LIBUSB_SPEED_SUPER : LIBUSB_SPEED_HIGH;
        spec.profile = std::make_shared<usbsim::DirectCmosProfile>(vandrel::modelids::kModel09);
        return usbsim::Plug(spec);
    }
};

TEST_F(CameraListTest, ThePanelListsTheCamerasOnTheBus) {
    {
        ZxCtrlPanel none(nullptr);
        EXPECT_TRUE(none.cameraNames().isEmpty());
    }
    plugModel09(1);
    plugModel09(2);
    // The cameras are plugged before the panel exists and no events are processed in between, so
    // this list comes from the panel's construction and not from a hot-plug notice.
    ZxCtrlPanel panel(nullptr);
    ASSERT_EQ(panel.cameraNames().size(), 2);
    EXPECT_FALSE(panel.cameraNames()[0].isEmpty());
}

// A camera plugged while the program runs reaches the control panel through
// the library's hot-plug thread and is listed on the GUI thread. A library
// whose watcher never reports (the export is there before the watcher) skips.
TEST_F(CameraListTest, ACameraPluggedAtRunTimeIsListed) {
    // Hot plug is one of the entries that may be missing, so the pointer is tested before use.
    if (!g_lib->Vandrelcam_HotPlug) GTEST_SKIP() << "the camera library exports no hot plug";
    MainWindow window(nullptr);
    ZxCtrlPanel* panel = Access::ctrlPanel(window);
    // The count is taken before plugging, so the test looks for growth by one and does not depend
    // on what else is listed.
    const int before = panel->cameraNames().size();
    plugModel09(3);
    QElapsedTimer clock;
    clock.start();
    // The notice crosses to the GUI thread as an event, so the loop has to process events; just
    // sleeping would never let the list grow. It gives up after 5 seconds.
    while (panel->cameraNames().size() == before && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    g_lib->Vandrelcam_HotPlug(nullptr, nullptr);
    // No notice at all means a silent watcher and skips the test. A notice that arrived without
    // the list growing still fails below.
    if (panel->handledNotices().isEmpty())
        GTEST_SKIP() << "the camera library's hot plug reported nothing within 5 s";
    EXPECT_EQ(panel->cameraNames().size(), before + 1);
    for (const auto& notice : panel->handledNotices()) EXPECT_TRUE(notice.onGuiThread);
}

}  // namespace
