// DllRegisterServer and DllUnregisterServer on the fakes: the 44 class keys,
// the generic filter in both categories, the legacy class's instances gone;
// the mapper's failures returned (they were once reported as success); and
// unregistration leaving no key of the server behind.
#include <gtest/gtest.h>

#include "dshow/server/filter_templates.h"
#include "dshow/server/server_registration.h"
#include "server_fixture.h"

namespace vandrel::dshow::test {
namespace {

// Runs registration and unregistration against a fake registry and a fake filter mapper, then
// reads the resulting keys back through the fixture's helpers. Each test starts from an empty
// registry, since the fixture is built anew, and plants whatever older or foreign keys it needs
// before the call. The failure tests set a result on the mapper factory or a failing key on the
// registry and expect that error as the return value.
constexpr const win::WCHAR* kModule = VWTEXT("C:\\Filters\\vandrelfilter.dll");
const win::Guid kOtherClsid{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

class ServerRegistration : public ServerTest {};

TEST_F(ServerRegistration, EveryClassGetsItsKeysAndTheGenericFilterItsCategories) {
    ASSERT_EQ(RegisterFilterServer(registry, mappers, kModule), S_OK);
    for (const FilterTemplate& entry : FilterTemplates()) {
        const WideString key = WideString(VWTEXT("CLSID\\")) + GuidText(entry.clsid);
        SCOPED_TRACE(win::NarrowUtf8(key));
        EXPECT_EQ(Text(RegRoot::kClassesRoot, key, nullptr), win::NarrowUtf8(entry.name));
        const WideString server = key + VWTEXT("\\InprocServer32");
        // COM finds a class's module in the default value of InprocServer32, so it must be the
        // very path given to the call.
        EXPECT_EQ(Text(RegRoot::kClassesRoot, server, nullptr), win::NarrowUtf8(kModule));
        EXPECT_EQ(Text(RegRoot::kClassesRoot, server, VWTEXT("ThreadingModel")), "Both");
    }
    // Comparing the whole list also shows that the sixteen camera filters, which do get class
    // keys, get no instance from registration.
    EXPECT_EQ(InstanceClsids(), std::vector<std::string>{GuidString(kGenericFilterClsid)});
    EXPECT_EQ(InstanceValue(kGenericFilterClsid, VWTEXT("FriendlyName")), "VandrelCam");
    EXPECT_EQ(InstanceValue(kGenericFilterClsid, VWTEXT("Id")), "")
        << "the generic filter has none";
    EXPECT_TRUE(registry.HasKey(RegRoot::kClassesRoot, InstancePath(kLegacyAmFilterCategory,
                                                                    GuidText(kGenericFilterClsid))))
        << "the setup record in the general filter category";
    EXPECT_TRUE(Instances(true).empty()) << "no mirror for the generic filter";
}

TEST_F(ServerRegistration, RegistrationRemovesEveryLegacyInstance) {
    const WideString legacy = GuidText(kLegacyFilterClsid);
    WideString lower = legacy;
    // Moves only the hex letters A to F to lower case ('A' is 65, 'a' is 97), so the same CLSID is
    // spelled in a second way that the clean-up must still recognise.
    for (win::WCHAR& c : lower) c = c >= 'A' && c <= 'F' ? static_cast<win::WCHAR>(c + 32) : c;
    // The key names are free text, so a legacy instance can be found only by its "CLSID" value,
    // not by its key's name.
    LeaveInstance(VWTEXT("Old camera 1"), legacy);
    LeaveInstance(VWTEXT("Old camera 2"), lower);
    LeaveInstance(VWTEXT("Old camera 3"), legacy, true);
    LeaveInstance(VWTEXT("Another program"), GuidText(kOtherClsid));
    ASSERT_EQ(RegisterFilterServer(registry, mappers, kModule), S_OK);
    // The exact list shows both sides: the two legacy instances are gone and the other program's
    // instance is kept.
    EXPECT_EQ(InstanceClsids(),
              (std::vector<std::string>{GuidString(kOtherClsid), GuidString(kGenericFilterClsid)}));
    EXPECT_TRUE(Instances(true).empty()) << "the mirror's legacy key too";
}

TEST_F(ServerRegistration, MapperFailuresAreReturned) {
    mappers.createResult = E_OUTOFMEMORY;
    EXPECT_EQ(RegisterFilterServer(registry, mappers, kModule), E_OUTOFMEMORY);
    // Creation has to work again, or the second call would stop there and never reach the failing
    // register step.
    mappers.createResult = S_OK;
    mappers.registerResult = E_ACCESSDENIED;
    EXPECT_EQ(RegisterFilterServer(registry, mappers, kModule), E_ACCESSDENIED);
}

TEST_F(ServerRegistration, AClassKeyThatCannotBeWrittenStopsTheRegistration) {
    // Entry 20 is a property page, so a failure on a class other than a filter must stop the
    // registration too. The Win32 error set here has to come back as an HRESULT.
    const WideString key = WideString(VWTEXT("CLSID\\")) + GuidText(FilterTemplates()[20].clsid);
    registry.FailOpen(RegRoot::kClassesRoot, key, static_cast<win::LONG>(win::kErrorAccessDenied));
    EXPECT_EQ(RegisterFilterServer(registry, mappers, kModule),
              win::HResultFromWin32(win::kErrorAccessDenied));
    EXPECT_EQ(mappers.creations, 0) << "nothing after the failed step";
}

TEST_F(ServerRegistration, UnregistrationRemovesEveryKeyOfTheServer) {
    ASSERT_EQ(RegisterFilterServer(registry, mappers, kModule), S_OK);
    // Registration makes no camera instances, so one for slot 3 is planted by hand, under its
    // CLSID text as key name, to show that unregistration removes those as well.
    registry.PutString(RegRoot::kClassesRoot, Below(kInstanceKey, GuidText(CameraFilterClsid(3))),
                       VWTEXT("CLSID"), GuidText(CameraFilterClsid(3)));
    LeaveInstance(VWTEXT("Another program"), GuidText(kOtherClsid));
    ASSERT_EQ(UnregisterFilterServer(registry, mappers), S_OK);
    for (const FilterTemplate& entry : FilterTemplates())
        EXPECT_FALSE(registry.HasKey(RegRoot::kClassesRoot,
                                     WideString(VWTEXT("CLSID\\")) + GuidText(entry.clsid)));
    EXPECT_EQ(InstanceClsids(), std::vector<std::string>{GuidString(kOtherClsid)});
    EXPECT_FALSE(
        registry.HasKey(RegRoot::kClassesRoot,
                        InstancePath(kLegacyAmFilterCategory, GuidText(kGenericFilterClsid))));
    EXPECT_EQ(UnregisterFilterServer(registry, mappers), S_OK) << "twice: nothing left to remove";
}

TEST_F(ServerRegistration, UnregistrationWithoutAMapperFailsInTheClassStep) {
    ASSERT_EQ(RegisterFilterServer(registry, mappers, kModule), S_OK);
    // Set only after a successful registration, so the error can come only from the
    // unregistration.
    mappers.createResult = E_OUTOFMEMORY;
    EXPECT_EQ(UnregisterFilterServer(registry, mappers), E_OUTOFMEMORY)
        << "the class step needs the mapper for the general category";
}

}  // namespace
}  // namespace vandrel::dshow::test
