// DshowMon on the fakes: the state string and its bounds, the null-state and
// empty-state rules, the 16-camera limit, an unchanged list doing nothing, a
// reordered one re-registering, the mirror on and off, and the model-name
// lookup's bounds.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "dshow/server/camera_monitor.h"
#include "dshow/server/filter_templates.h"
#include "fakes/fake_camera_source.h"
#include "server_fixture.h"

namespace vandrel::dshow::test {
namespace {

class CameraMonitor : public ServerTest {
  protected:
    // The caller's state buffer, exactly as long as documented: anything
    // read or written beyond it is a fault the sanitizers see.
    std::vector<win::WCHAR> state = std::vector<win::WCHAR>(kMonitorStateChars, 0);

    // The state buffer lives as long as the test, so each run compares the cameras with what the
    // previous run wrote. Without withState the monitor gets a null pointer.
    void Run(bool mirror = false, bool withState = true) {
        RunCameraMonitor(withState ? state.data() : nullptr, mirror, cameras, mappers, registry);
    }
    std::string State() const { return win::NarrowUtf8(state.data()); }
    // The per-camera registrations of the last run, friendly name and id.
    std::vector<std::string> Published() const {
        std::vector<std::string> out;
        // Goes through the slots in order and skips those without a name, so the list follows the
        // slot order but does not show a gap.
        for (size_t slot = 0; slot < kCameraSlots; ++slot) {
            const win::Guid clsid = CameraFilterClsid(static_cast<uint8_t>(slot));
            const std::string name = InstanceValue(clsid, VWTEXT("FriendlyName"));
            if (!name.empty()) out.push_back(name + "=" + InstanceValue(clsid, VWTEXT("Id")));
        }
        return out;
    }

