// A camera's filter in the video-input category on the fakes: its "Id", the
// mirror for 32-bit hosts on and off, the removal of every instance that
// names the class, and the registered id read back.
#include <gtest/gtest.h>

#include "dshow/server/filter_templates.h"
#include "server_fixture.h"

namespace vandrel::dshow::test {
namespace {

class CameraFilters : public ServerTest {
  protected:
    // Every call gets a new mapper, while the registry belongs to the fixture, so registrations
    // add up within a test. The slot number selects the class id.
    HRESULT Register(uint8_t slot, bool mirror, const win::WCHAR* name, const win::WCHAR* id) {
        std::unique_ptr<FilterMapper> mapper;
        mappers.Create(&mapper);
        return RegisterCameraFilter(*mapper, registry, CameraFilterClsid(slot), mirror, name, id);
    }
    // Takes a class id rather than a slot, because removal goes by class.
    void Remove(const win::Guid& clsid, bool mirror) {
        std::unique_ptr<FilterMapper> mapper;
        mappers.Create(&mapper);
        RemoveFilterInstances(*mapper, registry, clsid, mirror);
    }
};

TEST_F(CameraFilters, TheInstanceKeyCarriesTheIdAndTheMirrorFollowsOnlyWhenAsked) {
    ASSERT_EQ(Register(0, false, VWTEXT("Model06"), VWTEXT("id-1")), S_OK);
    const win::Guid first = CameraFilterClsid(0);
    EXPECT_EQ(InstanceValue(first, VWTEXT("FriendlyName")), "Model06");
    EXPECT_EQ(InstanceValue(first, VWTEXT("Id")), "id-1");
    const auto id =
        registry.Get(RegRoot::kClassesRoot, Below(kInstanceKey, GuidText(first)), VWTEXT("Id"));
    ASSERT_TRUE(id);
    // Four characters and the terminator at two bytes each make 10.
    EXPECT_EQ(id->data.size(), 10u) << "the length counts the terminator";
    EXPECT_TRUE(Instances(true).empty());

    ASSERT_EQ(Register(1, true, VWTEXT("Model09"), VWTEXT("id-2")), S_OK);
    const win::Guid second = CameraFilterClsid(1);
    // The mirror holds the class id, name and id as well as the filter data, under a key of the
    // same name.
    EXPECT_EQ(InstanceValue(second, VWTEXT("CLSID"), true), GuidString(second));
    EXPECT_EQ(InstanceValue(second, VWTEXT("FriendlyName"), true), "Model09");
    EXPECT_EQ(InstanceValue(second, VWTEXT("Id"), true), "id-2");
    const WideString key = GuidText(second);
    const auto data =
        registry.Get(RegRoot::kClassesRoot, Below(kInstanceKey, key), VWTEXT("FilterData"));
    const auto mirrored =
        registry.Get(RegRoot::kLocalMachine, Below(kMirrorInstanceKey, key), VWTEXT("FilterData"));
    // Both values must exist before they are dereferenced below; the mirrored data has to match
    // byte for byte.
    ASSERT_TRUE(data && mirrored);
    EXPECT_EQ(mirrored->type, win::kRegBinary);
    EXPECT_EQ(mirrored->data, data->data);
}

// The mapper creates the instance key and the id is added to it afterwards. When the mapper fails,
// its error is returned and neither the id nor the mirror is written, even though the mirror was
// asked for.
TEST_F(CameraFilters, WithoutAnInstanceKeyNothingMoreIsWritten) {
    mappers.registerResult = E_FAIL;  // the mapper writes no key
    EXPECT_EQ(Register(0, true, VWTEXT("Model06"), VWTEXT("id-1")), E_FAIL);
    EXPECT_TRUE(Instances().empty());
    EXPECT_TRUE(Instances(true).empty());
}

TEST_F(CameraFilters, RemovalTakesEveryInstanceNamingTheClassAndNoOther) {
    const win::Guid camera = CameraFilterClsid(4);
    ASSERT_EQ(Register(4, true, VWTEXT("Model06"), VWTEXT("id-5")), S_OK);
    // These keys are not named after the class; only their CLSID value refers to it. Removal
    // therefore has to read that value in each key and cannot simply delete the key with the class
    // id as its name.
    LeaveInstance(VWTEXT("Named instance"), GuidText(camera));
    LeaveInstance(VWTEXT("Stale mirror"), GuidText(camera), true);
    LeaveInstance(VWTEXT("Other"), GuidText(kGenericFilterClsid));
    registry.AddKey(RegRoot::kClassesRoot, Below(kInstanceKey, VWTEXT("No CLSID value")));

    Remove(camera, false);
    // Four keys stood here: the registered one, the named one, the generic one and the one without
    // a value. The first two name the camera's class and go.
    EXPECT_EQ(Instances().size(), 2u) << "the generic one and the one without CLSID stay";
    EXPECT_EQ(Instances(true).size(), 2u) << "without the mirror asked, the mirror stays";
    // The second call finds no instance left in the main category and still has to clear the
    // mirror.
    Remove(camera, true);
    EXPECT_TRUE(Instances(true).empty());
}

TEST_F(CameraFilters, TheRegisteredIdIsTheFirstMatchingKeysId) {
    // A missing category key reads as an empty id, not as an error.
    EXPECT_EQ(win::NarrowUtf8(ReadRegisteredId(registry, CameraFilterClsid(2))), "")
        << "no category key at all";
    ASSERT_EQ(Register(2, false, VWTEXT("Model06"), VWTEXT("\\\\?\\usb#vid_0547&pid_1234#5")),
              S_OK);
    ASSERT_EQ(Register(3, false, VWTEXT("Model09"), nullptr), S_OK);
    EXPECT_EQ(win::NarrowUtf8(ReadRegisteredId(registry, CameraFilterClsid(2))),
              "\\\\?\\usb#vid_0547&pid_1234#5");
    // Slot 3 was registered with a null id and slot 7 not at all, and both read as empty, so an
    // empty result does not tell whether the filter exists.
    EXPECT_EQ(win::NarrowUtf8(ReadRegisteredId(registry, CameraFilterClsid(3))), "");
    EXPECT_EQ(win::NarrowUtf8(ReadRegisteredId(registry, CameraFilterClsid(7))), "");
}

}  // namespace
}  // namespace vandrel::dshow::test
