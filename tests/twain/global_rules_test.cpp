// The Global panel's settings: the byte order, at once and per host program,
// and the white-balance mode of the next open, through the source's store.
#include <gtest/gtest.h>

#include "fakes/source_rig.h"
#include "twain/panels/global_rules.h"
#include "twain/source/host_quirks.h"
#include "twain/source/settings_store.h"
#include "twain/win32/camera_device_factory.h"

namespace vandrel::twain::testing {
namespace {

using win::RegRoot;

// The tests look values up under this literal path, so moving the store to another key fails here,
// as settings saved under the old key would no longer be found.
const win::WideString kKey = VWTEXT("Software\\Vandrel\\twain");

class Switches final : public SourceSwitches {
  public:
    Switches(win::Registry& registry, win::WideString host)
        : registry_(registry), host_(std::move(host)) {}
    win::Registry& Registry() override { return registry_; }
    bool SwapRedBlue() const override { return swap; }
    void SetSwapRedBlue(bool value) override { swap = value; }
    win::WideString HostExecutable() const override { return host_; }
    bool swap = false;

  private:
    // Not owned: the registry has to outlive this object, which is why each test declares its rig
    // first.
    win::Registry& registry_;
    win::WideString host_;
};

// One choice has two effects, the running flag and a stored value for this host only. The other
// host's answer stays off throughout, which shows that the value is not shared.
TEST(GlobalRules, ByteOrderChangesAtOnceAndIsStoredForTheHost) {
    SourceRig rig;
    Switches switches(rig.registry, VWTEXT("scan.exe"));
    TakeByteOrder(switches, true);
    EXPECT_TRUE(switches.swap);
    EXPECT_TRUE(SwapsRedBlue(rig.registry, VWTEXT("scan.exe"))) << "read back at the next load";
    EXPECT_FALSE(SwapsRedBlue(rig.registry, VWTEXT("other.exe")));
    TakeByteOrder(switches, false);
    EXPECT_FALSE(switches.swap);
    EXPECT_FALSE(SwapsRedBlue(rig.registry, VWTEXT("scan.exe")));
    // Switching off writes the value instead of deleting it. Its name is BGR followed by the
    // host's file name, so it still exists after the order reads as off.
    EXPECT_TRUE(rig.registry.Get(RegRoot::kCurrentUser, kKey, VWTEXT("BGRscan.exe")));
}

// The stored value is named after the host, so an empty name leaves nothing to store under. The
// check covers the whole key, which must not even be created.
TEST(GlobalRules, AnUnknownHostChangesTheRunningOrderOnly) {
    SourceRig rig;
    Switches switches(rig.registry, win::WideString());
    TakeByteOrder(switches, true);
    EXPECT_TRUE(switches.swap);
    EXPECT_FALSE(rig.registry.HasKey(RegRoot::kCurrentUser, kKey)) << "nothing written";
}

TEST(GlobalRules, RgbWhiteBalanceIsStoredForTheNextOpen) {
    SourceRig rig;
    Switches switches(rig.registry, VWTEXT("scan.exe"));
    EXPECT_FALSE(RgbWhiteBalanceSetting(switches)) << "default off";
    TakeRgbWhiteBalance(switches, true);
    // Reading the value by its own name proves that it went to the registry and, unlike the byte
    // order, carries no host name.
    EXPECT_TRUE(ReadRegBool(rig.registry, VWTEXT("AwbRGB"), false));
    EXPECT_TRUE(RgbWhiteBalanceSetting(switches));
    EXPECT_FALSE(switches.swap) << "the byte order is apart";
}

// The panel's settings on the process's data source: the running copy's byte
// order at once, the stored one at the source's next load for that host.
TEST(GlobalRules, TheDataSourcesSwitchesReachTheSourceAndItsNextLoad) {
    SourceRig rig(VWTEXT("scan.exe"));
    CDataSource* source = rig.source.get();
    DataSourceSwitches switches(source, rig.registry);
    EXPECT_EQ(switches.HostExecutable(), VWTEXT("scan.exe"));
    // The order has to start off, or the checks below would pass without TakeByteOrder doing
    // anything.
    ASSERT_FALSE(switches.SwapRedBlue());
    TakeByteOrder(switches, true);
    EXPECT_TRUE(rig.source->swapRedBlue());
    EXPECT_TRUE(CopyTouchesOf(*rig.source).swapRedBlue) << "the next image copy";
    // The registry is kept while the source is made again, so the order that comes back on can
    // only be the stored one. From here the test asks the rig's source, since the pointer taken
    // above belongs to the time before.
    rig.Remake(VWTEXT("scan.exe"));
    EXPECT_TRUE(rig.source->swapRedBlue());
    rig.Remake(VWTEXT("other.exe"));
    EXPECT_FALSE(rig.source->swapRedBlue());

    // Without a source (not made yet, or gone) nothing is changed or named.
    CDataSource* none = nullptr;
    DataSourceSwitches absent(none, rig.registry);
    absent.SetSwapRedBlue(true);
    EXPECT_FALSE(absent.SwapRedBlue());
    EXPECT_TRUE(absent.HostExecutable().empty());
}

// The note goes in parentheses after a space, but only when both texts are there: an empty caption
// stays empty even with a note, and an empty note adds no empty parentheses.
TEST(GlobalRules, TheReopenNoteFollowsTheCaption) {
    struct Row {
        const win::WCHAR* caption;
        const win::WCHAR* note;
        const win::WCHAR* text;
    } rows[] = {
        {VWTEXT("White balance RGB mode"), VWTEXT("Take effect after reopening the camera"),
         VWTEXT("White balance RGB mode (Take effect after reopening the camera)")},
        {VWTEXT(""), VWTEXT("note"), VWTEXT("")},
        {VWTEXT("Caption"), VWTEXT(""), VWTEXT("Caption")},
    };
    for (const Row& row : rows) EXPECT_TRUE(CaptionWithNote(row.caption, row.note) == row.text);
}

}  // namespace
}  // namespace vandrel::twain::testing