    FakeCameraSource cameras;
};

TEST_F(CameraMonitor, ANullStateRegistersTheGenericFilterAloneAndWritesNothing) {
    cameras.AddNumbered(3);
    // A camera filter left from earlier must go too, which is why the generic class is the only
    // one expected below.
    LeaveInstance(GuidText(CameraFilterClsid(0)), GuidText(CameraFilterClsid(0)));
    Run(false, false);
    EXPECT_EQ(cameras.enumerations, 0);
    EXPECT_EQ(InstanceClsids(), std::vector<std::string>{GuidString(kGenericFilterClsid)});
    EXPECT_EQ(InstanceValue(kGenericFilterClsid, VWTEXT("FriendlyName")), "VandrelCam");
}

TEST_F(CameraMonitor, OneFilterPerCameraInEnumerationOrder) {
    cameras.AddNumbered(2);
    Run();
    // Each camera adds its name and its id, both followed by a bar.
    EXPECT_EQ(State(), "Name 1|id-1|Name 2|id-2|");
    EXPECT_EQ(Published(), (std::vector<std::string>{"Name 1=id-1", "Name 2=id-2"}));
    EXPECT_EQ(InstanceValue(kGenericFilterClsid, VWTEXT("CLSID")), "") << "no generic filter";

    // An equal state ends the run early: no further mapper calls and not even a second mapper
    // created.
    const size_t calls = mappers.calls.size();
    Run();
    EXPECT_EQ(mappers.calls.size(), calls) << "an unchanged list: no registry work";
    EXPECT_EQ(mappers.creations, 1);

    // The same cameras in another order give a different string, so all are registered anew; a
    // slot belongs to a position, not to a camera.
    std::swap(cameras.cameras[0], cameras.cameras[1]);
    Run();
    EXPECT_EQ(State(), "Name 2|id-2|Name 1|id-1|");
    EXPECT_EQ(Published(), (std::vector<std::string>{"Name 2=id-2", "Name 1=id-1"}))
        << "the first camera always on entry 1";
}

// The first run compares an empty state with an empty list and finds no change. The last one
// starts from a state with one camera, so the empty list is a change and the filters are removed.
// Unlike a null state, an empty one does not bring in the generic filter.
TEST_F(CameraMonitor, EmptyStatesAndNoCameras) {
    Run();
    EXPECT_EQ(mappers.creations, 0) << "an empty state and no camera: nothing at all";
    EXPECT_EQ(State(), "");

    cameras.AddNumbered(1);
    Run();
    ASSERT_EQ(Published().size(), 1u);
    cameras.cameras.clear();
    Run();
    EXPECT_EQ(State(), "");
    EXPECT_TRUE(Instances().empty()) << "every filter removed, none registered";
}

// The limit applies to the state string as well as to the filters, so the seventeenth camera
// leaves no trace in either.
TEST_F(CameraMonitor, TheFirstSixteenCamerasArePublished) {
    cameras.AddNumbered(17);
    Run();
    const std::vector<std::string> published = Published();
    ASSERT_EQ(published.size(), 16u);
    EXPECT_EQ(published.back(), "Name 16=id-16");
    EXPECT_EQ(State().find("Name 17"), std::string::npos);
}

// A full record is 63 + 1 + 63 + 1 = 128 characters, and sixteen of them make 2048, which with the
// terminator fill the buffer to its last element.
TEST_F(CameraMonitor, TheLongestStateFillsTheBufferExactly) {
    for (int i = 0; i < 17; ++i) {
        CameraEntry entry;
        // Longer than a record holds: clipped to 63 characters each.
        entry.displayName = win::WidenUtf8(std::string(70, static_cast<char>('a' + i)));
        entry.id = win::WidenUtf8(std::string(63, static_cast<char>('A' + i)));
        cameras.cameras.push_back(entry);
    }
    // With no terminator to be found, the old state can be read only up to the buffer's length.
    std::fill(state.begin(), state.end(), VWTEXT('x'));  // not terminated anywhere
    Run();
    EXPECT_EQ(State().size(), kMonitorStateChars - 1);
    EXPECT_EQ(state.back(), 0);
    EXPECT_EQ(Published().front().size(), 63u + 1 + 63);
    // Names are clipped before the comparison; comparing the full 70 characters would make every
    // run look like a change.
    const size_t calls = mappers.calls.size();
    Run();
    EXPECT_EQ(mappers.calls.size(), calls) << "the longest state compares equal";
}

TEST_F(CameraMonitor, TheMirrorFollowsOnlyWhenAsked) {
    cameras.AddNumbered(2);
    Run(false);
    EXPECT_TRUE(Instances(true).empty());
    // The list has to change before each run, since an unchanged one would return before the
    // mirror flag matters. The changed list registers all three cameras again, now with their
    // mirror.
    cameras.AddNumbered(1);
    Run(true);
    EXPECT_EQ(Instances(true).size(), 3u);
    EXPECT_EQ(InstanceValue(CameraFilterClsid(2), VWTEXT("Id"), true), "id-3");
    cameras.cameras.resize(1);
    Run(false);
    EXPECT_EQ(Instances(true).size(), 3u) << "mirror off: its keys are neither written nor deleted";
    // Growing the list again adds an entry with no name or id set. It still counts as a camera, so
    // two mirror keys are expected.
    cameras.cameras.resize(2);
    Run(true);
    EXPECT_EQ(Instances(true).size(), 2u) << "mirror on: stale mirror keys go";
}

TEST_F(CameraMonitor, WithoutAMapperTheStateIsStillWritten) {
    cameras.AddNumbered(1);
    // Creating the mapper fails, so nothing can be registered, but the state string does not
    // depend on it.
    mappers.createResult = E_OUTOFMEMORY;
    Run();
    EXPECT_EQ(State(), "Name 1|id-1|");
    EXPECT_TRUE(Instances().empty());
}

// Valid indexes run from 0 to the count less one. UINT_MAX covers a bound check that adds one to
// the index, which would wrap to 0 and pass.
TEST(CameraModelName, IndexBounds) {
    FakeCameraSource cameras;
    cameras.AddNumbered(2);
    EXPECT_EQ(win::NarrowUtf8(CameraModelName(cameras, 1)), "ModelT");
    EXPECT_EQ(CameraModelName(cameras, 2), nullptr) << "the count itself";
    EXPECT_EQ(CameraModelName(cameras, UINT_MAX), nullptr);
}

}  // namespace
}  // namespace vandrel::dshow::test
