// vandrelfilter.dll as a DirectShow host and an installer meet it under Wine:
// registration writes the 44 class keys and lists the generic filter in the
// video-input category, where the system device enumerator finds it; the
// legacy class's instances go; the camera monitor publishes what the machine
// has (no camera here); unregistration removes every key again.
#include <gtest/gtest.h>
#include <windows.h>
#include <dshow.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kInstanceKey[] = L"CLSID\\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\\Instance";
constexpr wchar_t kGenericClsid[] = L"{EA6387A5-60C7-41D3-B058-8D90580A7BE1}";
constexpr wchar_t kLegacyClsid[] = L"{6A9BFA0C-6994-4F1F-B6C7-6DB94163BAD6}";
// The first and last per-camera filter and two page classes of the table.
const wchar_t* const kSomeClasses[] = {
    kGenericClsid, L"{8A09A751-A475-4A68-8E30-6D9788F0A357}",
    L"{8A09A751-A475-4A68-8E30-6D9788FFA357}", L"{FF24C393-90B8-4B93-902F-26ED543F4D08}",
    L"{2D710A2B-3646-40DC-BFCD-84DA75799F8E}"};

using Entry = HRESULT(WINAPI*)();
using Monitor = void(WINAPI*)(wchar_t*, int);
using ModelName = const wchar_t*(WINAPI*)(unsigned);
using Count = int(WINAPI*)();

std::wstring ReadText(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t text[512] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return L"";
    return text;
}

bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The instance keys of the category whose "CLSID" is `clsid`.
std::vector<std::wstring> InstancesOf(const wchar_t* clsid) {
    std::vector<std::wstring> found;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kInstanceKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return found;
    wchar_t name[261];
    for (DWORD i = 0;; ++i) {
        DWORD length = 261;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        const std::wstring value =
            ReadText(HKEY_CLASSES_ROOT, std::wstring(kInstanceKey) + L"\\" + name, L"CLSID");
        if (_wcsicmp(value.c_str(), clsid) == 0) found.push_back(name);
    }
    RegCloseKey(key);
    return found;
}

// The friendly names and CLSIDs the system device enumerator lists in the
// video-input category.
struct ListedFilter {
    std::wstring name, clsid;
};
std::vector<ListedFilter> VideoInputFilters() {
    std::vector<ListedFilter> listed;
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void**>(&devices))))
        return listed;
    IEnumMoniker* monikers = nullptr;
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0) == S_OK) {
        IMoniker* moniker = nullptr;
        while (monikers->Next(1, &moniker, nullptr) == S_OK) {
            IPropertyBag* bag = nullptr;
            if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                                 reinterpret_cast<void**>(&bag)))) {
                ListedFilter filter;
                for (auto [name, out] : {std::pair{L"FriendlyName", &filter.name},
                                         std::pair{L"CLSID", &filter.clsid}}) {
                    VARIANT value;
                    VariantInit(&value);
                    if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR)
                        *out = value.bstrVal;
                    VariantClear(&value);
                }
                listed.push_back(filter);
                bag->Release();
            }
            moniker->Release();
        }
        monikers->Release();
    }
    devices->Release();
    return listed;
}

bool ListsGenericFilter() {
    for (const ListedFilter& filter : VideoInputFilters())
        if (filter.name == L"VandrelCam" && _wcsicmp(filter.clsid.c_str(), kGenericClsid) == 0)
            return true;
    return false;
}

// A legacy instance key as an older installation left it.
void PlantLegacyInstance(const std::wstring& name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(kInstanceKey) + L"\\" + name).c_str(),
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(kLegacyClsid),
                   sizeof kLegacyClsid);
    RegCloseKey(key);
}

class FilterServer : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        module_ = LoadLibraryW(L"vandrelfilter.dll");
        ASSERT_NE(module_, nullptr);
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module_, path, MAX_PATH);
        path_ = path;
        registerServer_ = Find<Entry>("DllRegisterServer");
        unregisterServer_ = Find<Entry>("DllUnregisterServer");
        monitor_ = Find<Monitor>("DshowMon");
        ASSERT_TRUE(registerServer_ && unregisterServer_ && monitor_);
    }
    void TearDown() override {
        if (unregisterServer_) unregisterServer_();
        if (module_) FreeLibrary(module_);
        CoUninitialize();
    }
    template <class F>
    F Find(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    HMODULE module_ = nullptr;
    std::wstring path_;
    Entry registerServer_ = nullptr;
    Entry unregisterServer_ = nullptr;
    Monitor monitor_ = nullptr;
};

TEST_F(FilterServer, RegistersItsClassesAndListsTheGenericFilterAsAVideoInput) {
    PlantLegacyInstance(L"Old camera");
    PlantLegacyInstance(L"Older camera");
    ASSERT_EQ(InstancesOf(kLegacyClsid).size(), 2u);

    ASSERT_EQ(registerServer_(), S_OK);
    for (const wchar_t* clsid : kSomeClasses) {
        SCOPED_TRACE(clsid);
        const std::wstring server = std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32";
        EXPECT_EQ(_wcsicmp(ReadText(HKEY_CLASSES_ROOT, server, nullptr).c_str(), path_.c_str()), 0);
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, server, L"ThreadingModel"), L"Both");
    }
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kGenericClsid, nullptr),
              L"VandrelCam");
    EXPECT_TRUE(ListsGenericFilter());
    EXPECT_TRUE(InstancesOf(kLegacyClsid).empty());
}

TEST_F(FilterServer, UnregisteringRemovesEveryKey) {
    ASSERT_EQ(registerServer_(), S_OK);
    ASSERT_FALSE(InstancesOf(kGenericClsid).empty());
    ASSERT_EQ(unregisterServer_(), S_OK);
    for (const wchar_t* clsid : kSomeClasses)
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + clsid)) << clsid;
    EXPECT_TRUE(InstancesOf(kGenericClsid).empty());
    EXPECT_FALSE(ListsGenericFilter());
}

// This machine has no camera: the monitor's states follow from that.
TEST_F(FilterServer, MonitorPublishesWhatTheMachineHas) {
    ASSERT_EQ(Find<Count>("DshowEnumCamera")(), 0);
    const ModelName modelName = Find<ModelName>("DshowGetModelName");
    EXPECT_EQ(modelName(0), nullptr);
    EXPECT_EQ(modelName(~0u), nullptr);

    monitor_(nullptr, 1);  // the generic filter alone
    EXPECT_EQ(InstancesOf(kGenericClsid).size(), 1u);
    EXPECT_TRUE(ListsGenericFilter());

    std::vector<wchar_t> state(2049, L'\0');
    monitor_(state.data(), 1);  // empty and unchanged: nothing done
    EXPECT_EQ(InstancesOf(kGenericClsid).size(), 1u);

    const std::wstring stale = L"Gone camera|tp-1-1|";
    std::copy(stale.begin(), stale.end(), state.begin());
    monitor_(state.data(), 1);  // changed to none: every filter goes
    EXPECT_EQ(state[0], L'\0');
    EXPECT_TRUE(InstancesOf(kGenericClsid).empty());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE,
                           std::wstring(L"SOFTWARE\\WOW6432Node\\Classes\\") + kInstanceKey +
                               L"\\" + kGenericClsid));
}

}  // namespace
