// The camera monitor of the server's test variant (two simulated cameras)
// under Wine: one filter per camera in the video-input category, named after
// the camera with its id as "Id", listed by the system device enumerator,
// mirrored for 32-bit hosts when asked; an unchanged list touches nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filter_registry.h"

namespace {

using namespace vandrel::test;

constexpr wchar_t kGenericClsid[] = L"{EA6387A5-60C7-41D3-B058-8D90580A7BE1}";
constexpr wchar_t kFirstCamera[] = L"{8A09A751-A475-4A68-8E30-6D9788F0A357}";
constexpr wchar_t kSecondCamera[] = L"{8A09A751-A475-4A68-8E30-6D9788F1A357}";

class CameraMonitor : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(server_.Complete());
        ASSERT_EQ(server_.registerServer(), S_OK);
    }
    // Unregistration leaves the 32-bit hosts' mirror; the next test starts
    // without one.
    void TearDown() override {
        if (server_.unregisterServer) server_.unregisterServer();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kMirrorInstanceKey);
        CoUninitialize();
    }
    std::wstring IdOf(const wchar_t* clsid, HKEY root = HKEY_CLASSES_ROOT,
                      const wchar_t* parent = kInstanceKey) {
        const std::vector<std::wstring> keys = InstancesOf(clsid, root, parent);
        if (keys.size() != 1) return L"<" + std::to_wstring(keys.size()) + L" keys>";
        return ReadText(root, std::wstring(parent) + L"\\" + keys[0], L"Id");
    }

    FilterExports server_{L"vandrelfilter_sim.dll"};
};

TEST_F(CameraMonitor, PublishesOneFilterPerCamera) {
    EXPECT_EQ(server_.enumCamera(), 2);
    ASSERT_NE(server_.modelName(1), nullptr);
    EXPECT_EQ(std::wstring(server_.modelName(1)), L"Sim Model 2");
    EXPECT_EQ(server_.modelName(2), nullptr);

    std::vector<wchar_t> state(2049, L'\0');
    server_.monitor(state.data(), 1);
    EXPECT_EQ(std::wstring(state.data()), L"Sim Cam A|tp-1-1|Sim Cam B|tp-1-2|");
    EXPECT_TRUE(InstancesOf(kGenericClsid).empty()) << "the generic filter stays unlisted";
    EXPECT_EQ(IdOf(kFirstCamera), L"tp-1-1");
    EXPECT_EQ(IdOf(kSecondCamera), L"tp-1-2");
    EXPECT_EQ(IdOf(kFirstCamera, HKEY_LOCAL_MACHINE, kMirrorInstanceKey), L"tp-1-1");
    EXPECT_EQ(IdOf(kSecondCamera, HKEY_LOCAL_MACHINE, kMirrorInstanceKey), L"tp-1-2");

    std::vector<std::wstring> names;
    for (const ListedFilter& filter : VideoInputFilters())
        if (_wcsicmp(filter.clsid.c_str(), kFirstCamera) == 0 ||
            _wcsicmp(filter.clsid.c_str(), kSecondCamera) == 0)
            names.push_back(filter.name);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), L"Sim Cam A"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"Sim Cam B"), names.end());
}

TEST_F(CameraMonitor, AnUnchangedListTouchesNothing) {
    std::vector<wchar_t> state(2049, L'\0');
    server_.monitor(state.data(), 0);
    const std::vector<std::wstring> keys = InstancesOf(kFirstCamera);
    ASSERT_EQ(keys.size(), 1u);
    // A value the server would write again if it registered anew.
    const std::wstring key = std::wstring(kInstanceKey) + L"\\" + keys[0];
    ASSERT_EQ(RegDeleteKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Id"), ERROR_SUCCESS);
    server_.monitor(state.data(), 0);
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, key, L"Id"), L"");
    EXPECT_TRUE(InstancesOf(kFirstCamera, HKEY_LOCAL_MACHINE, kMirrorInstanceKey).empty())
        << "no mirror unless asked";
}

TEST_F(CameraMonitor, UnregisteringRemovesThePerCameraFilters) {
    std::vector<wchar_t> state(2049, L'\0');
    server_.monitor(state.data(), 1);
    ASSERT_EQ(server_.unregisterServer(), S_OK);
    EXPECT_TRUE(InstancesOf(kFirstCamera).empty());
    EXPECT_TRUE(InstancesOf(kSecondCamera).empty());
    // Unregistration leaves the mirror alone (mirror32 false); a monitor
    // call with a null state and the mirror clears it.
    server_.monitor(nullptr, 1);
    EXPECT_TRUE(InstancesOf(kFirstCamera, HKEY_LOCAL_MACHINE, kMirrorInstanceKey).empty());
}

}  // namespace
