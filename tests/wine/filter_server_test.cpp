// vandrelfilter.dll as a DirectShow host and an installer meet it under Wine:
// registration writes the 44 class keys and lists the generic filter in the
// video-input category, where the system device enumerator finds it; the
// legacy class's instances go; the camera monitor publishes what the machine
// has (no camera here); unregistration removes every key again.
#include <dshow.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dshow/base/guid_text.h"
#include "dshow/server/filter_templates.h"
#include "filter_registry.h"

namespace {

constexpr wchar_t kGenericClsid[] = L"{EA6387A5-60C7-41D3-B058-8D90580A7BE1}";
constexpr wchar_t kLegacyClsid[] = L"{6A9BFA0C-6994-4F1F-B6C7-6DB94163BAD6}";

// The CLSIDs of the server's 44 classes, as the registry names them.
std::vector<std::wstring> ServerClasses() {
    std::vector<std::wstring> classes;
    for (const vandrel::dshow::FilterTemplate& entry : vandrel::dshow::FilterTemplates())
        classes.push_back(vandrel::dshow::GuidText(entry.clsid));
    return classes;
}

using namespace vandrel::test;

bool ListsGenericFilter() {
    for (const ListedFilter& filter : VideoInputFilters())
        if (filter.name == L"VandrelCam" && _wcsicmp(filter.clsid.c_str(), kGenericClsid) == 0)
            return true;
    return false;
}

// A legacy instance key as an older installation left it.
void PlantLegacyInstance(const std::wstring& name) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(kInstanceKey) + L"\\" + name).c_str(), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, L"CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(kLegacyClsid),
                   sizeof kLegacyClsid);
    RegCloseKey(key);
}

class FilterServer : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(server_.Complete());
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(server_.module, path, MAX_PATH);
        path_ = path;
    }
    void TearDown() override {
        if (server_.unregisterServer) server_.unregisterServer();
        CoUninitialize();
    }

    FilterExports server_{L"vandrelfilter.dll"};
    std::wstring path_;
};

TEST_F(FilterServer, RegistersItsClassesAndListsTheGenericFilterAsAVideoInput) {
    PlantLegacyInstance(L"Old camera");
    PlantLegacyInstance(L"Older camera");
    ASSERT_EQ(InstancesOf(kLegacyClsid).size(), 2u);

    ASSERT_EQ(server_.registerServer(), S_OK);
    for (const std::wstring& clsid : ServerClasses()) {
        SCOPED_TRACE(clsid);
        const std::wstring server = L"CLSID\\" + clsid + L"\\InprocServer32";
        EXPECT_EQ(_wcsicmp(ReadText(HKEY_CLASSES_ROOT, server, nullptr).c_str(), path_.c_str()), 0);
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, server, L"ThreadingModel"), L"Both");
    }
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kGenericClsid, nullptr),
              L"VandrelCam");
    EXPECT_TRUE(ListsGenericFilter());
    EXPECT_TRUE(InstancesOf(kLegacyClsid).empty());
}

TEST_F(FilterServer, UnregisteringRemovesEveryKey) {
    ASSERT_EQ(server_.registerServer(), S_OK);
    ASSERT_FALSE(InstancesOf(kGenericClsid).empty());
    ASSERT_EQ(server_.unregisterServer(), S_OK);
    for (const std::wstring& clsid : ServerClasses())
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + clsid));
    EXPECT_TRUE(InstancesOf(kGenericClsid).empty());
    EXPECT_FALSE(ListsGenericFilter());
}

// This machine has no camera: the monitor's states follow from that.
TEST_F(FilterServer, MonitorPublishesWhatTheMachineHas) {
    ASSERT_EQ(server_.enumCamera(), 0);
    EXPECT_EQ(server_.modelName(0), nullptr);
    EXPECT_EQ(server_.modelName(~0u), nullptr);

    server_.monitor(nullptr, 1);  // the generic filter alone, mirrored
    EXPECT_EQ(InstancesOf(kGenericClsid).size(), 1u);
    EXPECT_EQ(InstancesOf(kGenericClsid, HKEY_LOCAL_MACHINE, kMirrorInstanceKey).size(), 1u);
    EXPECT_TRUE(ListsGenericFilter());

    std::vector<wchar_t> state(2049, L'\0');
    server_.monitor(state.data(), 1);  // empty and unchanged: nothing done
    EXPECT_EQ(InstancesOf(kGenericClsid).size(), 1u);

    const std::wstring stale = L"Gone camera|tp-1-1|";
    std::copy(stale.begin(), stale.end(), state.begin());
    server_.monitor(state.data(), 1);  // changed to none: every filter goes
    EXPECT_EQ(state[0], L'\0');
    EXPECT_TRUE(InstancesOf(kGenericClsid).empty());
    EXPECT_TRUE(InstancesOf(kGenericClsid, HKEY_LOCAL_MACHINE, kMirrorInstanceKey).empty());
}

}  // namespace
